#include "compose/wndAssignContactList.h"

#include "compose/ccAddressing.h"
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
    lstLists = AddListChoice([this] { btnChoose_Action(); });
    btnNone = AddButton(QStringLiteral("None"));
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnChoose = AddButton(QStringLiteral("Choose"), true);
    connect(btnNone, &QPushButton::clicked, this, [this] { btnNone_Action(); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnChoose, &QPushButton::clicked, this, [this] { btnChoose_Action(); });
}

void wndAssignContactList::LoadData()
{
    QStringList global, local;
    for (const auto& l : modGlobals::GlobalContactLists)
        global << l->Name;
    if (wParent)
        for (const auto& l : wParent->xContactLists())
            local << l->Name;
    FillListChoice(lstLists, global, local);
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
    } else if (iType == 1) {
        wParent->myAddressing->SetSenderList(reference);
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
    } else if (iType == 1) {
        wParent->myAddressing->SetSenderList(QString());
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
