/*
 * Runs ThreadImporter end to end. The Import fixture fills an ImportRecordArray and a
 * column-to-destination code array, and wires the importer to a fake import window and editor
 * through callbacks. It then starts the import and spins the event loop until the window's
 * isImporting flag drops. The fakes record finishing calls, closes, reloads and modified marks,
 * and each test checks these along with what the editor's list gained. The cases cover field
 * mapping and statuses, a refused second start, single-row and empty imports, cancelling, closing
 * the editor mid-import, unsubscribe mode, out-of-range codes, variables, large and CSV imports,
 * and header-row guessing.
 */
#include "transfer/CSVRecordSet.h"
#include "transfer/ImportRecordArray.h"
#include "transfer/ThreadImporter.h"

#include "support/TestSupport.h"

#include <QDate>
#include <QSet>
#include <gtest/gtest.h>

using namespace qv;
namespace D = ImportDestinations;

namespace
{

// The import window as the import sees it, recording what the finishing
// step does.
struct Window : ImportWindowLink {
    // Each FinishedImport argument is kept in order, so a test can check that it came exactly once
    // and whether it was true (ran to the end) or false (cancelled, or the editor went away).
    std::vector<bool> finished;
    int closes = 0;
    void FinishedImport(bool completed) override { finished.push_back(completed); }
    void CloseImportWindow() override { ++closes; }
};

// A list editor: an object that can go away, its working list, and counts
// of reloads and modified marks.
struct Editor {
    // Resetting this object stands for the editor closing; Link hands out its raw pointer as
    // link.editor, and NeverWritesIntoAClosedEditor expects no further rows once it is gone.
    std::unique_ptr<QObject> window = std::make_unique<QObject>();
    ContactListRef contacts = ContactList::Create();
    VariableListRef variables;
    int reloads = 0;
    int modified = 0;
    std::vector<std::pair<bool, int>> controlCalls; // importing, progress max

    ImportEditorLink Link()
    {
        ImportEditorLink link;
        link.editor = window.get();
        // Contacts are passed only while variables is null, so setting variables turns the link
        // into a variable import; a link carries one list or the other, never both.
        link.contacts = variables ? nullptr : contacts;
        link.variables = variables;
        link.ReloadList = [this] { ++reloads; };
        // Only calls with true add to the count, since the bool adds 0 or 1.
        link.SetWindowModifiedVRX = [this](bool m) { modified += m; };
        return link;
    }
};

struct Import {
    Window window;
    Editor editor;
    ImportRecordArray rows;
    D::Array codes = D::Nowhere();
    bool importing = false;
    bool guessHeaderRow = false;
    // Both start at -2 so a test can tell that the progress callback set them: the empty import
    // expects a max of -1, and the single-record import expects 3 for both.
    int progressMax = -2, progressValue = -2;
    // The pointer turns null when the importer deletes itself after finishing, which the first
    // test waits for; StartLongImport reads importValue through it while it runs.
    QPointer<ThreadImporter> thread;

    void AddRow(QStringList fields) { rows.Append({ std::move(fields) }); }

    // A record of -1 imports every row, while an index imports just that row (record 3 gives r3@x
    // below). unsubscribe selects unsubscribe mode, and keepOpen keeps the import window from
    // being closed at the end.
    bool Start(int record = -1, bool unsubscribe = false, bool keepOpen = false)
    {
        auto* t = new ThreadImporter;
        t->ImportRecord = record;
        t->wParentImport = &window;
        t->wParentWin = editor.Link();
        t->passedRecords = &rows;
        t->passedFieldDestinations = &codes;
        t->doUnSubscribe = unsubscribe;
        t->passedKeepParentWindowOpened = keepOpen;
        t->guessHeaderRow = guessHeaderRow;
        t->controls.setImporting = [this](bool on) { importing = on; };
        t->controls.progress = [this](int max, int value) {
            progressMax = max;
            progressValue = value;
        };
        thread = t;
        // A refused start, such as a second one while an import runs, leaves nothing owning the
        // importer, so it is deleted here; a started one is left to delete itself.
        if (!t->Start()) {
            delete t;
            return false;
        }
        return true;
    }
    // 50,000 addresses, started and run past its tenth row.
    bool StartLongImport()
    {
        codes[0] = D::kEMailAddress;
        for (int i = 0; i < 50000; ++i)
            AddRow({ QStringLiteral("c%1@x").arg(i) });
        // Waiting until importValue passes 10 makes sure some rows are already in the list before
        // a test cancels or closes the editor. With 50,000 rows the import is still far from done
        // at that point, which is why the cancel test can expect fewer than 50000.
        return Start() && test::RunUntil([&] { return thread && thread->importValue > 10; });
    }
    bool RunToEnd()
    {
        // The window's isImporting is the end signal: the starter sets it (checked just after
        // Start below), and it drops when the import ends, whether completed or not.
        return test::RunUntil([this] { return !window.isImporting; });
    }
    QStringList Statuses() const
    {
        QStringList s;
        for (const auto& c : editor.contacts->MyContacts())
            s.append(c->Status());
        return s;
    }
};

} // namespace

