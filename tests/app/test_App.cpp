// Start-up, document requests, untitled numbering, recent documents and the
// quit sequence of the application object.
#include "AppFixture.h"
#include "model/SystemPreferences.h"
#include "settings/Preferences.h"
#include "settings/ProgramSettings.h"

#include "app/GuiMessageBox.h"
#include "app/InstallGuiMessageBox.h"
#include "app/InstanceServer.h"
#include "compose/wndMain.h"
#include "prefs/wndPreferences.h"
#include "support/DesktopOpenerStandIn.h"
#include "support/UserInput.h"
#include "ui/base/WindowVRX.h"
#include "update/VelmorUpdates.h"
#include "util/FileHelpers.h"
#include "util/ShowMessage.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace qv::test
{
namespace
{

using Strings = std::vector<std::string>;

TEST_F(AppTest, OpenEventRunsItsStepsInOrder)
{
    Start();
    const Strings expected = { "PreferencesLoad", "FontFamilies", "LoadPictures", "InitThemeColors",
        "LoadRequiredImages", "LoadProgramSettings", "IsSupportedOS", "CheckForUpdates(false)", "OpenHistoryDatabase" };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(WindowTitles(), QStringList { QStringLiteral("untitled") });
    EXPECT_FALSE(SharedGlobals::bStartingUp);
    EXPECT_TRUE(SharedGlobals::bAcceptNewDocuments);
    ASSERT_TRUE(SharedGlobals::SharedRandom);
    // No help book here: the Help item stays visible.
    EXPECT_TRUE(menuMain::HelpHelp()->isVisible());
    EXPECT_TRUE(messages.Messages().empty());
    // The update-feed client is made, and asks no feed.
    ASSERT_TRUE(SharedGlobals::SharedUpdateFeedClient);
    EXPECT_FALSE(SharedGlobals::SharedUpdateFeedClient->IsConnected());
    EXPECT_TRUE(SharedGlobals::SharedUpdateFeedClient->Url().isEmpty());
}

TEST_F(AppTest, RequestsDuringStartupAreQueuedAndOpenInOrderWithoutAnUntitledWindow)
{
    const QString a = MakeFile(QStringLiteral("a.qvb"));
    const QString b = MakeFile(QStringLiteral("b.qvb"));
    const QString c = MakeFile(QStringLiteral("c.qvb"));
    app->OpenDocumentRequest(FolderItem(a));
    app->Event_NewDocument(); // ignored while starting
    app->OpenDocumentRequest(FolderItem(b));
    // A request that arrives while the start-up checks run is queued too.
    Services().LoadProgramSettings = [&] { app->OpenDocumentRequest(FolderItem(c)); };
    EXPECT_TRUE(WindowTitles().isEmpty());
    Start();
    // Frontmost first; the documents asked for are all that opens.
    EXPECT_EQ(WindowTitles(), (QStringList { "c.qvb", "b.qvb", "a.qvb" }));
    ASSERT_EQ(app->RecentFiles.size(), 3u);
    EXPECT_EQ(app->RecentFiles[0].Name(), QStringLiteral("c.qvb"));
    EXPECT_EQ(app->RecentFiles[2].Name(), QStringLiteral("a.qvb"));
}

TEST_F(AppTest, QueuedMissingFileIsReportedWhenReplayed)
{
    const QString gone = MakeFile(QStringLiteral("gone.qvb"));
    app->OpenDocumentRequest(FolderItem(gone));
    QFile::remove(gone);
    Start();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("The file that Quillvane was asked to open could not be found."));
    EXPECT_EQ(WindowTitles(), QStringList { QStringLiteral("untitled") });
}

TEST_F(AppTest, VersionCheckIsDueAfterSixDaysWhenEnabled)
{
    struct Case {
        double last;
        bool enabled;
        bool expected;
    } cases[] = {
        { 0, true, true }, // never checked
        { 4.0e9 - 518400, true, false }, // exactly six days ago
        { 4.0e9 - 518401, true, true }, // one second more
        { 4.0e9 - 10, true, false }, // recent
        { 0, false, false }, // automatic checks off
        { 4.0e9 - 1.0e7, false, false },
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        lastUpdateCheck = c.last;
        modGlobals::CheckUpdatesAtStartup = c.enabled;
        Start();
        const bool checked = std::find(calls.begin(), calls.end(), "CheckForUpdates(false)") != calls.end();
        EXPECT_EQ(checked, c.expected) << "last " << c.last << " enabled " << c.enabled;
    }
}

TEST_F(AppTest, StartupFailuresEndTheProgramWithTheirMessages)
{
    struct Case {
        const char* what;
        QString expectedFirst;
        Strings notRun;
    } cases[] = {
        { "pictures", QStringLiteral("Failed to load image resources. Please reinstall this product."),
            { "InitThemeColors", "LoadProgramSettings", "OpenHistoryDatabase" } },
        { "executable",
            QStringLiteral("This application was unable to find the executable file from where it was launched.\n\n"
                           "Please report this error to Orvinta Software along with details about the installation "
                           "of this application."),
            { "LoadRequiredImages", "LoadProgramSettings", "OpenHistoryDatabase" } },
        { "images",
            QStringLiteral("Failed to load required images for this application.\n\nPlease redownload this program."),
            { "LoadProgramSettings", "OpenHistoryDatabase" } },
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        messages.Clear();
        InstanceServer launches(home.File(QStringLiteral("instance.socket")));
        ASSERT_TRUE(launches.Listen());
        app->ServeLaterLaunches(&launches);
        const std::string what = c.what;
        if (what == "pictures")
            picturesOK = false;
        else if (what == "executable")
            Services().ExecutableFile = [] { return FolderItem(QStringLiteral("/nonexistent/quillvane")); };
        else
            imagesOK = false;
        Start();
        ASSERT_FALSE(messages.Messages().empty()) << c.what;
        EXPECT_EQ(messages.Messages()[0].message, c.expectedFirst) << c.what;
        if (what != "pictures") {
            ASSERT_EQ(messages.Messages().size(), 2u);
            EXPECT_EQ(messages.Messages()[1].message, QStringLiteral("Could not load application"));
        }
        EXPECT_EQ(calls.back(), "QuitImmediately") << c.what;
        for (const std::string& step : c.notRun)
            EXPECT_EQ(std::count(calls.begin(), calls.end(), step), 0) << c.what << " ran " << step;
        EXPECT_TRUE(WindowTitles().isEmpty());
        EXPECT_TRUE(SharedGlobals::bStartingUp);
        EXPECT_FALSE(SharedGlobals::bAcceptNewDocuments);
        // A later launch finds no program to hand over to: it starts itself.
        InstanceServer later(home.File(QStringLiteral("instance.socket")));
        EXPECT_TRUE(later.Listen()) << c.what;
    }
}

TEST_F(AppTest, HistoryDatabaseFailureTellsTheUserAndQuitsInOrder)
{
    historyOK = false;
    Start();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(QStringLiteral("Unable To Create Database\n\n")));
    EXPECT_TRUE(WindowTitles().isEmpty());
    const Strings tail(calls.end() - 4, calls.end());
    EXPECT_EQ(tail, (Strings { "OpenHistoryDatabase", "PreferencesSave", "SaveProgramSettings", "ExitEventLoop" }));
}

