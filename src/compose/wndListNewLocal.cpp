#include "compose/wndListNewLocal.h"

#include "compose/wndMain.h"
#include "util/ShowMessage.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv
{

wndListNewLocal::wndListNewLocal(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("New Local List"))
{
    auto* form = new QFormLayout();
    txtName = new QLineEdit();
    txtName->setObjectName(QStringLiteral("txtName"));
    form->addRow(QStringLiteral("List name:"), txtName);
    radContacts = new QRadioButton(QStringLiteral("Contact list"));
    radVariables = new QRadioButton(QStringLiteral("Variable list"));
    radContacts->setChecked(true);
    auto* kinds = new QVBoxLayout();
    kinds->addWidget(radContacts);
    kinds->addWidget(radVariables);
    form->addRow(QStringLiteral("Kind:"), kinds);
    Body()->addLayout(form);
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnOK = AddButton(QStringLiteral("OK"), true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(); });
}

void wndListNewLocal::btnOK_Action()
{
    if (!wParent)
        return;
    const QString name = txtName->text();
    if (name.isEmpty()) {
        wndMain::Beep();
        txtName->setFocus();
        return;
    }
    if (name.contains(QLatin1Char(':'))) {
        ShowMessage(
            QStringLiteral("List names cannot contain colons.\n\nPlease remove the colon and try again."), false);
        return;
    }
    // A variable tag ends at its first "--]": a bracket in the name would cut
    // it short, and the sender would find another list or none.
    if (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))) {
        ShowMessage(
            QStringLiteral("List names cannot contain brackets.\n\nPlease remove the brackets and try again."), false);
        return;
    }
    const bool contacts = radContacts->isChecked();
    bool taken = false;
    if (contacts) {
        for (const ContactListRef& l : wParent->xContactLists())
            taken = taken || l->Name.compare(name, Qt::CaseInsensitive) == 0;
    } else {
        for (const VariableListRef& l : wParent->xVariableLists())
            taken = taken || l->Name.compare(name, Qt::CaseInsensitive) == 0;
    }
    if (taken) {
        ShowMessage(QStringLiteral("A list with this name already exists.\n\nEach name must be unique."), false);
        return;
    }
    if (contacts) {
        ContactListRef l = ContactList::Create();
        l->Name = name;
        l->UniqueID = wParent->generateNewContactListUID();
        wParent->xContactLists().push_back(l);
    } else {
        VariableListRef l = VariableList::Create();
        l->Name = name;
        l->UniqueID = wParent->generateNewVariableListUID();
        wParent->xVariableLists().push_back(l);
    }
    wParent->reloadLocalLists();
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
