#pragma once

#include "framework/FolderItem.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace qv
{

// The rows a query gave, read whole. Values are qint64, double, QString,
// QByteArray, or a null QVariant for SQL NULL.
struct RecordSet {
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Column name and value pairs of one row to insert.
using DatabaseRecord = std::vector<std::pair<QString, QVariant>>;

// One connection to an SQLite file through the sqlite3 C API: the database
// object under the program's database wrapper (cDB).
//
// Every operation leaves the connection's error state (ErrorCode,
// ErrorMessage): SQLite's primary result code and its message, 0 and empty
// after success. Commit and Rollback change the state only when they fail, so
// the error of the statement that led to a rollback is still reported after
// it. Statements are single statements; values are always bound ("?"
// parameters), never placed in the SQL text.
class SQLiteDatabase
{
public:
    explicit SQLiteDatabase(FolderItem file = FolderItem())
        : file_(std::move(file))
    {
    }
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    FolderItem DatabaseFile() const { return file_; }
    void SetDatabaseFile(const FolderItem& file) { file_ = file; }
    QString DatabaseName() const { return name_; }
    void SetDatabaseName(const QString& name) { name_ = name; }

    // Opens the existing file for reading and writing and checks that it is a
    // database (code 26 when it is not). An open connection is committed and
    // closed first.
    bool Connect();
    // Creates a new, empty database file (mode 0600; fails when something is
    // already there) and connects to it.
    bool CreateDatabaseFile();
    bool IsConnected() const { return db_ != nullptr; }
    // Closes without committing.
    void Close();

    // Runs one statement with values bound to its "?" parameters in order.
    bool SQLExecute(const QString& sql, const QVariantList& values = {});
    // Runs one query; nullopt when it failed.
    std::optional<RecordSet> SQLSelect(const QString& sql, const QVariantList& values = {});
    // INSERT of record into table (names quoted as identifiers).
    bool InsertRecord(const QString& table, const DatabaseRecord& record);

    // Commit or roll back the open transaction, if any.
    void Commit();
    void Rollback();
    int64_t LastRowID() const;

    // Names of the tables, and of the columns of table; nullopt when the
    // connection cannot answer. Neither changes the error state.
    std::optional<QStringList> TableNames() const;
    std::optional<QStringList> FieldNames(const QString& table) const;

    bool Error() const { return errorCode_ != 0; }
    int ErrorCode() const { return errorCode_; }
    QString ErrorMessage() const { return errorMessage_; }

private:
    bool run(const QString& sql, const QVariantList& values, RecordSet* rows);
    bool fail(int code, const QString& message);
    bool fromHandle(int rc);
    void clearError();

    FolderItem file_;
    QString name_;
    sqlite3* db_ = nullptr;
    int errorCode_ = 0;
    QString errorMessage_;
};

// How a value is bound to a statement's parameter.
enum class SQLValueKind { Null, Integer, Real, Blob, Text };
// A QVariant without a value binds as NULL; booleans and the integer kinds as
// integers; float and double as reals; QByteArray as a blob; anything else as
// its text.
SQLValueKind BindKind(const QVariant& value);

// name as an SQL identifier: unchanged when it is a plain name
// ([A-Za-z_][A-Za-z0-9_]*), otherwise in double quotes with inner quotes
// doubled.
QString SQLIdentifier(const QString& name);

} // namespace qv
