// Saving the working copy into the stored list, and closing the editor.
#include "lists/wndContactListEditor.h"

#include "compose/DocumentWorkers.h"
#include "compose/wndMain.h"
#include "lists/threadLoadContacts.h"
#include "model/ListsBeingMailed.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"

#include <QApplication>

namespace qv
{

ContactListRef wndContactListEditor::storedList() const
{
    const int32_t id = TempContactList->UniqueID;
    if (IsGlobal()) {
        const int32_t pos = modGlobals::FindGlobalContactList(id);
        return pos < 0 ? nullptr : modGlobals::GlobalContactLists[static_cast<size_t>(pos)];
    }
    if (!wParent)
        return nullptr;
    const int32_t pos = wParent->returnContactListArrayPosFromUID(id);
    return pos < 0 ? nullptr : wParent->xContactLists()[static_cast<size_t>(pos)];
}

void wndContactListEditor::PrepareStatusesKept()
{
    // A global list's statuses go into the settings file: its memory is made
    // ready on a worker meanwhile.
    if (IsGlobal())
        modGlobals::PrepareProgramSettingsSave();
}

void wndContactListEditor::NoStatusesKept()
{
    if (IsGlobal())
        modGlobals::ForgoProgramSettingsSave();
}

void wndContactListEditor::KeepStatusesInStoredList(const std::vector<KeptStatus>& statuses)
{
    if (statuses.empty())
        return;
    const ContactListRef stored = storedList();
    if (!stored) {
        // Kept nowhere else: they are changes of the working copy only.
        SetWindowModifiedVRX(true);
        return;
    }
    RecordArray<QVBContact>& contacts = stored->MyContacts();
    for (const KeptStatus& s : statuses) {
        int pos = s.position;
        if (pos < 0 || pos >= contacts.Count() || contacts[pos]->UniqueID() != s.uniqueID)
            pos = stored->returnContactArrayPosFromUniqueID(s.uniqueID);
        if (pos >= 0) {
            contacts[pos]->SetStatus(s.status);
            // The working copy and the stored list agree on it now: a later
            // save of the editor takes it as its own, not as a mailing's.
            baseline_[s.uniqueID] = s.status;
        } else {
            SetWindowModifiedVRX(true);
        }
    }
    if (IsGlobal())
        modGlobals::SaveProgramSettingsInBackground();
    else if (wParent)
        wParent->SetWindowModifiedVRX(true);
}

bool wndContactListEditor::SaveList()
{
    const ContactListRef stored = storedList();
    if (!stored) {
        reportListGone(TempContactList->Name);
        return false;
    }
    // A mailing of the stored list writes each contact's status into it;
    // replacing the list now would lose those statuses.
    if (ListsBeingMailed::Contains(stored)) {
        ShowMessage(QStringLiteral("The list \"") + TempContactList->Name
            + QStringLiteral("\" cannot be saved while it is being mailed: the mailing writes each contact's "
                             "status into it. Save it again when the mailing has finished."));
        return false;
    }
    // Statuses a mailing wrote into the stored list since the editor opened
    // are kept, unless the user changed that contact's status here too.
    int merged = 0;
    for (const QVBContactRef& c : stored->MyContacts()) {
        const auto before = baseline_.find(c->UniqueID());
        if (before == baseline_.end() || before->second == c->StatusView())
            continue;
        const int pos = TempContactList->returnContactArrayPosFromUniqueID(c->UniqueID());
        if (pos >= 0 && TempContactList->MyContacts()[pos]->StatusView() == before->second) {
            TempContactList->MyContacts()[pos]->SetStatus(c->StatusView());
            ++merged;
        }
    }
    rememberStatuses(*TempContactList);
    if (merged > 0)
        ReloadList();
    const int32_t id = TempContactList->UniqueID;
    if (IsGlobal()) {
        modGlobals::GlobalContactLists[static_cast<size_t>(modGlobals::FindGlobalContactList(id))]
            = TempContactList->duplicateMe();
        modGlobals::SaveProgramSettingsInBackground();
    } else {
        wParent->xContactLists()[static_cast<size_t>(wParent->returnContactListArrayPosFromUID(id))]
            = TempContactList->duplicateMe();
        wParent->SetWindowModifiedVRX(true);
    }
    SetWindowModifiedVRX(false);
    return true;
}

bool wndContactListEditor::Event_CancelClose(bool appQuitting)
{
    // The editor of a deleted list closes even while its question shows
    // (the deletion dismissed it).
    if (wMsg && !property("doNotSave").toBool()) {
        show();
        raise();
        return true;
    }
    const bool stays = ListEditorWindow::Event_CancelClose(appQuitting);
    if (!stays && myLoadContactsThread) {
        // A closed editor stops its loader.
        myLoadContactsThread->wParent = nullptr;
        myLoadContactsThread->Kill();
        tmLoadContacts_.Kill();
    }
    return stays;
}

void wndContactListEditor::Event_EnableMenuItems()
{
    ListEditorWindow::Event_EnableMenuItems();
    if (MenuItem* item = menuMain::FileNewContact())
        item->setEnabled(true);
    ToolbarMenuBarEnabler();
}

int wndContactListEditor::itemCount() const { return lstContacts()->RowCount(); }

QString wndContactListEditor::deleteQuestion(int) const
{
    return QStringLiteral("Are you sure you wish to remove the selected contacts?");
}

void wndContactListEditor::removeRows(const std::vector<int>& rows) { removeContacts(rows); }

void wndContactListEditor::reloadRows() { ReloadList(); }

} // namespace qv
