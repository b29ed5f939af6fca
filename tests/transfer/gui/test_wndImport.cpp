#include "ImportTestSupport.h"

#include "settings/modGlobals.h"
#include "transfer/gui/ccImportWeb.h"
#include "util/ValueHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>

using namespace qv;
using namespace qv::test;
namespace D = ImportDestinations;

namespace
{

class ImportWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ThreadImporter::SetTestPauseAfterRows(-1);
        ThreadImporter::ReleaseTestPause();
        CloseAllWindows();
    }

    // A CSV file in the test's folder.
    QString CsvFile(const QByteArray& bytes, const QString& name = QStringLiteral("contacts.csv"))
    {
        const QString path = home.File(name);
        WriteAll(path, bytes);
        return path;
    }

    // Chooses path with "Open File..." and waits until it is read.
    bool OpenCsv(wndImport* w, const QString& path)
    {
        bool read = false;
        auto c = QObject::connect(w->myImportCSV(), &ccImportCSV::FileRead, [&] { read = true; });
        ChooseInFileDialog(path);
        QTest::mouseClick(w->myImportCSV()->btnImportChooseCSV(), Qt::LeftButton);
        const bool ok = RunUntil([&] { return read; });
        QObject::disconnect(c);
        return ok;
    }

    // Opens bytes in a new import window of editor, maps the columns in
    // order to captions, imports every record and waits for the window to
    // close.
    void ImportAll(TestListEditor& editor, const QByteArray& bytes, const QStringList& captions)
    {
        wndImport* w = OpenImport(editor);
        ccImportCSV* csv = w->myImportCSV();
        ASSERT_TRUE(OpenCsv(w, CsvFile(bytes)));
        for (int c = 0; c < captions.size(); ++c)
            MapColumn(csv, c, captions[c]);
        QPointer<wndImport> window = w;
        QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    }

    TempHome home;
    MessageRecorder messages;
};

} // namespace

TEST_F(ImportWindowTest, OpensOnTheCsvPageAndSwitchesPagesWithItsToolbar)
{
    TestListEditor editor;
    editor.list->UniqueWebID = QStringLiteral("news");
    editor.list->WebIDSecret = QStringLiteral("s3cret");
    modGlobals::winImportToolbarLastPanel = 2;
    wndImport* w = OpenImport(editor);
    EXPECT_EQ(w->panMain()->currentIndex(), 0);
    EXPECT_EQ(w->windowTitle(), "CSV Import");
    EXPECT_EQ(w->panMain()->height(), 298);
    EXPECT_EQ(w->width(), 443);
    EXPECT_TRUE(w->TBImport1()->TBCSV->Pushed());
    EXPECT_FALSE(w->isImporting);
    EXPECT_FALSE(w->bCancel);
    EXPECT_EQ(w->myImportWeb()->ShortListName, "news");
    EXPECT_EQ(w->myImportWeb()->listPassword, "s3cret");
    EXPECT_EQ(w->myImportCSV()->lblCSVCount()->text(), "Record 0 of 0");
    EXPECT_FALSE(w->myImportCSV()->btnCSVImportAll()->isEnabled());
    EXPECT_FALSE(w->myImportCSV()->btnCSVImportOne()->isEnabled());
    EXPECT_FALSE(w->myImportCSV()->progCSVImport()->isVisible());
    EXPECT_FALSE(w->myImportCSV()->cvsBottom->isEnabled());

    const struct {
        int index;
        const char* title;
        int height;
    } pages[] = { { 1, "Text Import", 413 }, { 2, "Address Book Import", 288 }, { 3, "Web Import", 144 },
        { 0, "CSV Import", 298 } };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.title);
        const int top = w->geometry().top();
        ClickToolbarButton(w, p.index);
        EXPECT_EQ(w->panMain()->currentIndex(), p.index);
        EXPECT_EQ(w->windowTitle(), p.title);
        EXPECT_EQ(w->panMain()->height(), p.height);
        EXPECT_EQ(w->geometry().top(), top);
        EXPECT_EQ(modGlobals::winImportToolbarLastPanel, p.index);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w->TBImport1()->Item(i)->Pushed(), i == p.index);
    }
    // The button of the page on show: nothing changes.
    ClickToolbarButton(w, 0);
    EXPECT_EQ(w->TBImport1()->Item(0)->Pushed(), true);
    EXPECT_EQ(w->panMain()->currentIndex(), 0);

    // While importing, the toolbar only beeps and the window will not close.
    w->isImporting = true;
    ClickToolbarButton(w, 1);
    EXPECT_EQ(w->panMain()->currentIndex(), 0);
    EXPECT_EQ(modGlobals::winImportToolbarLastPanel, 0);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->bCancel);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(messages.Messages().empty());
    w->isImporting = false;
    w->bCancel = false;
    QPointer<wndImport> gone = w;
    QTest::mouseClick(w->myImportCSV()->btnCancel, Qt::LeftButton); // Cancel closes
    EXPECT_TRUE(RunUntil([&] { return gone.isNull(); }));
}