TEST(ThreadImporter, ContactsGetTheirFieldsAndStatuses)
{
    Import im;
    im.editor.contacts->MyContacts().Append(QVBContact::Create());
    im.editor.contacts->MyContacts().at(0)->SetEMailAddress(u"old@example.com");
    im.codes[0] = D::kEMailAddress;
    im.codes[1] = D::kFirstName;
    im.codes[2] = D::kLastName;
    // A plain number maps the column to that custom field; CustomFieldValue(11) reads back c11
    // below.
    im.codes[3] = 11;
    im.codes[4] = D::kSubscribedDate;
    im.codes[5] = D::kStatus;
    im.AddRow({ "a@example.com", " Ann ", "Lee", "c11", "2024-03-05", "" });
    im.AddRow({ "OLD@example.com", "Dup", "", "", "not a date", "Flagged" });
    im.AddRow({ "A@EXAMPLE.COM" });
    im.AddRow({ "b@example.com", "", "", "", "", "Flagged" });
    im.AddRow({});
    ASSERT_TRUE(im.Start());
    EXPECT_TRUE(im.window.isImporting); // set by the starter
    EXPECT_TRUE(im.importing);
    // For 5 rows the max is 4, the last row's index; an empty import gets -1, and a single-record
    // import of record 3 gets 3 as both max and value.
    EXPECT_EQ(im.progressMax, 4);
    EXPECT_EQ(im.progressValue, 0);
    ASSERT_TRUE(im.RunToEnd());

    const auto& list = im.editor.contacts->MyContacts();
    ASSERT_EQ(list.size(), 6);
    // Traced in order: the existing contact keeps "", a@ is Imported, OLD@ and A@ are duplicates
    // (the duplicate status wins over row 2's mapped Flagged), b@ takes its mapped Flagged, and
    // the empty row is Imported.
    EXPECT_EQ(
        im.Statuses(), (QStringList { "", "Imported", "Duplicate E-Mail", "Duplicate E-Mail", "Flagged", "Imported" }));
    const auto& ann = *list.at(1);
    EXPECT_EQ(ann.FirstName(), " Ann "); // taken exactly as it stands
    EXPECT_EQ(ann.LastName(), "Lee");
    EXPECT_EQ(ann.CustomFieldValue(11), "c11");
    ASSERT_TRUE(ann.dateSubscribed());
    EXPECT_EQ(ann.dateSubscribed()->ToDateTime().date(), QDate(2024, 3, 5));
    EXPECT_FALSE(list.at(2)->dateSubscribed()); // no date rather than "now"
    EXPECT_TRUE(list.at(3)->dateSubscribed()); // no date column: created now
    EXPECT_EQ(list.at(5)->EMailAddress(), ""); // an empty row still makes a contact
    // Identifiers come from the list's counter, in order.
    EXPECT_LT(list.at(1)->UniqueID(), list.at(2)->UniqueID());
    // The last new contact's ID equals the list's MasterItemCount after the import, so IDs are
    // drawn from that counter.
    EXPECT_EQ(list.at(5)->UniqueID(), im.editor.contacts->MasterItemCount());

    EXPECT_FALSE(im.importing);
    EXPECT_FALSE(im.window.bCancel);
    EXPECT_EQ(im.window.finished, std::vector<bool> { true });
    EXPECT_EQ(im.window.closes, 1);
    EXPECT_EQ(im.editor.reloads, 1);
    EXPECT_EQ(im.editor.modified, 1);
    EXPECT_TRUE(test::RunUntil([&] { return im.thread.isNull(); })); // deletes itself
}

