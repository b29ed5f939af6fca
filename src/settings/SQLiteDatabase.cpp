/*
 * Wraps one SQLite connection through the sqlite3 C API: opening or creating the file, running
 * single statements with bound values, reading result rows into a RecordSet, and ending
 * transactions. SQLExecute, SQLSelect and InsertRecord all go through run, which prepares, refuses
 * a second statement, binds through BindValues and BindKind, steps, and converts columns with
 * ColumnValue. run, Connect and CreateDatabaseFile set or clear errorCode_ and errorMessage_
 * through fail, fromHandle and clearError; Commit and Rollback touch them only on failure.
 * TableNames and FieldNames go through FirstColumn and leave them alone. run needs a prior
 * successful Connect.
 */
#include "settings/SQLiteDatabase.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qv
{

namespace
{

// Binds values in order to parameters 1..n, since SQLite numbers parameters from 1. Stops at the
// first bind that fails; run has already checked that the counts match.
bool BindValues(sqlite3_stmt* st, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (BindKind(v)) {
        case SQLValueKind::Null:
            rc = sqlite3_bind_null(st, index);
            break;
        case SQLValueKind::Integer:
            rc = sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        case SQLValueKind::Real:
            rc = sqlite3_bind_double(st, index, v.toDouble());
            break;
        case SQLValueKind::Blob: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed
            // at the end of this case block, before the statement is stepped.
            rc = sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case SQLValueKind::Text: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(
                st, index, t.constData(), static_cast<sqlite3_uint64>(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Converts the current row's column by its stored type; SQL NULL falls to default and gives an
// invalid QVariant. The byte length is read after the blob or text pointer, the order in which
// SQLite reports the length of that form.
QVariant ColumnValue(sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(st, column)));
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, column)));
    }
    default:
        return QVariant();
    }
}

// First column of every row of a query, without touching any error state.
std::optional<QStringList> FirstColumn(sqlite3* db, const char* sql, const QString& parameter = QString())
{
    // Without a connection there is no answer rather than an empty list.
    if (!db)
        return std::nullopt;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK || !st)
        return std::nullopt;
    // Binds only when the query has a parameter, so TableNames' parameterless query ignores the
    // argument.
    if (sqlite3_bind_parameter_count(st) > 0) {
        const QByteArray p = parameter.toUtf8();
        sqlite3_bind_text64(st, 1, p.constData(), static_cast<sqlite3_uint64>(p.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out << QString::fromUtf8(text, sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    // The loop ended on an error rather than completion; the statement is already finalized, and
    // errorCode_ is not touched.
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return out;
}

} // namespace

// Picks the bind form from the stored type. For example, QVariant(true) gives Integer and binds as
// 1 through toLongLong, a default QVariant() is UnknownType and binds NULL, and a QDate falls to
// Text.
SQLValueKind BindKind(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return SQLValueKind::Null;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return SQLValueKind::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return SQLValueKind::Real;
    case QMetaType::QByteArray:
        return SQLValueKind::Blob;
    default:
        return SQLValueKind::Text;
    }
}

QString SQLIdentifier(const QString& name)
{
    // Anchored at both ends, so the whole name must be plain. For example, order_2 is returned as
    // it is, while my"col becomes "my""col" with the inner quote doubled.
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    if (plain.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

SQLiteDatabase::~SQLiteDatabase() { Close(); }

// Always returns false, so callers can end with return fail(...).
bool SQLiteDatabase::fail(int code, const QString& message)
{
    errorCode_ = code;
    errorMessage_ = message;
    return false;
}

bool SQLiteDatabase::fromHandle(int rc)
{
    // Masks to the primary result code: an extended code such as 266 becomes 10. When the
    // connection reports 0, rc is used instead.
    const int code = db_ ? (sqlite3_errcode(db_) & 0xFF) : (rc & 0xFF);
    return fail(code != 0 ? code : (rc & 0xFF),
        db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc)));
}

void SQLiteDatabase::clearError()
{
    errorCode_ = 0;
    errorMessage_.clear();
}

bool SQLiteDatabase::Connect()
{
    // Close does not commit, so a pending transaction is committed before reconnecting.
    if (db_) {
        Commit();
        Close();
    }
    if (file_.IsNil())
        return fail(SQLITE_CANTOPEN, QStringLiteral("No database file was given."));
    const QByteArray path = QFile::encodeName(file_.NativePath());
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file fails instead of becoming a new empty
    // database.
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const int code = db ? (sqlite3_errcode(db) & 0xFF) : (rc & 0xFF);
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // The handle can exist even when opening failed. The code and message are taken before it
        // is closed.
        sqlite3_close_v2(db);
        return fail(code ? code : (rc & 0xFF), message);
    }
    db_ = db;
    clearError();
    return true;
}

