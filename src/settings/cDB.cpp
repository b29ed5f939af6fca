/*
 * Wraps an SQLiteDatabase held in LinksDb with error reporting, an options table of key/value
 * pairs and table helpers. The NewDB overloads set LinksDb and DataBaseFile, then either create
 * the file with its options table or open an existing one through openExisting, which connects,
 * loads the options and records the version. Statements go through SQLExecute and SQLSelect, which
 * set currentSQL, reconnect and retry once after an I/O error, and pass the outcome to
 * DisplayError; that sets LastErrorCode and reports through report. Options are kept in memory in
 * siteOptions_ and are written back in one transaction by WriteOptionsToDB, which SaveDB and the
 * destructor call.
 */
#include "settings/cDB.h"

#include "framework/Exceptions.h"
#include "framework/MessageBox.h"
#include "framework/TextCompare.h"
#include "util/ErrorTrail.h"
#include "util/FileCommands.h"
#include "util/kCommonStrings.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <sqlite3.h>

namespace qv
{

QV_LOCALIZED(cDB, kCouldNotCreateDatabaseFile, "Could not Create Database File")
QV_LOCALIZED(cDB, kUnableToWriteToDatabase, "Unable to write to database")
QV_LOCALIZED(cDB, kTheDatabaseCouldNotBeOpened, "The database could not be opened.")
QV_LOCALIZED(cDB, kTheTableDoesNotExistInTheDatabase, "The table does not exist in the database")
QV_LOCALIZED(cDB, kTableNameDoesntExistMsg, "The table '[^0]' does not exist in the database.")

namespace
{

constexpr int kIOError = SQLITE_IOERR; // 10
constexpr int kNotADatabase = SQLITE_NOTADB; // 26
// Puts a blank line between the parts of a message.
const QString kLineEnds = QStringLiteral("\n\n");

// Text values lose their NUL characters, as every text the wrapper stores.
QString StoredText(const QString& text)
{
    QString out = text;
    out.remove(QChar(u'\0'));
    return out;
}

// A declared column type: words, numbers, parentheses and commas only.
bool IsPlainColumnType(const QString& type)
{
    // \A and \z anchor the whole text. "--" is refused separately because it starts an SQL
    // comment. "VARCHAR(20)" passes; "INT; DROP" fails on ';'.
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_ (),.+\\-]*\\z"));
    return plain.match(type).hasMatch() && !type.contains(QStringLiteral("--"));
}

QString CSVField(const QString& field)
{
    // A field is quoted only when it holds the ';' separator, a quote or a line end. Inner quotes
    // are doubled, so a"b becomes "a""b".
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ValueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        // An SQL NULL gives an empty cell.
        return QString();
    case QMetaType::Double:
        // This uses the fewest digits that read back to the same double, so 0.1 is written as
        // "0.1".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

} // namespace

cDB::~cDB() { cDB::Destructor(); }

QString cDB::LongVersion() const { return QCoreApplication::applicationVersion(); }

// --- options

void cDB::AddOption(const QString& key, const QString& value)
{
    if (!siteOptions_)
        siteOptions_.emplace();
    if (key.isEmpty())
        return;
    auto& options = *siteOptions_;
    const auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == key; });
    // An empty value removes the key, so storing "" is the same as deleting it. Keys match exactly
    // with ==, and new keys keep their order of insertion.
    if (value.isEmpty()) {
        if (it != options.end())
            options.erase(it);
    } else if (it != options.end()) {
        it->second = value;
    } else {
        options.emplace_back(key, value);
    }
}

QString cDB::GetOption(const QString& key)
{
    // Before any option has been read or added, every key gives empty text, the same as an unknown
    // key.
    if (!siteOptions_)
        return QString();
    for (const auto& [k, v] : *siteOptions_) {
        if (k == key)
            return v;
    }
    return QString();
}

