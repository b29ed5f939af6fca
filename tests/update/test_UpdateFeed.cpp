// The update-feed client against the test HTTP server over TLS: each feed
// page judged against the running version, the outcome shown in an open
// preferences window (with its progress bar while the page arrives) and
// kept in the settings, failures reported there; the update-available
// window it opens, its check boxes and buttons; and its release-notes
// viewer, which loads nothing from the network or the disk.
#include "UpdateTestTools.h"
#include "framework/Date.h"
#include "prefs/wndPreferences.h"
#include "settings/Preferences.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "support/DesktopOpenerStandIn.h"
#include "support/WindowTestSupport.h"
#include "ui/base/WindowList.h"
#include "ui/shell/menuMain.h"
#include "update/UpdateServices.h"
#include "update/VelmorUpdates.h"
#include "update/wndUpdateAvailable.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using namespace qv::test::update;
namespace g = qv::modGlobals;

namespace
{

// These return references to the update settings in modGlobals, so tests can both preset and read
// them. ResetForTests in SetUp clears them between tests.
QString& lastMsg() { return g::softwareUpdateLastMsg; }
double& lastCheck() { return g::softwareUpdateLastCheck; }
QString& ignoredVersion() { return g::softwareUpdateIgnoreVersion; }
bool& checkAtStartup() { return g::CheckUpdatesAtStartup; }

// Windows flagged bClosedForSure are skipped, so a window that is closing but not yet deleted does
// not count as open.
QList<wndUpdateAvailable*> updateWindows()
{
    QList<wndUpdateAvailable*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* u = qobject_cast<wndUpdateAvailable*>(w); u && !u->bClosedForSure)
            found << u;
    return found;
}

// The product element sits beside an <other> element whose version is 99, which the parser must
// not take for the product's version. The notes go in CDATA so their HTML passes through raw,
// while macpath is escaped because it is element text.
QByteArray Feed(const QString& version, const QString& notes = "<p>Everything is new.</p>",
    const QString& macpath = "https://example.test/quillvane-3.0.zip")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates><other><version>99</version></other><quillvane>"
           "<version>"
        + version.toUtf8() + "</version><minimumSystemVersion>10.9</minimumSystemVersion><macpath>"
        + macpath.toHtmlEscaped().toUtf8() + "</macpath><winpath>https://example.test/w.exe</winpath>"
        + "<releasenotes><![CDATA[" + notes.toUtf8() + "]]></releasenotes></quillvane></updates>\n";
}

// LongVersion is replaced by a lambda that reads `running`, so each case can change the running
// version without rebuilding the services. The CA certificate comes from the fixture so that TLS
// to the test server verifies. TearDown closes windows before restoring the saved services.
class UpdateFeed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        g::ResetForTests();
        saved_ = updateServices();
        updateServices().LongVersion = [this] { return running; };
        Preferences::SetUpdateCACertificates(FixtureValue("ca", "ca_cert"));
        Preferences::SetUpdateProductPageURL("https://maker.example.test/");
    }
    void TearDown() override
    {
        CloseAllWindows();
        updateServices() = saved_;
    }

    // Runs one check of the feed at url to its end.
    void Check(VelmorUpdates& client, const QString& url)
    {
        // The lambdas capture this stack variable by reference. The disconnect after the wait
        // keeps later signals from the same client from writing to it after Check returns.
        bool ended = false;
        QObject::connect(&client, &HTTPSocketVRX::PageReceived, &client, [&] { ended = true; });
        QObject::connect(&client, &HTTPSocketVRX::Error, &client, [&](int code) {
            // A kLostConnection error does not end the wait, so only a received page or any other
            // error stops RunUntil.
            if (code != HTTPSocketVRX::kLostConnection)
                ended = true;
        });
        client.CheckFeed(url);
        ASSERT_TRUE(RunUntil([&] { return ended; }));
        QObject::disconnect(&client, nullptr, &client, nullptr);
    }

    wndPreferences* OpenPreferences()
    {
        // EXPECT is used rather than ASSERT because gtest's fatal assertions cannot be used in a
        // function that returns a value.
        wndPreferences* w = wndPreferences::Open(2);
        EXPECT_TRUE(RunUntil([w] { return w->isVisible(); }));
        return w;
    }

    TempHome home;
    MessageRecorder messages;
    Served served;
    // The default running version is older than the 3.0 that Feed posts.
    QString running = "2.5.1";
    // The browser: what it was asked to open.
    DesktopOpenerStandIn browser { 0 };