// The user's data folder cannot be made (its parent is a plain file): the
// real message box names this program and the folder, and while it shows,
// a later launch gets no answer from this program that is about to quit:
// it goes on on its own (and tells its user the same).
TEST_F(AppTest, AStartWithoutItsDataFolderSaysWhereAndLeavesLaterLaunchesAlone)
{
    WriteAll(home.File(QStringLiteral("plain")), "not a folder");
    const QString dataHome = home.File(QStringLiteral("plain/data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    Services().PreferencesLoad = defaults.PreferencesLoad;
    Services().OpenHistoryDatabase = defaults.OpenHistoryDatabase;
    const QString socket = home.File(QStringLiteral("instance.socket"));
    InstanceServer launches(socket);
    ASSERT_TRUE(launches.Listen());
    app->ServeLaterLaunches(&launches);
    QStringList handedOver;
    QObject::connect(&launches, &InstanceServer::OpenRequested, [&](const QStringList& p) { handedOver << p; });
    const MessageBoxSink recorder = SetMessageBoxSink(nullptr);
    InstallGuiMessageBox();

    const QString letter = MakeFile(QStringLiteral("letter.qvb"));
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool laterAnswered = true;
    bool laterListens = false;
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        icon = box->icon();
        // A later launch with a document, while the message shows.
        QEventLoop loop;
        std::thread later([&] {
            InstanceServer other(socket);
            laterAnswered = other.SendToRunning({ letter });
            laterListens = other.Listen();
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        later.join();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    Start();
    SetMessageBoxSink(recorder);

    EXPECT_EQ(shown.toStdString(),
        ("Unable To Create Database\n\nQuillvane could not create its database in the folder " + dataHome
            + "/Quillvane. Make sure you have write permission on this folder. Quillvane will now quit. If you are "
              "unable to solve this issue, please visit https://www.orvintasoft.com/support and we will work with "
              "you to solve this problem.")
            .toStdString());
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_FALSE(laterAnswered);
    EXPECT_TRUE(laterListens);
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_TRUE(WindowTitles().isEmpty());
    EXPECT_EQ(calls.back(), "ExitEventLoop");
}

TEST_F(AppTest, UnsupportedWarningOnlyWhenAskedForAndUnsupported)
{
    struct Case {
        bool show;
        bool supported;
        bool queried;
        bool shown;
    } cases[] = { { true, true, true, false }, { true, false, true, true }, { false, false, false, false } };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        modGlobals::showUnsupportedWarning = c.show;
        supportedOS = c.supported;
        Start();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "IsSupportedOS"), c.queried ? 1 : 0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowUnsupportedWarning"), c.shown ? 1 : 0);
    }
}

TEST_F(AppTest, UntitledNumbersAreNeverReused)
{
    Start();
    app->_FileNew_Action();
    EXPECT_EQ(WindowTitles(), (QStringList { "untitled 2", "untitled" }));
    WindowList::Window(1)->close(); // the first untitled window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opening a document does not count.
    app->OpenDocumentRequest(FolderItem(MakeFile(QStringLiteral("doc.qvb"))));
    app->_FileNew_Action();
    EXPECT_EQ(WindowTitles(), (QStringList { "untitled 3", "doc.qvb", "untitled 2" }));
}

TEST_F(AppTest, OpenRequestsAfterStartup)
{
    Start();
    const QString doc = MakeFile(QStringLiteral("doc.qvb"));
    app->OpenDocumentRequest(FolderItem(doc));
    app->_FileNew_Action();
    EXPECT_EQ(WindowTitles(), (QStringList { "untitled 2", "doc.qvb", "untitled" }));

    // The same file again brings its window forward; nothing else changes.
    app->OpenDocumentRequest(FolderItem(doc));
    EXPECT_EQ(WindowTitles(), (QStringList { "doc.qvb", "untitled 2", "untitled" }));
    EXPECT_EQ(app->RecentFiles.size(), 1u);

    app->OpenDocumentRequest(FolderItem());
    app->OpenDocumentRequest(FolderItem(home.File(QStringLiteral("missing.qvb"))));
    // The window's file was deleted meanwhile: reported as not found.
    QFile::remove(doc);
    app->OpenDocumentRequest(FolderItem(doc));
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("FolderItem(item) in App.OpenDocument() could not be created due to low memory."));
    EXPECT_EQ(messages.Messages()[1].message,
        QStringLiteral("The file that Quillvane was asked to open could not be found."));
    EXPECT_EQ(messages.Messages()[2].message, messages.Messages()[1].message);
    EXPECT_EQ(WindowList::WindowCount(), 3);
}

TEST_F(AppTest, NewDocumentRequestBringsADocumentWindowForwardOrOpensOne)
{
    Start();
    app->_FileNew_Action();
    WindowList::BringToFront(WindowList::Window(1));
    EXPECT_EQ(WindowTitles(), (QStringList { "untitled", "untitled 2" }));
    app->Event_NewDocument();
    EXPECT_EQ(WindowTitles(), (QStringList { "untitled", "untitled 2" }));
    CloseAllWindows();
    app->Event_NewDocument();
    EXPECT_EQ(WindowTitles(), QStringList { QStringLiteral("untitled 3") });
}

// ---- recent documents ----

QStringList RecentMenu()
{
    QStringList shown;
    for (int i = 0; i < 12; ++i) {
        MenuItem* m = menuMain::RecentArray(i);
        if (m->isVisible())
            shown << m->Text() + (m->isEnabled() ? "" : " (off)");
    }
    return shown;
}

TEST_F(AppTest, RecentDocumentsKeepTenInOrderAndDropVanishedFiles)
{
    Start();
    RunMenuEnablingPass();
    EXPECT_EQ(RecentMenu(), QStringList { QStringLiteral("Clear Menu (off)") });

    QStringList paths;
    for (int i = 1; i <= 11; ++i)
        paths << MakeFile(QStringLiteral("d%1.qvb").arg(i));
    app->AddFileToRecent(FolderItem(paths[0]));
    RunMenuEnablingPass();
    EXPECT_EQ(RecentMenu(), (QStringList { "d1.qvb", "- (off)", "Clear Menu" }));

    for (int i = 1; i < 11; ++i)
        app->AddFileToRecent(FolderItem(paths[i]));
    ASSERT_EQ(app->RecentFiles.size(), 10u);
    EXPECT_EQ(app->RecentFiles.front().Name(), QStringLiteral("d11.qvb"));
    EXPECT_EQ(app->RecentFiles.back().Name(), QStringLiteral("d2.qvb"));
    RunMenuEnablingPass();
    EXPECT_EQ(RecentMenu().size(), 12);
    EXPECT_EQ(RecentMenu().value(10), QStringLiteral("- (off)"));

    // A file already listed stays where it is.
    app->AddFileToRecent(FolderItem(paths[5]));
    EXPECT_EQ(app->RecentFiles.front().Name(), QStringLiteral("d11.qvb"));
    EXPECT_EQ(app->RecentFiles[5].Name(), QStringLiteral("d6.qvb"));

    // A deleted file leaves the list and the menu when the next one is added,
    // also when that one is already listed.
    QFile::remove(paths[9]);
    app->AddFileToRecent(FolderItem(paths[10]));
    EXPECT_EQ(app->RecentFiles.size(), 9u);
    EXPECT_FALSE(RecentMenu().contains(QStringLiteral("d10.qvb")));
    EXPECT_EQ(RecentMenu().size(), 11);

    // Adding a missing file changes nothing.
    app->AddFileToRecent(FolderItem(paths[9]));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("Could not add the requested file to the Recent menu as it could no longer be found."));
    EXPECT_EQ(app->RecentFiles.size(), 9u);
}