void cDB::ReadOptionsFromDB()
{
    // The select runs with message boxes held back. An error left on the connection is then
    // reported again by DisplayError, this time with a box.
    inHibitMsgBox = true;
    const std::optional<RecordSet> rows = SQLSelect(QStringLiteral("SELECT key,keyvalue FROM options"));
    inHibitMsgBox = false;
    if (LinksDb && LinksDb->Error()) {
        DisplayError();
        return;
    }
    if (!rows)
        return;
    if (!siteOptions_)
        siteOptions_.emplace();
    for (const QVariantList& row : rows->rows) {
        // Stored rows merge into the in-memory list: a key already present takes the stored value
        // and others are appended. A later duplicate row overwrites an earlier one.
        const QString key = row.value(0).toString();
        const QString value = row.value(1).toString();
        auto& options = *siteOptions_;
        const auto it = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.first == key; });
        if (it != options.end())
            it->second = value;
        else
            options.emplace_back(key, value);
    }
    // The failed-select path above leaves LastErrorCode set; success clears it here.
    LastErrorCode = 0;
}

void cDB::WriteOptionsToDB()
{
    if (PreventDBWriting || !LinksDb)
        return;
    DBConnect();
    if (LastErrorCode != 0)
        return;
    // Committing first ends any open transaction, because SQLite refuses a BEGIN inside one.
    CommitDB();
    if (!BeginTransaction())
        return;
    // The whole table is replaced inside the transaction. If any step fails, the rollback keeps
    // the old rows.
    SQLExecute(QStringLiteral("DELETE FROM options"));
    if (LinksDb->Error()) {
        LinksDb->Rollback();
        DisplayError();
        return;
    }
    if (siteOptions_) {
        for (const auto& [key, value] : *siteOptions_) {
            if (key.isEmpty())
                continue;
            SQLExecute(QStringLiteral("INSERT INTO options (key, keyvalue) VALUES (?,?)"),
                { QVariant(key), QVariant(StoredText(value)) });
            // The first failing insert stops the loop; the check below rolls back and reports.
            if (LinksDb->Error())
                break;
        }
    }
    if (LinksDb->Error()) {
        LinksDb->Rollback();
        DisplayError();
    } else {
        WriteDB();
    }
}

// --- opening

void cDB::CloseDB()
{
    if (LinksDb) {
        // Pending changes are committed before the connection closes.
        LinksDb->Commit();
        LinksDb->Close();
    }
}

void cDB::openExisting()
{
    DBConnect();
    if (LastErrorCode != 0)
        return;
    ReadOptionsFromDB();
    // When the stored version differs from the application's, including when there is none,
    // listeners are told and the new version is written at once.
    if (!TextEquals(GetOption(QStringLiteral("version")), LongVersion())) {
        Event_VersionUpdated();
        AddOption(QStringLiteral("version"), LongVersion());
        WriteOptionsToDB();
    }
    Event_DBOpened();
}

void cDB::NewDB(const QString& name, const FolderItem& folder)
{
    if (!folder)
        throw NilObjectException(QStringLiteral("cDB.NewDB: no folder for the database."));
    const FolderItem file = folder.Child(name);
    LinksDb = std::make_unique<SQLiteDatabase>(file);
    LinksDb->SetDatabaseName(name);
    DataBaseFile = file;

    // An existing file is opened rather than created again.
    if (FileCommands::ItemExists(file)) {
        openExisting();
        return;
    }
    if (!LinksDb->CreateDatabaseFile()) {
        ShowMessageBox(cDB_kCouldNotCreateDatabaseFile());
        ErrorTrail::LogMessage(cDB_kCouldNotCreateDatabaseFile() + QStringLiteral(": ") + folder.NativePath() + u'/'
            + name + QStringLiteral(" (") + LinksDb->ErrorMessage() + u')');
        // -1 marks a failure that has no SQLite code.
        LastErrorCode = -1;
        return;
    }
    // Event_CreateTables runs before the options table is made.
    Event_CreateTables();
    SQLExecute(QStringLiteral("CREATE TABLE options (_rowid INTEGER PRIMARY KEY, key varchar, keyvalue varchar)"));
    LastErrorCode = LinksDb->ErrorCode();
    if (LastErrorCode == 0) {
        // The version goes only into memory here. DBConnect below sets everConnected_, so SaveDB
        // or the destructor writes it. Unlike openExisting, Event_DBOpened comes before
        // Event_VersionUpdated.
        AddOption(QStringLiteral("version"), LongVersion());
        Event_DBOpened();
        Event_VersionUpdated();
        CommitDB();
        DBConnect();
    }
}

