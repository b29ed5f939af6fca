// The list export writer: CSV read back by python's csv module, delimited
// text read back by awk, the status filter, fields told apart by their tags,
// a write that fails on a full disk without leaving anything behind, and
// one killed part-way.
#include "../support/TestSupport.h"
#include "transfer/CSVRecordSet.h"
#include "transfer/ImportRecordArray.h"
#include "transfer/ListExportWriter.h"
#include "transfer/ThreadImporter.h"
#include "util/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

using Field = ListExportOptions::Field;

// Gives the contact a new unique ID from the list and appends it. The returned ref lets a test set
// more custom fields. Custom field 0 is set even when the value is empty.
QVBContactRef contact(ContactList& list, const QString& first, const QString& last, const QString& email,
    const QString& status, const QString& custom0 = QString())
{
    QVBContactRef c = QVBContact::Create();
    c->SetUniqueID(list.generateNewContactUID());
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMailAddress(email);
    c->SetStatus(status);
    c->SetCustomFieldValue(0, custom0);
    list.MyContacts().Append(c);
    return c;
}

// The rows python3's csv.reader reads from the file.
QList<QStringList> readWithPython(const QString& path)
{
    QString error;
    const QList<QStringList> rows = ReadCsvWithPython(path, &error);
    // ReadCsvWithPython reports failure through its error text, which must stay empty.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return rows;
}

class ListExportWriterTest : public ::testing::Test
{
protected:
    // Writes the text with WriteFile to a file in the test's home and returns its native path. A
    // failed write is recorded, but the path is still returned.
    QString Write(const QString& name, const QByteArray& text)
    {
        FolderItem file(home.File(name));
        QString error;
        EXPECT_TRUE(ListExportWriter::WriteFile(file, text, &error)) << error.toStdString();
        return file.NativePath();
    }

    TempHome home;
    // Collects messages shown to the user, so the full-disk test can see whether the user was told
    // why the write failed.
    MessageRecorder messages;
};

TEST_F(ListExportWriterTest, CsvValuesReadBackExactlyThroughPython)
{
    // Values that need quoting (comma, quote, CR, LF, CR LF) together with leading spaces, empty
    // text, a tab, non-ASCII text and a formula-like value, all of which must come back unchanged.
    const QStringList tricky = { QStringLiteral("plain"), QStringLiteral("a, b"), QStringLiteral("say \"hi\""),
        QStringLiteral("\""), QStringLiteral("line\nbreak"), QStringLiteral("lone\rcr"), QStringLiteral("pc\r\nend"),
        QStringLiteral(" spaced "), QString(), QStringLiteral("tab\there"), QStringLiteral("Zoë Ærø 東京 ✓"),
        QStringLiteral("=1+2") };
    ContactList list;
    // The custom field's name needs quoting itself, so the header row is checked too.
    list.FieldNames[0] = QStringLiteral("Note, \"quoted\"");
    for (const QString& value : tricky)
        contact(list, value, QStringLiteral("L"), QStringLiteral("x@example.com"), QStringLiteral("OK"), value);
    ListExportOptions o;
    o.headerRow = true;
    // A plain number selects that custom field, and a named tag selects a built-in field.
    o.fields = { { QStringLiteral("First Name"), ExportFieldTag::FirstName }, { QStringLiteral("Note, \"quoted\""), 0 },
        { QStringLiteral("E-Mail Address"), ExportFieldTag::EMailAddress } };
    // A nullptr selection exports every contact, in list order.
    const QString path = Write(QStringLiteral("out.csv"), ListExportWriter::ContactsText(list, nullptr, o));

    const QByteArray bytes = ReadAll(path);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    // Records are joined with CR LF, and nothing follows the last one.
    EXPECT_FALSE(bytes.endsWith("\r\n")) << "nothing after the last line";
    // The quoted caption shows the CSV rule: the field is wrapped in quotes and each quote inside
    // it is doubled.
    EXPECT_TRUE(bytes.startsWith("First Name,\"Note, \"\"quoted\"\"\",E-Mail Address\r\n"));
    const QList<QStringList> rows = readWithPython(path);
    // One row per contact plus the header, so a CR or LF inside a value must not add rows.
    ASSERT_EQ(rows.size(), tricky.size() + 1);
    EXPECT_EQ(rows[0], QStringList({ "First Name", "Note, \"quoted\"", "E-Mail Address" }));
    for (qsizetype i = 0; i < tricky.size(); ++i)
        EXPECT_EQ(rows[i + 1], QStringList({ tricky[i], tricky[i], "x@example.com" })) << tricky[i].toStdString();
}

