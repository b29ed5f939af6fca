#include "ui/controls/TextFieldUndo_OLD.h"

#include "ui/shell/menuMain.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace qv
{

TextFieldUndo_OLD::TextFieldUndo_OLD(QWidget* parent)
    : TextFieldUndo(parent)
{
    AddMenuHandler(this, QStringLiteral("EditUndo"), [this](int) { return _EditUndo_Action(); });
}

void TextFieldUndo_OLD::ResetHistory()
{
    undoString.clear();
    undoString << text();
}

void TextFieldUndo_OLD::OnTextChanging()
{
    if (!Undoing && text() != sLastTextOld_)
        undoString << text();
}

void TextFieldUndo_OLD::OnTextChanged() { sLastTextOld_ = text(); }

void TextFieldUndo_OLD::UndoAction()
{
    if (undoString.size() < 2 || isReadOnly())
        return;
    Undoing = true;
    setText(undoString[undoString.size() - 2]);
    undoString.removeLast();
    setCursorPosition(static_cast<int>(text().size()));
    Undoing = false;
}

bool TextFieldUndo_OLD::_EditUndo_Action()
{
    UndoAction();
    return true;
}

void TextFieldUndo_OLD::EnableMenuItems()
{
    if (MenuItem* m = menuMain::EditUndo(); m && !isReadOnly() && undoString.size() >= 2)
        m->setEnabled(true);
    if (MenuItem* m = menuMain::EditSelectAll())
        m->setEnabled(selectedText().size() != text().size() && !text().isEmpty());
    TextFieldUndo::EnableMenuItems();
}

void TextFieldUndo_OLD::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::PopUp(*this, PopupTexts(), true, event->globalPos());
}

void TextFieldUndo_OLD::keyPressEvent(QKeyEvent* event)
{
    // The keys and the menu share the field's one history: QLineEdit's own
    // undo and redo would step through another one.
    if (event->matches(QKeySequence::Undo)) {
        UndoAction();
        return;
    }
    if (event->matches(QKeySequence::Redo))
        return;
    TextFieldUndo::keyPressEvent(event);
}

void TextFieldUndo_OLD::mousePressEvent(QMouseEvent* event)
{
    // A contextual click opens the field's own menu (contextMenuEvent); the
    // owner does not hear of it.
    if (event->button() == Qt::RightButton)
        return;
    TextFieldUndo::mousePressEvent(event);
}

} // namespace qv
