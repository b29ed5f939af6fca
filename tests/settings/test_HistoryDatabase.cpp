/*
 * Tests DBReports, the wrapper around the SQLite history file that holds a mailings table and an
 * options table. A fixture sets the application version and clears the error trail, and each test
 * works under a temporary home. Results are read back through the sqlite3 command-line tool or a
 * fresh DBReports, so they show what reached the file. The cases cover first creation and its
 * event order, reopening under the same or another version, literal storage of quote- and
 * statement-like text, and options held until release. They also cover refused names, types and
 * values, CSV export, and reconnect-and-retry after read errors injected by a wrapping SQLite VFS.
 */
#include "settings/DBReports.h"
#include "support/TestSupport.h"
#include "util/ErrorTrail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qv;
using qv::test::MessageRecorder;
using qv::test::RunProgram;
using qv::test::TempHome;

namespace
{

// --- An SQLite file layer that can make reads of database files fail with
// an I/O error, for the reconnect-and-retry path a healthy disk never takes.
namespace faulty
{

// The default VFS, found at install time; once set, it also marks Install as done.
sqlite3_vfs* base = nullptr;
// A copy of the default VFS with its own name, a larger file size and the Open hook.
sqlite3_vfs vfs;
int failReads = 0; // > 0: fail that many reads; -1: fail every read
// Counts opens of main database files, which is how the tests see reconnects.
int mainOpens = 0;

// header comes first, so the sqlite3_file pointer SQLite passes can be cast to File; the base VFS
// file object is placed right after this struct in the same block.
struct File {
    sqlite3_file header;
    sqlite3_file* real;
};
sqlite3_io_methods methods;

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
// Failures are injected only here, on main database reads; writes and every other method forward
// unchanged.
int Read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset)
{
    if (failReads != 0) {
        if (failReads > 0)
            --failReads;
        return SQLITE_IOERR_READ;
    }
    return Real(f)->pMethods->xRead(Real(f), buf, amount, offset);
}
int Write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset)
{
    return Real(f)->pMethods->xWrite(Real(f), buf, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    // Points real at the bytes after the struct; szOsFile was enlarged by sizeof(File) for exactly
    // this.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = base->xOpen(base, name, file->real, flags, outFlags);
    // With pMethods null, SQLite treats the file as never opened and does not call xClose on it.
    if (rc != SQLITE_OK || !file->real->pMethods) {
        f->pMethods = nullptr;
        return rc;
    }
    if (!(flags & SQLITE_OPEN_MAIN_DB)) {
        // Journals pass straight through: hand the real methods over.
        std::memmove(static_cast<void*>(f), file->real, static_cast<size_t>(base->szOsFile));
        return rc;
    }
    ++mainOpens;
    // A version 1 table: the twelve functions listed, then null for the six shared-memory and
    // fetch entries of later versions.
    methods = sqlite3_io_methods { 1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
        FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    f->pMethods = &methods;
    return rc;
}

// Registers the wrapper as the default VFS, so later opens in the process that name no VFS go
// through it; a second call does nothing.
void Install()
{
    if (base)
        return;
    base = sqlite3_vfs_find(nullptr);
    vfs = *base;
    vfs.zName = "qv-faulty";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.xOpen = Open;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace faulty

// Counts the wrapper's events in the order they are raised.
class RecordingDB : public DBReports
{
public:
    // Event names in the order they are raised.
    QStringList events;
    bool optionsExistedAtCreateTables = true;

protected:
    void Event_CreateTables() override
    {
        events << QStringLiteral("CreateTables");
        // Read before the base creates tables, so it tells whether options already existed.
        optionsExistedAtCreateTables = HasTable(QStringLiteral("options"));
        // Calls through so the tables still get made.
        DBReports::Event_CreateTables();
    }
    void Event_VersionUpdated() override { events << QStringLiteral("VersionUpdated"); }
    void Event_DBOpened() override { events << QStringLiteral("DBOpened"); }
};

// Output of the sqlite3 command-line tool for one statement.
QString Sqlite(const QString& file, const QString& sql)
{
    QByteArray out;
    QByteArray err;
    // Uses EXPECT rather than ASSERT, so a failed run is recorded and the empty or partial output
    // is still returned; sqlite3 prints each row on its own line with columns joined by |, and
    // trimmed drops the final newline.
    const int rc = RunProgram(QStringLiteral("sqlite3"), { file, sql }, &out, &err);
    EXPECT_EQ(rc, 0) << err.toStdString();
    return QString::fromUtf8(out).trimmed();
}

class HistoryDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The version that the first run stores.
        QCoreApplication::setApplicationVersion(QStringLiteral("2.3.4"));
        // Cleared so that RecentMessages holds only entries from this test.
        ErrorTrail::ClearRecentMessages();
    }
    // Where CreateDBinApplicationSupport is expected to place the file for these names under the
    // temporary home.
    QString HistoryFile() const { return home.Path() + QStringLiteral("/data/Quillvane/Quillvane History"); }

    TempHome home;
    MessageRecorder messages;
};

} // namespace