TEST_F(AppTest, RecentEntriesOpenTheirFileAndClearMenuEmptiesTheList)
{
    Start();
    const QString a = MakeFile(QStringLiteral("a.qvb"));
    // Two documents of one name in different folders each open their own.
    QDir(home.Path()).mkdir(QStringLiteral("other"));
    const QString a2 = MakeFile(QStringLiteral("other/a.qvb"));
    // A document called like the menu command still opens.
    const QString clearNamed = MakeFile(QStringLiteral("Clear Menu"));
    app->AddFileToRecent(FolderItem(a));
    app->AddFileToRecent(FolderItem(a2));
    app->AddFileToRecent(FolderItem(clearNamed));
    RunMenuEnablingPass();
    EXPECT_EQ(RecentMenu(), (QStringList { "Clear Menu", "a.qvb", "a.qvb", "- (off)", "Clear Menu" }));

    menuMain::RecentArray(0)->trigger();
    menuMain::RecentArray(2)->trigger();
    EXPECT_EQ(WindowList::Window(0)->windowTitle(), QStringLiteral("a.qvb"));
    EXPECT_TRUE(IsSameFile(static_cast<wndMain*>(WindowList::Window(0))->GetWindowFileVRX(), FolderItem(a)));
    EXPECT_EQ(WindowTitles(), (QStringList { "a.qvb", "Clear Menu", "untitled" }));

    menuMain::RecentArray(4)->trigger(); // "Clear Menu"
    EXPECT_TRUE(app->RecentFiles.empty());
    RunMenuEnablingPass();
    EXPECT_EQ(RecentMenu(), QStringList { QStringLiteral("Clear Menu (off)") });
}