private:
    UpdateServices saved_;
};

TEST_F(UpdateFeed, EachPageIsJudgedAgainstTheRunningVersion)
{
    const QString update = "An update to version 3.0 is available.";
    const struct {
        const char* running;
        QByteArray page;
        QString ignored;
        bool showAll;
        QString outcome;
        bool window;
        QString message; // with showAll
    } cases[] = {
        { "2.5.1", "", "", false, VelmorUpdates::kCouldNotParse(), false, "" },
        { "2.5.1", "not <xml", "", false, VelmorUpdates::kCouldNotParse(), false, "" },
        // The root itself is no product.
        { "2.5.1", "<quillvane><version>3.0</version></quillvane>", "", false, VelmorUpdates::kNotFound(), false, "" },
        { "2.1.0", Feed("2.1"), "", false, VelmorUpdates::kNoUpdates(), false, "" },
        { "2.5.1", Feed("2.5.0"), "", false, VelmorUpdates::kNewerThanPosted(), false, "" },
        { "2.5.1", Feed(""), "", false, VelmorUpdates::kNewerThanPosted(), false, "" },
        { "2.5.1", Feed("3.0"), "", false, update, true, "" },
        // A version the user asked not to be reminded of: announced, no window.
        { "2.5.1", Feed("3.0"), "3.0", false, update, false, "" },
        { "2.5.1", Feed("3.0"), "3.0", true, update, true, "" },
        { "2.1.0", Feed("2.1.0"), "", true, VelmorUpdates::kNoUpdates(), false,
            "Software Update check has been run.\n\nNo new software updates were available." },
    };
    for (const auto& c : cases) {
        running = c.running;
        ignoredVersion() = c.ignored;
        messages.Clear();
        // Every case uses a new client and ends by closing all windows, so window counts and
        // messages do not carry over between cases.
        VelmorUpdates client;
        client.showAllNotices = c.showAll;
        EXPECT_EQ(client.ParsePage(c.page), c.outcome) << c.page.constData();
        const QList<wndUpdateAvailable*> windows = updateWindows();
        EXPECT_EQ(windows.size(), c.window ? 1 : 0) << c.page.constData();
        if (!windows.isEmpty()) {
            wndUpdateAvailable* w = windows.first();
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->foundVersion, "3.0");
            EXPECT_EQ(w->downloadURL, "https://example.test/quillvane-3.0.zip");
            EXPECT_EQ(w->lblCurrentVersion()->text(), "What's new in Quillvane 3.0:");
            EXPECT_EQ(w->lblMessage()->text(), "There is an update for Quillvane available and ready for download!");
            EXPECT_EQ(w->lblThixVersionName()->text(), "This Version: 2.5.1");
            EXPECT_TRUE(w->htmlReleaseNotes()->toPlainText().contains("Everything is new."));
            // Ticked only when opened for a version the user was not to be
            // reminded of; opening it stored nothing.
            EXPECT_EQ(w->chkDoNotRemind()->isChecked(), !c.ignored.isEmpty());
            EXPECT_EQ(ignoredVersion(), c.ignored);
        }
        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(messages.Messages().empty()) << c.page.constData();
        } else {
            ASSERT_EQ(messages.Messages().size(), 1u);
            EXPECT_EQ(messages.Messages()[0].message, c.message);
        }
        CloseAllWindows();
    }
}

