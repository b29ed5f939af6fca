#pragma once

#include "ui/base/UndoResettable.h"
#include "ui/controls/EditMenu.h"
#include "ui/controls/undoMessenger.h"
#include "ui/shell/MenuCommands.h"

#include <QStringList>
#include <QTextEdit>
#include <functional>
#include <memory>

namespace qv
{

class TMRUndoTimer;
class TextAreaSpelling;

// The text area the program's windows place for multi-line and styled
// texts. On top of QTextEdit:
// - a working undo (the document's own): Edit > Undo undoes one step and is
//   handled only when there was something to undo; ResetHistory forgets the
//   steps so far (windows call it after filling their controls);
// - Select All and the Speech commands of the menu bar while focused;
// - a contextual menu (ShowPopup) with localized texts;
// - StyleReplace / StyleReplaceAll: replacement through the document, in one
//   pass, each replacement taking the character format of the text it
//   replaces, so bold or coloured runs around it keep their styles;
// - with MultiLine false, Return and Enter raise Action and one line end at
//   the end of the text is removed per change (TextChange, Action,
//   TextChange);
// - with AutomaticallyCheckSpelling on, misspelt words on screen are
//   underlined and the contextual menu offers suggestions for the word
//   clicked first.
class TextAreaUndo : public QTextEdit,
                     public undoMessenger,
                     public UndoResettable,
                     public MenuEnabler,
                     protected EditTarget
{
    Q_OBJECT
public:
    explicit TextAreaUndo(QWidget* parent = nullptr);
    ~TextAreaUndo() override;

    bool HasFocus = false;
    bool MultiLine = true;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<bool(int x, int y)> OnMouseDown;

    bool _EditSelectAll_Action();
    // Undoes one step; false (passed on) when there was none.
    bool _EditUndo_Action();
    bool _SpeechStartSpeaking_Action();
    bool _SpeechStopSpeaking_Action();

    void StyleReplace(const QString& find, const QString& replacement);
    // Replaces every occurrence (letter case ignored) left to right in one
    // pass; a replacement is never searched again; an empty find does
    // nothing. One undo step.
    void StyleReplaceAll(const QString& find, const QString& replacement);
    void ResetHistory() override;
    void ShowPopup();
    std::unique_ptr<MenuItem> BuildPopup() const;
    void HandlePopupChoice(const MenuItem* chosen);
    bool sendMessage(const QString& message, const QVariant& value) override;
    void EnableMenuItems() override;

    // Spell checking as the user types (off by default).
    void SetAutomaticallyCheckSpelling(bool on);
    bool AutomaticallyCheckSpelling() const;
    TextAreaSpelling* Spelling() const { return spelling_; }
    // The contextual menu a right click at pos (in the viewport) shows: the
    // spelling suggestions for a misspelt word there, then the edit items.
    // The caller owns it.
    QMenu* CreateContextMenu(const QPoint& pos);

    TMRUndoTimer* UndoTimer() const { return myUndoTimer; }

signals:
    void TextChange();
    void EnableMenuItemsRaised();
    void Open();
    void Action();
    void GotFocus();
    void LostFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    QString Text() const override { return toPlainText(); }
    QString SelText() const override;
    bool ReadOnly() const override { return isReadOnly(); }
    void SetSelText(const QString& text) override { textCursor().insertText(text); }
    void SelectAllText() override { selectAll(); }
    bool CanUndo() const override;
    void UndoStep() override { undo(); }

private:
    void Event_TextChange();

    QStringList undoString;
    QString sLastText;
    TMRUndoTimer* myUndoTimer = nullptr;
    TextAreaSpelling* spelling_ = nullptr;
    bool opened_ = false;
};

} // namespace qv
