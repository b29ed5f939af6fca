#include "ui/controls/TextAreaSpelling.h"

#include "ui/controls/SpellingMenu.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace qv
{

namespace
{
// Marks the extra selections that are ours.
constexpr int kSpellingMark = QTextFormat::UserProperty + 0x5350;
} // namespace

TextAreaSpelling::TextAreaSpelling(QTextEdit* area)
    : QObject(area)
    , area_(area)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &TextAreaSpelling::CheckNow);
}

void TextAreaSpelling::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        checker_ = SpellChecker::ForUser();
        connect(area_->document(), &QTextDocument::contentsChanged, this, &TextAreaSpelling::schedule);
        connect(area_, &QTextEdit::cursorPositionChanged, this, &TextAreaSpelling::schedule);
        connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TextAreaSpelling::schedule);
        connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TextAreaSpelling::schedule);
        area_->viewport()->installEventFilter(this);
        area_->installEventFilter(this);
        schedule();
    } else {
        disconnect(area_->document(), nullptr, this, nullptr);
        disconnect(area_, nullptr, this, nullptr);
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(area_->horizontalScrollBar(), nullptr, this, nullptr);
        area_->viewport()->removeEventFilter(this);
        area_->removeEventFilter(this);
        timer_.stop();
        apply({});
        checker_.reset();
    }
}

bool TextAreaSpelling::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Show:
        schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TextAreaSpelling::schedule()
{
    if (enabled_ && checker_ && !timer_.isActive())
        timer_.start();
}

void TextAreaSpelling::CheckNow()
{
    timer_.stop();
    if (!enabled_ || !checker_)
        return;
    QTextDocument* doc = area_->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The view in document coordinates. The first block on screen is found
    // by halving over the blocks (asking a block's rectangle lays the
    // document out up to it, as showing it would).
    const qreal top = area_->verticalScrollBar()->value();
    const qreal bottom = top + area_->viewport()->height();
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (layout->blockBoundingRect(doc->findBlockByNumber(mid)).bottom() < top)
            lo = mid + 1;
        else
            hi = mid;
    }
    const QTextCursor caret = area_->textCursor();
    const int typing = area_->hasFocus() && !caret.hasSelection() ? caret.position() : -1;
    std::vector<SpellRange> found;
    for (QTextBlock b = doc->findBlockByNumber(lo); b.isValid(); b = b.next()) {
        if (!b.isVisible())
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        if (r.top() > bottom)
            break;
        // Of a long paragraph only the lines on screen.
        const QTextLayout* lines = b.layout();
        int from = -1;
        int to = -1;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal y = r.top() + line.y();
            if (y + line.height() < top || y > bottom)
                continue;
            if (from < 0)
                from = line.textStart();
            to = line.textStart() + line.textLength();
        }
        if (from < 0)
            continue;
        const QString text = b.text();
        const int at = b.position();
        for (const SpellRange& w : checker_->Misspellings(text, from, to))
            if (at + w.end() != typing)
                found.push_back({ at + w.start, w.length });
    }
    apply(found);
}

void TextAreaSpelling::apply(const std::vector<SpellRange>& ranges)
{
    if (ranges == underlined_)
        return;
    underlined_ = ranges;
    QList<QTextEdit::ExtraSelection> selections;
    for (const QTextEdit::ExtraSelection& s : area_->extraSelections())
        if (!s.format.hasProperty(kSpellingMark))
            selections << s;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    wavy.setProperty(kSpellingMark, true);
    for (const SpellRange& r : ranges) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(area_->document());
        s.cursor.setPosition(static_cast<int>(r.start));
        s.cursor.setPosition(static_cast<int>(r.end()), QTextCursor::KeepAnchor);
        s.format = wavy;
        selections << s;
    }
    area_->setExtraSelections(selections);
}

std::optional<SpellRange> TextAreaSpelling::MisspeltWordAt(int pos)
{
    if (!enabled_ || !checker_)
        return std::nullopt;
    const QTextBlock b = area_->document()->findBlock(pos);
    if (!b.isValid())
        return std::nullopt;
    const QString text = b.text();
    const int at = b.position();
    for (const SpellRange& r : checker_->Misspellings(text, pos - at - 1, pos - at + 1))
        if (r.start <= pos - at && pos - at <= r.end())
            return SpellRange { at + r.start, r.length };
    return std::nullopt;
}

void TextAreaSpelling::AddSuggestions(QMenu* menu, int pos)
{
    const std::optional<SpellRange> word = MisspeltWordAt(pos);
    if (!word || area_->isReadOnly())
        return;
    QTextCursor c(area_->document());
    c.setPosition(static_cast<int>(word->start));
    c.setPosition(static_cast<int>(word->end()), QTextCursor::KeepAnchor);
    const QString text = c.selectedText();
    auto checker = checker_;
    SpellingMenu::Prepend(
        menu, *checker, text,
        [this, c](const QString& guess) mutable {
            // The replacement keeps the style of the word it replaces.
            c.insertText(guess);
            area_->setTextCursor(c);
        },
        [this, checker, text] {
            checker->Ignore(text);
            CheckNow();
        });
}

} // namespace qv
