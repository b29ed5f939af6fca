#pragma once

#include "framework/CooperativeThread.h"
#include "lists/ListEditorWindow.h"
#include "model/ContactList.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <unordered_map>
#include <vector>

class QMessageBox;

namespace qv
{

class BluebarVRX;
class ContactCompaction;
class ProgressWheel;
class TBContactList;
class TextFieldUndo;
class ToolButton;
class UtilityButtonBar;
class threadLoadContacts;
class wndContactDetails;

// The editor of one contact list, a local list of a mailing document or,
// without a document, one of the program's global lists. It works on
// TempContactList, a copy of the stored list; SaveList writes a fresh copy
// back (marking the document modified, or writing the program settings for a
// global list).
//
// The rows are filled in the background: ReloadList starts a
// threadLoadContacts that queues the contacts matching the search text and
// scope, and TmLoadContacts (a cooperative thread, 40 ms of rows a slice,
// every 200 ms while nothing is queued) turns them into rows, so a
// list of 100,000 contacts loads, searches and sorts without holding the
// window. A row's column 0 shows the contact's position in the list and its
// cell tag is the contact's UniqueID, by which every command finds the
// contact. Contacts are added and changed in the contact details window;
// the toolbar also deletes, flags and cleans (model/ContactListCleaning.h),
// and opens the field names, import, export, mailbox checker and
// subscription page windows.
//
// The window is built in wndContactListEditor.cpp; its rows are loaded in
// wndContactListEditorLoading.cpp, searched in ...Search.cpp, shown in
// ...Rows.cpp, changed by the toolbar in ...Commands.cpp and saved and
// closed in ...Saving.cpp.
class wndContactListEditor : public ListEditorWindow
{
    Q_OBJECT
public:
    wndContactListEditor(wndMain* document, ContactListRef workingCopy);
    ~wndContactListEditor() override;

    ContactListRef TempContactList;
    // The search scope: -5 Everywhere, -2 First Name, -1 Last Name, -6 Full
    // Name, -3 E-Mail Address, -4 Status, 0 to 11 a custom field.
    int iCurrentSearchProvider = -6;
    // The question sheet shown over the editor, while one is.
    QPointer<QMessageBox> wMsg;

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
    TextFieldUndo* txtSearch() const { return txtSearch_; }
    BluebarVRX* cvsDrop() const { return cvsDrop_; }
    BluebarVRX* cvsCancel() const { return cvsCancel_; }
    ProgressWheel* arwBusy() const { return arwBusy_; }
    UtilityButtonBar* cvsStatusBar() const { return cvsStatusBar_; }
    TBContactList* TBContactList1() const { return toolbar_; }
    QTimer* tmSearch() { return &tmSearch_; }
    CooperativeThread* TmLoadContacts() { return &tmLoadContacts_; }
    threadLoadContacts* LoadingThread() const { return myLoadContactsThread; }
    // True while rows are still being loaded.
    bool IsLoading() const { return myLoadContactsThread != nullptr; }
    // True while the contacts that a deletion left are moved together (see
    // ContactCompaction).
    bool IsCompacting() const { return !compaction_.isNull(); }

    // Empties the rows and loads them again with the current search text
    // and scope.
    void ReloadList();
    // The headings of the twelve custom-field columns from the list's
    // field names (a blank for an empty name).
    void LoadHeaderNames();
    // The count line: the rows shown, and the selected position or count.
    void UpdateCount();
    // Shows status in the row of the contact with that UniqueID, if shown.
    void UpdateRowStatusFromUID(int32_t uniqueID, const QString& status) override;
    // The same for the contact at position in the working list: the row of
    // that number is tried first, as the rows show the list in its order
    // unless searched or sorted, and the rows are looked up by UniqueID
    // only when it does not show that contact.
    void UpdateRowStatusAt(int position, int32_t uniqueID, const QString& status) override;
    // Gets ready for a run of UpdateRowStatusAt (a mailbox check's): when the
    // rows do not show the list in its order, indexes them by UniqueID now
    // rather than at the first update.
    void PrepareRowLookup() override;
    void KeepStatusesInStoredList(const std::vector<KeptStatus>& statuses) override;
    void PrepareStatusesKept() override;
    void NoStatusesKept() override;

    // Runs a toolbar command, given by its identifier
    // ("com.orvintasoft.quillvane.macToolbarRecipEditor.new"...) or its
    // toolbar item's name, letter case ignored.
    void ToolbarHandleClick(const QString& command);
    // The advanced menu's commands, by caption ("Flag Same E-Mails"...).
    void ToolbarHandleAdvancedClick(const QString& command);
    // Deletes the shown contacts whose status is status, after asking.
    void ToolbarHandleDeleteAllClick(const QString& status);
    // Sets the status of the selected contacts.
    void FlagSelected(const QString& status);
    // The three toolbar menus, popped up at a screen position.
    void ToolbarShowFlagMenu(int x, int y);
    void ToolbarShowDeleteMenu(int x, int y);
    void ToolbarShowAdvancedMenu(int x, int y);
    // The scope menu of the search bar, popped up below cvsDrop.
    void cvsDrop_ShowSearchMenu(int x, int y);

