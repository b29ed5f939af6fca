/*
 * Keeps undoString as a stack of edit texts. ResetHistory seeds it with the current text at the
 * first showing, and Event_TextChanged pushes each new text. UndoAction drops the top and restores
 * the text below it, with Undoing set so that the restored text is not pushed again. The
 * EditTarget overrides let the shared EditMenu code build, show and carry out the contextual menu
 * on this box.
 */
#include "ui/controls/ComboBoxUndo.h"

#include "ui/shell/MenuItem.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

namespace qv
{

ComboBoxUndo::ComboBoxUndo(QWidget* parent)
    : ComboBoxBugFix(parent)
{
    // A right click on the edit part comes to the box's own menu.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
}

void ComboBoxUndo::showEvent(QShowEvent* event)
{
    ComboBoxBugFix::showEvent(event);
    if (!opened_) {
        opened_ = true;
        ResetHistory();
        emit Open();
    }
}

void ComboBoxUndo::Event_TextChanged()
{
    LastChangedText = currentText();
    // A case-only change is a change.
    if (!Undoing && currentText() != sLastText)
        undoString << currentText();
    // sLastText is updated during an undo too, so the next typed change is compared with the
    // restored text.
    sLastText = currentText();
    RaiseTextChanged();
}

void ComboBoxUndo::ResetHistory()
{
    undoString.clear();
    undoString << currentText();
}

void ComboBoxUndo::UndoAction()
{
    if (undoString.size() < 2)
        return;
    Undoing = true;
    // With the history "a", "ab", "abc", the box shows "ab" and the list ends at "ab".
    setEditText(undoString[undoString.size() - 2]);
    undoString.removeLast();
    // The caret goes to the end of the restored text.
    lineEdit()->setCursorPosition(static_cast<int>(currentText().size()));
    Undoing = false;
}

QString ComboBoxUndo::SelText() const { return lineEdit()->selectedText(); }

void ComboBoxUndo::SetSelText(const QString& text)
{
    // before + text + after, the caret behind the inserted text: one change.
    QLineEdit* e = lineEdit();
    const QString all = currentText();
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int length = static_cast<int>(e->selectedText().size());
    // Replacing "bc" in "abcd" by "X" gives start 1 and length 2, so the text becomes "aXd" with
    // the caret at 2.
    setEditText(all.left(start) + text + all.mid(start + length));
    e->setCursorPosition(start + static_cast<int>(text.size()));
}

void ComboBoxUndo::SelectAllText() { lineEdit()->selectAll(); }

void ComboBoxUndo::PopulateBase(MenuItem* base) const
{
    EditMenu::Populate(base, *this, EditMenu::Texts::English(), true);
}

void ComboBoxUndo::HandleItem(const MenuItem* item) { EditMenu::Handle(*this, EditMenu::Texts::English(), item); }

// Presses are never swallowed here, so Qt handles them as usual.
bool ComboBoxUndo::Event_MouseDown(QMouseEvent*) { return false; }

void ComboBoxUndo::contextMenuEvent(QContextMenuEvent* event)
{
    EditMenu::PopUp(*this, EditMenu::Texts::English(), true, event->globalPos());
}

} // namespace qv
