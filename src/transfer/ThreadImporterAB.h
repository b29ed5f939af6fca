#pragma once

#include "framework/CooperativeThread.h"
#include "framework/addressbook/ABAddressBook.h"
#include "framework/addressbook/AddressBookReading.h"
#include "transfer/ThreadImporter.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace qv
{

// Brings the persons of the user's address book into a contact list
// editor's working list: one record per e-mail address taken (mode 0 the
// first address of each person, 1 those whose label equals labelFilterText
// in any letter case, 2 all), from the whole book or from the members of
// one group, then either appended (a plain import: "Imported", or
// "Duplicate E-Mail" when the list already holds the address) or
// synchronised with the contacts of an earlier address-book import by
// their AddressBookUID:
// - a contact of the person with the same address keeps everything but
//   takes the person's current names (an unchanged book changes nothing);
// - a contact of the person whose address the person no longer has takes
//   the new address and names, and "Imported" or "Duplicate E-Mail" by
//   whether another contact has that address;
// - any other address of the person is added as a new contact;
// - with SyncEraseNonExistant, every contact not of a person read (typed
//   in, imported from a file, or of a person now gone) is removed; this
//   needs a complete reading: when a source of the book could not be read,
//   the run fails before the list is touched.
//
// The thread is cooperative: one record or contact per step on the UI
// thread; the book itself is read on a thread of its own, waited for in
// short sleeps (a cancel is seen meanwhile). The starter sets the properties, calls Start() and polls
// IsRunning(), ImportValue (0 to 100) and Error; after the end it calls
// CleanUpControls() and, when it lets the thread go, Finish() (the editor
// reloads its rows, and after a completed run the import window closes).
// Nothing is rolled back after a cancel: what was done stays.
class ThreadImporterAB : public CooperativeThread
{
    Q_OBJECT
public:
    explicit ThreadImporterAB(QObject* parent = nullptr);
    // A reading of the book still going is let go, not waited for.
    ~ThreadImporterAB() override;

    ImportWindowLink* wParentImport = nullptr;
    ImportEditorLink wContactList;
    // The panel's progress bar and cancel button.
    ImportControls controls;

    bool ImportOnlyFromGroup = false;
    int popGroupIndex = -1;
    int importMode = 0;
    QString labelFilterText;
    bool syncLast = false;
    bool SyncEraseNonExistant = false;
    QString groupName;
    // The chosen group's id (ABGroup::id): groups of one name in several
    // books, or of several kinds, are told apart by it. When empty, the
    // last group named groupName is taken.
    QString groupId;
    // The vCard file or folder that is part of the user's address book.
    QString vCardPath;
    // Opens the address book to read (the user's when unset). It runs on a
    // thread of its own: the import waits for it without holding the UI.
    AddressBookReading::Opener OpenAddressBook;

    // The records read, one per address taken, in reading order.
    std::vector<QVBContactRef> xLoadedRecords;
    int ImportValue = 0;
    QString Error;
    bool CompletedNaturally() const { return completedNaturally_; }

    // False (nothing started) while the window imports; otherwise marks the
    // window importing, sets the controls up and runs.
    bool Start();
    void SetUpControls();
    void CleanUpControls();
    // The thread is let go: reload the editor; close the window after a
    // completed run. Runs once.
    void Finish();

    static QString kNotAvailable() { return QStringLiteral("Cannot import as Address Book is not available."); }
    static QString kGroupNotFound() { return QStringLiteral("The selected Address Book group could not be found!"); }

protected:
    StepResult Step() override;

private:
    enum class Phase { Read, Reading, Plain, Loaded, Erase, Index, Sync, Done };

    bool ParseRecords(std::unique_ptr<ABAddressBook> book);
    void addContact(const QVBContact& record);
    void syncRecord(const QVBContact& record);
    void applyErase();
    void startIndex();
    void StopRunning(bool completed);
    static int percent(int k, int upper);
    static QString key(QStringView address) { return address.toString().toCaseFolded(); }

    Phase phase_ = Phase::Read;
    std::unique_ptr<AddressBookReading> reading_;
    int k_ = 0;
    bool readComplete_ = true;
    bool completedNaturally_ = false;
    bool finished_ = false;

    // Synchronising.
    QHash<QString, QSet<QString>> loadedAddresses_; // uid -> the person's addresses read
    std::vector<char> keep_;
    QHash<QString, std::vector<int>> byUID_;
    std::vector<char> claimed_;
    QHash<QString, int> addressCount_;
};

} // namespace qv
