#pragma once

#include "ui/controls/TextFieldUndo.h"

namespace qv
{

// The older single-line field with a working undo history of its own: every
// change that alters the text (letter case counts) is recorded as a snapshot
// of the whole text, and Edit > Undo or the Undo item of its contextual menu
// steps back, down to the text it held when it opened. The undo key (Ctrl+Z)
// steps back through the same history; the field has no redo. Its contextual menu
// (right click) has fixed English texts. Otherwise as TextFieldUndo.
class TextFieldUndo_OLD : public TextFieldUndo
{
    Q_OBJECT
public:
    explicit TextFieldUndo_OLD(QWidget* parent = nullptr);

    // The history becomes exactly the current text.
    void ResetHistory() override;
    // Only its opening resets the history, never the window's ResetUndo.
    bool ResetWithWindow() const override { return false; }
    // Undoes one step; always answers true.
    bool _EditUndo_Action();
    // Enables Undo (two snapshots or more, not read-only), Select All, and the
    // Speech items by the text, then raises EnableMenuItems.
    void EnableMenuItems() override;

protected:
    void OnTextChanging() override;
    void OnTextChanged() override;
    EditMenu::Texts PopupTexts() const override { return EditMenu::Texts::English(); }
    bool PopupHasUndo() const override { return true; }
    bool CanUndo() const override { return undoString.size() >= 2; }
    void UndoStep() override { UndoAction(); }
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void UndoAction();

    bool Undoing = false;
    QString sLastTextOld_;
};

} // namespace qv
