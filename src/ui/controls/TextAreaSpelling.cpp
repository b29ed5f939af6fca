/*
 * Underlines misspelt words of a QTextEdit and replaces them for the SpellingUnderliner base.
 * Follow ties rechecks to edits, caret moves and scrolling. Find returns the document positions of
 * misspellings in the lines on screen, and Draw shows them as marked extra selections. TextAround
 * and Replace serve the suggestions menu, and Replace acts only while the word is still there.
 */
#include "ui/controls/TextAreaSpelling.h"

#include <QAbstractTextDocumentLayout>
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
    : SpellingUnderliner(area)
    , area_(area)
{
}

// Each edit, caret move or scroll can change what is on screen or being typed, so each one
// schedules a new check.
void TextAreaSpelling::Follow(bool on)
{
    if (on) {
        connect(area_->document(), &QTextDocument::contentsChanged, this, &TextAreaSpelling::schedule);
        connect(area_, &QTextEdit::cursorPositionChanged, this, &TextAreaSpelling::schedule);
        connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TextAreaSpelling::schedule);
        connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TextAreaSpelling::schedule);
        area_->viewport()->installEventFilter(this);
    } else {
        // Removes every connection from these sources to this object, not only the ones made
        // above.
        disconnect(area_->document(), nullptr, this, nullptr);
        disconnect(area_, nullptr, this, nullptr);
        disconnect(area_->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(area_->horizontalScrollBar(), nullptr, this, nullptr);
        area_->viewport()->removeEventFilter(this);
    }
}

bool TextAreaSpelling::Editable() const { return !area_->isReadOnly(); }

std::vector<SpellRange> TextAreaSpelling::Find(SpellChecker& checker)
{
    QTextDocument* doc = area_->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // The view in document coordinates. The first block on screen is found
    // by halving over the blocks (asking a block's rectangle lays the
    // document out up to it, as showing it would).
    const qreal top = area_->verticalScrollBar()->value();
    const qreal bottom = top + area_->viewport()->height();
    int lo = 0;
    // A document always has at least one block, so hi starts at 0 or more.
    int hi = doc->blockCount() - 1;
    // Finds the first block whose bottom is not above the view, relying on block bottoms growing
    // in document order. Example: with bottoms 20, 40, 60 and 80 and top 45, mid 1 has 40 < 45 so
    // lo becomes 2, then mid 2 has 60 so hi becomes 2, and block 2 starts the scan.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (layout->blockBoundingRect(doc->findBlockByNumber(mid)).bottom() < top)
            lo = mid + 1;
        else
            hi = mid;
    }
    const QTextCursor caret = area_->textCursor();
    // A misspelling that ends at this position is the word being typed and is left out.
    const int typing = TypingAt(caret.position(), caret.hasSelection());
    std::vector<SpellRange> found;
    for (QTextBlock b = doc->findBlockByNumber(lo); b.isValid(); b = b.next()) {
        if (!b.isVisible())
            continue;
        const QRectF r = layout->blockBoundingRect(b);
        // Blocks come in vertical order, so the first one starting below the view ends the scan.
        if (r.top() > bottom)
            break;
        // Of a long paragraph only the lines on screen.
        const QTextLayout* lines = b.layout();
        // from and to become block-relative positions spanning the first to the last line on
        // screen.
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
        // A block in view with no line on screen adds nothing.
        if (from < 0)
            continue;
        // Adding the block's start turns block-relative ranges into document positions.
        const int at = b.position();
        for (const SpellRange& w : checker.Misspellings(b.text(), from, to))
            if (at + w.end() != typing)
                found.push_back({ at + w.start, w.length });
    }
    return found;
}

// The text given is the whole paragraph holding pos; an invalid block gives an empty text and
// start 0.
QString TextAreaSpelling::TextAround(int pos, int* start) const
{
    const QTextBlock b = area_->document()->findBlock(pos);
    *start = b.isValid() ? b.position() : 0;
    return b.isValid() ? b.text() : QString();
}

void TextAreaSpelling::Draw(const std::vector<SpellRange>& ranges)
{
    // Selections set by others are kept; earlier underlines, which carry the mark, are dropped and
    // rebuilt.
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

void TextAreaSpelling::Replace(const SpellRange& range, const QString& word, const QString& replacement)
{
    QTextCursor c(area_->document());
    c.setPosition(static_cast<int>(range.start));
    c.setPosition(static_cast<int>(range.end()), QTextCursor::KeepAnchor);
    if (area_->isReadOnly() || c.selectedText() != word)
        return; // the text changed under the menu
    // The replacement takes the style of the word it replaces.
    c.insertText(replacement);
    // After insertText the cursor has no selection and sits at the end of the inserted text, where
    // the caret goes.
    area_->setTextCursor(c);
}

} // namespace qv