TEST(ThreadImporter, AStartWhileImportingIsRefused)
{
    Import im;
    im.AddRow({ "x" });
    ASSERT_TRUE(im.Start());
    // The refused start adds nothing; the single row is imported once, as the count of one below
    // shows.
    EXPECT_FALSE(im.Start()); // the second click
    ASSERT_TRUE(im.RunToEnd());
    EXPECT_EQ(im.editor.contacts->MyContacts().size(), 1);
}

TEST(ThreadImporter, OneRowAndAnEmptyImport)
{
    Import one;
    for (int i = 0; i < 5; ++i)
        one.AddRow({ QStringLiteral("r%1@x").arg(i) });
    one.codes[0] = D::kEMailAddress;
    ASSERT_TRUE(one.Start(3));
    EXPECT_EQ(one.progressMax, 3);
    EXPECT_EQ(one.progressValue, 3);
    ASSERT_TRUE(one.RunToEnd());
    ASSERT_EQ(one.editor.contacts->MyContacts().size(), 1);
    EXPECT_EQ(one.editor.contacts->MyContacts().at(0)->EMailAddress(), "r3@x");
    EXPECT_EQ(one.window.closes, 1);

    Import none;
    ASSERT_TRUE(none.Start());
    EXPECT_EQ(none.progressMax, -1);
    ASSERT_TRUE(none.RunToEnd());
    EXPECT_EQ(none.window.finished, std::vector<bool> { true });
    EXPECT_EQ(none.window.closes, 1);
    EXPECT_EQ(none.editor.reloads, 1);

    Import web;
    web.AddRow({ "w" });
    ASSERT_TRUE(web.Start(-1, false, true));
    ASSERT_TRUE(web.RunToEnd());
    EXPECT_EQ(web.window.closes, 0); // kept open for the web panel
}

TEST(ThreadImporter, CancelStopsBeforeTheNextRowAndKeepsWhatWasImported)
{
    Import im;
    ASSERT_TRUE(im.StartLongImport());
    // The flag is raised while rows are still being added. The importer stops and afterwards
    // clears the flag, as the check below expects.
    im.window.bCancel = true;
    ASSERT_TRUE(im.RunToEnd());
    const int imported = im.editor.contacts->MyContacts().size();
    EXPECT_GT(imported, 10);
    EXPECT_LT(imported, 50000);
    // A cancelled import reports false and leaves the window open, yet the editor is still
    // reloaded and marked modified once, for the rows already kept.
    EXPECT_EQ(im.window.finished, std::vector<bool> { false });
    EXPECT_EQ(im.window.closes, 0);
    EXPECT_FALSE(im.window.bCancel);
    EXPECT_FALSE(im.importing); // controls given back
    EXPECT_EQ(im.editor.reloads, 1);
    EXPECT_EQ(im.editor.modified, 1);
}

TEST(ThreadImporter, NeverWritesIntoAClosedEditor)
{
    Import im;
    ASSERT_TRUE(im.StartLongImport());
    // Destroying the editor's QObject stands for closing its window; the contact list lives on in
    // the fixture, so the test can still count it.
    im.editor.window.reset();
    const int atClose = im.editor.contacts->MyContacts().size();
    ASSERT_TRUE(im.RunToEnd());
    EXPECT_EQ(im.editor.contacts->MyContacts().size(), atClose);
    // A vanished editor gets no reload, while FinishedImport still hears false.
    EXPECT_EQ(im.editor.reloads, 0);
    EXPECT_EQ(im.window.finished, std::vector<bool> { false });
}