// ---- quit ----

// A window that records when it closes.
class RecordingWindow : public WindowVRX
{
public:
    RecordingWindow(const QString& title, Strings* log, bool refuse = false)
        : log_(log)
        , refuse_(refuse)
    {
        setWindowTitle(title);
    }

protected:
    bool Event_CancelClose(bool quitting) override
    {
        log_->push_back("close " + windowTitle().toStdString() + (quitting ? " (quitting)" : ""));
        return refuse_;
    }

private:
    Strings* log_;
    bool refuse_;
};

TEST_F(AppTest, QuitSavesPreferencesClosesWindowsLastToFirstThenSavesSettings)
{
    Start();
    calls.clear();
    for (const char* t : { "one", "two", "three" })
        WindowList::BringToFront(new RecordingWindow(QString::fromUtf8(t), &calls));
    EXPECT_TRUE(app->Quit());
    // The document window closes first (the framework's pass); then the
    // others from the back window to the front one.
    const Strings expected = { "PreferencesSave", "close one (quitting)", "close two (quitting)",
        "close three (quitting)", "SaveProgramSettings", "ExitEventLoop" };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(WindowList::WindowCount(), 0);
}

// The settings save waits for the keyring in a local event loop: a quit
// that a timer or another command asks for meanwhile is refused, and the
// program quits once.
TEST_F(AppTest, QuitAskedForDuringTheSettingsSaveIsRefused)
{
    Start();
    calls.clear();
    bool nested = true;
    Services().SaveProgramSettings = [&](QString*) {
        calls.push_back("SaveProgramSettings");
        nested = app->Quit();
        return true;
    };
    EXPECT_TRUE(app->Quit());
    EXPECT_FALSE(nested);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SaveProgramSettings"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ExitEventLoop"), 1);
}

