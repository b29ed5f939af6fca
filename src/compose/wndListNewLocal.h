#pragma once

#include "compose/ComposeSheet.h"

namespace qv
{

class NewListForm;

// The "New List" sheet that adds an empty local list to its document: a name
// and the kind (contacts or variables), under the list-name rule
// (ListNameRule) against the document's lists of that kind. A new contact
// list takes the default field names. Every open assign-list sheet is
// refilled, the document's list of local lists too, and the document is
// marked modified.
class wndListNewLocal : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndListNewLocal(wndMain* parent);

    NewListForm* form = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOK_Action();
};

} // namespace qv