TEST_F(ImportWindowTest, CsvFileMappedAndImportedOneAndAll)
{
    TestListEditor editor;
    auto existing = QVBContact::Create();
    existing->SetEMailAddress(u"ann@example.com");
    editor.list->MyContacts().Append(existing);
    editor.show();
    wndImport* w = OpenImport(editor);
    ccImportCSV* csv = w->myImportCSV();
    const QString path = CsvFile("email,first,extra\r\n"
                                 "ANN@example.com,Ann,\"x, y\"\r\n"
                                 "bob@example.com,Bob\r\n");
    ASSERT_TRUE(OpenCsv(w, path));
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 3");
    EXPECT_EQ(SourceTexts(csv), (QStringList { "email", "first", "extra" }));
    EXPECT_FALSE(csv->btnCSVLeft()->isEnabled());
    EXPECT_TRUE(csv->btnCSVRight()->isEnabled());
    EXPECT_EQ(MapCaption(csv, 0), "Nowhere");

    // The menu offers every destination, then only those not taken.
    QStringList offered = MapColumn(csv, 0, QStringLiteral("E-Mail Address"));
    QStringList all { "Nowhere", "First Name", "Last Name", "E-Mail Address", "Subscribed Date", "Status" };
    for (int i = 1; i <= 12; ++i)
        all << QStringLiteral("Custom %1").arg(i);
    EXPECT_EQ(offered, all);
    EXPECT_EQ(MapCaption(csv, 0), "E-Mail Address");
    offered = MapColumn(csv, 1, QStringLiteral("First Name"));
    EXPECT_FALSE(offered.contains("E-Mail Address"));
    offered = MapColumn(csv, 1, QString()); // dismissed: nothing changes
    EXPECT_FALSE(offered.contains("First Name"));
    EXPECT_EQ(MapCaption(csv, 1), "First Name");
    MapColumn(csv, 2, QStringLiteral("Custom 3"));
    EXPECT_EQ(csv->xFieldAssignedDestinations[2], 2);

    // Backspace on a selected row maps it back to Nowhere.
    csv->lstCSVData()->setFocus();
    csv->lstCSVData()->SetListIndex(2);
    QTest::keyClick(csv->lstCSVData(), Qt::Key_Backspace);
    EXPECT_EQ(MapCaption(csv, 2), "Nowhere");
    EXPECT_TRUE(MapColumn(csv, 2, QStringLiteral("Custom 3")).contains("Custom 3"));

    // Next and Prev keep the mapping.
    QTest::mouseClick(csv->btnCSVRight(), Qt::LeftButton);
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 2 of 3");
    EXPECT_EQ(SourceTexts(csv), (QStringList { "ANN@example.com", "Ann", "x, y" }));
    EXPECT_EQ(MapCaption(csv, 0), "E-Mail Address");

    // Import One: the record on show, then the window closes.
    QPointer<wndImport> window = w;
    QTest::mouseClick(csv->btnCSVImportOne(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor.list->MyContacts().size(), 2);
    const auto& ann = *editor.list->MyContacts().at(1);
    EXPECT_EQ(ann.EMailAddress(), "ANN@example.com");
    EXPECT_EQ(ann.FirstName(), "Ann");
    EXPECT_EQ(ann.CustomFieldValue(2), "x, y");
    EXPECT_EQ(ann.Status(), "Duplicate E-Mail");
    EXPECT_EQ(editor.changes, 1);
    EXPECT_TRUE(editor.isWindowModified());

    // A new window: Import reads every record with its own mapping; the
    // file's header row ("email" is no address) is not taken for a contact.
    w = OpenImport(editor);
    csv = w->myImportCSV();
    ASSERT_TRUE(OpenCsv(w, path));
    MapColumn(csv, 0, QStringLiteral("E-Mail Address"));
    window = w;
    csv->lstCSVData()->setFocus();
    QTest::keyClick(csv->lstCSVData(), Qt::Key_Return); // Return is Import
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    QStringList statuses;
    for (int i = 2; i < editor.list->MyContacts().size(); ++i)
        statuses << editor.list->MyContacts().at(i)->Status();
    EXPECT_EQ(statuses, (QStringList { "Duplicate E-Mail", "Imported" }));
    // The end message says so.
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }));
    EXPECT_EQ(messages.Messages()[0].message,
        "2 records were imported.\n\nThe first row of the file was left out: it was taken for the column headings "
        "(\"email, first, extra\").");
}

