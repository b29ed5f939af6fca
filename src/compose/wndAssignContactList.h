#pragma once

#include "compose/ComposeSheet.h"

namespace qv
{

class ListBoxStriped;

// The sheet that chooses the recipient list of its document among the global
// contact lists and the document's local contact lists.
class wndAssignContactList : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndAssignContactList(wndMain* parent);

    // 0: the recipient list, 1: the sender list of the addressing panel.
    int iType = 0;
    ListBoxStriped* lstLists = nullptr;
    QPushButton* btnNone = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnChoose = nullptr;

    // Lists every global contact list, then the document's local ones.
    void LoadData();
    void btnChoose_Action();
    void btnNone_Action();
};

} // namespace qv