// Over 200,000 characters of notes make the page arrive in several pieces. The checks right after
// CheckFeed run before the event loop, so CheckFeed itself must disable Check Now, show the bar
// and hide the time.
TEST_F(UpdateFeed, AFeedOverTlsReachesThePreferencesAndOpensTheWindow)
{
    lastMsg() = "Not checked.";
    lastCheck() = 0;
    wndPreferences* prefs = OpenPreferences();
    QList<int> values;
    QObject::connect(prefs->progUpdates(), &QProgressBar::valueChanged, prefs, [&](int v) { values << v; });
    // A page long enough to arrive in several pieces, with its length given.
    const QString notes = "<p>Everything is new.</p><!-- " + QString(200000, 'x') + " -->";
    const QString url = served.Put("feed.xml", Feed("3.0", notes));

    VelmorUpdates client;
    const double before = Date::Now().TotalSeconds();
    client.CheckFeed(url);
    // While it runs: the bar instead of the time, Check Now disabled.
    EXPECT_FALSE(prefs->btnUpdateCheck()->isEnabled());
    EXPECT_TRUE(prefs->progUpdates()->isVisible());
    EXPECT_FALSE(prefs->lblLastChecked()->isVisible());
    ASSERT_TRUE(RunUntil([] { return !updateWindows().isEmpty(); }));

    EXPECT_EQ(lastMsg(), "An update to version 3.0 is available.");
    // lastCheck must fall no more than one second before the time taken just before the check
    // started.
    EXPECT_GE(lastCheck(), before - 1);
    const Date when = Date::FromTotalSeconds(lastCheck());
    EXPECT_EQ(prefs->lblLastThisCheck()->text(), lastMsg());
    EXPECT_EQ(prefs->lblLastChecked()->text(), when.ShortDate() + " " + when.ShortTime());
    EXPECT_TRUE(prefs->lblLastChecked()->isVisible());
    EXPECT_FALSE(prefs->progUpdates()->isVisible());
    EXPECT_TRUE(prefs->btnUpdateCheck()->isEnabled());
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 100);
    // The progress values never go down and end at 100.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(updateWindows().first()->htmlReleaseNotes()->toPlainText().contains("Everything is new."));
    EXPECT_TRUE(messages.Messages().empty());
    // Screenshots are saved only when QV_SCREENSHOTS names a folder.
    if (qEnvironmentVariableIsSet("QV_SCREENSHOTS")) {
        prefs->grab().save(qEnvironmentVariable("QV_SCREENSHOTS") + "/feed-preferences.png");
        updateWindows().first()->grab().save(qEnvironmentVariable("QV_SCREENSHOTS") + "/update-available.png");
    }
}

TEST_F(UpdateFeed, APageOfUnknownLengthTurnsTheBarIndeterminate)
{
    wndPreferences* prefs = OpenPreferences();
    VelmorUpdates client;
    // The bar as each piece of the page has been shown.
    QList<int> maximums;
    QObject::connect(
        &client, &HTTPSocketVRX::ReceiveProgress, prefs, [&] { maximums << prefs->progUpdates()->maximum(); });
    // The slow endpoint sends its page in three pieces; the test expects the bar maximum to be 0
    // after every piece. Its body is no feed, so the outcome is kCouldNotParse.
    Check(client, FixtureValue("http", "tls_base_url") + "/slow?chunks=3&ms=20");
    ASSERT_FALSE(maximums.isEmpty());
    // Every recorded maximum is 0, meaning every piece was shown with an indeterminate bar.
    EXPECT_EQ(maximums.count(0), maximums.size());
    EXPECT_EQ(lastMsg(), VelmorUpdates::kCouldNotParse());
    EXPECT_EQ(prefs->lblLastThisCheck()->text(), VelmorUpdates::kCouldNotParse());
    EXPECT_TRUE(updateWindows().isEmpty());
}

TEST_F(UpdateFeed, FailuresAreReportedInThePaneAndKeepTheLastCheckTime)
{
    const struct {
        QString url;
        QString outcomeStart;
    } cases[] = {
        // A certificate no trusted authority signed.
        { FixtureValue("http", "untrusted_base_url") + "/files/x/feed.xml", "Error: " },
        // Plain http is refused before anything is sent.
        { FixtureValue("http", "base_url") + "/files/" + served.name + "/plain.xml", "Error: " },
    };
    wndPreferences* prefs = OpenPreferences();
    for (const auto& c : cases) {
        // The preset time and the label text must both survive a failure, which shows that a
        // failed check does not count as a check.
        lastCheck() = 1234;
        prefs->lblLastChecked()->setText("earlier");
        VelmorUpdates client;
        Check(client, c.url);
        EXPECT_TRUE(lastMsg().startsWith(c.outcomeStart)) << lastMsg().toStdString();
        EXPECT_GT(lastMsg().size(), QString("Error: ").size()) << c.url.toStdString();
        // The error outcome stays on one line because it is shown in a single label.
        EXPECT_FALSE(lastMsg().contains('\n'));
        EXPECT_EQ(prefs->lblLastThisCheck()->text(), lastMsg());
        EXPECT_EQ(lastCheck(), 1234);
        EXPECT_EQ(prefs->lblLastChecked()->text(), "earlier");
        EXPECT_TRUE(prefs->lblLastChecked()->isVisible());
        EXPECT_FALSE(prefs->progUpdates()->isVisible());
        EXPECT_TRUE(prefs->btnUpdateCheck()->isEnabled());
        EXPECT_TRUE(messages.Messages().empty());
    }
    // The server log has no request for the plain file, so a plain http address is refused before
    // anything is sent.
    EXPECT_FALSE(ReadAll(FixtureValue("http", "request_log")).contains((served.name + "/plain.xml").toUtf8()));
}

