#pragma once

#include "ui/base/UndoResettable.h"
#include "ui/controls/ComboBoxBugFix.h"
#include "ui/controls/EditMenu.h"

#include <QStringList>
#include <memory>

namespace qv
{

class MenuItem;

// The combo box the program's windows place: a ComboBoxBugFix with an undo
// history of its edit text (one entry per change to a new text, letter case
// counting) and a contextual menu with Undo, Cut, Copy, Paste, Delete, Select
// All and Speech, working on the edit text and the clipboard. The owner does
// not get MouseDown from it.
class ComboBoxUndo : public ComboBoxBugFix, public UndoResettable, protected EditTarget
{
    Q_OBJECT
public:
    explicit ComboBoxUndo(QWidget* parent = nullptr);

    // The history becomes exactly the current text.
    void ResetHistory() override;
    // Appends the contextual menu to base.
    void PopulateBase(MenuItem* base) const;
    // Carries out the command whose text is the item's.
    void HandleItem(const MenuItem* item);
    const QStringList& History() const { return undoString; }

signals:
    void Open();

protected:
    void Event_TextChanged() override;
    bool Event_MouseDown(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QString Text() const override { return currentText(); }
    QString SelText() const override;
    void SetSelText(const QString& text) override;
    void SelectAllText() override;
    bool CanUndo() const override { return undoString.size() >= 2; }
    void UndoStep() override { UndoAction(); }

private:
    void UndoAction();

    QStringList undoString;
    bool Undoing = false;
    QString sLastText;
    bool opened_ = false;
};

} // namespace qv
