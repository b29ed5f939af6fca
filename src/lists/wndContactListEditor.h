#pragma once

#include "lists/ListEditorWindow.h"
#include "model/ContactList.h"

namespace qv
{

// The editor of one local contact list of a mailing document: a row per
// contact, edited in place (names, address, status and the twelve custom
// fields), with New Contact and Delete. It works on TempContactList, a copy
// of the stored list, which SaveList writes back as a fresh copy into the
// document's lists (found again by the copy's UniqueID), marking the
// document modified.
class wndContactListEditor : public ListEditorWindow
{
    Q_OBJECT
public:
    wndContactListEditor(wndMain* document, ContactListRef workingCopy);

    ContactListRef TempContactList;

    // Column of each contact value in the list.
    enum Column {
        ColNumber,
        ColFirst,
        ColLast,
        ColEMail,
        ColStatus,
        ColDate,
        ColCustom0,
        ColumnCount = ColCustom0 + 12
    };

    ListBoxStriped* lstContacts() const { return lstItems(); }

    // Appends a contact with the status "OK" and today's date and opens its
    // address for typing.
    void NewItem() override;
    bool SaveList() override;
    ContactListRef WorkingContactList() const override { return TempContactList; }
    std::vector<int> SelectedItemIndexes() const override;
    int32_t WorkingListID() const { return TempContactList->UniqueID; }

protected:
    void Event_EnableMenuItems() override;
    int itemCount() const override;
    QString deleteQuestion(int count) const override;
    void removeRows(const std::vector<int>& rows) override;
    void reloadRows() override;

private:
    void fillRow(int row, const QVBContact& contact);
    void cellEdited(int row, int column);
};

} // namespace qv