TEST_F(AppTest, AWindowThatStaysOpenStopsTheQuitAndKeepsItsEdits)
{
    Start();
    calls.clear();
    // The user cancels the save question of a changed document.
    auto* doc = static_cast<wndMain*>(WindowList::Window(0));
    doc->SetWindowModifiedVRX(true);
    int asked = 0;
    auto previous = wndMain::SetSaveQuestion([&](wndMain*) {
        ++asked;
        return wndMain::SaveAnswer::Cancel;
    });
    EXPECT_FALSE(app->Quit());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(doc->isVisible());
    EXPECT_TRUE(doc->GetWindowModifiedVRX());
    EXPECT_TRUE(calls.empty()); // nothing saved, the loop goes on
    EXPECT_FALSE(app->IsQuitting());

    // Another window refuses during the last pass: the quit stops there too.
    wndMain::SetSaveQuestion([](wndMain*) { return wndMain::SaveAnswer::DontSave; });
    QPointer<RecordingWindow> stubborn = new RecordingWindow(QStringLiteral("stubborn"), &calls, true);
    WindowList::BringToFront(stubborn);
    EXPECT_FALSE(app->Quit());
    EXPECT_TRUE(stubborn && stubborn->isVisible());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SaveProgramSettings"), 0);
    wndMain::SetSaveQuestion(previous);
}

// The save question runs its own event loop; a window that closes and goes
// meanwhile is skipped, not touched.
TEST_F(AppTest, AWindowGoneDuringAnotherWindowsQuestionIsSkipped)
{
    Start();
    QPointer<wndMain> back = static_cast<wndMain*>(WindowList::Window(0));
    app->CreateNewDocument();
    QPointer<wndMain> front = static_cast<wndMain*>(WindowList::Window(0));
    ASSERT_NE(front, back);
    front->SetWindowModifiedVRX(true);
    back->SetWindowModifiedVRX(true);
    int asked = 0;
    auto previous = wndMain::SetSaveQuestion([&](wndMain* w) {
        ++asked;
        if (w == front)
            delete back.data();
        return wndMain::SaveAnswer::DontSave;
    });
    calls.clear();
    EXPECT_TRUE(app->Quit());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(back.isNull());
    EXPECT_EQ(calls, (Strings { "PreferencesSave", "SaveProgramSettings", "ExitEventLoop" }));
    wndMain::SetSaveQuestion(previous);
}

// A hidden window (being set up, or hidden while a sheet shows) is asked
// like the others; one that refuses keeps the program running.
TEST_F(AppTest, HiddenWindowsTakePartInTheQuit)
{
    Start();
    calls.clear();
    QPointer<RecordingWindow> hidden = new RecordingWindow(QStringLiteral("hidden"), &calls);
    WindowList::BringToFront(hidden);
    hidden->hide();
    QPointer<RecordingWindow> neverShown = new RecordingWindow(QStringLiteral("never shown"), &calls, true);
    EXPECT_FALSE(app->Quit());
    EXPECT_TRUE(neverShown);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "close never shown (quitting)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SaveProgramSettings"), 0);
    delete neverShown.data();
    calls.clear();
    EXPECT_TRUE(app->Quit());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "close hidden (quitting)"), 1);
    EXPECT_EQ(calls.back(), "ExitEventLoop");
}