// What the export writes, the import reads back: the same values through
// the import's CSV reader, and the same contacts through the import thread.
TEST_F(ListExportWriterTest, CsvValuesReImportEqualThroughTheImportReader)
{
    const QStringList tricky = { QStringLiteral("plain"), QStringLiteral("a, b"), QStringLiteral("say \"hi\""),
        QStringLiteral("\""), QStringLiteral("line\nbreak"), QStringLiteral("lone\rcr"), QStringLiteral("pc\r\nend"),
        QStringLiteral(" spaced "), QString(), QStringLiteral("tab\there"), QStringLiteral("Zoë Ærø 東京 ✓ 😀"),
        QStringLiteral("\"\"\n,\r"), QStringLiteral("=1+2") };
    ContactList list;
    // Last names are the values in reverse order, so a contact's first and last names differ.
    for (qsizetype i = 0; i < tricky.size(); ++i)
        contact(list, tricky[i], tricky[tricky.size() - 1 - i], QStringLiteral("r%1@example.com").arg(i),
            QStringLiteral("OK"), tricky[i]);
    ListExportOptions o;
    o.fields = { { QStringLiteral("First Name"), ExportFieldTag::FirstName },
        { QStringLiteral("Last Name"), ExportFieldTag::LastName }, { QStringLiteral("Tier"), 0 },
        { QStringLiteral("E-Mail Address"), ExportFieldTag::EMailAddress } };
    const QString path = Write(QStringLiteral("round.csv"), ListExportWriter::ContactsText(list, nullptr, o));

    // First read with the import's own reader: four fields per record, with custom field 0 under
    // Tier.
    CSVRecordSet reader(path);
    ASSERT_TRUE(reader.IsOpen()) << reader.OpenError().toStdString();
    for (qsizetype i = 0; i < tricky.size(); ++i) {
        ASSERT_FALSE(reader.EndOfFile()) << "record " << i;
        EXPECT_EQ(reader.Fields(),
            QStringList(
                { tricky[i], tricky[tricky.size() - 1 - i], tricky[i], QStringLiteral("r%1@example.com").arg(i) }))
            << tricky[i].toStdString();
        reader.MoveNext();
    }
    EXPECT_TRUE(reader.EndOfFile());
    // No value left a quote open at the end of the file.
    EXPECT_FALSE(reader.UnterminatedQuote());

    // Imported into a list as the import window does it.
    struct Window : ImportWindowLink {
        void FinishedImport(bool) override { }
        void CloseImportWindow() override { }
    } window;
    QObject editor;
    ContactListRef back = ContactList::Create();
    ImportRecordArray rows;
    rows.LoadCSV(std::make_unique<CSVRecordSet>(path));
    ASSERT_EQ(rows.Count(), tricky.size());
    // Nowhere starts with every column unmapped. The four columns then go to first name, last
    // name, custom field 0 and e-mail address.
    ImportDestinations::Array codes = ImportDestinations::Nowhere();
    codes[0] = ImportDestinations::kFirstName;
    codes[1] = ImportDestinations::kLastName;
    codes[2] = 0;
    codes[3] = ImportDestinations::kEMailAddress;
    // The thread reads through pointers to rows, codes, window and editor, all locals that must
    // outlive the import, which the wait below ensures.
    auto* thread = new ThreadImporter;
    thread->wParentImport = &window;
    thread->wParentWin.editor = &editor;
    thread->wParentWin.contacts = back;
    thread->passedRecords = &rows;
    thread->passedFieldDestinations = &codes;
    ASSERT_TRUE(thread->Start());
    // A false return from RunUntil means the import did not finish, and the test stops.
    ASSERT_TRUE(RunUntil([&] { return !window.isImporting; }));
    ASSERT_EQ(back->MyContacts().Count(), list.MyContacts().Count());
    for (int i = 0; i < back->MyContacts().Count(); ++i) {
        const QVBContact& original = *list.MyContacts()[i];
        const QVBContact& imported = *back->MyContacts()[i];
        EXPECT_EQ(imported.FirstName(), original.FirstName()) << i;
        EXPECT_EQ(imported.LastName(), original.LastName()) << i;
        EXPECT_EQ(imported.CustomFieldValue(0), original.CustomFieldValue(0)) << i;
        EXPECT_EQ(imported.EMailAddress(), original.EMailAddress()) << i;
        // Imported contacts get the status Imported, not the exported OK.
        EXPECT_EQ(imported.Status(), QStringLiteral("Imported")) << i;
    }
}

