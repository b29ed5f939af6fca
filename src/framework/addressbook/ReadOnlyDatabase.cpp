#include "framework/addressbook/ReadOnlyDatabase.h"

#include "framework/FolderItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <sqlite3.h>

namespace qv
{

namespace
{

const QString kCopyName = QStringLiteral("book.sqlite");
constexpr int kCopyAttempts = 5;

// What a copy of a book and its log depends on.
struct FileState {
    qint64 size = -1;
    QDateTime modified;
    QByteArray logHeader;

    static FileState Of(const QString& path, const QString& log)
    {
        FileState state;
        const QFileInfo info(path);
        state.size = info.size();
        state.modified = info.lastModified();
        QFile file(log);
        if (file.open(QIODevice::ReadOnly))
            state.logHeader = file.read(32); // the WAL header, its salts included
        return state;
    }
    bool operator==(const FileState& other) const
    {
        return size == other.size && modified == other.modified && logHeader == other.logHeader;
    }
};

// Copies from to a new private file to; false with the reason in *failure.
bool copyFile(const QString& from, const QString& to, QString* failure)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("You do not have permission to read it.");
        return false;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *failure = QStringLiteral("It could not be copied to be read: %1").arg(out.errorString());
        return false;
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1024 * 1024);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *failure = QStringLiteral("It could not be read: %1").arg(in.errorString());
            return false;
        }
        if (out.write(chunk) != chunk.size()) {
            *failure = QStringLiteral("It could not be copied to be read: %1").arg(out.errorString());
            return false;
        }
    }
    return true;
}

} // namespace

ReadOnlyDatabase::ReadOnlyDatabase(const QString& path, int busyTimeoutMs)
    : path_(path)
{
    if (!QFileInfo(path).isFile()) {
        error_ = QStringLiteral("The file does not exist.");
        return;
    }
    if (!QFileInfo(path).isReadable()) {
        error_ = QStringLiteral("You do not have permission to read it.");
        return;
    }
    int rc = SQLITE_OK;
    if (IsRollbackJournal(path)) {
        // A URI so the file is opened read-only whatever its permissions.
        const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
        rc = sqlite3_open_v2(uri.constData(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    } else {
        // Even a read-only reader of a WAL database creates its -wal and
        // -shm beside it, and a header that is neither mode's is read as
        // WAL: such a book is read from a copy of our own.
        if (!copyPrivately())
            return;
        const QByteArray copy = QFile::encodeName(QDir(copy_->path()).filePath(kCopyName));
        rc = sqlite3_open_v2(copy.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    if (rc != SQLITE_OK) {
        fail(rc);
        return;
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // A value longer than this fails the query ("too large") instead of
    // being built in memory: a few kilobytes of file can describe values of
    // any size (a generated column, a recursive query in a view).
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaximumValueBytes);
    // The snapshot starts with the first read inside the transaction.
    const int begin = sqlite3_exec(db_, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
    if (begin != SQLITE_OK) {
        fail(begin);
        return;
    }
    inTransaction_ = true;
    // Reading the schema takes the read lock: a locked or foreign file
    // fails here.
    Query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, [](const QStringList&) {});
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    if (db_) {
        if (inTransaction_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
}

void ReadOnlyDatabase::fail(int code)
{
    if (!error_.isEmpty())
        return;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        error_ = QStringLiteral("It is in use by its program. Quit that program and try again.");
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
        error_ = QStringLiteral("You do not have permission to read it.");
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        error_ = QStringLiteral("It is damaged or not an address book database.");
        break;
    case SQLITE_TOOBIG:
        error_ = QStringLiteral("It holds a value too large for an address book (more than %1 MB).")
                     .arg(kMaximumValueBytes / (1024 * 1024));
        break;
    default:
        error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
        break;
    }
}

bool ReadOnlyDatabase::Query(
    const QString& sql, const QStringList& values, const std::function<void(const QStringList& row)>& row)
{
    if (!db_ || !error_.isEmpty())
        return false;
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        sqlite3_finalize(statement);
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray v = values.at(i).toUtf8();
        sqlite3_bind_text(statement, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    const int columns = sqlite3_column_count(statement);
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            cells.append(bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(statement, c)) : QString());
        }
        row(cells);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        fail(rc);
        return false;
    }
    return true;
}

bool ReadOnlyDatabase::IsRollbackJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 1 && header.at(19) == 1;
}

bool ReadOnlyDatabase::copyPrivately()
{
    const FolderItem temporary = SpecialFolder::Temporary();
    if (temporary)
        copy_ = std::make_unique<QTemporaryDir>(temporary.NativePath() + QStringLiteral("/addressbook-XXXXXX"));
    if (!copy_ || !copy_->isValid()) {
        copy_.reset();
        error_ = QStringLiteral("No private temporary folder could be made to read it in.");
        return false;
    }
    const QString wal = path_ + QStringLiteral("-wal");
    const QDir dir(copy_->path());
    // A checkpoint of the program while we copy could pair the book with a
    // log that no longer belongs to it: the copy counts only when the book
    // and the log's header (which a new log changes) stood still meanwhile.
    // Frames the log gains meanwhile are harmless: one copied half fails
    // its checksum and is not read.
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        const FileState before = FileState::Of(path_, wal);
        QString failure;
        if (!copyFile(path_, dir.filePath(kCopyName), &failure)
            || (QFileInfo::exists(wal) && !copyFile(wal, dir.filePath(kCopyName + QStringLiteral("-wal")), &failure))) {
            error_ = failure;
            return false;
        }
        if (FileState::Of(path_, wal) == before)
            return true;
        QFile::remove(dir.filePath(kCopyName + QStringLiteral("-wal")));
    }
    error_ = QStringLiteral("It is in use by its program. Quit that program and try again.");
    return false;
}

bool ReadOnlyDatabase::HasTable(const QString& name)
{
    bool found = false;
    Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), { name },
        [&](const QStringList&) { found = true; });
    return found;
}

bool ReadOnlyDatabase::HasStoredColumns(const QString& table, const QStringList& columns)
{
    // table_xinfo's "hidden" (column 6) is 0 for an ordinary column, 2 or 3
    // for a generated one.
    QStringList stored;
    Query(QStringLiteral("PRAGMA table_xinfo(%1)").arg(QuotedIdentifier(table)), {}, [&](const QStringList& row) {
        if (row.value(6) == u"0")
            stored.append(row.value(1).toCaseFolded());
    });
    for (const QString& column : columns) {
        if (!stored.contains(column.toCaseFolded()))
            return false;
    }
    return true;
}

QString ReadOnlyDatabase::QuotedIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace qv
