#pragma once

#include "framework/CooperativeThread.h"
#include "model/ContactList.h"
#include "framework/RecordArena.h"
#include "model/VariableList.h"
#include "transfer/ImportDestinations.h"
#include "transfer/ImportRecordArray.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <array>
#include <functional>

namespace qv
{

// What an import window gives the import workers: the two flags an import's
// state lives in, and the window's answers to the end of an import.
// isImporting is true from the start of an import to its finishing step;
// bCancel asks the running import to stop before its next row.
class ImportWindowLink
{
public:
    virtual ~ImportWindowLink() = default;
    bool isImporting = false;
    bool bCancel = false;
    // An import just ended (completed: it reached its last row).
    virtual void FinishedImport(bool completed) = 0;
    // Closes the import window.
    virtual void CloseImportWindow() = 0;
};

// The list editor an import appends to: the working list (a contact list or
// a variable list), and the editor's reload and modified mark. editor turns
// null when the editor window is gone; from then on the import writes
// nothing more and calls neither function.
struct ImportEditorLink {
    QPointer<QObject> editor;
    ContactListRef contacts;
    VariableListRef variables;
    std::function<void()> ReloadList;
    std::function<void(bool modified)> SetWindowModifiedVRX;
    // Held for the import's run and let go before FinishedImport (the
    // editor refuses to close while it is held).
    std::shared_ptr<void> running;
};

// The starting panel's controls, as the import drives them: importing true
// disables the panel's canvases, shows the progress bar and captions the
// cancel button "Stop"; false gives them back. progress sets the bar's
// maximum and value.
struct ImportControls {
    std::function<void(bool importing)> setImporting;
    std::function<void(int maximum, int value)> progress;
};

// Turns import rows into list entries: for each row of passedRecords (all,
// or the one row ImportRecord names) one new contact or variable built by
// the destination codes and appended to the editor's working list. A
// contact gets "Imported", or "Duplicate E-Mail" when the list (rows added
// earlier by this import included) already holds its address, ignoring
// letter case; a duplicate is added all the same. In unsubscribe mode a row
// adds nothing and marks the first contact with its address "Unsubscribe".
//
// The thread is cooperative (a few rows per step, on the UI thread).
// Start() refuses while the window is importing; otherwise it sets
// isImporting, sets the controls up and runs. Each row first checks bCancel. When the run
// ends, whichever way, the finishing step runs on the UI thread: controls
// given back, the editor reloaded and marked modified (when it still
// exists), both flags cleared, FinishedImport called, and after a completed
// import the window closed unless passedKeepParentWindowOpened. The thread
// then deletes itself (later).
//
// Rows and codes are read in place, a few rows ahead of the one imported;
// the starter keeps them unchanged while the import runs (its controls are
// disabled). Importing every row makes room in the list for all of them at
// the start, and a large import keeps its contacts in a RecordArena.
class ThreadImporter : public CooperativeThread
{
    Q_OBJECT
public:
    explicit ThreadImporter(QObject* parent = nullptr);

    // -1: every row; otherwise the index of the one row to import.
    int ImportRecord = -1;
    ImportWindowLink* wParentImport = nullptr;
    ImportEditorLink wParentWin;
    ImportControls controls;
    const ImportRecordArray* passedRecords = nullptr;
    const ImportDestinations::Array* passedFieldDestinations = nullptr;
    bool doUnSubscribe = false;
    bool passedKeepParentWindowOpened = false;
    // Whether the first row may be a file's heading row (file imports; a
    // web reply has none). See StartsWithHeaderRow.
    bool guessHeaderRow = false;

    // Index of the row being imported (0 before the first).
    int importValue = 0;
    bool CompletedNaturally() const { return completedNaturally_; }
    // Whether the first row was left out as the file's heading row.
    bool SkippedHeaderRow() const { return iStartRecord_ > 0 && ImportRecord == -1; }
    // Rows this run added (or matched, unsubscribing).
    int ImportedRows() const { return std::max(0, row_ - iStartRecord_); }
    // Why the run stopped before its end when nobody asked it to: the rows
    // can no longer be read as they were found (their file changed); empty
    // otherwise.
    QString StopReason() const { return stopReason_; }
    // The record (counted from 1) that could not be read for want of memory
    // and so stopped the run; 0 when none did.
    int OutOfMemoryRecord() const { return outOfMemoryRecord_; }

    // The starter's steps: false (nothing started) while the window is
    // importing; otherwise isImporting, SetUpControls, Run.
    bool Start();
    void SetUpControls();
    void CleanUpControls();

    // Test support: the next import to reach `rows` imported rows holds
    // there (its step ends, the thread suspended) until ReleaseTestPause(),
    // so that a test stops or closes at a known row; it then checks bCancel
    // before the next row, as always. Holds once per call; -1 holds none.
    static void SetTestPauseAfterRows(int rows);
    // Whether an import is held now.
    static bool TestPaused();
    // Lets the held import go on.
    static void ReleaseTestPause();

signals:
    // After the finishing step.
    void ImportEnded(bool completed);

protected:
    StepResult Step() override;

private:
    void importContact(const std::vector<QStringView>& fields, int lastColumn);
    void importVariable(const std::vector<QStringView>& fields, int lastColumn);
    void StopRunning(bool completed);
    void makeRoom();
    void finishImport();
    std::optional<Date> cachedDate(QStringView text);
    // Whether the first record is the file's heading row, skipped when
    // every record is imported into a contact list with guessHeaderRow:
    // none of its fields holds anything like an address, and either a
    // mapped column holds that column's name ("E-mail Address", "email",
    // "First Name", a custom field's name...) or its address column holds a
    // word where the second record holds an address. A first contact with
    // an empty or malformed address ("jim at example.com") is imported.
    bool StartsWithHeaderRow() const;
    static bool looksLikeAddress(QStringView text);
    bool isColumnName(int32_t code, QStringView text) const;

    QString stopReason_;
    int outOfMemoryRecord_ = 0;
    // The first row that could not be read for want of memory; -1: none.
    int unreadableRow_ = -1;
    int iStartRecord_ = 0;
    int iLastRecord_ = -1;
    int row_ = 0;
    bool started_ = false;
    bool completedNaturally_ = false;
    bool finished_ = false;
    Date now_;
    QElapsedTimer nowClock_;
    QHash<QString, std::optional<Date>> dates_;
    // The row being imported and the next few, read ahead so that their
    // addresses' index entries are fetched before they are looked up: a ring
    // of rows reused from row to row (row r in rowViews_[r % kAhead]).
    static constexpr int kAhead = 8;
    // Rows a step imports (a step costs a look at the clock).
    static constexpr int kRowsPerStep = 32;
    std::array<ImportRecordArray::RowView, kAhead> rowViews_;
    int readAhead_ = 0; // the next row to read
    int emailColumn_ = -1; // the column imported as the address
    void readAhead();
    // Where the contacts of a large import are kept (see RecordArena).
    std::unique_ptr<RecordArena> arena_;
};

} // namespace qv