TEST(ThreadImporter, UnsubscribeModeMarksTheFirstMatchAndAddsNothing)
{
    Import im;
    for (const char* a : { "a@x", "B@x", "b@X", "c@x" }) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QString::fromLatin1(a));
        c->SetStatus(u"OK");
        im.editor.contacts->MyContacts().Append(c);
    }
    // The address sits in column 1 rather than 0, so the importer has to find it by its code; the
    // name columns are never written in this mode.
    im.codes[0] = D::kFirstName;
    im.codes[1] = D::kEMailAddress;
    im.codes[2] = D::kLastName;
    im.AddRow({ "first", "b@x", "never read" });
    im.AddRow({ "", "nobody@x" });
    ASSERT_TRUE(im.Start(-1, true, true));
    ASSERT_TRUE(im.RunToEnd());
    // Only the first case-insensitive match, B@x, becomes Unsubscribe; b@X stays OK, and nobody@x
    // adds no contact, so the list stays at four.
    EXPECT_EQ(im.Statuses(), (QStringList { "OK", "Unsubscribe", "OK", "OK" }));
}

TEST(ThreadImporter, CodesOutsideTheVocabularyAndColumnsPast128AreIgnored)
{
    Import im;
    // 12 and 99 lie past the twelve custom fields and -5 is negative, so none of them writes
    // anything. Column index 128, the 129th, is still read.
    im.codes[0] = 12;
    im.codes[1] = 99;
    im.codes[2] = -5;
    im.codes[128] = D::kEMailAddress;
    QStringList wide;
    for (int i = 0; i < 200; ++i)
        wide.append(QStringLiteral("f%1").arg(i));
    im.AddRow(wide);
    ASSERT_TRUE(im.Start());
    ASSERT_TRUE(im.RunToEnd());
    const auto& c = *im.editor.contacts->MyContacts().at(0);
    EXPECT_EQ(c.EMailAddress(), "f128");
    EXPECT_EQ(c.CustomFieldValues(), QStringList(12, QString()));
}

TEST(ThreadImporter, VariablesTakeTheRightmostMappedColumn)
{
    Import im;
    im.editor.variables = VariableList::Create();
    im.codes[0] = D::kValue;
    im.codes[2] = 5; // any code but Nowhere is the value
    im.AddRow({ "left", "x", "right" });
    im.AddRow({ "only left" });
    im.AddRow({});
    ASSERT_TRUE(im.Start());
    ASSERT_TRUE(im.RunToEnd());
    const auto& vars = im.editor.variables->MyVariables();
    ASSERT_EQ(vars.size(), 3);
    // With two mapped columns the rightmost one wins, so row 1 gives "right". A row too short for
    // it falls back to the left column. An empty row still makes a variable with an empty value.
    EXPECT_EQ(vars.at(0)->Value(), "right");
    EXPECT_EQ(vars.at(1)->Value(), "only left");
    EXPECT_EQ(vars.at(2)->Value(), "");
    // IDs in a fresh variable list count from 1, so the third variable is 3.
    EXPECT_EQ(vars.at(2)->UniqueID(), 3);
}

// Statuses of a 20,000-row import into a list that already holds some of
// its addresses, with repeats inside the file that differ in case.
TEST(ThreadImporter, StatusesOfALargeImportAreExact)
{
    Import im;
    for (int i = 0; i < 20000; i += 7) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("user%1@example.com").arg(i));
        im.editor.contacts->MyContacts().Append(c);
    }
    const int before = im.editor.contacts->MyContacts().size();
    im.codes[1] = D::kEMailAddress;
    QStringList expected;
    QSet<QString> seen;
    for (int i = 0; i < 20000; i += 7)
        seen.insert(QStringLiteral("user%1@example.com").arg(i));
    for (int r = 0; r < 20000; ++r) {
        // Row 9 repeats user 3 from row 3, and row 19 (odd, so upper case) repeats user 6 from row
        // 6 (even, lower case). Rows whose user is a multiple of 7, such as row 7, match an
        // address already in the list.
        const int user = (r % 10 == 9) ? r / 3 : r; // every tenth row repeats an earlier user
        QString address = QStringLiteral("user%1@example.com").arg(user);
        if (r % 2)
            address = address.toUpper();
        im.AddRow({ QString::number(r), address });
        const QString key = address.toLower();
        // The expectation mirrors the importer: a lower-cased address already seen, whether in the
        // list or in an earlier row, means Duplicate E-Mail.
        expected.append(seen.contains(key) ? "Duplicate E-Mail" : "Imported");
        seen.insert(key);
    }
    ASSERT_TRUE(im.Start());
    ASSERT_TRUE(im.RunToEnd());
    EXPECT_EQ(im.Statuses().mid(before), expected);
    // A large import keeps its contacts together (see RecordArena); they
    // change as any other contact.
    RecordArray<QVBContact>& contacts = im.editor.contacts->MyContacts();
    EXPECT_TRUE(contacts[before]->TextsInArena());
    // Changing an arena-held contact must still be found by a case-insensitive address lookup and
    // must leave its other fields intact. The first name was never mapped, so it stays empty, and
    // the status is row 1's, expected.at(1).
    contacts[before + 1]->SetEMailAddress(u"changed@example.com");
    EXPECT_EQ(im.editor.contacts->returnContactArrayPosFromEMail(u"CHANGED@example.com"), before + 1);
    EXPECT_EQ(contacts[before + 1]->FirstNameView(), u"");
    EXPECT_EQ(contacts[before + 1]->StatusView(), expected.at(1));
}

