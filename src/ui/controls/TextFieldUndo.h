#pragma once

#include "ui/base/UndoResettable.h"
#include "ui/controls/EditMenu.h"
#include "ui/controls/undoMessenger.h"
#include "ui/shell/MenuCommands.h"

#include <QLineEdit>
#include <QStringList>
#include <functional>

namespace qv
{

class TMRUndoTimer;
class TextFieldSpelling;

// The single-line text field the program's windows place. On top of
// QLineEdit:
// - a line end at the end of the text is removed, one per change, and counts
//   as Return (the owner sees TextChange, Action, TextChange for "abc\r\n");
//   other control characters in a pasted or set text become spaces (these
//   fields become mail headers);
// - Return and Enter raise Action and go on to Qt;
// - HasFocus follows the focus, and leaving the field drops the selection;
// - Select All and the Speech commands of the menu bar while focused; Undo
//   is left to QLineEdit's own undo;
// - a contextual menu (ShowPopup) and replacement through the selection.
// - with AutomaticallyCheckSpelling on, misspelt words are underlined and the
//   contextual menu offers suggestions for the word clicked first.
// A field in password mode is never cut, copied, spoken or spell checked.
class TextFieldUndo : public QLineEdit,
                      public undoMessenger,
                      public UndoResettable,
                      public MenuEnabler,
                      protected EditTarget
{
    Q_OBJECT
public:
    explicit TextFieldUndo(QWidget* parent = nullptr);
    ~TextFieldUndo() override;

    bool HasFocus = false;
    // The owner's answers to a key press and a mouse press: true consumes it.
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<bool(int x, int y)> OnMouseDown;

    // Menu handlers (true ends the command).
    bool _EditSelectAll_Action();
    bool _EditUndo_Action() { return false; }
    bool _EditRedo_Action() { return false; }
    bool _SpeechStartSpeaking_Action();
    bool _SpeechStopSpeaking_Action();

    // Replace the first (every) occurrence of find, letter case ignored,
    // through the selection; nothing for a read-only field or an empty find.
    void StyleReplace(const QString& find, const QString& replacement);
    void StyleReplaceAll(const QString& find, const QString& replacement);
    void ResetHistory() override { }
    // Shows the contextual menu at the mouse and carries out the choice.
    void ShowPopup();
    std::unique_ptr<MenuItem> BuildPopup() const;
    void HandlePopupChoice(const MenuItem* chosen);
    // Records the text as an undo snapshot.
    void AddUndoAction();
    bool sendMessage(const QString& message, const QVariant& value) override;
    // Enables the Speech items for the field's text, then raises
    // EnableMenuItems.
    void EnableMenuItems() override;

    // Spell checking as the user types (off by default).
    void SetAutomaticallyCheckSpelling(bool on);
    bool AutomaticallyCheckSpelling() const;
    TextFieldSpelling* Spelling() const { return spelling_; }
    // The contextual menu a right click at pos (in the field) shows: the
    // spelling suggestions for a misspelt word there, then the edit items.
    // The caller owns it.
    QMenu* CreateContextMenu(const QPoint& pos);

    TMRUndoTimer* UndoTimer() const { return myUndoTimer; }
    const QStringList& UndoSnapshots() const { return undoString; }

signals:
    void TextChange();
    void EnableMenuItemsRaised();
    void Open();
    void GotFocus();
    void LostFocus();
    void Action();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The focus events raised to the owner (FocusField keeps them).
    virtual void RaiseGotFocus() { emit GotFocus(); }
    virtual void RaiseLostFocus() { emit LostFocus(); }
    // Around every change of the (cleaned) text: before its trailing line
    // end is removed, and just before TextChange is raised.
    virtual void OnTextChanging() { }
    virtual void OnTextChanged() { }
    // The contextual menu's texts and whether it starts with Undo.
    virtual EditMenu::Texts PopupTexts() const { return EditMenu::Texts::Localized(); }
    virtual bool PopupHasUndo() const { return false; }

    // EditTarget
    QString Text() const override { return text(); }
    QString SelText() const override { return selectedText(); }
    bool ReadOnly() const override { return isReadOnly(); }
    bool Password() const override { return echoMode() != QLineEdit::Normal; }
    void SetSelText(const QString& t) override { insert(t); }
    void SelectAllText() override { selectAll(); }

    QStringList undoString;

private:
    void Event_TextChange();

    QStringList redoString;
    QString sLastText;
    TMRUndoTimer* myUndoTimer = nullptr;
    TextFieldSpelling* spelling_ = nullptr;
    bool opened_ = false;
};

} // namespace qv
