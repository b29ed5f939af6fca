// The toolbar commands: new, edit and delete, the flag, delete and advanced
// menus and their questions.
#include "lists/wndContactListEditor.h"

#include "framework/TextCompare.h"
#include "lists/wndContactDetails.h"
#include "lists/wndFieldNames.h"
#include "model/ContactCompaction.h"
#include "model/ContactListCleaning.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_set>

namespace qv
{

namespace
{
// Commands arrive either as this prefix plus an ending from kCommands, through CommandID, or as
// the bare toolbar item name; ToolbarHandleClick accepts both forms.
const QString kCommandPrefix = QStringLiteral("com.orvintasoft.quillvane.macToolbarRecipEditor.");

// More removed rows than this reload the list instead of removing rows one
// by one.
constexpr int kRowsRemovedOneByOne = 64;

// Passed to modGlobals::IsMalformedEMail by IsMalformedAddress, which turns it into a QString only
// once.
const char* const kMalformedPattern
    = "^([a-zA-Z0-9_\\-\\.])+@(([0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5])|((([a-"
      "zA-Z0-9\\-])+\\.)+([a-zA-Z\\-])+))$";

// The default Confirm question: a window-modal warning whose default button is Delete, so Return
// confirms. It returns true only when Delete was clicked; Cancel or closing the box gives false.
bool confirmSheet(wndContactListEditor* editor, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, editor);
    box.setInformativeText(QStringLiteral("This action cannot be undone."));
    box.setWindowModality(Qt::WindowModal);
    QPushButton* del = box.addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(del);
    // While the box is up, wMsg points at it, so doContactDelete and ToolbarHandleDeleteAllClick
    // ignore new requests. confirm clears wMsg afterwards, because the box dies when this function
    // returns.
    editor->wMsg = &box;
    box.exec();
    return box.clickedButton() == del;
}

// Reads the modifier state at the moment of the call. Holding Control while a delete command runs
// is therefore what this default answer reports.
bool controlHeld() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

struct Command {
    const char* ending;
    const char* item;
};
// In the order the dispatcher tries them.
const Command kCommands[] = {
    { "new", "TBNew" },
    { "edit", "TBEdit" },
    { "delete", "TBDelete" },
    { "flagall", "TBFlagSelected" },
    { "deleteall", "TBDeleteAll" },
    { "import", "TBImport" },
    { "export", "TBExport" },
    { "fieldnames", "TBFieldNames" },
    { "advanced", "TBAdvanced" },
    { "subscribePage", "TBSubscribePage" },
};
} // namespace

bool wndContactListEditor::IsMalformedAddress(QStringView address)
{
    static const QString pattern = QString::fromLatin1(kMalformedPattern);
    return modGlobals::IsMalformedEMail(pattern, address);
}

QString wndContactListEditor::CommandID(const char* ending) { return kCommandPrefix + QLatin1String(ending); }

wndContactListEditor::ToolbarQuestions& wndContactListEditor::toolbarQuestions()
{
    // A single shared set of answers for every editor, built on first use. It is returned by
    // reference so callers can replace its functions, and ResetToolbarQuestions puts the defaults
    // back.
    static ToolbarQuestions q { confirmSheet, controlHeld };
    return q;
}

void wndContactListEditor::ResetToolbarQuestions()
{
    toolbarQuestions() = ToolbarQuestions { confirmSheet, controlHeld };
}