void cDB::NewDB(const FolderItem& file)
{
    // A missing file leaves LinksDb, DataBaseFile and LastErrorCode as they were.
    if (!FileCommands::ItemExists(file))
        return;
    LinksDb = std::make_unique<SQLiteDatabase>(file);
    DataBaseFile = file;
    openExisting();
}

void cDB::DBConnect()
{
    // Without a database only a message is shown; LastErrorCode keeps its old value.
    if (!LinksDb) {
        ShowMessageBox(cDB_kUnableToWriteToDatabase() + kLineEnds + cDB_kTheDatabaseCouldNotBeOpened());
        return;
    }
    if (LinksDb->Connect()) {
        LastErrorCode = 0;
        // Only a successful connect sets this, which lets the destructor write options.
        everConnected_ = true;
        return;
    }
    LastErrorCode = LinksDb->ErrorCode();
    // This code means the file exists but is not an SQLite database. It gets its own message and a
    // log line with the path.
    if (LastErrorCode == kNotADatabase) {
        ShowMessageBox(cDB_kDBError() + kLineEnds + cDB_kLoadDBError());
        ErrorTrail::LogMessage(cDB_kLoadDBError() + QStringLiteral(": ") + LinksDb->DatabaseFile().NativePath());
    } else {
        DisplayError();
    }
}

bool cDB::CreateDBinApplicationSupport(const QString& folderName, const QString& fileName)
{
    const FolderItem support = SpecialFolder::ApplicationData();
    if (!FileCommands::ItemExists(support))
        return false;
    FolderItem folder = support.Child(folderName);
    if (!folder)
        return false;
    // If creating the folder fails, false is returned without a message; CreateSupportDB shows one
    // in the same case.
    if (!folder.Exists()) {
        folder.CreateAsFolder(true);
        if (folder.LastErrorCode() != 0)
            return false;
    }
    if (!FileCommands::ItemExists(folder) || !folder.Directory())
        return false;
    NewDB(fileName, folder);
    // NewDB reports no result of its own, so success is read from LastErrorCode.
    return LastErrorCode == 0;
}

QString cDB::CreationFailureText(const QString& folderName)
{
    const FolderItem support = SpecialFolder::ApplicationData();
    // Without an application-data folder, the message names just the folder name.
    const QString folder = support ? support.NativePath() + u'/' + folderName : folderName;
    return kCommonStrings_kUnableToCreateDatabase() + kLineEnds
        + kCommonStrings_kUnableToMakeDatabaseMSG().replace(QLatin1String("[FOLDER]"), folder);
}

bool cDB::CreateSupportDB(const QString& name)
{
    const QString failure = CreationFailureText(name);
    const FolderItem support = SpecialFolder::ApplicationData();
    if (!FileCommands::ItemExists(support)) {
        ShowMessageBox(failure);
        return false;
    }
    FolderItem folder = support.Child(name);
    if (folder && !folder.Exists()) {
        folder.CreateAsFolder(true);
        if (folder.LastErrorCode() != 0) {
            ShowMessageBox(failure + kLineEnds + FileCommands::ErrorText(folder.LastErrorCode()));
            return false;
        }
    }
    if (!FileCommands::ItemExists(folder) || !folder.Directory()) {
        ShowMessageBox(failure);
        return false;
    }
    // NewDB reports its own failures, so true only means the folder was ready.
    NewDB(name, folder);
    return true;
}

// This is true once NewDB has set LinksDb, even if connecting failed.
bool cDB::DatabaseExists() { return LinksDb != nullptr; }

FolderItem cDB::GetNewDBRef() { return DataBaseFile; }