// A file as a user's spreadsheet writes it, imported as the import window
// does (records found first, then read again row by row): every text comes
// back exactly, whatever it holds (other scripts, a character outside the
// basic plane, quotes, commas, line ends, nothing, a byte of the Windows
// code page), and the statuses are exact. Large enough for rows to cross the
// reader's buffer and for the contacts to fill several arena chunks.
TEST(ThreadImporter, ContactsOfACSVFileReadBackExactly)
{
    test::TempHome home;
    const QString path = home.File(QStringLiteral("contacts.csv"));
    // A field is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are
    // doubled; the reader therefore meets both bare and quoted fields.
    const auto csvField = [](const QString& text) {
        QByteArray bytes = text.toUtf8();
        if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n'))
            return bytes;
        return '"' + bytes.replace("\"", "\"\"") + '"';
    };
    const QString texts[] = { QStringLiteral("plain"), QStringLiteral("Caf\u00e9 cr\u00e8me"),
        QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("mail \U0001F4E7 me"), QStringLiteral("Lee, Ann"),
        QStringLiteral("said \"hi\""), QStringLiteral("two\r\nlines"), QStringLiteral("lf\nonly"), QString(),
        QStringLiteral("\""), QStringLiteral("  spaced  "), QString(300, u'w') };
    constexpr int kTexts = sizeof(texts) / sizeof(texts[0]);
    constexpr int kRows = 8000;

    Import im;
    for (int i = 0; i < 50; ++i) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("listed%1@example.org").arg(i));
        im.editor.contacts->MyContacts().Append(c);
    }
    struct Row {
        QString email, first, last, status;
        std::array<QString, 8> custom;
    };
    std::vector<Row> rows;
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(QStringLiteral("listed%1@example.org").arg(i));
    QByteArray file;
    QStringList statuses;
    for (int r = 0; r < kRows; ++r) {
        Row row;
        // Rows ending in 3 reuse one of the 50 listed addresses in another case, so they are
        // duplicates. Rows ending in 7 take a capitalised address numbered r-4, whose own row used
        // a listed address, so they stay new.
        row.email = r % 10 == 3 ? QStringLiteral("LISTED%1@Example.ORG").arg(r % 50)
            : r % 10 == 7       ? QStringLiteral("Person%1@Example.com").arg(r - 4)
                                : QStringLiteral("person%1@example.com").arg(r);
        row.first = texts[r % kTexts];
        // The last-name index shifts once every kTexts rows, so the first and last texts pair up
        // differently across the file.
        row.last = texts[(r / kTexts + 3) % kTexts];
        for (int c = 0; c < 8; ++c)
            row.custom[static_cast<size_t>(c)] = texts[(r + 5 * c) % kTexts] + QString::number(c * r % 7);
        const QString mapped = r % 13 == 0 ? QStringLiteral("Flagged")
            : r % 13 == 1                  ? QStringLiteral("Own, \"status\"")
                                           : QString();
        QByteArray line
            = csvField(row.email) + ',' + csvField(row.first) + ',' + csvField(row.last) + ',' + csvField(mapped);
        for (const QString& c : row.custom)
            line += ',' + csvField(c);
        if (r % 500 == 250)
            line += ",Caf\xE9"; // in the Windows code page rather than UTF-8
        // Every third row ends in CRLF and the rest in a bare LF, and some quoted fields hold line
        // ends of their own.
        file += line + (r % 3 == 0 ? "\r\n" : "\n");
        const bool duplicate = seen.contains(row.email.toLower());
        seen.insert(row.email.toLower());
        // A duplicate beats a mapped status, and an empty mapped status becomes Imported.
        statuses.append(duplicate  ? QStringLiteral("Duplicate E-Mail")
                : mapped.isEmpty() ? QStringLiteral("Imported")
                                   : mapped);
        rows.push_back(row);
    }
    test::WriteAll(path, file);
    im.rows.LoadCSV(std::make_unique<CSVRecordSet>(path));
    ASSERT_EQ(im.rows.Count(), kRows);
    im.codes[0] = D::kEMailAddress;
    im.codes[1] = D::kFirstName;
    im.codes[2] = D::kLastName;
    im.codes[3] = D::kStatus;
    for (int c = 0; c < 8; ++c)
        im.codes[static_cast<size_t>(4 + c)] = c;
    im.codes[12] = 11; // the Windows code page column, where there is one
    ASSERT_TRUE(im.Start());
    ASSERT_TRUE(im.RunToEnd());

    const RecordArray<QVBContact>& list = im.editor.contacts->MyContacts();
    ASSERT_EQ(list.size(), 50 + kRows);
    EXPECT_EQ(im.Statuses().mid(50), statuses);
    for (int r = 0; r < kRows; ++r) {
        const QVBContact& c = *list[50 + r];
        const Row& row = rows[static_cast<size_t>(r)];
        ASSERT_EQ(c.EMailAddress(), row.email) << r;
        ASSERT_EQ(c.FirstName(), row.first) << r;
        ASSERT_EQ(c.LastName(), row.last) << r;
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(c.CustomFieldValue(k), row.custom[static_cast<size_t>(k)]) << r << " " << k;
        // Column 12 exists only on rows where r%500 is 250; there the Windows-code-page byte must
        // come back as é, and every other row leaves custom field 11 empty.
        ASSERT_EQ(c.CustomFieldValue(11), r % 500 == 250 ? QStringLiteral("Caf\u00e9") : QString()) << r;
    }
    EXPECT_TRUE(list[50]->TextsInArena());
}

