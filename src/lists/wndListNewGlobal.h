#pragma once

#include "ui/base/WindowVRX.h"

class QPushButton;

namespace qv
{

class NewListForm;

// The "New Global List" dialog of the Global Lists menu (at most one open):
// names a new, empty global contact or variable list under the list-name rule
// (against the global lists of that kind), appends it to the global lists,
// opens its editor, refills the open assign-list sheets and the open Delete
// Global Lists dialog, and closes. A refused name leaves it open. The new
// list reaches disk with the program settings at quit.
class wndListNewGlobal : public WindowVRX
{
    Q_OBJECT
public:
    wndListNewGlobal();

    NewListForm* form = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOK_Action();

    // Global Lists > "New Global List...": brings the open dialog forward
    // (with its text kept) or opens a new one.
    static wndListNewGlobal* ShowDialog();
};

} // namespace qv
