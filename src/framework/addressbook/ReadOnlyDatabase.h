#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QTemporaryDir;

struct sqlite3;

namespace qv
{

// An SQLite database of another program, read without writing anything
// into the program's folder, inside one read transaction, so every query
// sees the same consistent snapshot even while the owning program writes.
// A database in rollback-journal mode is opened read-only where it is,
// under the usual locks (which create no file); a database locked for
// longer than the busy time-out is not read (the caller reads off the UI
// thread). Any other database (WAL mode, whose readers create -wal and
// -shm files beside it) is copied, with its -wal, into a private temporary
// folder and the copy is read; a database that keeps changing while it is
// copied is not read.
//
// Failures are kept, not thrown: Error() tells what went wrong in words a
// user can act on, after which every query returns false.
class ReadOnlyDatabase
{
public:
    explicit ReadOnlyDatabase(const QString& path, int busyTimeoutMs = 3000);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    bool IsOpen() const { return db_ != nullptr && error_.isEmpty(); }
    QString Error() const { return error_; }

    // Runs sql with the values bound to its "?" in order, calling row with
    // each result row's columns as text (NULL as a null QString). False on a
    // failure (Error() says why).
    bool Query(const QString& sql, const QStringList& values, const std::function<void(const QStringList& row)>& row);
    // Whether a table of that name exists.
    bool HasTable(const QString& name);
    // Whether the table has each of these columns as stored values: a
    // generated column, which a few bytes of schema can make any size and
    // slow to compute, is none of another program's data.
    bool HasStoredColumns(const QString& table, const QStringList& columns);
    // A name made safe to stand for a table in SQL text.
    static QString QuotedIdentifier(const QString& name);

    // The longest text or blob a query gives; a longer one fails it. Room
    // for a card with a large photo.
    static constexpr int kMaximumValueBytes = 16 * 1024 * 1024;
    // Whether path is a database in rollback-journal mode (its header's
    // read and write versions, bytes 18 and 19, both 1), which a reader can
    // read where it is without creating files.
    static bool IsRollbackJournal(const QString& path);

private:
    void fail(int code);
    bool copyPrivately();

    std::unique_ptr<QTemporaryDir> copy_;
    sqlite3* db_ = nullptr;
    QString path_;
    QString error_;
    bool inTransaction_ = false;
};

} // namespace qv