    // Hooks of the toolbar windows; nothing to do here.
    void ToolbarInitialize() { }
    void ToolbarMenuBarEnabler() { }

    // Opens a contact details window on a new contact (nullptr, the list
    // unchanged) or on a copy of the contact with that position.
    wndContactDetails* OpenContactDetails(int position);

    // NewItem opens the details window on a new contact.
    void NewItem() override;
    bool SaveList() override;
    int32_t WorkingListID() const { return TempContactList->UniqueID; }
    ContactListRef WorkingContactList() const override { return TempContactList; }
    std::vector<int> SelectedItemIndexes() const override;

    // The questions of the toolbar commands; tests answer them. Confirm
    // gets the message and answers true for the action button.
    struct ToolbarQuestions {
        std::function<bool(wndContactListEditor* editor, const QString& message)> Confirm;
        // Whether the key that deletes without asking is held down.
        std::function<bool()> SkipConfirmation;
    };
    static ToolbarQuestions& toolbarQuestions();
    static void ResetToolbarQuestions();

    // The 18 status texts of the flag and delete menus and of the details
    // window, in their order.
    static const QStringList& StatusTexts();
    // Whether Flag Malformed Addresses flags that address.
    static bool IsMalformedAddress(QStringView address);

    // The fill colour of a row with that status and address; invalid for
    // none.
    static QColor StatusColor(const QString& status, const QString& address);

protected:
    void Event_EnableMenuItems() override;
    bool Event_CancelClose(bool appQuitting) override;
    int itemCount() const override;
    QString deleteQuestion(int count) const override;
    void removeRows(const std::vector<int>& rows) override;
    void reloadRows() override;

private:
    friend class threadLoadContacts;
    // A toolbar command's identifier, from its ending ("new"...).
    static QString CommandID(const char* ending);
    void CreateControls();
    // One step of TmLoadContacts: one queued row into the list box.
    CooperativeThread::StepResult TmLoadContacts_Action();
    void Cleanup();
    void txtSearch_TextChange();
    void txtSearch_Action();
    void tmSearch_Action();
    void cvsCancel_StopSearch();
    void lstContacts_Change();
    bool lstContacts_KeyDown(const QString& key);
    void lstContacts_DoubleClick();
    bool lstContacts_CompareRows(int row1, int row2, int column, int& result);
    void doContactDelete();
    void FixArrayPosColumn();
    // Removes the contacts with these UniqueIDs from the working list and
    // their rows, closes their details windows, renumbers and marks the
    // editor modified.
    void removeContacts(const std::vector<int>& rows);
    void appendRow(int position);
    // Asks the question through toolbarQuestions, holding wMsg meanwhile.
    bool confirm(const QString& message);
    QString chooseFromMenu(
        const QStringList& captions, const std::vector<bool>& enabled, int checked, const QPoint& at);
    QPoint menuPosition() const;
    // The stored list this editor saves into, or nullptr.
    ContactListRef storedList() const;

    TextFieldUndo* txtSearch_ = nullptr;
    BluebarVRX* cvsSearchLeftEmpty_ = nullptr;
    BluebarVRX* cvsDrop_ = nullptr;
    BluebarVRX* cvsSearchBoxTop_ = nullptr;
    BluebarVRX* cvsSearchBoxBottom_ = nullptr;
    BluebarVRX* cvsCancel_ = nullptr;
    ProgressWheel* arwBusy_ = nullptr;
    UtilityButtonBar* cvsStatusBar_ = nullptr;
    TBContactList* toolbar_ = nullptr;
    QTimer tmSearch_;
    CooperativeThread tmLoadContacts_;
    threadLoadContacts* myLoadContactsThread = nullptr;
    // Started by each deletion, in place of the one before.
    QPointer<ContactCompaction> compaction_;
    // Statuses of the stored list when the editor opened or last saved, by
    // UniqueID: a status that changed in the stored list meanwhile (a
    // mailing wrote it) and not in the editor is kept at the next save.
    void rememberStatuses(const ContactList& list);
    // Widens the "#" column (never narrows it) to show the list's highest
    // position whole.
    void fitNumberColumn();
    std::unordered_map<int32_t, QString> baseline_;
    // The row showing the contact with that UniqueID, or -1. The rows are
    // indexed by UniqueID once, and again after rows were added, removed or
    // moved, so that the mailbox checker's many updates stay linear.
    int rowOfUniqueID(int32_t uniqueID);
    void setRowStatus(int row, const QString& status);
    std::unordered_map<int32_t, int> rowOfUID_;
    bool rowsMoved_ = true;
    int rowOfUIDCount_ = -1;
    // Columns whose heading is "Date Subscribed": sorted as dates.
    std::vector<bool> dateColumns_;
};

} // namespace qv