TEST_F(ListExportWriterTest, TabDelimitedTextKeepsTheFieldOrderForAwk)
{
    ContactList list;
    list.FieldNames[3] = QStringLiteral("City");
    // The City value contains a comma, which does nothing when fields are split on tabs.
    contact(list, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@example.com"), QStringLiteral("OK"))
        ->SetCustomFieldValue(3, u"Oslo, Norway");
    // A contact with no name exports its Full Name as "unnamed contact", as the expected output
    // shows.
    contact(list, QString(), QString(), QStringLiteral("anon@example.com"), QStringLiteral("Bounced"));
    ListExportOptions o;
    // With csv false, values are written without quoting, fields are joined by the tab, and
    // records are joined by LF.
    o.csv = false;
    o.fieldDelimiter = QStringLiteral("\t");
    o.recordDelimiter = QStringLiteral("\n");
    o.headerRow = true;
    // The order the user dragged the rows into.
    o.fields = { { QStringLiteral("City"), 3 }, { QStringLiteral("E-Mail Address"), ExportFieldTag::EMailAddress },
        { QStringLiteral("Full Name"), ExportFieldTag::FullName },
        { QStringLiteral("Status"), ExportFieldTag::Status } };
    const QString path = Write(QStringLiteral("out.txt"), ListExportWriter::ContactsText(list, nullptr, o));
    QByteArray out;
    // awk splits on tabs and prints the field count and then fields 1 to 4. Each line must show 4
    // fields, the empty City included.
    ASSERT_EQ(
        RunProgram(QStringLiteral("awk"),
            { QStringLiteral("-F\t"), QStringLiteral("{ print NF \"|\" $1 \"|\" $2 \"|\" $3 \"|\" $4 }"), path }, &out),
        0);
    EXPECT_EQ(QString::fromUtf8(out),
        "4|City|E-Mail Address|Full Name|Status\n"
        "4|Oslo, Norway|ann@example.com|Ann Lee|OK\n"
        "4||anon@example.com|unnamed contact|Bounced\n");
}

TEST_F(ListExportWriterTest, TheStatusFilterExportsExactlyTheMatchingContacts)
{
    ContactList list;
    for (const char* status :
        { "OK", "Bounced", "bounced", "Protocol Error", "Protocol Error: 550 no such user", "Protocol Errors", "" })
        contact(list, QString::fromUtf8(status), QString(), QStringLiteral("a@b.c"), QString::fromUtf8(status));
    // BOUNCED matches both spellings, so case does not matter. "Protocol Error " matches "Protocol
    // Error" and "Protocol Error: 550 no such user" but not "Protocol Errors", so this is not a
    // plain prefix match. Both (Any Status) and an empty filter keep everyone, including the
    // contact with an empty status.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        { "(Any Status)",
            { "OK", "Bounced", "bounced", "Protocol Error", "Protocol Error: 550 no such user", "Protocol Errors",
                "" } },
        { "",
            { "OK", "Bounced", "bounced", "Protocol Error", "Protocol Error: 550 no such user", "Protocol Errors",
                "" } },
        { "BOUNCED", { "Bounced", "bounced" } },
        { "Protocol Error ", { "Protocol Error", "Protocol Error: 550 no such user" } },
        { "Timeout", {} },
    };
    for (const auto& c : cases) {
        ListExportOptions o;
        o.csv = false;
        o.recordDelimiter = QStringLiteral("\n");
        o.fields = { { QStringLiteral("Status"), ExportFieldTag::Status } };
        o.statusFilter = QString::fromUtf8(c.filter);
        const QString text = QString::fromUtf8(ListExportWriter::ContactsText(list, nullptr, o));
        // An empty result is checked separately, because splitting empty text gives one empty
        // piece, not an empty list.
        EXPECT_EQ(c.expected.isEmpty() ? QStringList() : text.split(u'\n'), c.expected) << c.filter;
        if (c.expected.isEmpty())
            EXPECT_TRUE(text.isEmpty()) << c.filter;
    }
}

