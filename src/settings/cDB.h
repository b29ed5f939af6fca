#pragma once

#include "framework/FolderItem.h"
#include "framework/Localized.h"
#include "settings/SQLiteDatabase.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv
{

QV_LOCALIZED(cDB, kDBError, "An error occurred during the operation.")
QV_LOCALIZED(cDB, kLoadDBError, "The Project File Could not be opened because it is not the correct format")

// Column name and declared type, in the order the columns are created.
using ColumnList = std::vector<std::pair<QString, QString>>;

// The program's wrapper around one SQLite database file.
//
// It opens an existing file or creates a new one, keeps the key/value table
// "options" mirrored in memory (the program's long version under "version"),
// runs statements with one reconnect-and-retry after an I/O error, reports
// every database error (message box unless inHibitMsgBox, and two log
// entries) and leaves the result code in LastErrorCode.
//
// Values are always bound to "?" parameters, never spliced into SQL text;
// table and column names are used as plain identifiers when they are plain
// names and quoted otherwise. A text value is stored without NUL characters.
//
// Every operation is virtual and reaches the others through the object, so
// a subclass that overrides one changes what the others run. The events are
// empty hooks a subclass overrides. Main thread only.
class cDB
{
public:
    cDB() = default;
    // Runs Destructor(): writes the options (when the database was ever
    // connected) and closes the file. (As in any
    // C++ destructor, overrides of a subclass are no longer reached here; a
    // subclass whose overrides must run calls Destructor() in its own.)
    virtual ~cDB();
    cDB(const cDB&) = delete;
    cDB& operator=(const cDB&) = delete;

    // --- options
    // Empty key: nothing. Empty value: removes key. Otherwise sets it.
    virtual void AddOption(const QString& key, const QString& value);
    // Empty text when there is no such option.
    virtual QString GetOption(const QString& key);
    virtual void ReadOptionsFromDB();
    // Rewrites the options table from memory in one transaction (nothing when
    // PreventDBWriting or no database object); a failure rolls back.
    virtual void WriteOptionsToDB();

    // --- opening
    virtual void CloseDB();
    // Opens name inside folder, creating it (0600) with its tables when
    // missing. Throws NilObjectException for a nil folder.
    virtual void NewDB(const QString& name, const FolderItem& folder);
    // Opens an existing file; nothing when it does not exist.
    virtual void NewDB(const FolderItem& file);
    virtual void DBConnect();
    // Opens or creates fileName in the program's folder folderName of the
    // user's data folder (created 0700 when missing). True when the
    // database ends open without error. Shows nothing itself.
    virtual bool CreateDBinApplicationSupport(const QString& folderName, const QString& fileName);
    // Opens or creates the file name in the folder name of the user's data
    // folder. When that folder is unusable it shows the database-creation
    // failure message and returns false: the caller then quits the program.
    virtual bool CreateSupportDB(const QString& name);
    // The database-creation failure message for the program's folder
    // folderName of the user's data folder, which it names by its path.
    static QString CreationFailureText(const QString& folderName);
    virtual bool DatabaseExists();
    virtual FolderItem GetNewDBRef();

    // --- statements
    virtual void SQLExecute(const QString& sql, const QVariantList& values = {});
    virtual std::optional<RecordSet> SQLSelect(const QString& sql, const QVariantList& values = {});
    virtual void InsertRecord(const QString& tableName, const DatabaseRecord& record);
    virtual int64_t LastRowID();
    virtual bool BeginTransaction();
    virtual void CommitDB();
    virtual void WriteDB();
    virtual void RollBackDB();
    virtual bool VacuumDB();
    virtual void SaveDB();
    virtual void Destructor();

    // --- errors
    // Sets LastErrorCode from the connection and reports an error, if any.
    virtual void DisplayError(const QString& unused = QString());
    // When LastErrorCode is not 0: a message box with title, two line ends
    // and message (the connection's message when empty).
    virtual void MSGError(const QString& title, const QString& message);

    // --- tables
    // CREATE TABLE from columns in their order. False without a name or
    // columns (nothing runs), for a column type that is not a plain type
    // text, or when the statement fails.
    virtual bool CreateTable(const QString& tableName, const ColumnList& columns);
    // Letter case ignored.
    virtual bool HasTable(const QString& tableName);
    virtual bool HasColumnForTable(const QString& tableName, const QString& columnName);
    virtual void AddColumnToTable(const QString& tableName, const QString& columnName, const QString& columnType);
    // First column of the first matching row; an invalid QVariant when none.
    virtual QVariant GetFieldFromTable(
        const QString& tableName, const QString& fieldName, const QString& whereField, const QString& whereValue);
    // value must be text, an integer or a floating-point number; any other
    // kind (bool, date, null) makes the statement fail. True on success.
    virtual bool SetFieldForTable(const QString& tableName, const QString& fieldName, const QString& whereField,
        const QString& whereValue, const QVariant& value);
    // Sets a text field and commits; a failure is logged but not shown.
    // Returns a QVariant holding the boolean result.
    virtual QVariant SetFieldInTable(const QString& tableName, const QString& fieldName, const QString& value,
        const QString& whereField, const QString& whereValue);
    // The table as lines of ";"-separated fields joined by LF, the column
    // names first. A field holding ";", a double quote, CR or LF is quoted
    // (RFC 4180, with ";" as the separator). Empty text for a missing table
    // (after a message box).
    virtual QString GetTableAsCSV(const QString& tableName);

    // --- properties
    std::unique_ptr<SQLiteDatabase> LinksDb;
    int32_t LastErrorCode = 0;
    FolderItem DataBaseFile;
    bool PreventDBWriting = false;
    bool inHibitMsgBox = false;
    QString currentSQL;

protected:
    // Events, raised as the operations above say; empty unless overridden.
    virtual void Event_CreateTables() { }
    virtual void Event_VersionUpdated() { }
    virtual void Event_SetFileType() { }
    virtual void Event_DBOpened() { }

    // The program's long version (QCoreApplication::applicationVersion).
    virtual QString LongVersion() const;

private:
    void openExisting();
    // Reports a statement refused before it reached SQLite.
    void refuse(const QString& reason);
    void report(int code, const QString& message);

    std::optional<std::vector<std::pair<QString, QString>>> siteOptions_;
    int retryDepth_ = 0;
    bool everConnected_ = false;
};

} // namespace qv
