/*
 * Gives the compose window one set of selection calls over three kinds of text control. Each
 * function tries TextFieldUndo, then TextAreaUndo, then CustomEditField with qobject_cast, and
 * acts on the first that matches. Work on the raw HTML editor is handed to RawHTMLEditing. Any
 * other widget gets 0, an empty string, no change or false. No state is kept here; each call reads
 * or moves the control's own cursor.
 */
#include "compose/TextTargets.h"

#include "compose/RawHTMLEditing.h"
#include "editor/gui/CustomEditField.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"

#include <QTextCursor>
#include <QTextDocumentFragment>

namespace qv::TextTargets
{

bool IsTextControl(const QWidget* control)
{
    return qobject_cast<const TextFieldUndo*>(control) || qobject_cast<const TextAreaUndo*>(control)
        || qobject_cast<const CustomEditField*>(control);
}

int SelStart(const QWidget* control)
{
    // With nothing selected the caret position is returned, so a caller that inserts at SelStart
    // with SelLength 0 inserts at the caret.
    if (auto* f = qobject_cast<const TextFieldUndo*>(control))
        return f->hasSelectedText() ? f->selectionStart() : f->cursorPosition();
    if (auto* a = qobject_cast<const TextAreaUndo*>(control))
        return a->textCursor().selectionStart();
    if (auto* e = qobject_cast<const CustomEditField*>(control))
        return e->SelStart();
    return 0;
}

int SelLength(const QWidget* control)
{
    if (auto* f = qobject_cast<const TextFieldUndo*>(control))
        return f->hasSelectedText() ? static_cast<int>(f->selectedText().size()) : 0;
    if (auto* a = qobject_cast<const TextAreaUndo*>(control)) {
        const QTextCursor c = a->textCursor();
        // QTextCursor keeps selectionStart at or below selectionEnd whichever way the user
        // dragged, so this length is never negative.
        return c.selectionEnd() - c.selectionStart();
    }
    if (auto* e = qobject_cast<const CustomEditField*>(control))
        return e->SelLength();
    return 0;
}

QString SelText(const QWidget* control)
{
    if (auto* f = qobject_cast<const TextFieldUndo*>(control))
        return f->selectedText();
    if (auto* a = qobject_cast<const TextAreaUndo*>(control))
        return a->textCursor().selection().toPlainText();
    // RawHTMLEditing::SelText takes a non-const editor, so the const is cast away here.
    if (auto* e = qobject_cast<const CustomEditField*>(control))
        return RawHTMLEditing::SelText(const_cast<CustomEditField&>(*e));
    return QString();
}

void Select(QWidget* control, int start, int length)
{
    if (auto* f = qobject_cast<TextFieldUndo*>(control)) {
        const int size = static_cast<int>(f->text().size());
        // Both values are clamped to the text: in a 5-character field, start 7 becomes 5 and the
        // length then becomes 0, so the caret goes to the end with nothing selected.
        start = std::clamp(start, 0, size);
        length = std::clamp(length, 0, size - start);
        if (length > 0)
            f->setSelection(start, length);
        else
            f->setCursorPosition(start);
    } else if (auto* a = qobject_cast<TextAreaUndo*>(control)) {
        QTextCursor c = a->textCursor();
        // characterCount includes the document's closing paragraph separator, so one is taken off.
        // For the text "abc" it is 4 and size is 3, so Select(control, 2, 10) selects only "c".
        const int size = a->document()->characterCount() - 1;
        start = std::clamp(start, 0, size);
        length = std::clamp(length, 0, size - start);
        c.setPosition(start);
        // Moving with KeepAnchor from start selects up to start + length; length 0 leaves only a
        // caret.
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        a->setTextCursor(c);
    } else if (auto* e = qobject_cast<CustomEditField*>(control)) {
        RawHTMLEditing::Select(*e, start, length);
    }
}

bool ReplaceSelection(QWidget* control, const QString& text)
{
    if (auto* f = qobject_cast<TextFieldUndo*>(control)) {
        // QLineEdit::insert replaces any selected text and leaves the caret after the inserted
        // text.
        f->insert(text);
        return true;
    }
    if (auto* a = qobject_cast<TextAreaUndo*>(control)) {
        QTextCursor c = a->textCursor();
        c.insertText(text);
        // textCursor returns a copy, so the edited cursor must be set back for the control's caret
        // to move after the inserted text.
        a->setTextCursor(c);
        return true;
    }
    if (auto* e = qobject_cast<CustomEditField*>(control)) {
        RawHTMLEditing::ReplaceSelection(*e, text);
        return true;
    }
    return false;
}

} // namespace qv::TextTargets
