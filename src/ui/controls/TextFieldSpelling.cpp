#include "ui/controls/TextFieldSpelling.h"

#include <QCoreApplication>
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
    : SpellingUnderliner(field)
    , field_(field)
{
}

void TextFieldSpelling::Follow(bool on)
{
    if (on) {
        connect(field_, &QLineEdit::textChanged, this, &TextFieldSpelling::schedule);
        connect(field_, &QLineEdit::cursorPositionChanged, this, &TextFieldSpelling::schedule);
    } else {
        disconnect(field_, nullptr, this, nullptr);
    }
}

bool TextFieldSpelling::Checkable() const { return field_->echoMode() == QLineEdit::Normal && !field_->isReadOnly(); }

bool TextFieldSpelling::Editable() const { return !field_->isReadOnly(); }

std::vector<SpellRange> TextFieldSpelling::Find(SpellChecker& checker)
{
    const QString text = field_->text();
    const int caret = field_->cursorPosition();
    const int typing = TypingAt(caret, field_->hasSelectedText());
    std::vector<SpellRange> found;
    for (const SpellRange& r : checker.Misspellings(text, caret - kReach, caret + kReach))
        if (r.end() != typing)
            found.push_back(r);
    return found;
}

QString TextFieldSpelling::TextAround(int, int* start) const
{
    *start = 0;
    return field_->text();
}

void TextFieldSpelling::Draw(const std::vector<SpellRange>& ranges)
{
    // QLineEdit takes text formats only from an input-method event; one that
    // commits nothing and has no pre-edit text changes only the formats.
    // Their positions are given relative to the caret. A read-only field
    // ignores the event, so one turned read-only is opened for it.
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    const int caret = field_->cursorPosition();
    QList<QInputMethodEvent::Attribute> attributes;
    for (const SpellRange& r : ranges)
        attributes << QInputMethodEvent::Attribute(
            QInputMethodEvent::TextFormat, static_cast<int>(r.start) - caret, static_cast<int>(r.length), wavy);
    QInputMethodEvent event(QString(), attributes);
    const bool readOnly = field_->isReadOnly();
    if (readOnly)
        field_->setReadOnly(false);
    QCoreApplication::sendEvent(field_, &event);
    if (readOnly)
        field_->setReadOnly(true);
}

void TextFieldSpelling::Replace(const SpellRange& range, const QString& word, const QString& replacement)
{
    const int start = static_cast<int>(range.start);
    const int length = static_cast<int>(range.length);
    if (field_->isReadOnly() || field_->text().mid(start, length) != word)
        return; // the text changed under the menu
    field_->setSelection(start, length);
    field_->insert(replacement);
}

} // namespace qv