bool SQLiteDatabase::CreateDatabaseFile()
{
    if (file_.IsNil())
        return fail(SQLITE_CANTOPEN, QStringLiteral("No database file was given."));
    const QByteArray path = QFile::encodeName(file_.NativePath());
    // O_EXCL makes this fail when anything already has the path. The empty file it leaves is
    // opened by Connect as an empty database.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return Connect();
}

void SQLiteDatabase::Close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool SQLiteDatabase::run(const QString& sql, const QVariantList& values, RecordSet* rows)
{
    if (!db_)
        return fail(SQLITE_MISUSE, QStringLiteral("The database is not connected."));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &st, &tail);
    if (rc != SQLITE_OK)
        return fromHandle(rc);
    const char* end = utf8.constData() + utf8.size();
    // Anything after the first statement other than semicolons and blanks is refused. For example,
    // "SELECT 1; " passes, but "SELECT 1; SELECT 2" fails before anything runs.
    for (const char* p = tail; p && p < end; ++p) {
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
            sqlite3_finalize(st);
            return fail(SQLITE_ERROR, QStringLiteral("Only one statement can be run at a time."));
        }
    }
    // prepare gives no statement when the text holds none.
    if (!st) { // only blanks or a comment
        clearError();
        return true;
    }
    // The counts must match exactly. For example, two "?" with three values fails with
    // SQLITE_RANGE before any step.
    if (sqlite3_bind_parameter_count(st) != values.size() || !BindValues(st, values)) {
        sqlite3_finalize(st);
        return fail(SQLITE_RANGE, QStringLiteral("The statement's values do not match its parameters."));
    }
    // Column names are taken before stepping, so a query that returns no rows still reports its
    // columns.
    if (rows) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            rows->columns << QString::fromUtf8(sqlite3_column_name(st, c));
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Without a RecordSet (SQLExecute), rows are still stepped through to completion but
        // discarded.
        if (!rows)
            continue;
        QVariantList row;
        const int n = sqlite3_column_count(st);
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << ColumnValue(st, c);
        rows->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // The message is read from the connection before the statement is finalized.
        fail(rc & 0xFF, QString::fromUtf8(sqlite3_errmsg(db_)));
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    clearError();
    return true;
}

bool SQLiteDatabase::SQLExecute(const QString& sql, const QVariantList& values) { return run(sql, values, nullptr); }

std::optional<RecordSet> SQLiteDatabase::SQLSelect(const QString& sql, const QVariantList& values)
{
    RecordSet rows;
    if (!run(sql, values, &rows))
        return std::nullopt;
    return rows;
}

// For example, the record {("name","Ann"),("my col",2)} into people builds INSERT INTO people
// (name,"my col") VALUES (?,?) and binds "Ann" and 2 in that order.
bool SQLiteDatabase::InsertRecord(const QString& table, const DatabaseRecord& record)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto& [name, value] : record) {
        names << SQLIdentifier(name);
        marks << QStringLiteral("?");
        values << value;
    }
    return SQLExecute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(SQLIdentifier(table), names.join(u','), marks.join(u',')),
        values);
}

void SQLiteDatabase::Commit()
{
    // Autocommit is on when no transaction is open; then nothing runs and the error state stays as
    // it was.
    if (db_ && !sqlite3_get_autocommit(db_)) {
        const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fromHandle(rc);
    }
}

void SQLiteDatabase::Rollback()
{
    if (db_ && !sqlite3_get_autocommit(db_)) {
        const int rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fromHandle(rc);
    }
}

// Gives 0 when there is no connection.
int64_t SQLiteDatabase::LastRowID() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

std::optional<QStringList> SQLiteDatabase::TableNames() const
{
    return FirstColumn(db_, "SELECT name FROM sqlite_master WHERE type='table'");
}

std::optional<QStringList> SQLiteDatabase::FieldNames(const QString& table) const
{
    return FirstColumn(db_, "SELECT name FROM pragma_table_info(?)", table);
}

} // namespace qv