// --- statements

void cDB::SQLExecute(const QString& sql, const QVariantList& values)
{
    // currentSQL is recorded first so that report can show the statement that failed.
    currentSQL = sql;
    if (!LinksDb) {
        LastErrorCode = SQLITE_MISUSE;
        return;
    }
    LinksDb->SQLExecute(sql, values);
    // An I/O error may come from a connection the file system dropped:
    // reconnect and try once more, then report.
    if (LinksDb->ErrorCode() == kIOError && retryDepth_ == 0 && FileCommands::ItemExists(LinksDb->DatabaseFile())) {
        LinksDb->Close();
        DBConnect();
        if (LastErrorCode != 0)
            return; // the failed reconnect has been reported
        ++retryDepth_;
        SQLExecute(sql, values);
        --retryDepth_;
        return;
    }
    // DisplayError copies the driver's code after every statement, so success resets LastErrorCode
    // to 0.
    DisplayError();
}

std::optional<RecordSet> cDB::SQLSelect(const QString& sql, const QVariantList& values)
{
    currentSQL = sql;
    if (!LinksDb) {
        LastErrorCode = SQLITE_MISUSE;
        return std::nullopt;
    }
    std::optional<RecordSet> rows = LinksDb->SQLSelect(sql, values);
    if (LinksDb->ErrorCode() == kIOError && retryDepth_ == 0 && FileCommands::ItemExists(LinksDb->DatabaseFile())) {
        LinksDb->Close();
        DBConnect();
        if (LastErrorCode != 0)
            return std::nullopt;
        ++retryDepth_;
        // The rows come from the retry; a second failure has already been reported inside it.
        rows = SQLSelect(sql, values);
        --retryDepth_;
        return rows;
    }
    DisplayError();
    return rows;
}

void cDB::InsertRecord(const QString& tableName, const DatabaseRecord& record)
{
    if (!LinksDb)
        return;
    LinksDb->InsertRecord(tableName, record);
    // This sets LastErrorCode from the insert's outcome.
    DisplayError();
}

int64_t cDB::LastRowID() { return LinksDb ? LinksDb->LastRowID() : 0; }

bool cDB::BeginTransaction()
{
    SQLExecute(QStringLiteral("BEGIN Transaction"));
    // The result is read from LastErrorCode, which SQLExecute has just set.
    return LastErrorCode == 0;
}

void cDB::CommitDB()
{
    if (LinksDb)
        LinksDb->Commit();
}

void cDB::WriteDB()
{
    CommitDB();
    Event_SetFileType();
}

void cDB::RollBackDB()
{
    if (LinksDb)
        LinksDb->Rollback();
}

bool cDB::VacuumDB()
{
    SQLExecute(QStringLiteral("VACUUM"));
    // The error is checked on the connection itself, so a missing LinksDb counts as success here.
    if (LinksDb && LinksDb->Error()) {
        LinksDb->Rollback();
        DisplayError();
        return false;
    }
    CommitDB();
    return true;
}

void cDB::SaveDB()
{
    // Options are written, then committed, and then the connection is closed, in that order.
    WriteOptionsToDB();
    WriteDB();
    CloseDB();
}

void cDB::Destructor()
{
    // A database that never opened has no options to keep; trying would only
    // report the failure a second time.
    if (everConnected_)
        WriteOptionsToDB();
    CloseDB();
}

// --- errors

void cDB::report(int code, const QString& message)
{
    // The message box can be held back, but the log line below is always written.
    if (!inHibitMsgBox) {
        // An I/O error gets a fixed explanation in place of the statement text.
        if (code == kIOError) {
            ShowMessageBox(cDB_kDBError() + kLineEnds + message + kLineEnds + QStringLiteral("Error: ")
                + QString::number(code) + u' '
                + QStringLiteral("The function could not be completed because the database file could "
                                 "not be found. You should close and re-open your project to continue."));
        } else {
            ShowMessageBox(cDB_kDBError() + kLineEnds + message + kLineEnds + QStringLiteral("Error: ")
                + QString::number(code) + u' ' + message + kLineEnds + u'\'' + currentSQL + u'\'');
        }
    }
    ErrorTrail::LogMessage(cDB_kDBError() + kLineEnds + message + kLineEnds + QStringLiteral("Error: ")
        + QString::number(code) + u' ' + message + kLineEnds + currentSQL);
    if (LinksDb && LinksDb->DatabaseFile())
        ErrorTrail::LogMessage(QStringLiteral("Database Error for DB: ") + LinksDb->DatabaseFile().URLPath());
}