// A file as a spreadsheet exports it (python's csv.writer): a header row,
// CR LF line ends, quoted commas and quotes, a line break inside a field,
// UTF-8 names. Mapped and imported, it gives one contact per data row; a
// file whose first row is a contact keeps it.
TEST_F(ImportWindowTest, SpreadsheetExportWithAHeaderRow)
{
    const QByteArray exported
        = "First Name,Last Name,E-mail Address,Company,Notes\r\n"
          "Zo\xc3\xab,Bront\xc3\xab,zoe.bronte@example.org,\"Acme, Inc.\",\"Met at the \"\"fair\"\"\"\r\n"
          "\xc3\x96mer,Y\xc4\xb1lmaz,omer@example.net,Cicek Ltd,\"two\nlines\"\r\n"
          "Li,Wei,li.wei@example.com,,\r\n";
    const QByteArray headless = "zoe.bronte@example.org,Zoe\r\nomer@example.net,Omer\r\n";
    for (const bool header : { true, false }) {
        SCOPED_TRACE(header ? "header row" : "no header row");
        TestListEditor editor;
        editor.show();
        wndImport* w = OpenImport(editor);
        ccImportCSV* csv = w->myImportCSV();
        ASSERT_TRUE(OpenCsv(w, CsvFile(header ? exported : headless)));
        EXPECT_EQ(csv->lblCSVCount()->text(), header ? "Record 1 of 4" : "Record 1 of 2");
        if (header) {
            MapColumn(csv, 0, QStringLiteral("First Name"));
            MapColumn(csv, 1, QStringLiteral("Last Name"));
            MapColumn(csv, 2, QStringLiteral("E-Mail Address"));
            QTest::mouseClick(csv->btnCSVRight(), Qt::LeftButton);
            EXPECT_EQ(SourceTexts(csv),
                (QStringList { "Zoë", "Brontë", "zoe.bronte@example.org", "Acme, Inc.", "Met at the \"fair\"" }));
        } else {
            MapColumn(csv, 0, QStringLiteral("E-Mail Address"));
            MapColumn(csv, 1, QStringLiteral("First Name"));
        }
        QPointer<wndImport> window = w;
        QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
        QStringList imported;
        for (int i = 0; i < editor.list->MyContacts().size(); ++i) {
            const auto& c = *editor.list->MyContacts().at(i);
            imported << c.FirstName() + " " + c.EMailAddress() + " " + c.Status();
        }
        if (header)
            EXPECT_EQ(imported,
                (QStringList { "Zoë zoe.bronte@example.org Imported", "Ömer omer@example.net Imported",
                    "Li li.wei@example.com Imported" }));
        else
            EXPECT_EQ(
                imported, (QStringList { "Zoe zoe.bronte@example.org Imported", "Omer omer@example.net Imported" }));
        // Only a left-out heading is told.
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.Messages().size(), header ? 1u : 0u);
        if (header) {
            EXPECT_TRUE(
                messages.Messages()[0].message.contains("(\"First Name, Last Name, E-mail Address, Company, Notes\")"));
        }
        messages.Clear();
    }
}