// Ctrl+Q with the disk of the settings folder full: the program stays open
// and asks, with the caution icon, for each file it could not save, whether
// to try again, to quit without saving or to stay. Each case is one run:
// the buttons pressed in turn ("room" first makes room on the disk;
// "Escape" closes the question with the key), whether the program quits,
// and the file each question named.
struct FullDiskCase {
    const char* what;
    std::vector<const char*> buttons;
    bool quits;
    std::vector<const char*> files;
};
const char kPrefsName[] = "com.orvintasoft.quillvanedata.xml";
const char kSettingsName[] = "com.orvintasoft.quillvane.xml";
const FullDiskCase kFullDiskCases[] = {
    { "TryAgainOnceThereIsRoom", { "Try Again", "room Try Again" }, true, { kPrefsName, kPrefsName } },
    { "QuitWithoutSaving", { "Quit Without Saving", "Quit Without Saving" }, true, { kPrefsName, kSettingsName } },
    { "Cancel", { "Cancel" }, false, { kPrefsName } },
    { "CloseWithEscape", { "Escape" }, false, { kPrefsName } },
    { "QuitWithoutSavingThePreferencesThenStay", { "Quit Without Saving", "Cancel" }, false,
        { kPrefsName, kSettingsName } },
};

class QuitOnAFullDiskTest : public AppTest, public ::testing::WithParamInterface<FullDiskCase>
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Preferences::SetStore(nullptr);
        modGlobals::ResetForTests();
        AppServices& s = Services();
        s.PreferencesLoad = defaults.PreferencesLoad;
        s.PreferencesSave = defaults.PreferencesSave;
        s.LoadProgramSettings = defaults.LoadProgramSettings;
        s.SaveProgramSettings = defaults.SaveProgramSettings;
        // The whole private home on a small disk of its own.
        for (const char* folder : { "config", "data", "cache" })
            QDir(home.Path()).mkpath(QString::fromLatin1(folder));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        modGlobals::ResetForTests();
        Preferences::SetStore(nullptr);
    }

    // Fills the disk with one file; false when it did not fill.
    static bool FillDisk(const QString& file)
    {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        bool full = false;
        for (int n = 0; n < 100000 && !full; ++n)
            full = ::write(fd, block.constData(), static_cast<size_t>(block.size())) < block.size();
        ::close(fd);
        return full;
    }

    struct Answer {
        QString button;
        std::function<void()> before;
    };
    // Answers the quit's questions in turn, as they show.
    void AnswerInTurn(std::shared_ptr<std::deque<Answer>> answers)
    {
        WhenModalShows<QMessageBox>(
            [this, answers](QMessageBox* box) {
                asked << box->text();
                icons.push_back(box->icon());
                const Answer answer = answers->front();
                answers->pop_front();
                if (answer.before)
                    answer.before();
                if (!answers->empty())
                    AnswerInTurn(answers);
                if (answer.button == QLatin1String("Escape")) {
                    QTest::keyClick(box, Qt::Key_Escape);
                    return;
                }
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == answer.button) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                ADD_FAILURE() << "no button " << answer.button.toStdString();
            },
            [](QMessageBox* box) {
                const QList<QAbstractButton*> buttons = box->buttons();
                return std::any_of(buttons.begin(), buttons.end(),
                    [](QAbstractButton* b) { return b->text() == QLatin1String("&Try Again"); });
            });
    }

    static void PressCtrlQ()
    {
        QWidget* doc = WindowList::Window(0);
        QApplication::setActiveWindow(doc);
        QTest::keyClick(doc, Qt::Key_Q, Qt::ControlModifier);
    }

    bool QuitHappened() const { return std::count(calls.begin(), calls.end(), "ExitEventLoop") > 0; }

    // What the files hold now, read as the next start reads them.
    static std::pair<double, QString> Stored()
    {
        Preferences::SetStore(nullptr);
        Preferences::Load();
        modGlobals::ResetForTests();
        modGlobals::LoadProgramSettings();
        return { Preferences::LastUpdateCheck(), modGlobals::DefaultFieldNames[0] };
    }

    SmallFileSystem disk { home.Path(), 256 };
    QStringList asked;
    std::vector<QMessageBox::Icon> icons;
};