void cDB::DisplayError(const QString&)
{
    if (!LinksDb)
        return;
    // Success leaves LastErrorCode at 0 and reports nothing.
    LastErrorCode = LinksDb->ErrorCode();
    if (LastErrorCode == 0)
        return;
    report(LastErrorCode, LinksDb->ErrorMessage());
}

void cDB::refuse(const QString& reason)
{
    // SQLITE_ERROR makes callers that check LastErrorCode see a failure, even though no statement
    // ran.
    LastErrorCode = SQLITE_ERROR;
    report(LastErrorCode, reason);
}

void cDB::MSGError(const QString& title, const QString& message)
{
    if (LastErrorCode == 0)
        return;
    // An empty message is replaced with the driver's last message.
    const QString text = message.isEmpty() && LinksDb ? LinksDb->ErrorMessage() : message;
    ShowMessageBox(title + kLineEnds + text);
}

// --- tables

bool cDB::CreateTable(const QString& tableName, const ColumnList& columns)
{
    // An empty name or column list gives false without changing LastErrorCode.
    if (tableName.isEmpty() || columns.empty())
        return false;
    QStringList list;
    for (const auto& [name, type] : columns) {
        if (!IsPlainColumnType(type)) {
            // currentSQL is set so the report names the table, even though no statement runs.
            currentSQL = QStringLiteral("CREATE TABLE ") + SQLIdentifier(tableName);
            refuse(QStringLiteral("The column type of %1 is not a plain type name.").arg(name));
            return false;
        }
        // For columns (id, INTEGER) and (name, TEXT) the list becomes two entries joined by a
        // comma.
        list << SQLIdentifier(name) + u' ' + type;
    }
    SQLExecute(
        QStringLiteral("CREATE TABLE ") + SQLIdentifier(tableName) + QStringLiteral(" (") + list.join(u',') + u')');
    return LastErrorCode == 0;
}

bool cDB::HasTable(const QString& tableName)
{
    if (!LinksDb)
        return false;
    const std::optional<QStringList> tables = LinksDb->TableNames();
    if (!tables)
        return false;
    return std::any_of(tables->cbegin(), tables->cend(), [&](const QString& t) { return TextEquals(t, tableName); });
}

bool cDB::HasColumnForTable(const QString& tableName, const QString& columnName)
{
    // HasTable also makes sure LinksDb exists before it is used below.
    if (!HasTable(tableName))
        return false;
    const std::optional<QStringList> fields = LinksDb->FieldNames(tableName);
    if (!fields)
        return false;
    return std::any_of(fields->cbegin(), fields->cend(), [&](const QString& f) { return TextEquals(f, columnName); });
}

void cDB::AddColumnToTable(const QString& tableName, const QString& columnName, const QString& columnType)
{
    if (!IsPlainColumnType(columnType)) {
        currentSQL = QStringLiteral("ALTER TABLE ") + SQLIdentifier(tableName);
        refuse(QStringLiteral("The column type of %1 is not a plain type name.").arg(columnName));
        return;
    }
    SQLExecute(QStringLiteral("ALTER TABLE ") + SQLIdentifier(tableName) + QStringLiteral(" ADD ")
        + SQLIdentifier(columnName) + u' ' + columnType);
}