// A file without a heading row keeps its first contact whatever its address
// holds; a heading of the user's own words is still left out.
TEST_F(ImportWindowTest, TheFirstRowIsLeftOutOnlyWhenItIsAHeading)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList addresses;
    } cases[] = {
        { "malformed first address", "jim at example.com,Jim\r\nbob@example.com,Bob\r\n",
            { "jim at example.com", "bob@example.com" } },
        { "blank first address", ",Jim\r\nbob@example.com,Bob\r\n", { "", "bob@example.com" } },
        { "a heading in French", "Courriel,Pr\xc3\xa9nom\r\nann@example.com,Ann\r\n", { "ann@example.com" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestListEditor editor;
        editor.show();
        ImportAll(editor, c.bytes, { QStringLiteral("E-Mail Address"), QStringLiteral("First Name") });
        QStringList addresses;
        for (int i = 0; i < editor.list->MyContacts().size(); ++i)
            addresses << editor.list->MyContacts().at(i)->EMailAddress();
        EXPECT_EQ(addresses, c.addresses);
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.Messages().size(), c.addresses.size() == 1 ? 1u : 0u);
        messages.Clear();
    }
}

// A file changed after it was opened is never imported as if it were the
// one shown: refused before the import, and stopped during one.
TEST_F(ImportWindowTest, AFileChangedAfterItWasOpenedIsNotImported)
{
    QByteArray original, rewritten;
    for (int i = 0; i < 50000; ++i) {
        original += "ann" + QByteArray::number(i) + "@example.com,Ann\n";
        rewritten += "bob" + QByteArray::number(i * 7) + "@example.com,Bob " + QByteArray::number(i) + "\n";
    }
    const QString path = CsvFile(original);
    const auto rewriteInPlace = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(f.write(rewritten), rewritten.size());
    };
    const auto replaceByRename = [&] {
        const QString other = home.File(QStringLiteral("saved.tmp"));
        WriteAll(other, original);
        ASSERT_TRUE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    };
    // Changed before the import is refused; changed while it runs, it stops,
    // and what it imported is the file as it was shown.
    enum class Change { InPlace, Replaced, DuringTheImport };
    for (const Change change : { Change::InPlace, Change::Replaced, Change::DuringTheImport }) {
        SCOPED_TRACE(static_cast<int>(change));
        WriteAll(path, original);
        TestListEditor editor;
        wndImport* w = OpenImport(editor);
        ccImportCSV* csv = w->myImportCSV();
        ASSERT_TRUE(OpenCsv(w, path));
        MapColumn(csv, 0, QStringLiteral("E-Mail Address"));
        messages.Clear();
        if (change == Change::InPlace)
            rewriteInPlace();
        else if (change == Change::Replaced)
            replaceByRename();
        else
            ThreadImporter::SetTestPauseAfterRows(100);
        QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
        if (change != Change::DuringTheImport) {
            EXPECT_FALSE(w->isImporting);
            EXPECT_EQ(editor.list->MyContacts().size(), 0);
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_TRUE(messages.Messages()[0].message.startsWith(
                "The file is no longer the one shown: nothing was imported."));
            EXPECT_TRUE(messages.Messages()[0].message.contains("Open the file again"));
        } else {
            ASSERT_TRUE(RunUntil([] { return ThreadImporter::TestPaused(); }));
            rewriteInPlace();
            ThreadImporter::ReleaseTestPause();
            ASSERT_TRUE(RunUntil([&] { return !w->isImporting && !messages.Messages().empty(); }));
            const int imported = editor.list->MyContacts().size();
            EXPECT_EQ(imported, 100);
            for (int i = 0; i < imported; ++i)
                ASSERT_EQ(editor.list->MyContacts().at(i)->EMailAddress(), QStringLiteral("ann%1@example.com").arg(i));
            EXPECT_TRUE(
                messages.Messages()[0].message.startsWith("The import stopped: the file is no longer the one shown."));
            EXPECT_TRUE(
                messages.Messages()[0].message.contains(QStringLiteral("%1 records were imported").arg(imported)));
        }
        EXPECT_TRUE(w->isVisible());
    }
}