TEST_F(UpdateFeed, TheWindowsCheckBoxesAndButtons)
{
    checkAtStartup() = true;
    wndPreferences* prefs = OpenPreferences();
    ASSERT_TRUE(prefs->chkSUCheckAtStartup()->isChecked());
    VelmorUpdates client;
    client.ParsePage(Feed("3.0"));
    ASSERT_EQ(updateWindows().size(), 1);
    QPointer<wndUpdateAvailable> w = updateWindows().first();
    EXPECT_TRUE(w->chkUpdates()->isChecked());
    // The click lands six pixels in and at mid-height, where the check box's indicator is.
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); };

    // Off here: off in the setting and in the preferences window.
    click(w->chkUpdates());
    EXPECT_FALSE(checkAtStartup());
    EXPECT_FALSE(prefs->chkSUCheckAtStartup()->isChecked());
    click(w->chkDoNotRemind());
    EXPECT_EQ(ignoredVersion(), "3.0");
    ignoredVersion() = "2.9";
    click(w->chkDoNotRemind());
    // Unticking clears the setting instead of restoring the 2.9 stored before.
    EXPECT_EQ(ignoredVersion(), ""); // not the version stored before

    // Download opens the feed's address and closes the window.
    QTest::mouseClick(w->btnClose(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !w; }));
    EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { "https://example.test/quillvane-3.0.zip" });

    // Without an address: the maker's site.
    browser.Clear();
    // An empty macpath makes Download open the product page set in SetUp.
    client.ParsePage(Feed("3.0", "<p>notes</p>", ""));
    w = updateWindows().first();
    QTest::mouseClick(w->btnClose(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !w; }));
    EXPECT_EQ(browser.OpenedWhenAnswered(), QStringList { "https://maker.example.test/" });

    // Escape is Ignore: closed, nothing opened, nothing stored.
    browser.Clear();
    ignoredVersion() = "";
    checkAtStartup() = true;
    client.ParsePage(Feed("3.0"));
    w = updateWindows().first();
    // The window is activated first so that the Escape key reaches it.
    w->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == w; }));
    QTest::keyClick(w.data(), Qt::Key_Escape);
    ASSERT_TRUE(RunUntil([&] { return !w; }));
    EXPECT_TRUE(browser.OpenedWhenAnswered().isEmpty());
    EXPECT_EQ(ignoredVersion(), "");
    EXPECT_TRUE(checkAtStartup());
}

// Four pictures are tried: a file URL, a bare path, a relative name and a server URL. A stylesheet
// and a script are added too. The viewer must show the text but refuse all four pictures, run no
// script and stay under 300 pixels tall. The server log must show no request for the picture or
// the stylesheet.
TEST_F(UpdateFeed, ReleaseNotesLoadNothingFromTheNetworkOrTheDisk)
{
    // A picture on the disk and one at the test server: either, if loaded,
    // would make the notes 400 pixels tall.
    QImage big(400, 400, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString local = home.File("big.png");
    ASSERT_TRUE(big.save(local));
    QByteArray png = ReadAll(local);
    const QString remote = served.Put("marker-big.png", png);
    const QString notes = "<p>Everything is new.</p><img src=\"file://" + local + "\"><img src=\"" + local
        + "\"><img src=\"big.png\"><img src=\"" + remote + "\"><link rel=\"stylesheet\" href=\"" + served.Url("x.css")
        + "\"><script>document.write('scripted')</script>";
    VelmorUpdates client;
    client.ParsePage(Feed("3.0", notes));
    ASSERT_EQ(updateWindows().size(), 1);
    HTMLViewerVRX* viewer = updateWindows().first()->htmlReleaseNotes();
    // Pending events are processed once, giving any deferred resource load a chance to happen
    // before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(viewer->toPlainText().contains("Everything is new."));
    EXPECT_FALSE(viewer->toPlainText().contains("scripted"));
    EXPECT_GE(viewer->RefusedResources(), 4);
    EXPECT_LT(viewer->document()->documentLayout()->documentSize().height(), 300);
    const QByteArray log = ReadAll(FixtureValue("http", "request_log"));
    EXPECT_FALSE(log.contains("marker-big.png"));
    EXPECT_FALSE(log.contains((served.name + "/x.css").toUtf8()));
}

} // namespace
