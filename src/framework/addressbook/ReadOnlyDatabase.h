#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct sqlite3;

namespace qv
{

// An SQLite database of another program, opened read-only (the file is
// never written, and no journal is created beside it) and read inside one
// read transaction, so every query sees the same consistent snapshot even
// while the owning program writes. A database locked for longer than the
// busy time-out is not read (the caller reads off the UI thread).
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
    // Whether path is a database in WAL mode with no -wal file beside it
    // (its program is not running).
    static bool IsWalWithoutLog(const QString& path);

private:
    void fail(int code);

    sqlite3* db_ = nullptr;
    QString path_;
    QString error_;
    bool inTransaction_ = false;
};

} // namespace qv
