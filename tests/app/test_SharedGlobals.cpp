// Shared routines, file types and the unsupported-system warning window.
#include "AppFixture.h"

#include "app/wndSuggestUpgrade.h"
#include "ui/shell/FileTypes.h"

#include <QCheckBox>
#include <QPushButton>

namespace qv::test
{
namespace
{

TEST(SharedGlobals, SmallRoutines)
{
    using namespace SharedGlobals;
    // Worked cases: last pane 7 of 4 gives 2 and -3 gives 0, in-range 1 and 2 are kept, and with a
    // single pane 0 stays 0.
    struct Pane {
        int last, count, expected;
    } panes[] = { { 7, 4, 2 }, { -3, 4, 0 }, { 1, 4, 1 }, { 2, 4, 2 }, { 0, 1, 0 } };
    for (const Pane& p : panes)
        EXPECT_EQ(PreferencesPaneToShow(p.last, p.count), p.expected) << p.last << "/" << p.count;
    // A missing date prints as "unknown"; a present one uses Date's long form.
    EXPECT_EQ(DateToLongText(std::nullopt), QStringLiteral("unknown"));
    const Date d = Date::FromDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    EXPECT_EQ(DateToLongText(d), d.LongDate());
    // Any positive value is true; zero and negatives are false.
    for (auto [value, expected] : { std::pair { 1, true }, { 5, true }, { 0, false }, { -1, false } })
        EXPECT_EQ(IntegerToBoolean(value), expected) << value;
    EXPECT_EQ(BooleanToInteger(true), 1);
    EXPECT_EQ(BooleanToInteger(false), 0);
    EXPECT_TRUE(IsSupportedOS());
}

TEST(FileTypes, TheFourTypes)
{
    FileTypes::Initialize();
    // A second call must not register the types again, which the size check of 4 below proves.
    FileTypes::Initialize(); // once only
    struct Row {
        const FileType* type;
        const char* name;
        const char* ext;
        const char* macType;
        const char* creator;
        const char* filter;
    } rows[] = {
        { FileTypes::QuillvaneDocument(), "Quillvane Document", ".qvb", "XML?", "QVEC", "Quillvane Document (*.qvb)" },
        { FileTypes::AllFiles(), "All Files", "", "", "", "All Files (*)" },
        { FileTypes::CSVFile(), "CSVFile", ".csv", "", "", "CSVFile (*.csv)" },
        { FileTypes::TextFile(), "Text File", ".txt", "", "", "Text File (*.txt)" },
    };
    ASSERT_EQ(FileTypes::Registered().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        ASSERT_NE(r.type, nullptr);
        // Registered keeps the order of the table: document, all files, CSV, text.
        EXPECT_EQ(FileTypes::Registered()[i], r.type);
        EXPECT_EQ(r.type->Name, QString::fromUtf8(r.name));
        // Extensions are joined with no separator, so All Files, with none, compares as "" and its
        // filter falls back to "(*)".
        EXPECT_EQ(r.type->Extensions.join(QString()), QString::fromUtf8(r.ext));
        EXPECT_EQ(r.type->MacType, QString::fromUtf8(r.macType));
        EXPECT_EQ(r.type->MacCreator, QString::fromUtf8(r.creator));
        EXPECT_EQ(r.type->DialogFilter(), QString::fromUtf8(r.filter));
    }
}

using WarningTest = AppTest;

TEST_F(WarningTest, ContinueStoresTheCheckBoxAndQuitEndsAtOnce)
{
    for (bool ticked : { false, true }) {
        // The flag starts opposite to the box state, so a Continue that stored nothing would fail
        // the check at the end of the loop.
        modGlobals::showUnsupportedWarning = !ticked;
        QPointer<wndSuggestUpgrade> w = new wndSuggestUpgrade();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Unsupported Operating System"));
        // The box starts unchecked whatever the stored flag is.
        EXPECT_FALSE(w->chkTigerWarning()->isChecked());
        EXPECT_FALSE(w->HasCloseButton());
        EXPECT_FALSE(w->btnQuit()->isDefault() || w->btnQuit()->autoDefault());
        EXPECT_FALSE(w->btnSubmitReport()->isDefault() || w->btnSubmitReport()->autoDefault());
        w->show();
        w->chkTigerWarning()->setChecked(ticked);
        w->btnSubmitReport()->click();
        // Deferred deletes are run so the QPointer going null shows the window was deleted, not
        // only hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << "closed";
        EXPECT_EQ(modGlobals::showUnsupportedWarning, ticked);
    }

    int exitCode = -1;
    // The exit function is swapped to record the code instead of ending the test run; 618 puts one
    // back that calls QuitImmediately.
    wndSuggestUpgrade::SetExitFunction([&](int code) { exitCode = code; });
    modGlobals::showUnsupportedWarning = true;
    auto* w = new wndSuggestUpgrade();
    w->show();
    w->btnQuit()->click();
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(modGlobals::showUnsupportedWarning); // nothing stored
    // Quit ends at once: no preferences save, settings save or event-loop exit is logged.
    EXPECT_TRUE(calls.empty()); // no quit sequence
    wndSuggestUpgrade::SetExitFunction([](int code) { SharedGlobals::QuitImmediately(), (void)code; });
}

TEST_F(WarningTest, StartupWaitsForTheWarningAndQueuesRequestsMeanwhile)
{
    const QString doc = MakeFile(QStringLiteral("dropped.qvb"));
    // An unsupported system makes Start show the warning, here the ShowUnsupportedWarning hook,
    // before any window opens.
    supportedOS = false;
    Services().ShowUnsupportedWarning = [&] {
        // While the window is up, document requests are still queued.
        app->OpenDocumentRequest(FolderItem(doc));
        app->Event_NewDocument();
        // No window yet: both requests made during the warning are only queued.
        EXPECT_TRUE(WindowTitles().isEmpty());
        calls.push_back("warning closed");
    };
    Start();
    // The document asked for opens, and no untitled window beside it.
    EXPECT_EQ(WindowTitles(), (QStringList { "dropped.qvb" }));
    const auto closed = std::find(calls.begin(), calls.end(), "warning closed");
    ASSERT_NE(closed, calls.end());
}

} // namespace
} // namespace qv::test