TEST_P(QuitOnAFullDiskTest, AFailedSaveAsksAndLosesNothingUnlessTheUserSaysSo)
{
    const FullDiskCase& c = GetParam();
    if (!disk.ok)
        GTEST_SKIP() << "a small file system of its own needs root here";
    Start();

    // The last good write.
    Preferences::SetLastUpdateCheck(1000);
    modGlobals::DefaultFieldNames[0] = QStringLiteral("before");
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(modGlobals::SaveProgramSettings());
    const QString prefsPath = Preferences::File().NativePath();
    const QString settingsPath = ProgramSettingsFile().NativePath();
    const QByteArray prefsBefore = ReadAll(prefsPath);
    const QByteArray settingsBefore = ReadAll(settingsPath);
    ASSERT_FALSE(prefsBefore.isEmpty());
    ASSERT_FALSE(settingsBefore.isEmpty());

    // Changes since, then the disk fills up.
    Preferences::SetLastUpdateCheck(2000);
    modGlobals::DefaultFieldNames[0] = QStringLiteral("after");
    const QString filler = home.File(QStringLiteral("filler"));
    ASSERT_TRUE(FillDisk(filler));

    auto answers = std::make_shared<std::deque<Answer>>();
    for (const char* pressed : c.buttons) {
        QString button = QString::fromLatin1(pressed);
        const bool room = button.startsWith(QLatin1String("room "));
        answers->push_back({ button.remove(QStringLiteral("room ")),
            room ? std::function<void()>([filler] { QFile::remove(filler); }) : std::function<void()>() });
    }
    AnswerInTurn(answers);
    PressCtrlQ();

    EXPECT_TRUE(answers->empty());
    ASSERT_EQ(static_cast<size_t>(asked.size()), c.files.size());
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const QString name = QString::fromLatin1(c.files[static_cast<size_t>(i)]);
        EXPECT_TRUE(asked[i].startsWith(QLatin1Char('"') + name + QLatin1Char('"'))) << asked[i].toStdString();
        EXPECT_TRUE(asked[i].contains(QStringLiteral("Make room on that disk and save again.")))
            << asked[i].toStdString();
        EXPECT_EQ(icons[static_cast<size_t>(i)], QMessageBox::Warning);
    }
    EXPECT_EQ(QuitHappened(), c.quits);
    // What was not saved is still as the last good write left it.
    const bool saved = c.buttons.back() == std::string("room Try Again");
    if (!saved) {
        EXPECT_EQ(ReadAll(settingsPath), settingsBefore);
        EXPECT_EQ(ReadAll(prefsPath), prefsBefore);
    }

    if (!c.quits) {
        // The program stays, with a document window and the changes: once
        // there is room, the next Ctrl+Q saves them and quits.
        EXPECT_FALSE(app->IsQuitting());
        ASSERT_EQ(WindowTitles().size(), 1);
        EXPECT_TRUE(WindowList::Window(0)->isVisible());
        EXPECT_EQ(modGlobals::DefaultFieldNames[0], QStringLiteral("after"));
        QFile::remove(filler);
        asked.clear();
        PressCtrlQ();
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_TRUE(QuitHappened());
    }
    const auto [lastCheck, fieldName] = Stored();
    if (c.quits && !saved) {
        EXPECT_EQ(lastCheck, 1000);
        EXPECT_EQ(fieldName, QStringLiteral("before"));
    } else {
        EXPECT_EQ(lastCheck, 2000);
        EXPECT_EQ(fieldName, QStringLiteral("after"));
    }
    EXPECT_TRUE(messages.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitOnAFullDiskTest, ::testing::ValuesIn(kFullDiskCases),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.what); });

TEST_F(AppTest, MessageBoxesShowTheIconOfTheirKind)
{
    EXPECT_EQ(IconFor(MessageKind::Note), QMessageBox::Information);
    EXPECT_EQ(IconFor(MessageKind::Caution), QMessageBox::Warning);
    EXPECT_EQ(IconFor(MessageKind::Stop), QMessageBox::Critical);
    ShowMessage(QStringLiteral("Report submitted successfully!"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Note);
    // A start-up that cannot go on says so as a stop.
    picturesOK = false;
    Start();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].kind, MessageKind::Stop);
}