// Stop pressed while the import is held at a known row: exactly the rows
// imported so far stay, and the window stays open with its mapping.
TEST_F(ImportWindowTest, StopHalfWayKeepsTheRowsAndTheWindow)
{
    TestListEditor editor;
    editor.show();
    // Held part of the way into a step of the import, at 45% of the bar.
    constexpr int kRows = 101;
    constexpr int kStopAt = 46;
    QByteArray bytes;
    for (int i = 0; i < kRows; ++i)
        bytes += "user" + QByteArray::number(i) + "@example.com,Name " + QByteArray::number(i) + "\n";
    const QString path = CsvFile(bytes);
    wndImport* w = OpenImport(editor);
    ccImportCSV* csv = w->myImportCSV();
    ASSERT_TRUE(OpenCsv(w, path));
    EXPECT_EQ(csv->lblCSVCount()->text(), QStringLiteral("Record 1 of %1").arg(kRows));
    MapColumn(csv, 0, QStringLiteral("E-Mail Address"));
    ThreadImporter::SetTestPauseAfterRows(kStopAt);
    QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
    EXPECT_TRUE(w->isImporting);
    EXPECT_EQ(csv->btnCancel->text(), "Stop");
    EXPECT_FALSE(csv->cvsTop->isEnabled());
    EXPECT_FALSE(csv->cvsBottom->isEnabled());
    EXPECT_TRUE(csv->progCSVImport()->isVisible());
    EXPECT_EQ(csv->progCSVImport()->maximum(), kRows - 1);
    EXPECT_TRUE(editor.IsImportRunning());

    // A second Import, and the editor's close, are refused meanwhile.
    QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
    EXPECT_FALSE(editor.close());
    EXPECT_EQ(editor.refusedCloses, 1);

    // The timer shows the record being imported, readable, and the bar's
    // percentage.
    EXPECT_TRUE(csv->lblCSVCount()->isEnabled());
    EXPECT_EQ(csv->lblCSVCount()->text(), QStringLiteral("Record 1 of %1").arg(kRows));
    ASSERT_TRUE(RunUntil([] { return ThreadImporter::TestPaused(); }));
    EXPECT_EQ(editor.list->MyContacts().size(), kStopAt);
    ASSERT_TRUE(RunUntil([&] { return csv->progCSVImport()->value() == kStopAt - 1; }));
    EXPECT_EQ(csv->lblCSVCount()->text(), QStringLiteral("Record %1 of %2").arg(kStopAt).arg(kRows));
    EXPECT_TRUE(csv->lblCSVCount()->isEnabled());
    EXPECT_EQ(csv->progCSVImport()->text(), "45%");
    QTest::mouseClick(csv->btnCancel, Qt::LeftButton); // Stop
    EXPECT_TRUE(w->isImporting);
    ThreadImporter::ReleaseTestPause();
    ASSERT_TRUE(RunUntil([&] { return !w->isImporting; }));
    ASSERT_EQ(editor.list->MyContacts().size(), kStopAt);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(csv->btnCancel->text(), "Cancel");
    EXPECT_TRUE(csv->cvsTop->isEnabled());
    EXPECT_TRUE(csv->cvsBottom->isEnabled());
    EXPECT_FALSE(csv->progCSVImport()->isVisible());
    EXPECT_FALSE(editor.IsImportRunning());
    EXPECT_EQ(MapCaption(csv, 0), "E-Mail Address");
    EXPECT_EQ(csv->lblCSVCount()->text(), QStringLiteral("Record 1 of %1").arg(kRows)); // the record on show
    EXPECT_EQ(editor.changes, 1);
    for (int i = 0; i < kStopAt; ++i)
        ASSERT_EQ(editor.list->MyContacts().at(i)->EMailAddress(), QStringLiteral("user%1@example.com").arg(i));

    // The import is over: the editor closes, and its import window with it.
    QPointer<wndImport> window = w;
    EXPECT_TRUE(editor.close());
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
}

