/*
 * A sheet for picking a contact list, either a global one or one local to the document, and
 * writing a reference to it into the recipient header field (iType 0) or into the addressing
 * panel's sender list (iType 1). LoadData fills the list and clears the choice. Choose, from the
 * button or from the list itself, builds the reference from the selected row. None writes the
 * empty value instead. Both mark the host window modified and close the sheet.
 */
#include "compose/wndAssignContactList.h"

#include "compose/ccAddressing.h"
#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "util/gui/ResourcePictures.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qv
{

wndAssignContactList::wndAssignContactList(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Assign List"))
{
    lstLists = AddListChoice(
        QStringLiteral("Select a list to use for the chosen field:"), false, [this] { btnChoose_Action(); });
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnNone = AddButton(QStringLiteral("None"));
    btnChoose = AddButton(QStringLiteral("Choose"), true);
    btnChoose->setEnabled(false);
    // Choose is usable only while a row is selected; LoadData disables it again after each refill,
    // since the refill leaves no row selected.
    connect(lstLists, &ListBoxStriped::Change, this, [this] { btnChoose->setEnabled(lstLists->ListIndex() != -1); });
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
    const Picture local1081 = ResourcePictures::_1081();
    FillListChoice(lstLists, global, local, local1081 ? *local1081 : QImage());
    btnChoose->setEnabled(false);
}

void wndAssignContactList::btnChoose_Action()
{
    const int row = lstLists->ListIndex();
    if (row < 0 || !wParent)
        return;
    // The reference is the row's tag in column 0, a colon, then the list name, e.g. tag T and name
    // Customers give "T:Customers".
    const QString reference = lstLists->CellTag(row, 0).toString() + QStringLiteral(":") + lstLists->Cell(row, 0);
    // An iType other than 0 or 1 writes nothing, yet the window is still marked modified and the
    // sheet closes.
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
        // For the recipient field, none means the document's no-list text in the header and an
        // empty reference for the picture.
        wParent->txtHeaderTo->setText(MailingDocument::NoListSelected());
        wParent->SetRecipientPicture(QString());
    } else if (iType == 1) {
        wParent->myAddressing->SetSenderList(QString());
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
