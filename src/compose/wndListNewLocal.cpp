/*
 * Builds the "New List" sheet around a NewListForm with Cancel and OK buttons. On OK it adds a
 * new, empty local list to the parent window's document. The OK handler collects the names already
 * used by lists of the chosen kind and lets the form accept or refuse the name. It then creates
 * the list with a fresh unique ID and refreshes the views that show local lists.
 */
#include "compose/wndListNewLocal.h"

#include "compose/NewListForm.h"
#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace qv
{

wndListNewLocal::wndListNewLocal(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("New List"))
{
    form = new NewListForm();
    Body()->addWidget(form);
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnOK = AddButton(QStringLiteral("OK"), true);
    setTabOrder(form->radType[1], btnCancel);
    setTabOrder(btnCancel, btnOK);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(); });
    resize(276, 144);
}

void wndListNewLocal::btnOK_Action()
{
    if (!wParent)
        return;
    // Names are collected only from lists of the chosen kind, so a contact list and a variable
    // list may share a name.
    const bool variables = form->IsVariableList();
    QStringList taken;
    if (variables)
        for (const VariableListRef& l : wParent->xVariableLists())
            taken << l->Name;
    else
        for (const ContactListRef& l : wParent->xContactLists())
            taken << l->Name;
    // A refused name leaves the sheet open and changes nothing in the document.
    if (!form->NameAccepted(taken))
        return;
    const QString name = form->txtName->text();
    if (variables) {
        VariableListRef l = VariableList::Create();
        l->Name = name;
        l->UniqueID = wParent->generateNewVariableListUID();
        // The document stores what duplicateMe returns, not l itself.
        wParent->xVariableLists().push_back(l->duplicateMe());
    } else {
        ContactListRef l = ContactList::Create();
        l->Name = name;
        l->UniqueID = wParent->generateNewContactListUID();
        l->FieldNames = modGlobals::DefaultFieldNames;
        wParent->xContactLists().push_back(l->duplicateMe());
    }
    // The views are refilled and the document is marked modified only after the list is in the
    // document, so they see the new list.
    ReloadAssignSheets();
    wParent->reloadLocalLists();
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