void wndContactListEditor::ToolbarHandleClick(const QString& command)
{
    int which = -1;
    // Stops at the first match, because the loop runs only while which is still -1. For example,
    // CommandID("delete") and "TBDelete" both give 2.
    for (int i = 0; i < static_cast<int>(std::size(kCommands)) && which < 0; ++i)
        if (TextEquals(command, CommandID(kCommands[i].ending))
            || TextEquals(command, QString::fromLatin1(kCommands[i].item)))
            which = i;
    // The case numbers are positions in kCommands, so reordering or inserting entries there
    // changes which branch runs. Anything unmatched stays -1 and reaches default.
    switch (which) {
    case 0:
        OpenContactDetails(-1);
        break;
    case 1: {
        ListBoxStriped* list = lstContacts();
        // Editing needs exactly one selected row. The row's ColNumber tag holds the contact's
        // unique ID, which is turned back into an array position. No selection, several selected
        // rows or an unknown ID all give -1 and a beep.
        const int pos = list->SelCount() == 1
            ? TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(list->ListIndex(), ColNumber).toInt())
            : -1;
        if (pos < 0)
            QApplication::beep();
        else
            OpenContactDetails(pos);
        break;
    }
    case 2:
        doContactDelete();
        break;
    case 3:
        ToolbarShowFlagMenu(menuPosition().x(), menuPosition().y());
        break;
    case 4:
        ToolbarShowDeleteMenu(menuPosition().x(), menuPosition().y());
        break;
    case 5:
        OpenContactImport(*this);
        break;
    case 6:
        OpenContactExport(*this);
        break;
    case 7: {
        auto* names = new wndFieldNames(this);
        AddOwnedWindow(names);
        names->setupControls();
        names->ShowWithinVRX(this, false);
        break;
    }
    case 8:
        ToolbarShowAdvancedMenu(menuPosition().x(), menuPosition().y());
        break;
    case 9:
        OpenSubscribePage(*this);
        break;
    default:
        QApplication::beep();
        ShowMessage(QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."));
        break;
    }
}

// Menus open at the cursor's x and at the top edge of this window in global coordinates, not under
// the cursor.
QPoint wndContactListEditor::menuPosition() const { return { QCursor::pos().x(), mapToGlobal(QPoint(0, 0)).y() }; }

wndContactDetails* wndContactListEditor::OpenContactDetails(int position)
{
    QVBContactRef contact;
    // A negative position opens an empty contact with unique ID -1 and status OK. Otherwise the
    // window gets what duplicateMe returns instead of the stored entry.
    if (position < 0) {
        contact = QVBContact::Create();
        contact->SetUniqueID(-1);
        contact->SetStatus(u"OK");
    } else {
        contact = TempContactList->MyContacts()[position]->duplicateMe();
    }
    auto* details = new wndContactDetails(this, contact);
    // Registering the window lets removeContacts find it through OwnedWindows and close it when
    // its contact is deleted.
    AddOwnedWindow(details);
    details->setupControls();
    details->show();
    details->raise();
    details->activateWindow();
    return details;
}

void wndContactListEditor::NewItem() { ToolbarHandleClick(CommandID("new")); }

bool wndContactListEditor::confirm(const QString& message)
{
    // The question runs its own event loop, during which the editor can be destroyed. wMsg is only
    // touched if the editor still exists, and a destroyed editor always counts as a no.
    QPointer<wndContactListEditor> self(this);
    const bool yes = toolbarQuestions().Confirm(this, message);
    if (self)
        wMsg = nullptr;
    return yes && self;
}