QVariant cDB::GetFieldFromTable(
    const QString& tableName, const QString& fieldName, const QString& whereField, const QString& whereValue)
{
    // The value is bound as a parameter. The result is the first column of the first row, and no
    // row gives an invalid QVariant.
    const std::optional<RecordSet> rows = SQLSelect(QStringLiteral("SELECT ") + SQLIdentifier(fieldName)
            + QStringLiteral(" FROM ") + SQLIdentifier(tableName) + QStringLiteral(" WHERE ")
            + SQLIdentifier(whereField) + QStringLiteral("=? LIMIT 1"),
        { QVariant(StoredText(whereValue)) });
    if (!rows || rows->rows.empty())
        return QVariant();
    return rows->rows.front().value(0);
}

bool cDB::SetFieldForTable(const QString& tableName, const QString& fieldName, const QString& whereField,
    const QString& whereValue, const QVariant& value)
{
    QString valueSQL = QStringLiteral("?");
    QVariantList values;
    const SQLValueKind kind = BindKind(value);
    // Text is bound as text, other integer kinds as long long, and real kinds as double. A Bool is
    // never bound by the integer branch.
    if (value.typeId() == QMetaType::QString) {
        values << QVariant(StoredText(value.toString()));
    } else if (kind == SQLValueKind::Integer && value.typeId() != QMetaType::Bool) {
        values << QVariant(value.toLongLong());
    } else if (kind == SQLValueKind::Real) {
        values << QVariant(value.toDouble());
    } else {
        // No value of this kind can be written: the statement keeps its
        // placeholder and SQLite refuses it.
        valueSQL = QStringLiteral("[^3]");
    }
    // whereValue always fills the last placeholder.
    values << QVariant(StoredText(whereValue));
    SQLExecute(QStringLiteral("UPDATE ") + SQLIdentifier(tableName) + QStringLiteral(" SET ") + SQLIdentifier(fieldName)
            + u'=' + valueSQL + QStringLiteral(" WHERE  ") + SQLIdentifier(whereField) + QStringLiteral("=?"),
        values);
    return LastErrorCode == 0;
}

QVariant cDB::SetFieldInTable(const QString& tableName, const QString& fieldName, const QString& value,
    const QString& whereField, const QString& whereValue)
{
    // Errors are logged but shown in no message box. The outcome comes back as a QVariant bool,
    // and a success is committed at once.
    inHibitMsgBox = true;
    SQLExecute(QStringLiteral("UPDATE ") + SQLIdentifier(tableName) + QStringLiteral(" SET ") + SQLIdentifier(fieldName)
            + QStringLiteral(" = ? WHERE ") + SQLIdentifier(whereField) + QStringLiteral("=?"),
        { QVariant(StoredText(value)), QVariant(StoredText(whereValue)) });
    inHibitMsgBox = false;
    if (LastErrorCode != 0)
        return QVariant(false);
    CommitDB();
    return QVariant(true);
}

QString cDB::GetTableAsCSV(const QString& tableName)
{
    if (!HasTable(tableName)) {
        QString explanation = cDB_kTableNameDoesntExistMsg();
        // The placeholder "[^0]" is four characters long, which is the length replaced by the
        // table name.
        const qsizetype at = explanation.indexOf(QStringLiteral("[^0]"));
        if (at >= 0)
            explanation.replace(at, 4, tableName);
        ShowMessageBox(cDB_kTheTableDoesNotExistInTheDatabase() + kLineEnds + explanation);
        return QString();
    }
    const std::optional<QStringList> fields = LinksDb->FieldNames(tableName);
    if (!fields)
        return QString();
    QStringList lines;
    QStringList header;
    for (const QString& f : *fields)
        header << CSVField(f);
    lines << header.join(u';');
    // Cells follow the SELECT * column order, under a header made from FieldNames. If the select
    // fails, only the header line is returned.
    const std::optional<RecordSet> rows = SQLSelect(QStringLiteral("SELECT * FROM ") + SQLIdentifier(tableName));
    if (rows) {
        for (const QVariantList& row : rows->rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << CSVField(ValueText(v));
            lines << cells.join(u';');
        }
    }
    // Lines are joined by LF with no final line end.
    return lines.join(u'\n');
}

} // namespace qv
