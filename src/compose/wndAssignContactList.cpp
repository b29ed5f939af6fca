#include "compose/wndAssignContactList.h"

#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv
{

wndAssignContactList::wndAssignContactList(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Choose Contact List"))
{
    Body()->addWidget(new QLabel(QStringLiteral("Select a list:")));
    lstLists = new ListBoxStriped();
    lstLists->setObjectName(QStringLiteral("lstLists"));
    lstLists->SetColumnCount(2);
    lstLists->SetHasHeading(true);
    lstLists->SetHeading(0, QStringLiteral("Name"));
    lstLists->SetHeading(1, QStringLiteral("Scope"));
    lstLists->SetColumnWidths(QStringLiteral("*,80"));
    lstLists->setMinimumSize(320, 200);
    Body()->addWidget(lstLists);
    btnNone = AddButton(QStringLiteral("None"));
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnChoose = AddButton(QStringLiteral("Choose"), true);
    connect(btnNone, &QPushButton::clicked, this, [this] { btnNone_Action(); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnChoose, &QPushButton::clicked, this, [this] { btnChoose_Action(); });
    connect(lstLists, &ListBoxStriped::DoubleClick, this, [this] { btnChoose_Action(); });
}

void wndAssignContactList::LoadData()
{
    lstLists->DeleteAllRows();
    for (const ContactListRef& l : modGlobals::GlobalContactLists)
        lstLists->AddRow(QStringList { l->Name, QStringLiteral("Global") });
    if (wParent)
        for (const ContactListRef& l : wParent->xContactLists())
            lstLists->AddRow(QStringList { l->Name, QStringLiteral("Local") });
}

void wndAssignContactList::btnChoose_Action()
{
    const int row = lstLists->ListIndex();
    if (row < 0 || !wParent)
        return;
    const QString reference = lstLists->Cell(row, 1) + QStringLiteral(":") + lstLists->Cell(row, 0);
    if (iType == 0) {
        wParent->txtHeaderTo->setText(reference);
        wParent->SetRecipientPicture(reference);
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

void wndAssignContactList::btnNone_Action()
{
    if (!wParent)
        return;
    if (iType == 0) {
        wParent->txtHeaderTo->setText(MailingDocument::NoListSelected());
        wParent->SetRecipientPicture(QString());
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