void wndContactListEditor::doContactDelete()
{
    // A question is already open; a second delete request while it waits is dropped.
    if (wMsg)
        return;
    show();
    raise();
    ListBoxStriped* list = lstContacts();
    std::vector<int> rows;
    // Rows are collected from the bottom up, so rows is in descending order.
    for (int row = list->RowCount() - 1; row >= 0; --row)
        if (list->Selected(row))
            rows.push_back(row);
    if (!toolbarQuestions().SkipConfirmation()) {
        QString message = QStringLiteral("Are you sure you wish to remove the selected contacts?");
        // The message names the contact only when exactly one row is selected and its ID still
        // maps to a contact. Otherwise it keeps the general wording.
        if (rows.size() == 1) {
            const int pos
                = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(rows[0], ColNumber).toInt());
            if (pos >= 0)
                message = QStringLiteral("Are you sure you wish to remove the contact \"")
                    + TempContactList->MyContacts()[pos]->GetContactName() + QStringLiteral("\"?");
        }
        if (!confirm(message))
            return;
    }
    removeContacts(rows);
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::removeContacts(const std::vector<int>& rows)
{
    // Nothing to remove leaves the list, the rows and the compaction untouched.
    if (rows.empty())
        return;
    ListBoxStriped* list = lstContacts();
    std::unordered_set<int32_t> ids;
    // Contacts are matched by the unique ID kept in each row's ColNumber tag, not by row number,
    // because rows and array positions differ once the list is sorted or filtered.
    for (const int row : rows)
        ids.insert(list->CellTag(row, ColNumber).toInt());
    // A details window on a removed contact would write it back.
    for (QWidget* w : OwnedWindows())
        if (auto* details = qobject_cast<wndContactDetails*>(w); details && ids.count(details->TempContact->UniqueID()))
            details->close();
    // One pass over the list keeps the rest in order.
    RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    // Removed contacts are filtered out into a new vector, and MyContacts is refilled only if at
    // least one ID matched.
    std::vector<QVBContactRef> kept;
    kept.reserve(static_cast<size_t>(contacts.Count()));
    for (const QVBContactRef& c : contacts)
        if (!ids.count(c->UniqueID()))
            kept.push_back(c);
    if (static_cast<int>(kept.size()) != contacts.Count()) {
        contacts.Clear();
        contacts.Reserve(static_cast<int>(kept.size()));
        for (QVBContactRef& c : kept)
            contacts.Append(std::move(c));
        // The deleted contacts of an import may leave the rest spread thinly
        // over its memory.
        if (compaction_)
            compaction_->Kill();
        compaction_ = ContactCompaction::Start(TempContactList, this);
    }
    // Example: deleting 64 rows removes them one by one, while deleting 65 reloads the whole list.
    // During a load, the queued positions refer to the old array, so the list always reloads.
    if (IsLoading() || static_cast<int>(rows.size()) > kRowsRemovedOneByOne) {
        // Positions queued or shown before the removal are stale: load again.
        ReloadList();
        return;
    }
    std::vector<int> descending(rows);
    // Removing from the highest row down keeps the remaining row numbers valid. With rows 3 and 7,
    // removing 7 first leaves row 3 where it was.
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    for (const int row : descending)
        list->RemoveRow(row);
    // Array positions after each removed contact have moved down, so the number column is
    // rewritten from the new positions.
    FixArrayPosColumn();
    UpdateCount();
}

std::vector<int> wndContactListEditor::SelectedItemIndexes() const
{
    // Array positions of the selected rows, in row order. Rows whose ID no longer maps to a
    // contact are skipped.
    std::vector<int> indexes;
    const ListBoxStriped* list = lstContacts();
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->Selected(row))
            if (const int pos
                = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(row, ColNumber).toInt());
                pos >= 0)
                indexes.push_back(pos);
    return indexes;
}