TEST_F(ListExportWriterTest, FieldsAreToldApartByTheirTagsNotTheirCaptions)
{
    ContactList list;
    // Custom field names that match built-in captions up to case.
    list.FieldNames[0] = QStringLiteral("status");
    list.FieldNames[1] = QStringLiteral("First Name");
    contact(list, QStringLiteral("Real first"), QString(), QStringLiteral("a@b.c"), QStringLiteral("OK"),
        QStringLiteral("custom status"))
        ->SetCustomFieldValue(1, u"custom first");
    ListExportOptions o;
    o.fields = { { QStringLiteral("status"), 0 }, { QStringLiteral("First Name"), 1 },
        { QStringLiteral("Status"), ExportFieldTag::Status },
        { QStringLiteral("First Name"), ExportFieldTag::FirstName } };
    // Each value follows its tag whatever the caption, in the order of o.fields. No header row is
    // written, since headerRow is not set.
    EXPECT_EQ(ListExportWriter::ContactsText(list, nullptr, o), "custom status,custom first,OK,Real first");
}

TEST_F(ListExportWriterTest, SelectedIdsGoInTheirOrderAndUnknownOnesAreSkipped)
{
    VariableList list;
    for (const char* v : { "one", "two", "three" }) {
        QVBVariableRef value = QVBVariable::Create(QString::fromUtf8(v));
        value->SetUniqueID(list.generateNewVariableUID());
        list.MyVariables().Append(value);
    }
    ListExportOptions o;
    o.fields = { { QStringLiteral("Value"), ExportFieldTag::Value } };
    // ID 99 is not in the list and is skipped. 3 comes before 1 because the selection's order
    // decides the output order.
    const std::vector<int32_t> ids = { 3, 99, 1 };
    EXPECT_EQ(ListExportWriter::VariablesText(list, &ids, o), "three\r\none");
    EXPECT_EQ(ListExportWriter::VariablesText(list, nullptr, o), "one\r\ntwo\r\nthree");
    // An empty selection with a header: the header alone.
    ContactList contacts;
    ListExportOptions h;
    h.headerRow = true;
    h.fields = { { QStringLiteral("E-Mail Address"), ExportFieldTag::EMailAddress } };
    const std::vector<int32_t> none;
    // An empty selection differs from nullptr: it exports no contact, so only the header is left.
    EXPECT_EQ(ListExportWriter::ContactsText(contacts, &none, h), "E-Mail Address");
}

