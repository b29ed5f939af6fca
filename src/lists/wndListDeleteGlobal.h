#pragma once

#include "ui/base/WindowVRX.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv
{

// The "Delete Global Lists" window of the Global Lists menu (at most one
// open, not modal): every global contact and variable list as a row with a
// check box (Name, Type "Contacts" or "Variables", and the hidden UniqueID in
// column 2), sorted by name. Delete removes every checked list at once, with
// no question (the window says it cannot be undone): an open editor of such
// a list closes without asking to save, the open assign-list sheets are
// refilled, and the rows are rebuilt. The lists reach disk with the program
// settings at quit.
class wndListDeleteGlobal : public WindowVRX
{
    Q_OBJECT
public:
    wndListDeleteGlobal();

    QLabel* lblInfo[2] = { nullptr, nullptr };
    QTreeWidget* lstGlobalLists = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDelete = nullptr;

    // Rebuilds the rows from the global lists, every box cleared; the Delete
    // button keeps its state.
    void ReloadLists();
    // Delete is enabled while at least one box is checked.
    void lstGlobalLists_CellAction(QTreeWidgetItem* item, int column);
    void btnDelete_Action();

    // Global Lists > "Delete List...": brings the open window forward (rows
    // and checks as they were) or opens a new one.
    static wndListDeleteGlobal* ShowDialog();
};

} // namespace qv