// Builds a popup from captions and returns the chosen caption. It returns an empty string when the
// menu is dismissed or the editor is destroyed while the menu is open, so callers treat empty as
// "no choice".
QString wndContactListEditor::chooseFromMenu(
    const QStringList& captions, const std::vector<bool>& enabled, int checked, const QPoint& at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contactEditorMenu"));
    for (int i = 0; i < captions.size(); ++i) {
        // A caption of "-" becomes a separator, but still takes up its index, so enabled and
        // checked line up with captions.
        if (captions[i] == QLatin1String("-")) {
            menu.addSeparator()->setEnabled(false);
            continue;
        }
        QAction* a = menu.addAction(captions[i]);
        // The caption's index is stored on the action so the chosen action can be mapped back to
        // its text.
        a->setData(i);
        // Captions beyond the end of enabled stay enabled, so passing {} enables every item.
        a->setEnabled(i >= static_cast<int>(enabled.size()) || enabled[static_cast<size_t>(i)]);
        if (i == checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    QPointer<wndContactListEditor> self(this);
    QAction* chosen = menu.exec(at);
    if (!self || !chosen)
        return QString();
    return captions[chosen->data().toInt()];
}

void wndContactListEditor::ToolbarShowFlagMenu(int x, int y)
{
    // One item for each status text, all enabled and none checked; the chosen text becomes the new
    // status.
    const QString status = chooseFromMenu(StatusTexts(), {}, -1, QPoint(x, y));
    if (!status.isEmpty())
        FlagSelected(status);
}

void wndContactListEditor::FlagSelected(const QString& status)
{
    int count = 0;
    const std::vector<int> positions = SelectedItemIndexes();
    for (const int pos : positions) {
        TempContactList->MyContacts()[pos]->SetStatus(status);
        ++count;
    }
    // Only a change marks the window modified and reloads the rows, so flagging with nothing
    // selected does neither.
    if (count > 0) {
        SetWindowModifiedVRX(true);
        ReloadList();
    }
}

void wndContactListEditor::ToolbarShowDeleteMenu(int x, int y)
{
    const QString status = chooseFromMenu(StatusTexts(), {}, -1, QPoint(x, y));
    if (!status.isEmpty())
        ToolbarHandleDeleteAllClick(status);
}

void wndContactListEditor::ToolbarHandleDeleteAllClick(const QString& status)
{
    if (wMsg)
        return;
    show();
    raise();
    if (!toolbarQuestions().SkipConfirmation()
        && !confirm(QStringLiteral("Are you sure you wish to delete all of the contacts with the status \"") + status
            + QStringLiteral("\"?")))
        return;
    ListBoxStriped* list = lstContacts();
    std::vector<int> rows;
    // Only rows currently in the list are checked. Contacts that the search keeps out of the list
    // are not deleted even if their status matches.
    for (int row = list->RowCount() - 1; row >= 0; --row) {
        const int pos = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(row, ColNumber).toInt());
        if (pos >= 0 && TextEquals(TempContactList->MyContacts()[pos]->StatusView(), status))
            rows.push_back(row);
    }
    // No matching rows: nothing is removed and the window is not marked modified.
    if (rows.empty())
        return;
    removeContacts(rows);
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::ToolbarShowAdvancedMenu(int x, int y)
{
    // With an empty contact list, every item is disabled; the two separators are always disabled.
    const bool any = TempContactList->MyContacts().Count() > 0;
    const QString chosen = chooseFromMenu({ QStringLiteral("Flag Same E-Mails"), QStringLiteral("Flag Same Names"),
                                              QStringLiteral("Flag Malformed Addresses"), QStringLiteral("-"),
                                              QStringLiteral("Remove Whitespace from E-Mails"), QStringLiteral("-"),
                                              QStringLiteral("Bounce && Unsubscribe Checker...") },
        { any, any, any, false, any, false, any }, -1, QPoint(x, y));
    if (!chosen.isEmpty())
        ToolbarHandleAdvancedClick(chosen);
}

void wndContactListEditor::ToolbarHandleAdvancedClick(const QString& command)
{
    QString result;
    QString label;
    int count = 0;
    // Each branch runs one cleaning pass and picks the message text and count label. The checker
    // opens its own window and returns before the message is shown, and unknown commands do
    // nothing.
    if (TextEquals(command, u"Remove Whitespace From E-Mails")) {
        count = ContactListCleaning::RemoveWhitespaceFromEMails(*TempContactList);
        result = QStringLiteral("All records with the spaces in their e-mail addresses have had that issue corrected.");
        label = QStringLiteral("Records WIth Spaces: ");
    } else if (TextEquals(command, u"Flag Same E-Mails")) {
        count = ContactListCleaning::FlagDuplicates(*TempContactList, false);
        result = QStringLiteral("All records with the same e-mail address have been flagged as Duplicate.");
        label = QStringLiteral("Duplicate Record Count: ");
    } else if (TextEquals(command, u"Flag Same Names")) {
        count = ContactListCleaning::FlagDuplicates(*TempContactList, true);
        result = QStringLiteral("All records with the same first and last name have been flagged as Duplicate Name.");
        label = QStringLiteral("Duplicate Name Record Count: ");
    } else if (TextEquals(command, u"Flag Malformed Addresses")) {
        count = ContactListCleaning::FlagMalformedAddresses(*TempContactList, IsMalformedAddress);
        result = QStringLiteral("All records with invalid e-mail address have been flagged as Malformed Address.");
        label = QStringLiteral("Malformed Address Record Count: ");
    } else if (TextEquals(command, u"Bounce && Unsubscribe Checker...")) {
        OpenMailboxChecker(*this);
        return;
    } else {
        return;
    }
    // Only a pass that changed records marks the window modified and reloads. The message is shown
    // even when the count is 0.
    if (count > 0) {
        SetWindowModifiedVRX(true);
        ReloadList();
    }
    // The editor may not survive ShowMessage, so self is checked before it is used again.
    QPointer<wndContactListEditor> self(this);
    ShowMessage(result + QStringLiteral("\n\n") + label + QString::number(count));
    if (self && TextEquals(command, u"Flag Malformed Addresses"))
        SetWindowModifiedVRX(true);
}

} // namespace qv