TEST_F(AppTest, OnlyHttpsDownloadsFromTheUpdateHostAreAccepted)
{
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        { "https://www.orvintasoft.com/downloads/Quillvane.zip", true },
        { "HTTPS://WWW.ORVINTASOFT.COM/x.zip", true },
        { "https://www.orvintasoft.com:443/x.zip", true },
        { "http://www.orvintasoft.com/x.zip", false },
        { "https://evil.example/x.zip", false },
        { "https://www.orvintasoft.com.evil.example/x.zip", false },
        { "https://user@www.orvintasoft.com/x.zip", false },
        { "https://www.orvintasoft.com:8443/x.zip", false },
        { "file:///tmp/x.zip", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(app->OKToDownloadUpdate(QString::fromUtf8(c.url)), c.ok) << c.url;
    // A list on another port: its own host and port only.
    const auto saved = Services().UpdateListURL;
    Services().UpdateListURL = [] { return QUrl(QStringLiteral("https://localhost:8443/pads/q.plist")); };
    const Case onPort[] = {
        { "https://localhost:8443/q.zip", true },
        { "https://localhost/q.zip", false },
        { "https://localhost:9443/q.zip", false },
        { "https://127.0.0.1:8443/q.zip", false },
    };
    for (const Case& c : onPort)
        EXPECT_EQ(app->OKToDownloadUpdate(QString::fromUtf8(c.url)), c.ok) << c.url;
    Services().UpdateListURL = saved;
    EXPECT_EQ(app->ApplicationIdentifier(), QStringLiteral("com.orvintasoft.quillvanedata"));
}

TEST_F(AppTest, EditPreferencesOpensOnePreferencesWindowAndBringsItForward)
{
    Start();
    QWidget* doc = WindowList::Window(0);
    ASSERT_TRUE(qobject_cast<wndMain*>(doc));
    ASSERT_TRUE(ChooseFromMenuBar(doc, QStringLiteral("Edit"), { QStringLiteral("Preferences...") }));
    ASSERT_TRUE(RunUntil([] { return wndPreferences::FindOpen() && wndPreferences::FindOpen()->isVisible(); }));
    QPointer<wndPreferences> prefs = wndPreferences::FindOpen();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(WindowList::Window(0), prefs.data());
    // Asked for again from the document: the same window comes forward.
    WindowList::BringToFront(doc);
    ASSERT_EQ(WindowList::Window(0), doc);
    ASSERT_TRUE(ChooseFromMenuBar(doc, QStringLiteral("Edit"), { QStringLiteral("Preferences...") }));
    ASSERT_TRUE(RunUntil([&] { return WindowList::Window(0) == prefs.data(); }));
    int open = 0;
    for (QWidget* w : WindowList::AllWindows())
        open += qobject_cast<wndPreferences*>(w) != nullptr;
    EXPECT_EQ(open, 1);
}

// Help > Quillvane Help and Help > Report a Bug on a desktop with no program
// for PDF files and no web browser: the user is told, and the message names
// the manual's file and folder and the support page's address.
TEST_F(AppTest, HelpItemsSayWhatTheDesktopCouldNotOpen)
{
    Start();
    QWidget* doc = WindowList::Window(0);
    ASSERT_TRUE(qobject_cast<wndMain*>(doc));
    DesktopOpenerStandIn nothingOpens(3);
    messages.Clear();

    ASSERT_TRUE(ChooseFromMenuBar(doc, QStringLiteral("Help"), { QStringLiteral("Quillvane Help") }));
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && DesktopOpenerStandIn::AllAnswered(); }));
    ASSERT_EQ(nothingOpens.Opened().size(), 1);
    const QString manual = nothingOpens.Opened()[0];
    EXPECT_EQ(QFileInfo(manual).canonicalFilePath(),
        QFileInfo(SourceResources() + QStringLiteral("/Quillvane Manual.pdf")).canonicalFilePath());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("\"Quillvane Manual.pdf\" in the folder \"")
        + QFileInfo(manual).absolutePath() + QStringLiteral("\" could not be opened")))
        << messages.Messages()[0].message.toStdString();
    EXPECT_TRUE(messages.Messages()[0].explanation.contains(manual));

    ASSERT_TRUE(ChooseFromMenuBar(doc, QStringLiteral("Help"), { QStringLiteral("Report a Bug") }));
    ASSERT_TRUE(RunUntil([&] { return messages.Messages().size() == 2u && DesktopOpenerStandIn::AllAnswered(); }));
    ASSERT_EQ(nothingOpens.Opened().size(), 2);
    EXPECT_TRUE(messages.Messages()[1].message.contains(QStringLiteral("could not be opened")));
    EXPECT_TRUE(messages.Messages()[1].explanation.contains(App::SupportPageURL()));
}

} // namespace
} // namespace qv::test
