#pragma once

#include "model/ContactList.h"
#include "model/VariableList.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace qv
{

class WindowVRX;

// A contact or variable list editor as the windows it opens see it: the
// import, export, mailbox-checker and subscription-page windows, which live
// in folders that cannot include the editors. The editor window implements
// it.
//
// The contract for a window opened through the openers below:
// - EditorWindow() is its wParent: the window belongs to that editor. It
//   registers itself with AddOwnedWindow; the editor closes it when the
//   editor closes (the window may refuse only while its import runs, and
//   should then stop the import).
// - It works on the editor's working copy (WorkingContactList() or
//   WorkingVariableList(), exactly one is set), never on the stored list:
//   the changes reach the stored list only when the user saves the editor.
//   The one exception is the mailbox checker's statuses, which the editor
//   itself keeps in the stored list too (KeepStatusesInStoredList); the
//   window never reaches the stored list or the document.
// - After changing the working copy (an import appended rows), it calls
//   WorkingCopyChanged(), which rebuilds the editor's rows and marks it
//   modified; a single contact's new status goes through
//   UpdateRowStatusFromUID instead (the mailbox checker).
// - An import that appends to the working copy holds an ImportRunning for
//   its whole run: while one lives, the editor refuses to close (and tells
//   the user), and no save or reload of the editor runs under it.
class ListEditorHost
{
public:
    virtual ~ListEditorHost() = default;

    virtual WindowVRX* EditorWindow() = 0;
    // The working copy of a contact list editor (nullptr in a variable
    // list editor) and of a variable list editor (nullptr in a contact list
    // editor).
    virtual ContactListRef WorkingContactList() const { return nullptr; }
    virtual VariableListRef WorkingVariableList() const { return nullptr; }
    // Indexes into the working copy's array (MyContacts or MyVariables) of
    // the entries whose rows are selected, in row order.
    virtual std::vector<int> SelectedItemIndexes() const = 0;
    // The working copy changed: rebuild the rows from it, mark the editor
    // modified.
    virtual void WorkingCopyChanged() = 0;
    // One contact's status changed: update its row (found by UniqueID; no
    // row, nothing) and mark the editor modified. Contact list editors only.
    virtual void UpdateRowStatusFromUID(int32_t uniqueID, const QString& status)
    {
        (void)uniqueID;
        (void)status;
    }
    // A run of status updates (a mailbox check's): PrepareRowLookup gets the
    // rows ready for it, UpdateRowStatusAt updates the row of the contact at
    // position in the working copy (found by uniqueID when that row shows
    // another contact). It does not mark the editor modified: the check
    // keeps its statuses in the stored list too (KeepStatusesInStoredList).
    // Contact list editors only.
    virtual void PrepareRowLookup() { }
    virtual void UpdateRowStatusAt(int position, int32_t uniqueID, const QString& status)
    {
        (void)position;
        (void)uniqueID;
        (void)status;
    }
    // The exception to the working copy: statuses the mailbox checker gave
    // contacts of the working copy, which the editor writes into the stored
    // list at once (a global list's into the settings file, a document's
    // list into its document, marked modified), as a mailing keeps its
    // statuses. Only the statuses go in; the editor's other changes wait for
    // its save. A contact is found at position, or by uniqueID when the
    // stored list has another there; one the stored list lacks is skipped.
    // PrepareStatusesKept gets that write ready while a check starts;
    // NoStatusesKept lets go of what it made ready when the check ended
    // with nothing to keep. Since the statuses are kept at once, they do not
    // mark the editor modified: closing it loses nothing of them.
    // Contact list editors only.
    struct KeptStatus {
        int32_t uniqueID;
        int position;
        QString status;
    };
    virtual void KeepStatusesInStoredList(const std::vector<KeptStatus>& statuses) { (void)statuses; }
    virtual void PrepareStatusesKept() { }
    virtual void NoStatusesKept() { }
    // Writes the working copy back to the stored list (as File > Save);
    // false, with a message shown, when it could not.
    virtual bool SaveList() = 0;

    // A window opened on this editor; the editor closes it (the last
    // registered first) when it closes itself.
    void AddOwnedWindow(QWidget* window);
    // The registered windows still open, in registration order.
    QList<QWidget*> OwnedWindows() const;

    // True while an import into the working copy runs.
    bool IsImportRunning() const { return importsRunning_ > 0; }

    // Held by an import for as long as it appends to the editor's working
    // copy. Safe to outlive the editor (it then does nothing).
    class ImportRunning
    {
    public:
        explicit ImportRunning(ListEditorHost& editor);
        ~ImportRunning();
        ImportRunning(const ImportRunning&) = delete;
        ImportRunning& operator=(const ImportRunning&) = delete;

    private:
        QPointer<WindowVRX> window_;
        ListEditorHost* editor_;
    };

protected:
    // Closes the registered windows, the last first; false when one of them
    // stayed open.
    bool CloseOwnedWindows();

private:
    int importsRunning_ = 0;
    QList<QPointer<QWidget>> ownedWindows_;
};

// Opens a window on a list editor's working copy; the editor passes
// itself. The window's folder installs it at start-up.
using ListEditorWindowOpener = std::function<void(ListEditorHost& editor)>;

// The contact list editor's Import (file, address-book and web import into
// the working copy), Export, Bounce & Unsubscribe Checker and Subscribe Page.
void SetContactImportOpener(ListEditorWindowOpener opener);
void SetContactExportOpener(ListEditorWindowOpener opener);
void SetMailboxCheckerOpener(ListEditorWindowOpener opener);
void SetSubscribePageOpener(ListEditorWindowOpener opener);
// The variable list editor's Import and Export.
void SetVariableImportOpener(ListEditorWindowOpener opener);
void SetVariableExportOpener(ListEditorWindowOpener opener);

// Run by the editors: opens the window through its installed opener, or,
// when none is installed, tells the user plainly that this window is not
// available and returns false.
bool OpenContactImport(ListEditorHost& editor);
bool OpenContactExport(ListEditorHost& editor);
bool OpenMailboxChecker(ListEditorHost& editor);
bool OpenSubscribePage(ListEditorHost& editor);
bool OpenVariableImport(ListEditorHost& editor);
bool OpenVariableExport(ListEditorHost& editor);

// Removes every installed opener (for tests).
void ResetListEditorWindowOpeners();

} // namespace qv