TEST_F(HistoryDatabaseTest, FirstRunCreatesFolderFileTablesAndVersionRow)
{
    auto db = std::make_unique<RecordingDB>();
    ASSERT_TRUE(db->CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
    // On first creation the tables are made before the open event, and the version update comes
    // last.
    EXPECT_EQ(db->events, (QStringList { "CreateTables", "DBOpened", "VersionUpdated" }));
    EXPECT_FALSE(db->optionsExistedAtCreateTables);
    EXPECT_TRUE(messages.Messages().empty());

    const QString file = HistoryFile();
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
        QStringLiteral("mailings\noptions"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='mailings'")),
        QStringLiteral("CREATE TABLE mailings (id INTEGER PRIMARY KEY,campaignName string,subject string,"
                       "dateSent datetime,listName string,webListId string)"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='options'")),
        QStringLiteral("CREATE TABLE options (_rowid INTEGER PRIMARY KEY, key varchar, keyvalue varchar)"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT count(*) FROM options")), QStringLiteral("0")); // kept in memory
    // 0x0077 masks the group and other permission bits.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0) << "readable by others";

    // Releasing the object writes the held options, here only the version row.
    db.reset(); // end of the run
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT key, keyvalue FROM options")), QStringLiteral("version|2.3.4"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT count(*) FROM mailings")), QStringLiteral("0"));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(HistoryDatabaseTest, ReopenSameOrOtherVersion)
{
    // Makes the file under version 2.3.4 before the cases run.
    DBReports().CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History"));
    struct Case {
        const char* version;
        QStringList events;
        const char* storedAtOpen;
    } cases[] = {
        { "2.3.4", { "DBOpened" }, "2.3.4" }, { "2.3.4", { "DBOpened" }, "2.3.4" },
        { "2.4.0b1", { "VersionUpdated", "DBOpened" }, "2.4.0b1" },
        { "2.4.0B1", { "DBOpened" }, "2.4.0b1" }, // letter case ignored
    };
    // The same version twice raises only DBOpened. A new version raises VersionUpdated first and
    // is already stored while the connection is open. A version differing only in letter case
    // counts as unchanged, so the stored text keeps its earlier case.
    for (const auto& c : cases) {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(c.version));
        RecordingDB db;
        ASSERT_TRUE(db.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
        EXPECT_EQ(db.events, c.events) << c.version;
        EXPECT_EQ(Sqlite(HistoryFile(), QStringLiteral("SELECT keyvalue FROM options WHERE key='version'")),
            QString::fromLatin1(c.storedAtOpen))
            << c.version;
    }
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(HistoryDatabaseTest, HostileKeysAndValuesAreStoredUnchanged)
{
    const QString hostile[] = {
        QStringLiteral("it's"),
        QStringLiteral("'); DROP TABLE mailings; --"),
        QStringLiteral("x' OR '1'='1"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac \"quoted\" ;"),
    };
    {
        DBReports db;
        ASSERT_TRUE(db.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
        int64_t expectedId = 1;
        // Each string goes in as key, value, campaign name and subject; row ids run from 1 to 4 in
        // insert order.
        for (const QString& h : hostile) {
            db.AddOption(QStringLiteral("key ") + h, QStringLiteral("value ") + h);
            EXPECT_EQ(
                db.AddCompaign(h, h, *Date::FromSQLDateTime(QStringLiteral("2024-05-06 07:08:09"))), expectedId++);
        }
        // A value with an embedded NUL reads back without it, as ab.
        db.AddOption(QStringLiteral("nul"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    }
    const QString file = HistoryFile();
    // An unchanged table list shows that no stored text was run as SQL.
    EXPECT_EQ(Sqlite(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
        QStringLiteral("mailings\noptions"));
    EXPECT_EQ(
        Sqlite(file, QStringLiteral("SELECT DISTINCT dateSent FROM mailings")), QStringLiteral("2024-05-06 07:08:09"));
    // AddCompaign leaves listName and webListId NULL on all four rows.
    EXPECT_EQ(
        Sqlite(file, QStringLiteral("SELECT count(*) FROM mailings WHERE listName IS NULL AND webListId IS NULL")),
        QStringLiteral("4"));

    // A second object reopens the file and finds each row both by id and by campaign name.
    DBReports again;
    ASSERT_TRUE(again.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
    int id = 1;
    for (const QString& h : hostile) {
        EXPECT_EQ(again.GetOption(QStringLiteral("key ") + h), QStringLiteral("value ") + h);
        EXPECT_EQ(again
                      .GetFieldFromTable(QStringLiteral("mailings"), QStringLiteral("subject"), QStringLiteral("id"),
                          QString::number(id))
                      .toString(),
            h);
        EXPECT_EQ(
            again.GetFieldFromTable(QStringLiteral("mailings"), QStringLiteral("id"), QStringLiteral("campaignName"), h)
                .toLongLong(),
            id);
        ++id;
    }
    EXPECT_EQ(again.GetOption(QStringLiteral("nul")), QStringLiteral("ab"));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(HistoryDatabaseTest, Options)
{
    // A cDB with no connection still keeps options in memory: a missing key reads as null, a later
    // write replaces the value, an empty value clears it, and none of this creates a database.
    cDB db;
    EXPECT_EQ(db.GetOption(QStringLiteral("missing")), QString());
    db.AddOption(QString(), QStringLiteral("v"));
    db.AddOption(QStringLiteral("a"), QStringLiteral("1"));
    db.AddOption(QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_EQ(db.GetOption(QStringLiteral("a")), QStringLiteral("2"));
    db.AddOption(QStringLiteral("a"), QString());
    EXPECT_EQ(db.GetOption(QStringLiteral("a")), QString());
    db.AddOption(QStringLiteral("absent"), QString());
    EXPECT_FALSE(db.DatabaseExists());

    // PreventDBWriting: the release writes no options but still closes.
    {
        DBReports held;
        held.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History"));
        // Set after opening; the release still closes the file but writes no option rows, not even
        // the version.
        held.PreventDBWriting = true;
    }
    EXPECT_EQ(Sqlite(HistoryFile(), QStringLiteral("SELECT count(*) FROM options")), QStringLiteral("0"));
}

TEST_F(HistoryDatabaseTest, FilesThatCannotBeMadeOrRead)
{
    // The program's folder is taken by a file.
    test::WriteAll(home.Path() + QStringLiteral("/data/Quillvane"), "not a folder");
    {
        DBReports db;
        EXPECT_FALSE(db.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
        EXPECT_FALSE(db.CreateDBinApplicationSupport(QStringLiteral("../x"), QStringLiteral("Quillvane History")));
    }
    EXPECT_TRUE(messages.Messages().empty());

    // The folder has gone: the file cannot be created.
    {
        DBReports db;
        // NewDB into a folder that does not exist sets LastErrorCode to -1 and shows the creation
        // message.
        db.NewDB(QStringLiteral("db"), FolderItem(home.Path() + QStringLiteral("/gone")));
        EXPECT_EQ(db.LastErrorCode, -1);
        EXPECT_TRUE(db.DatabaseExists());
        ASSERT_GE(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].message, QStringLiteral("Could not Create Database File"));
        messages.Clear();
    }

    // A file that is not a database.
    QDir(home.Path()).mkpath(QStringLiteral("data/Other"));
    // 4096 bytes that are not an SQLite file.
    test::WriteAll(home.Path() + QStringLiteral("/data/Other/Quillvane History"), QByteArray(4096, 'x'));
    {
        RecordingDB db;
        EXPECT_FALSE(db.CreateDBinApplicationSupport(QStringLiteral("Other"), QStringLiteral("Quillvane History")));
        // 26 is SQLite's SQLITE_NOTADB; no events are raised and no tables are made.
        EXPECT_EQ(db.LastErrorCode, 26);
        EXPECT_TRUE(db.events.isEmpty());
    } // the release reports nothing more
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("An error occurred during the operation.\n\nThe Project File Could not be opened because "
                       "it is not the correct format"));
    // The file is left byte for byte as it was.
    EXPECT_EQ(test::ReadAll(home.Path() + QStringLiteral("/data/Other/Quillvane History")), QByteArray(4096, 'x'));
}

TEST_F(HistoryDatabaseTest, TableOperations)
{
    DBReports db;
    ASSERT_TRUE(db.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
    // A marker value: the two refusals below must fail before any SQL is built.
    db.currentSQL = QStringLiteral("untouched");
    EXPECT_FALSE(db.CreateTable(QString(), { { QStringLiteral("a"), QStringLiteral("string") } }));
    EXPECT_FALSE(db.CreateTable(QStringLiteral("t"), {}));
    EXPECT_EQ(db.currentSQL, QStringLiteral("untouched"));

    // Table and column lookups ignore letter case, and an unknown table has no columns.
    EXPECT_TRUE(db.HasTable(QStringLiteral("Mailings")));
    EXPECT_FALSE(db.HasTable(QStringLiteral("mailing")));
    EXPECT_TRUE(db.HasColumnForTable(QStringLiteral("mailings"), QStringLiteral("DATESENT")));
    EXPECT_FALSE(db.HasColumnForTable(QStringLiteral("mailings"), QStringLiteral("nope")));
    EXPECT_FALSE(db.HasColumnForTable(QStringLiteral("nope"), QStringLiteral("id")));

    // Names that are not plain identifiers are quoted, not spliced.
    const QString odd = QStringLiteral("my \"table\"; DROP TABLE options");
    // The name holds quotes, a space and a second statement; it must become one table while
    // options survives.
    ASSERT_TRUE(db.CreateTable(odd,
        { { QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY") },
            { QStringLiteral("sub ject"), QStringLiteral("varchar(20)") } }));
    EXPECT_TRUE(db.HasTable(odd));
    EXPECT_TRUE(db.HasTable(QStringLiteral("options")));
    db.AddColumnToTable(odd, QStringLiteral("n"), QStringLiteral("integer"));
    EXPECT_EQ(db.LastErrorCode, 0);
    EXPECT_TRUE(db.HasColumnForTable(odd, QStringLiteral("N")));

    // A column type that would change the statement is refused.
    EXPECT_FALSE(db.CreateTable(
        QStringLiteral("t2"), { { QStringLiteral("a"), QStringLiteral("string); DROP TABLE options; --") } }));
    // The refusal sets a nonzero error and shows exactly one message.
    EXPECT_NE(db.LastErrorCode, 0);
    EXPECT_FALSE(db.HasTable(QStringLiteral("t2")));
    EXPECT_TRUE(db.HasTable(QStringLiteral("options")));
    ASSERT_EQ(messages.Messages().size(), 1u);
    messages.Clear();

    // One statement at a time: a second one is refused, not run.
    db.SQLExecute(QStringLiteral("DELETE FROM mailings; DROP TABLE options"));
    // The whole string is refused, and the DROP does not run.
    EXPECT_NE(db.LastErrorCode, 0);
    EXPECT_TRUE(db.HasTable(QStringLiteral("options")));
    // The connection still works after the refusal.
    EXPECT_TRUE(db.VacuumDB());
    messages.Clear();

    db.InsertRecord(odd, { { QStringLiteral("id"), 1 }, { QStringLiteral("sub ject"), QStringLiteral("x") } });
    EXPECT_EQ(db.LastErrorCode, 0);
    struct SetCase {
        QVariant value;
        bool ok;
        QString stored;
    } sets[] = {
        { QVariant(QStringLiteral("O'Neil")), true, QStringLiteral("O'Neil") },
        { QVariant(42), true, QStringLiteral("42") },
        { QVariant(2.5), true, QStringLiteral("2.5") },
        { QVariant(true), false, QStringLiteral("2.5") },
        { QVariant(), false, QStringLiteral("2.5") },
    };
    // Text, integer and double values are stored; bool and null values are refused with one
    // message each and leave the previous 2.5 in place.
    for (const auto& c : sets) {
        EXPECT_EQ(
            db.SetFieldForTable(odd, QStringLiteral("sub ject"), QStringLiteral("id"), QStringLiteral("1"), c.value),
            c.ok)
            << c.value.toString().toStdString();
        EXPECT_EQ(
            db.GetFieldFromTable(odd, QStringLiteral("sub ject"), QStringLiteral("id"), QStringLiteral("1")).toString(),
            c.stored);
    }
    EXPECT_EQ(messages.Messages().size(), 2u); // the two refused kinds
    messages.Clear();

    // SetFieldInTable reports success as a QVariant bool; an unknown column gives false.
    EXPECT_EQ(db.SetFieldInTable(
                  odd, QStringLiteral("sub ject"), QStringLiteral("a'b"), QStringLiteral("id"), QStringLiteral("1")),
        QVariant(true));
    EXPECT_EQ(db.SetFieldInTable(
                  odd, QStringLiteral("missing"), QStringLiteral("v"), QStringLiteral("id"), QStringLiteral("1")),
        QVariant(false));
    EXPECT_TRUE(messages.Messages().empty()); // logged, not shown
    // The failure goes to the error trail: first an entry naming the database by file URL, then
    // SQLite's own message.
    EXPECT_TRUE(ErrorTrail::RecentMessages().value(0).startsWith(QStringLiteral("Database Error for DB: file://")));
    EXPECT_TRUE(ErrorTrail::RecentMessages().value(1).contains(QStringLiteral("no such column: missing")));
    // A key with no row gives an invalid QVariant.
    EXPECT_FALSE(db.GetFieldFromTable(odd, QStringLiteral("id"), QStringLiteral("id"), QStringLiteral("7")).isValid());
}

TEST_F(HistoryDatabaseTest, TableAsCSV)
{
    DBReports db;
    ASSERT_TRUE(db.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));
    // An empty table exports only the header, with fields separated by semicolons.
    EXPECT_EQ(db.GetTableAsCSV(QStringLiteral("mailings")),
        QStringLiteral("id;campaignName;subject;dateSent;listName;webListId"));

    EXPECT_EQ(db.GetTableAsCSV(QStringLiteral("nowhere")), QString());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("The table does not exist in the database\n\nThe table "
                       "'nowhere' does not exist in the database."));

    const Date when = *Date::FromSQLDateTime(QStringLiteral("2024-01-02 03:04:05"));
    db.AddCompaign(QStringLiteral("Hello"), QStringLiteral("Hi; there"), when);
    db.AddCompaign(QStringLiteral("say \"hi\""), QStringLiteral("two\nlines"), when);
    const QString csv = db.GetTableAsCSV(QStringLiteral("mailings"));
    // A field holding the separator is quoted, and the empty listName and webListId leave two
    // trailing separators.
    EXPECT_EQ(csv.split(u'\n').value(1), QStringLiteral("1;Hello;\"Hi; there\";2024-01-02 03:04:05;;"));

    // An independent CSV reader sees the same fields.
    QByteArray out;
    QByteArray err;
    // Python's csv module parses the export; newline='' keeps the embedded newline inside its
    // field, and the JSON output makes the comparison exact.
    const QString reader
        = QStringLiteral("import csv,io,sys,json\n"
                         "rows=list(csv.reader(io.StringIO(sys.stdin.read(),newline=''),delimiter=';'))\n"
                         "print(json.dumps(rows))\n");
    ASSERT_EQ(
        RunProgram(QStringLiteral("python3"), { QStringLiteral("-c"), reader }, &out, &err, 60000, csv.toUtf8()), 0)
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).trimmed(),
        QStringLiteral("[[\"id\", \"campaignName\", \"subject\", \"dateSent\", \"listName\", \"webListId\"], "
                       "[\"1\", \"Hello\", \"Hi; there\", \"2024-01-02 03:04:05\", \"\", \"\"], "
                       "[\"2\", \"say \\\"hi\\\"\", \"two\\nlines\", \"2024-01-02 03:04:05\", \"\", \"\"]]"));
}

TEST_F(HistoryDatabaseTest, InputOutputErrorIsRetriedOnceThenReported)
{
    // Installed before opening, so this connection reads through the faulty layer.
    faulty::Install();
    DBReports db;
    ASSERT_TRUE(db.CreateDBinApplicationSupport(QStringLiteral("Quillvane"), QStringLiteral("Quillvane History")));

    // A passing fault: the reconnect and the second try succeed quietly.
    faulty::mainOpens = 0;
    // One failed read: a single reconnect and retry let the insert succeed with id 1 and no
    // message.
    faulty::failReads = 1;
    EXPECT_EQ(db.AddCompaign(QStringLiteral("a"), QStringLiteral("b"), Date()), 1);
    EXPECT_EQ(db.LastErrorCode, 0);
    EXPECT_EQ(faulty::mainOpens, 1);
    EXPECT_TRUE(messages.Messages().empty());

    // A lasting fault: one reconnect, then the error is reported.
    faulty::mainOpens = 0;
    // Every read fails, so the retry after one reconnect fails too, and 10, SQLite's primary code
    // for SQLITE_IOERR_READ, is reported.
    faulty::failReads = -1;
    db.SQLExecute(QStringLiteral("INSERT INTO mailings (subject) VALUES (?)"), { QStringLiteral("c") });
    // Reset at once so that the later steps read normally.
    faulty::failReads = 0;
    EXPECT_EQ(db.LastErrorCode, 10);
    EXPECT_EQ(faulty::mainOpens, 1);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(
        messages.Messages()[0].message.contains(QStringLiteral("Error: 10 The function could not be completed")));

    // The connection stays closed: the next statement fails and says so.
    EXPECT_FALSE(db.SQLSelect(QStringLiteral("SELECT * FROM mailings")));
    EXPECT_NE(db.LastErrorCode, 0);
    EXPECT_EQ(messages.Messages().size(), 2u);

    // The database works again once the fault has passed.
    db.DBConnect();
    // After DBConnect reopens the file, row 1 still holds b from the first insert, so the failed
    // insert of c left it alone.
    EXPECT_EQ(db.GetFieldFromTable(
                    QStringLiteral("mailings"), QStringLiteral("subject"), QStringLiteral("id"), QStringLiteral("1"))
                  .toString(),
        QStringLiteral("b"));
}