// File > Close (Ctrl+W) while the import is held at a known row: the window
// refuses to close and asks the import to stop, which it does before its
// next row; once it has stopped, the window closes.
TEST_F(ImportWindowTest, ClosingTheWindowDuringAnImportStopsIt)
{
    TestListEditor editor;
    constexpr int kRows = 60;
    constexpr int kStopAt = 10;
    QByteArray bytes;
    for (int i = 0; i < kRows; ++i)
        bytes += "u" + QByteArray::number(i) + "@x\n";
    wndImport* w = OpenImport(editor);
    ASSERT_TRUE(OpenCsv(w, CsvFile(bytes)));
    ThreadImporter::SetTestPauseAfterRows(kStopAt);
    QTest::mouseClick(w->myImportCSV()->btnCSVImportAll(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([] { return ThreadImporter::TestPaused(); }));
    EXPECT_EQ(editor.list->MyContacts().size(), kStopAt);
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier); // File > Close
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->bCancel);
    ThreadImporter::ReleaseTestPause();
    ASSERT_TRUE(RunUntil([&] { return !w->isImporting; }));
    EXPECT_EQ(editor.list->MyContacts().size(), kStopAt);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->bCancel);
    QPointer<wndImport> window = w;
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return window.isNull(); }));
}

TEST_F(ImportWindowTest, FilesThatCannotBeImported)
{
    TestListEditor editor;
    wndImport* w = OpenImport(editor);
    ccImportCSV* csv = w->myImportCSV();
    ASSERT_TRUE(OpenCsv(w, CsvFile("a,b\nc,d\n", "good.csv")));
    MapColumn(csv, 1, QStringLiteral("Last Name"));

    const struct {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        { "empty.csv", "", "This file does not contain any valid records." },
        { "blank.csv", "\r\n\n", "This file does not contain any valid records." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        ASSERT_TRUE(OpenCsv(w, CsvFile(c.bytes, QString::fromLatin1(c.name))));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].message, c.message);
        EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 2"); // what was loaded stays
        EXPECT_EQ(MapCaption(csv, 1), "Last Name");
    }
    // Unreadable (a folder), and a file with an unterminated quote.
    messages.Clear();
    csv->ImportCSVFile(FolderItem(home.Path()));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message, "The chosen file cannot be read.\n\nIt is not a regular file.");
    messages.Clear();
    ASSERT_TRUE(OpenCsv(w, CsvFile("a,b\n\"c,d\ne", "open.csv")));
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 2");
    EXPECT_EQ(MapCaption(csv, 1), "Nowhere"); // a new file resets the mapping
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains("never closed"));
    QTest::mouseClick(csv->btnCSVRight(), Qt::LeftButton);
    EXPECT_EQ(SourceTexts(csv), (QStringList { "c,d\ne" }));
}

TEST_F(ImportWindowTest, WideRecordsAndTheVariableListMenu)
{
    TestListEditor editor(false);
    wndImport* w = OpenImport(editor);
    ccImportCSV* csv = w->myImportCSV();
    QByteArray wide;
    for (int i = 0; i < 200; ++i)
        wide += (i ? "," : "") + QByteArray::number(i);
    ASSERT_TRUE(OpenCsv(w, CsvFile(wide + "\nsolo\n")));
    EXPECT_EQ(csv->lstCSVData()->RowCount(), 200);
    EXPECT_EQ(MapColumn(csv, 0, QStringLiteral("Value")), (QStringList { "Nowhere", "Value" }));
    EXPECT_EQ(MapColumn(csv, 1, QString()), (QStringList { "Nowhere" }));
    EXPECT_EQ(MapCaption(csv, 0), "Value");
    // Row 130 (column 129) has no destination: no menu.
    EXPECT_TRUE(MapColumn(csv, 129, QString()).isEmpty());
    QPointer<wndImport> window = w;
    QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor.variables->MyVariables().size(), 2);
    EXPECT_EQ(editor.variables->MyVariables().at(0)->Value(), "0");
    EXPECT_EQ(editor.variables->MyVariables().at(1)->Value(), "solo");
}

TEST_F(ImportWindowTest, ClosingTheEditorClosesItsImportWindow)
{
    auto* editor = new TestListEditor;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    QPointer<wndImport> w = OpenImport(*editor);
    editor->close();
    EXPECT_TRUE(RunUntil([&] { return w.isNull(); }));
}

