#include "ui/controls/TextFieldSpelling.h"

#include "ui/controls/SpellingMenu.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

namespace qv
{

namespace
{
// A field shows a few hundred characters at most: a longer text is checked
// this far around the caret.
constexpr int kReach = 1024;
} // namespace

TextFieldSpelling::TextFieldSpelling(QLineEdit* field)
    : QObject(field)
    , field_(field)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &TextFieldSpelling::CheckNow);
}

void TextFieldSpelling::SetEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        checker_ = SpellChecker::ForUser();
        connect(field_, &QLineEdit::textChanged, this, &TextFieldSpelling::schedule);
        connect(field_, &QLineEdit::cursorPositionChanged, this, &TextFieldSpelling::schedule);
        field_->installEventFilter(this);
        schedule();
    } else {
        disconnect(field_, nullptr, this, nullptr);
        field_->removeEventFilter(this);
        timer_.stop();
        apply({});
        checker_.reset();
    }
}

bool TextFieldSpelling::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ReadOnlyChange:
        schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TextFieldSpelling::schedule()
{
    if (enabled_ && checker_ && !timer_.isActive())
        timer_.start();
}

void TextFieldSpelling::CheckNow()
{
    timer_.stop();
    if (!enabled_ || !checker_)
        return;
    if (field_->echoMode() != QLineEdit::Normal || field_->isReadOnly()) {
        apply({});
        return;
    }
    const QString text = field_->text();
    const int caret = field_->cursorPosition();
    const int typing = field_->hasFocus() && !field_->hasSelectedText() ? caret : -1;
    std::vector<SpellRange> found;
    for (const SpellRange& r : checker_->Misspellings(text, caret - kReach, caret + kReach))
        if (r.end() != typing)
            found.push_back(r);
    apply(found);
}

void TextFieldSpelling::apply(const std::vector<SpellRange>& ranges)
{
    if (ranges == underlined_)
        return;
    underlined_ = ranges;
    if (field_->isReadOnly())
        return; // a read-only field takes no input-method event; it has none to clear
    // QLineEdit takes text formats only from an input-method event; one that
    // commits nothing and has no pre-edit text changes only the formats.
    // Their positions are given relative to the caret.
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    const int caret = field_->cursorPosition();
    QList<QInputMethodEvent::Attribute> attributes;
    for (const SpellRange& r : ranges)
        attributes << QInputMethodEvent::Attribute(
            QInputMethodEvent::TextFormat, static_cast<int>(r.start) - caret, static_cast<int>(r.length), wavy);
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(field_, &event);
}

std::optional<SpellRange> TextFieldSpelling::MisspeltWordAt(int pos)
{
    if (!enabled_ || !checker_ || field_->echoMode() != QLineEdit::Normal)
        return std::nullopt;
    const QString text = field_->text();
    for (const SpellRange& r : checker_->Misspellings(text, pos - 1, pos + 1))
        if (r.start <= pos && pos <= r.end())
            return r;
    return std::nullopt;
}

void TextFieldSpelling::AddSuggestions(QMenu* menu, int pos)
{
    const std::optional<SpellRange> word = MisspeltWordAt(pos);
    if (!word || field_->isReadOnly())
        return;
    const QString text = field_->text().mid(word->start, word->length);
    const int start = static_cast<int>(word->start);
    const int length = static_cast<int>(word->length);
    auto checker = checker_;
    SpellingMenu::Prepend(
        menu, *checker, text,
        [this, start, length, text](const QString& guess) {
            if (field_->text().mid(start, length) != text)
                return; // the text moved under the menu
            field_->setSelection(start, length);
            field_->insert(guess);
        },
        [this, checker, text] {
            checker->Ignore(text);
            CheckNow();
        });
}

} // namespace qv
