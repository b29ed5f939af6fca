#pragma once

#include "model/ContactList.h"
#include "ui/base/WindowVRX.h"

#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;

namespace qv
{

class ListBoxStriped;
class wndMain;

// The editor of one local contact list of a mailing document: a row per
// contact, edited in place (names, address, status and the twelve custom
// fields), with New Contact and Delete. It works on TempContactList, a copy
// of the stored list; File > Save (or Save in the question asked when it
// closes modified) writes a fresh copy back into the document's lists and
// marks the document modified. The document's own deletion of the list sets
// the "doNotSave" property and closes the editor without a question.
class wndContactListEditor : public WindowVRX
{
    Q_OBJECT
public:
    // Opens on workingCopy, a copy of one of document's local lists (the
    // stored list is found again by the copy's UniqueID when saving).
    wndContactListEditor(wndMain* document, ContactListRef workingCopy);

    QPointer<wndMain> wParent;
    ContactListRef TempContactList;

    // Column of each contact value in lstContacts.
    enum Column { ColNumber, ColFirst, ColLast, ColEMail, ColStatus, ColDate, ColCustom0, ColumnCount = ColCustom0 + 12 };

    ListBoxStriped* lstContacts() const { return lstContacts_; }
    QPushButton* btnNewContact() const { return btnNewContact_; }
    QPushButton* btnDelete() const { return btnDelete_; }
    QLabel* lblCount() const { return lblCount_; }

    // Appends a contact with the status "OK" and today's date, selects its
    // row and opens its address for typing.
    void NewContact();
    // Deletes the selected contacts after asking.
    void DeleteSelected();
    // Writes the working copy back into the document; false (with a
    // message) when the document no longer has the list.
    bool SaveList();

    // The questions the editor asks (tests answer them): whether to save
    // before closing (0 Save, 1 Don't Save, 2 Cancel), and whether to
    // delete contacts.
    using SaveQuestion = std::function<int(wndContactListEditor*)>;
    using ConfirmQuestion = std::function<bool(wndContactListEditor*, const QString& message)>;
    static SaveQuestion SetSaveQuestion(SaveQuestion question);
    static ConfirmQuestion SetConfirmQuestion(ConfirmQuestion question);

    // Makes the document windows open this editor for their contact lists.
    static void Install();

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void Event_EnableMenuItems() override;

private:
    void reloadRows();
    void fillRow(int row, const QVBContact& contact);
    void cellEdited(int row, int column);
    void updateButtons();
    void updateCount();

    ListBoxStriped* lstContacts_ = nullptr;
    QPushButton* btnNewContact_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QLabel* lblCount_ = nullptr;
};

} // namespace qv