// A file of short records with one field of megabytes: every record is
// found (the record starts grow as they are read), the long field is
// previewed cut with its length, and imported whole.
TEST_F(ImportWindowTest, ALongFieldIsPreviewedCutAndImportedWhole)
{
    TestListEditor editor(false);
    wndImport* w = OpenImport(editor);
    ccImportCSV* csv = w->myImportCSV();
    const QByteArray longField(3'000'000, 'x');
    QByteArray file = "first,\"" + longField + "\"\n";
    for (int i = 0; i < 1000; ++i)
        file += "short" + QByteArray::number(i) + ",v\n";
    ASSERT_TRUE(OpenCsv(w, CsvFile(file)));
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 1001");
    ASSERT_EQ(csv->lstCSVData()->RowCount(), 2);
    EXPECT_EQ(csv->lstCSVData()->Cell(0, 0), "first");
    EXPECT_EQ(csv->lstCSVData()->Cell(1, 0), QString(200, u'x') + QStringLiteral("\u2026 (3000000 characters)"));
    EXPECT_TRUE(messages.Messages().empty());

    EXPECT_EQ(MapColumn(csv, 1, QStringLiteral("Value")), (QStringList { "Nowhere", "Value" }));
    QPointer<wndImport> window = w;
    QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor.variables->MyVariables().size(), 1001);
    EXPECT_EQ(editor.variables->MyVariables().at(0)->Value(), QString::fromLatin1(longField));
    EXPECT_EQ(editor.variables->MyVariables().at(1000)->Value(), "v");
}

// Run by the next test with an allocation limit of 100 MB: a record too
// large for the memory left, first in its file or further on, is told, and
// what was loaded and shown before stays.
TEST_F(ImportWindowTest, DISABLED_RunningOutOfMemoryIsToldAndNothingIsLost)
{
    TestListEditor editor;
    wndImport* w = OpenImport(editor);
    ccImportCSV* csv = w->myImportCSV();
    ASSERT_TRUE(OpenCsv(w, CsvFile("a,b\nc,d\n", "small.csv")));
    MapColumn(csv, 1, QStringLiteral("Last Name"));

    // A quoted field of 120 MB (a note pasted whole, say), in the first
    // record of one file and in the second of another.
    auto write = [&](const QString& name, const QByteArray& before) {
        const QString path = home.File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before + "x,\"");
        const QByteArray chunk(1 << 20, 'y');
        for (int i = 0; i < 120; ++i)
            f.write(chunk);
        f.write("\"\nlast,row\n");
        return path;
    };
    const QString first = write(QStringLiteral("huge-first.csv"), QByteArray());
    messages.Clear();
    ASSERT_TRUE(OpenCsv(w, first));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("The chosen file cannot be read.\n\nThere is not enough memory to read \"huge-first.csv\" (%1).")
            .arg(FormatByteSize(double(QFileInfo(first).size()))));
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 2");
    EXPECT_EQ(SourceTexts(csv), (QStringList { "a", "b" }));
    EXPECT_EQ(MapCaption(csv, 1), "Last Name");
    QFile::remove(first);

    ASSERT_TRUE(OpenCsv(w, write(QStringLiteral("huge-second.csv"), "name,mail\n")));
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 3");
    messages.Clear();
    QTest::mouseClick(csv->btnCSVRight(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message, "Record 2 cannot be shown.\n\nThere is not enough memory to read it.");
    EXPECT_EQ(csv->lblCSVCount()->text(), "Record 1 of 3");
    EXPECT_EQ(SourceTexts(csv), (QStringList { "name", "mail" }));

    // Import reads every record: it stops at the huge one and says so,
    // keeping the record imported before it, and the window stays open.
    const int before = editor.list->MyContacts().size();
    messages.Clear();
    QTest::mouseClick(csv->btnCSVImportAll(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !w->isImporting && !messages.Messages().empty(); }));
    EXPECT_EQ(messages.Messages()[0].message,
        "The import stopped: there is not enough memory to read record 2.\n\n1 records were imported before it "
        "stopped.");
    EXPECT_EQ(editor.list->MyContacts().size(), before + 1);
    EXPECT_TRUE(w->isVisible());
}

TEST(ImportWindowMemory, RunningOutOfMemoryWhileReadingIsTold)
{
    bool passed = false;
    const auto output = test::RunWithAllocationLimit(
        QStringLiteral("ImportWindowTest.DISABLED_RunningOutOfMemoryIsToldAndNothingIsLost"), 100, &passed);
    if (!output)
        GTEST_SKIP() << "no allocation limit can be set in this build";
    EXPECT_TRUE(passed) << output->toStdString();
}
