#include "lists/wndContactListEditor.h"

#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"

namespace qv
{

namespace
{
QString dateText(const QVBContact& c)
{
    const std::optional<Date> d = c.dateSubscribed();
    return d ? d->ShortDate() : QString();
}

const QString kOne = QStringLiteral("contact");
const QString kMany = QStringLiteral("contacts");
} // namespace

wndContactListEditor::wndContactListEditor(wndMain* document, ContactListRef workingCopy)
    : ListEditorWindow(
        document, workingCopy ? workingCopy->Name : QString(), ColumnCount, QStringLiteral("New Contact"))
    , TempContactList(workingCopy ? std::move(workingCopy) : ContactList::Create())
{
    resize(688, 403);
    setMinimumSize(425, 250);
    ListBoxStriped* list = lstContacts();
    list->setObjectName(QStringLiteral("lstContacts"));
    QStringList widths { QStringLiteral("50") };
    for (int c = 1; c < ColumnCount; ++c)
        widths << QStringLiteral("150");
    list->SetColumnWidths(widths.join(QLatin1Char(',')));
    const char* const headings[] = { "#", "First Name", "Last Name", "E-Mail Address", "Status", "Date Subscribed" };
    for (int c = 0; c < ColCustom0; ++c)
        list->SetHeading(c, QString::fromLatin1(headings[c]));
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i) {
        const QString name = TempContactList->FieldNames[static_cast<size_t>(i)];
        list->SetHeading(ColCustom0 + i, name.isEmpty() ? QStringLiteral("untitled ") + QString::number(i + 1) : name);
    }
    for (int c = ColFirst; c < ColumnCount; ++c)
        if (c != ColDate)
            list->SetColumnType(c, 3);
    connect(list, &ListBoxStriped::CellAction, this, [this](int row, int column) { cellEdited(row, column); });

    AddMenuHandler(this, QStringLiteral("FileNewContact"), [this](int) {
        NewItem();
        return true;
    });
    bindMenuHandlers();
    reloadRows();
    SetWindowModifiedVRX(false);
}

int wndContactListEditor::itemCount() const { return TempContactList->MyContacts().Count(); }

void wndContactListEditor::reloadRows()
{
    ListBoxStriped* list = lstContacts();
    list->DeleteAllRows();
    const RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    for (int i = 0; i < contacts.Count(); ++i) {
        list->AddRow(QString());
        fillRow(list->LastIndex(), *contacts[i]);
    }
    updateCount(kOne, kMany);
}

void wndContactListEditor::fillRow(int row, const QVBContact& contact)
{
    ListBoxStriped* list = lstContacts();
    list->SetRowTag(row, contact.UniqueID());
    list->SetCell(row, ColNumber, QString::number(row + 1));
    list->SetCell(row, ColFirst, contact.FirstName());
    list->SetCell(row, ColLast, contact.LastNameView().toString());
    list->SetCell(row, ColEMail, contact.EMailAddress());
    list->SetCell(row, ColStatus, contact.StatusView().toString());
    list->SetCell(row, ColDate, dateText(contact));
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        list->SetCell(row, ColCustom0 + i, contact.CustomFieldValue(i));
}

void wndContactListEditor::cellEdited(int row, int column)
{
    const int pos = TempContactList->returnContactArrayPosFromUniqueID(lstContacts()->RowTag(row).toInt());
    if (pos < 0)
        return;
    QVBContact& c = *TempContactList->MyContacts()[pos];
    const QString text = lstContacts()->Cell(row, column);
    switch (column) {
    case ColFirst:
        c.SetFirstName(text);
        break;
    case ColLast:
        c.SetLastName(text);
        break;
    case ColEMail:
        c.SetEMailAddress(text);
        break;
    case ColStatus:
        c.SetStatus(text);
        break;
    default:
        if (column < ColCustom0 || column >= ColumnCount)
            return;
        c.SetCustomFieldValue(column - ColCustom0, text);
        break;
    }
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::NewItem()
{
    QVBContactRef c = QVBContact::Create();
    c->SetUniqueID(TempContactList->generateNewContactUID());
    c->SetStatus(u"OK");
    TempContactList->MyContacts().Append(c);
    lstContacts()->AddRow(QString());
    fillRow(lstContacts()->LastIndex(), *c);
    startEditingNewRow(ColEMail, kOne, kMany);
}

QString wndContactListEditor::deleteQuestion(int count) const
{
    return count == 1 ? QStringLiteral("Are you sure you want to delete the selected contact?")
                      : QStringLiteral("Are you sure you want to delete the ") + QString::number(count)
            + QStringLiteral(" selected contacts?");
}

void wndContactListEditor::removeRows(const std::vector<int>& rows)
{
    RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    for (const int row : rows) {
        const int pos = TempContactList->returnContactArrayPosFromUniqueID(lstContacts()->RowTag(row).toInt());
        if (pos >= 0)
            contacts.Remove(pos);
    }
}

std::vector<int> wndContactListEditor::SelectedItemIndexes() const
{
    std::vector<int> indexes;
    const ListBoxStriped* list = lstItems();
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->Selected(row))
            if (const int pos = TempContactList->returnContactArrayPosFromUniqueID(list->RowTag(row).toInt()); pos >= 0)
                indexes.push_back(pos);
    return indexes;
}

bool wndContactListEditor::SaveList()
{
    const int32_t id = TempContactList->UniqueID;
    const int32_t pos = IsGlobal() ? modGlobals::FindGlobalContactList(id)
        : wParent                  ? wParent->returnContactListArrayPosFromUID(id)
                                   : -1;
    if (pos < 0) {
        reportListGone(TempContactList->Name);
        return false;
    }
    if (IsGlobal()) {
        modGlobals::GlobalContactLists[static_cast<size_t>(pos)] = TempContactList->duplicateMe();
    } else {
        wParent->xContactLists()[static_cast<size_t>(pos)] = TempContactList->duplicateMe();
        wParent->SetWindowModifiedVRX(true);
    }
    SetWindowModifiedVRX(false);
    return true;
}

void wndContactListEditor::Event_EnableMenuItems()
{
    ListEditorWindow::Event_EnableMenuItems();
    if (MenuItem* item = menuMain::FileNewContact())
        item->setEnabled(true);
}

} // namespace qv