// The first row is left out only when it is a heading: the column's names,
// or words over a column of addresses; never a contact whose address is
// empty or malformed, and never for an import that does not guess (the web).
TEST(ThreadImporter, TheFirstRowIsLeftOutOnlyWhenItIsAHeading)
{
    const struct {
        const char* name;
        QStringList first;
        bool guess;
        bool skipped;
    } cases[] = {
        { "captions", { "E-mail Address", "First Name", "Notes" }, true, true },
        { "names in lower case", { "email", "first", "x" }, true, true },
        { "a custom field's name", { "", "", "Custom 3" }, true, true },
        { "words over addresses", { "Courriel", "Prénom", "" }, true, true },
        { "an empty address", { "", "Jim", "x" }, true, false },
        { "an address written out", { "jim at example.com", "Jim", "" }, true, false },
        { "an address", { "jim@example.com", "email", "" }, true, false },
        { "a domain elsewhere", { "Jim", "first", "www.example.org" }, true, false },
        { "the web import never guesses", { "email", "first", "x" }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Import im;
        // The names are set so that "Custom 3" under column 2 (code 2, the third custom field)
        // matches a field's name.
        for (int i = 0; i < 12; ++i)
            im.editor.contacts->FieldNames[static_cast<size_t>(i)] = QStringLiteral("Custom %1").arg(i + 1);
        im.codes[0] = D::kEMailAddress;
        im.codes[1] = D::kFirstName;
        im.codes[2] = 2;
        im.guessHeaderRow = c.guess;
        im.AddRow(c.first);
        im.AddRow({ "bob@example.com", "Bob", "" });
        ASSERT_TRUE(im.Start());
        // Whether the heading was skipped is already known right after Start, before any row runs.
        EXPECT_EQ(im.thread->SkippedHeaderRow(), c.skipped);
        ASSERT_TRUE(im.RunToEnd());
        EXPECT_EQ(im.editor.contacts->MyContacts().size(), c.skipped ? 1 : 2);
    }
}