TEST_F(ListExportWriterTest, AFailedWriteOnAFullDiskLeavesNothingBehind)
{
    const QString mountPoint = home.File(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QByteArray err;
    // Mounting needs privileges. Where it fails, the test is skipped rather than failed.
    if (RunProgram(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=64k"),
                QStringLiteral("tmpfs"), mountPoint },
            nullptr, &err)
        != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << err.constData();
    // Unmounts when the test ends, including after a failed ASSERT returns early.
    struct Unmount {
        QString path;
        ~Unmount() { RunProgram(QStringLiteral("umount"), { path }); }
    } unmount { mountPoint };
    WriteAll(mountPoint + QStringLiteral("/old.csv"), "old content\n");
    // The mount's entries before the write. A failed write must leave exactly these.
    const QStringList before = QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The temporary folder is found from a new temporary file's path and emptied, so anything left
    // there afterwards comes from the write.
    const QString tempFolder = QFileInfo(NewTempFile().NativePath()).absolutePath();
    for (const QString& f : QDir(tempFolder).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(tempFolder + u'/' + f);

    // 200 KB cannot fit on a 64 KB tmpfs, so each write must fail.
    const QByteArray big(200 * 1024, 'x');
    // One write goes over an existing file and one to a new name. Both must leave the folder and
    // old.csv as they were.
    for (const char* name : { "old.csv", "new.csv" }) {
        messages.Clear();
        FolderItem file(mountPoint + u'/' + QString::fromUtf8(name));
        QString error;
        EXPECT_FALSE(ListExportWriter::WriteFile(file, big, &error)) << name;
        // Either an error text or a recorded message is enough.
        EXPECT_FALSE(error.isEmpty() && messages.Messages().empty()) << "the user is told why";
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before) << name;
        EXPECT_EQ(ReadAll(mountPoint + QStringLiteral("/old.csv")), "old content\n");
        EXPECT_TRUE(QDir(tempFolder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no temporary copy stays";
    }
}

// An export killed part-way (a crash, a kill) leaves the old file whole;
// the copy of the list it was writing goes at the next export.
TEST_F(ListExportWriterTest, AKilledExportLeavesTheOldFileAndItsTemporaryGoes)
{
    const QString path = Write(QStringLiteral("list.csv"), "old content\n");
    const QString temporaries = TempFilesFolder().NativePath();
    // 64 MB takes long enough to write for the kill to land part-way through.
    const QByteArray big(64 * 1024 * 1024, 'x');
    const QStringList left = KillSaveMidWrite(
        [&] {
            FolderItem file(path);
            QString error;
            ListExportWriter::WriteFile(file, big, &error);
        },
        temporaries);
    // A non-empty list means the kill left something behind, so the checks below have something to
    // test.
    ASSERT_FALSE(left.isEmpty());
    const QByteArray now = ReadAll(path);
    // The old file is either untouched or wholly replaced, never part-written.
    EXPECT_TRUE(now == "old content\n" || now == big) << now.left(20).constData();

    // The next export also clears away what the killed one left behind.
    Write(QStringLiteral("list.csv"), "new content\n");
    EXPECT_EQ(ReadAll(path), "new content\n");
    EXPECT_TRUE(QDir(temporaries).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(temporaries).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

// A one-column list with empty values (one of them last) reads back value
// for value, through python's csv module and through the import's reader.
TEST_F(ListExportWriterTest, EmptyValuesOfAOneColumnFileReadBack)
{
    const QStringList values = { "red", "", "green", "blue", "", "a, b", "x", "" };
    VariableListRef list = VariableList::Create();
    for (const QString& value : values) {
        QVBVariableRef v = QVBVariable::Create(value);
        v->SetUniqueID(list->generateNewVariableUID());
        list->MyVariables().Append(v);
    }
    // Each empty value, including the last, must read back as a one-field row, with and without a
    // header.
    for (const bool header : { false, true }) {
        SCOPED_TRACE(header ? "with a header" : "without a header");
        ListExportOptions o;
        o.headerRow = header;
        o.fields = { { QStringLiteral("Value"), ExportFieldTag::Value } };
        const QString path = Write(QStringLiteral("values.csv"), ListExportWriter::VariablesText(*list, nullptr, o));
        QList<QStringList> expected;
        if (header)
            expected << QStringList { "Value" };
        for (const QString& value : values)
            expected << QStringList { value };
        EXPECT_EQ(readWithPython(path), expected);

        ImportRecordArray rows;
        rows.LoadCSV(std::make_unique<CSVRecordSet>(path));
        QList<QStringList> imported;
        for (int i = 0; i < rows.Count(); ++i)
            imported << rows.At(i).myFields;
        // The import's reader must give the same rows as python does for the same file.
        EXPECT_EQ(imported, expected);
    }
}

} // namespace
} // namespace qv::test
