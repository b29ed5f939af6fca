// The preferences window as the user meets it: its three panes and their
// heights, the toolbar that switches them, the settings it shows and the
// edits it stores at once, the mail programs' accounts in the server box,
// and what reaches the settings file and the keyring when it closes (and
// comes back after a restart).
#include "framework/Date.h"
#include "model/SystemPreferences.h"
#include "prefs/wndPreferences.h"
#include "settings/ProgramSettings.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "support/PortTypings.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "support/WindowTestSupport.h"
#include "ui/base/TBPrefs.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/menuMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv;
using namespace qv::test;
namespace g = qv::modGlobals;

namespace
{

int& lastPanel() { return g::winPrefsToolbarLastPanel; }

class PreferencesWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString bus = FixtureValue(QStringLiteral("keyring"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_FALSE(bus.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        g::ResetForTests();
        SecretStore::Instance().ResetForTests();
        g::LoadProgramSettings();
    }
    void TearDown() override
    {
        CloseAllWindows();
        g::FinishProgramSettingsWrites(); // before the private home goes
    }

    // Opens the window as Edit > Preferences... does, and waits until it
    // shows.
    wndPreferences* OpenWindow(int pane = 0)
    {
        wndPreferences* w = wndPreferences::Open(pane);
        EXPECT_TRUE(RunUntil([w] { return w->isVisible() && QApplication::activeWindow() == w; }));
        return w;
    }
    // A click on the toolbar button of that name.
    static void ClickToolbar(wndPreferences* w, const char* name)
    {
        ToolButton* item = w->TBPrefsBar()->ItemNamed(QString::fromLatin1(name));
        ASSERT_TRUE(item);
        QWidget* button = w->TBPrefsBar()->widgetForAction(item);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void TypeInto(QWidget* field, const QString& text, bool replace = true)
    {
        field->setFocus(Qt::MouseFocusReason);
        if (replace) {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        QTest::keyClicks(field, text);
    }
    // Chooses a row of the box from its popup, with the mouse.
    static void ChooseRow(ComboBoxUndo* box, int row) { ASSERT_TRUE(ChooseComboRow(box, row)); }
    // A click on the box itself (the widget is wider than box and caption).
    static void ClickCheckBox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    static int PushedButton(wndPreferences* w)
    {
        int pushed = -1;
        for (int i = 0; i < w->TBPrefsBar()->Count(); ++i)
            if (w->TBPrefsBar()->Item(i)->Pushed()) {
                if (pushed != -1)
                    return -2; // more than one
                pushed = i;
            }
        return pushed;
    }

    TempHome home;
    MessageRecorder messages;
    // An account of this test's own in the shared keyring.
    const QString tag = QStringLiteral("prefs%1").arg(::getpid());
};

TEST_F(PreferencesWindow, OpensOnTheRememberedPaneSizedToItsLastControl)
{
    const struct {
        int stored;
        int pane;
        int storedAfter;
        const char* title;
    } cases[] = {
        { -1, 0, -1, "General" }, // already the shown pane: nothing stored
        { 0, 0, 0, "General" },
        { 1, 1, 1, "Field Names" },
        { 2, 2, 2, "Software Update" },
        { 7, 2, 2, "Software Update" },
    };
    for (const auto& c : cases) {
        lastPanel() = c.stored;
        // As the application's opener does: the stored pane, clamped.
        wndPreferences* w = OpenWindow(std::max(0, std::min(lastPanel(), wndPreferences::kPanelCount - 2)));
        EXPECT_EQ(w->panMain()->currentIndex(), c.pane) << c.stored;
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(lastPanel(), c.storedAfter) << c.stored;
        EXPECT_EQ(PushedButton(w), c.pane);
        // The content is as wide as designed and ends 20 below the pane's
        // lowest control (224, 250 and 245 with the designed heights).
        EXPECT_EQ(w->Content()->width(), 481);
        const QWidget* lowest = c.pane == 0 ? static_cast<QWidget*>(w->chkEnableLiveSearch())
            : c.pane == 1                   ? static_cast<QWidget*>(w->txtFieldName(11))
                                            : static_cast<QWidget*>(w->chkSUCheckAtStartup());
        EXPECT_EQ(w->Content()->height(), lowest->y() + lowest->height() + 20);
        const int designed[] = { 186 + 18 + 20, 208 + 22 + 20, 207 + 18 + 20 };
        EXPECT_GE(w->Content()->height(), designed[c.pane]);
        if (c.pane == 1) {
            EXPECT_EQ(w->Content()->height(), 250);
        }
        // The whole window is the toolbar, the menu bar and the content.
        EXPECT_GE(w->height(), w->Content()->height() + w->TBPrefsBar()->height());
        w->close();
        ASSERT_TRUE(RunUntil([] { return wndPreferences::FindOpen() == nullptr; }));
    }
}

TEST_F(PreferencesWindow, BuildsEveryControlAsDesigned)
{
    wndPreferences* w = OpenWindow(0);
    // Members that exist and those that do not.
    for (int i : { 0, 1, 2, 3, 4, 6, 8 })
        EXPECT_TRUE(w->lblInfo(i)) << i;
    for (int i : { 5, 7, 9, -1 })
        EXPECT_FALSE(w->lblInfo(i)) << i;
    EXPECT_TRUE(w->sepMain(3));
    EXPECT_FALSE(w->sepMain(0));
    EXPECT_FALSE(w->txtFieldName(12));
    EXPECT_EQ(w->lblInfo(0)->text(), "SMTP Server:");
    EXPECT_EQ(w->groupMain()->title(), "Default SMTP Server Settings");
    EXPECT_EQ(w->btnUpdateCheck()->text(), "Check Now");
    EXPECT_EQ(w->chkSUCheckAtStartup()->text(), "Check for updates on launch");
    // Two columns of six field names: member 6 tops the right column.
    EXPECT_EQ(w->txtFieldName(0)->geometry(), QRect(20, 58, 215, 22));
    EXPECT_EQ(w->txtFieldName(6)->geometry(), QRect(252, 58, 209, 22));
    EXPECT_EQ(w->txtFieldName(11)->geometry(), QRect(252, 208, 209, 22));
    // The crash-report box and the progress bar never show.
    EXPECT_FALSE(w->chkSCR()->isVisible());
    EXPECT_GE(w->chkSCR()->x(), 481);
    EXPECT_TRUE(w->progUpdates()->isHidden());
    EXPECT_EQ(w->progUpdates()->maximum(), 100);
    // The password is never shown.
    EXPECT_EQ(w->txtSMTPPassword()->echoMode(), QLineEdit::Password);
    // No caption is cut short under this desktop's fonts.
    for (QLabel* l : w->findChildren<QLabel*>()) {
        if (!l->wordWrap())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        else
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
    }
    for (QCheckBox* b : w->findChildren<QCheckBox*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    // The keyboard runs through the General pane in the designed order.
    w->cmbSMTPServer()->setFocus(Qt::TabFocusReason);
    const QWidget* expected[]
        = { w->txtSMTPPort(), w->txtSMTPUsername(), w->txtSMTPPassword(), w->chkEnableLiveSearch() };
    for (const QWidget* next : expected) {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
}

TEST_F(PreferencesWindow, TheToolbarSwitchesPanesThroughTheBlankOne)
{
    lastPanel() = 0;
    wndPreferences* w = OpenWindow(0);
    EXPECT_TRUE(w->cmbSMTPServer()->isVisible());
    QList<int> shown;
    QList<bool> serverBoxVisible;
    QObject::connect(w->panMain(), &QStackedWidget::currentChanged, w, [&](int pane) {
        shown << pane;
        serverBoxVisible << w->cmbSMTPServer()->isVisibleTo(w);
    });

    ClickToolbar(w, "TBFieldNames");
    EXPECT_EQ(shown, (QList<int> { 3, 1 }));
    EXPECT_EQ(serverBoxVisible, (QList<bool> { false, false }));
    EXPECT_EQ(w->windowTitle(), "Field Names");
    EXPECT_EQ(PushedButton(w), 1);
    EXPECT_EQ(lastPanel(), 1);
    EXPECT_EQ(w->Content()->height(), 250);

    // The shown pane again: title and button set again, nothing else.
    shown.clear();
    lastPanel() = 5;
    ClickToolbar(w, "TBFieldNames");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(PushedButton(w), 1);
    EXPECT_EQ(lastPanel(), 5);

    ClickToolbar(w, "TBSoftwareUpdate");
    EXPECT_EQ(shown, (QList<int> { 3, 2 }));
    EXPECT_EQ(w->windowTitle(), "Software Update");
    EXPECT_EQ(PushedButton(w), 2);
    EXPECT_EQ(lastPanel(), 2);
    shown.clear();
    ClickToolbar(w, "TBGeneral");
    EXPECT_EQ(shown, (QList<int> { 3, 0 }));
    EXPECT_TRUE(w->cmbSMTPServer()->isVisible());
    EXPECT_EQ(lastPanel(), 0);

    // A request to open it again brings this window forward unchanged.
    ClickToolbar(w, "TBFieldNames");
    EXPECT_EQ(wndPreferences::Open(0), w);
    EXPECT_EQ(w->panMain()->currentIndex(), 1);
    EXPECT_EQ(w->windowTitle(), "Field Names");

    // An identifier no button gives: a beep and the message, nothing else.
    w->ToolbarHandleClick(QStringLiteral("com.orvintasoft.quillvane.macToolbarPreferences.other"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "Event was not handled for this toolbar item. Please contact Orvinta Software.");
    EXPECT_EQ(w->panMain()->currentIndex(), 1);
}

TEST_F(PreferencesWindow, ShowsTheSettingsWithoutWritingThem)
{
    g::EnableLiveSearch = true;
    g::mSMTPServer = QStringLiteral("smtp.example.test");
    g::mSMTPPort = 0; // an old file's empty port
    g::mSMTPUsername = QStringLiteral("ann");
    g::mSMTPPassword = QStringLiteral("s3cret");
    for (size_t i = 0; i < 12; ++i)
        g::DefaultFieldNames[i] = QStringLiteral("Field %1").arg(i);
    g::CheckUpdatesAtStartup = false;
    g::SCRInstallOnLaunch = true;
    g::softwareUpdateLastMsg = QStringLiteral("No new software updates were available.");
    g::softwareUpdateLastCheck = 0;

    wndPreferences* w = OpenWindow(0);
    EXPECT_TRUE(w->chkEnableLiveSearch()->isChecked());
    EXPECT_EQ(w->cmbSMTPServer()->currentText(), "smtp.example.test");
    EXPECT_EQ(w->txtSMTPPort()->text(), "0");
    EXPECT_EQ(w->txtSMTPUsername()->text(), "ann");
    EXPECT_EQ(w->txtSMTPPassword()->text(), "s3cret");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w->txtFieldName(i)->text(), QStringLiteral("Field %1").arg(i));
    EXPECT_FALSE(w->chkSUCheckAtStartup()->isChecked());
    EXPECT_TRUE(w->chkSCR()->isChecked());
    EXPECT_EQ(w->lblLastThisCheck()->text(), "No new software updates were available.");
    EXPECT_EQ(w->lblLastChecked()->text(), "Never");
    EXPECT_FALSE(w->assigningValues);
    // Filling stored nothing (the port stays as it was).
    EXPECT_EQ(g::mSMTPPort, 0);
    w->close();
    ASSERT_TRUE(RunUntil([] { return wndPreferences::FindOpen() == nullptr; }));

    const Date when = Date::FromTotalSeconds(3000000000.0);
    g::softwareUpdateLastCheck = when.TotalSeconds();
    w = OpenWindow(2);
    EXPECT_EQ(w->lblLastChecked()->text(), when.ShortDate() + " " + when.ShortTime());
    // Filling with assigningValues already on leaves it on.
    w->assigningValues = true;
    w->ConfigureControls();
    EXPECT_TRUE(w->assigningValues);
}

TEST_F(PreferencesWindow, EditsReachTheSettingsAtOnce)
{
    wndPreferences* w = OpenWindow(0);
    TypeInto(w->cmbSMTPServer()->lineEdit(), QStringLiteral("mail.example.test"));
    EXPECT_EQ(g::mSMTPServer, "mail.example.test");
    TypeInto(w->txtSMTPUsername(), QStringLiteral("bob"));
    EXPECT_EQ(g::mSMTPUsername, "bob");
    TypeInto(w->txtSMTPPassword(), QStringLiteral("pa ss"));
    EXPECT_EQ(g::mSMTPPassword, "pa ss");
    EXPECT_EQ(w->txtSMTPPort()->text(), "25");

    // The port takes what every port field takes; a text that names no
    // port keeps the last one.
    int stored = g::mSMTPPort;
    for (const PortTyping& p : PortTypings()) {
        TypeInto(w->txtSMTPPort(), QString::fromLatin1(p.typed));
        EXPECT_EQ(w->txtSMTPPort()->text(), p.shown) << p.typed;
        stored = p.port != 0 ? p.port : stored;
        EXPECT_EQ(g::mSMTPPort, stored) << p.typed;
    }

    ClickCheckBox(w->chkEnableLiveSearch());
    EXPECT_TRUE(g::EnableLiveSearch);

    // One character typed in any field name writes all twelve.
    ClickToolbar(w, "TBFieldNames");
    g::DefaultFieldNames.fill(QStringLiteral("stale"));
    TypeInto(w->txtFieldName(3), QStringLiteral("Tier"));
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(g::DefaultFieldNames[i], i == 3 ? QStringLiteral("Tier") : w->txtFieldName(int(i))->text()) << i;
    TypeInto(w->txtFieldName(3), QString());
    EXPECT_EQ(g::DefaultFieldNames[3], "");

    ClickToolbar(w, "TBSoftwareUpdate");
    g::CheckUpdatesAtStartup = true;
    const bool before = w->chkSUCheckAtStartup()->isChecked();
    ClickCheckBox(w->chkSUCheckAtStartup());
    EXPECT_EQ(g::CheckUpdatesAtStartup, !before);
}

TEST_F(PreferencesWindow, ChoosingAMailProgramsAccountFillsPortAndUser)
{
    const auto write = [](const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteAll(path, data);
    };
    write(home.Path() + "/.thunderbird/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n");
    write(home.Path() + "/.thunderbird/p.default/prefs.js",
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.one.example\");\n"
        "user_pref(\"mail.smtpserver.smtp1.port\", 587);\n"
        "user_pref(\"mail.smtpserver.smtp1.username\", \"one@one.example\");\n"
        "user_pref(\"mail.smtpserver.smtp2.hostname\", \"mail.two.example\");\n"
        "user_pref(\"mail.smtpservers\", \"smtp1,smtp2\");\n");
    g::mSMTPServer = QStringLiteral("typed.example");
    g::mSMTPUsername = QStringLiteral("me");

    wndPreferences* w = OpenWindow(0);
    ComboBoxUndo* box = w->cmbSMTPServer();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(w->Hosts(), (QStringList { "smtp.one.example", "mail.two.example" }));
    // No row chosen: the box shows the stored server, nothing was stored.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->currentText(), "typed.example");
    EXPECT_EQ(g::mSMTPServer, "typed.example");

    const auto choose = [box](int row) { ChooseRow(box, row); };
    choose(0);
    EXPECT_EQ(w->txtSMTPPort()->text(), "587");
    EXPECT_EQ(w->txtSMTPUsername()->text(), "one@one.example");
    EXPECT_EQ(g::mSMTPServer, "smtp.one.example");
    EXPECT_EQ(g::mSMTPPort, 587);
    EXPECT_EQ(g::mSMTPUsername, "one@one.example");
    // No port and no user: 25 and an empty user.
    choose(1);
    EXPECT_EQ(w->txtSMTPPort()->text(), "25");
    EXPECT_EQ(w->txtSMTPUsername()->text(), "");
    EXPECT_EQ(g::mSMTPServer, "mail.two.example");
    EXPECT_EQ(g::mSMTPPort, 25);
    EXPECT_EQ(g::mSMTPUsername, "");
    // Typing in the box changes only the server.
    TypeInto(box->lineEdit(), QStringLiteral("other.example"));
    EXPECT_EQ(g::mSMTPServer, "other.example");
    EXPECT_EQ(g::mSMTPPort, 25);
}

TEST_F(PreferencesWindow, ClosingWritesTheSettingsFileAndThePasswordUnderItsOwnAccount)
{
    const QString oldServer = tag + QStringLiteral("-old.example");
    const QString newServer = tag + QStringLiteral("-new.example");
    SecretStore& store = SecretStore::Instance();
    g::mSMTPServer = oldServer;
    g::mSMTPPort = 25;
    g::mSMTPUsername = QStringLiteral("ann");
    g::mSMTPPassword = QStringLiteral("first-pw");
    ASSERT_TRUE(store.Write(SecretStore::SMTPKey(oldServer, 25, "ann"), "first-pw"));

    wndPreferences* w = OpenWindow(0);
    TypeInto(w->cmbSMTPServer()->lineEdit(), newServer);
    TypeInto(w->txtSMTPPort(), QStringLiteral("2525"));
    TypeInto(w->txtSMTPPassword(), QStringLiteral("second-pw"));
    ClickToolbar(w, "TBFieldNames");
    TypeInto(w->txtFieldName(0), QStringLiteral("Company"));
    w->close();
    ASSERT_TRUE(RunUntil([] { return wndPreferences::FindOpen() == nullptr; }));

    // In the file once its write (in the background) has ended; the
    // password typed only in the keyring, under the new account; the old
    // account keeps its own.
    ASSERT_TRUE(RunUntil([] { return !g::ProgramSettingsWriteBusy(); }));
    const QByteArray file = ReadAll(ProgramSettingsFile().NativePath());
    EXPECT_TRUE(file.contains("<mSMTPPort>2525</mSMTPPort>")) << file.constData();
    EXPECT_TRUE(file.contains(newServer.toUtf8())) << file.constData();
    EXPECT_TRUE(file.contains("Company"));
    EXPECT_TRUE(file.contains("<winPrefsToolbarLastPanel>1</winPrefsToolbarLastPanel>")) << file.constData();
    EXPECT_FALSE(file.contains("second-pw"));
    store.ResetForTests();
    EXPECT_EQ(store.Read(SecretStore::SMTPKey(oldServer, 25, "ann")), std::optional<QString>("first-pw"));
    EXPECT_EQ(store.Read(SecretStore::SMTPKey(newServer, 2525, "ann")), std::optional<QString>("second-pw"));
    store.Remove(SecretStore::SMTPKey(oldServer, 25, "ann"));

    // A restart reads them back, and the window shows them.
    g::ResetForTests();
    store.ResetForTests();
    g::LoadProgramSettings();
    EXPECT_EQ(g::mSMTPServer, newServer);
    EXPECT_EQ(g::mSMTPPort, 2525);
    EXPECT_EQ(g::mSMTPPassword, "second-pw");
    EXPECT_EQ(lastPanel(), 1);
    w = OpenWindow(lastPanel());
    EXPECT_EQ(w->panMain()->currentIndex(), 1);
    EXPECT_EQ(w->txtSMTPPort()->text(), "2525");
    EXPECT_EQ(w->txtSMTPPassword()->text(), "second-pw");
    EXPECT_EQ(w->txtFieldName(0)->text(), "Company");
    // Closed with the same account: its password stays.
    w->close();
    ASSERT_TRUE(RunUntil([] { return wndPreferences::FindOpen() == nullptr; }));
    store.ResetForTests();
    EXPECT_EQ(store.Read(SecretStore::SMTPKey(newServer, 2525, "ann")), std::optional<QString>("second-pw"));
    store.Remove(SecretStore::SMTPKey(newServer, 2525, "ann"));
}

TEST_F(PreferencesWindow, APasswordStaysWithItsServerPortAndUser)
{
    const QString a = tag + QStringLiteral("-a.example");
    const QString one = tag + QStringLiteral("-one.example");
    const QString two = tag + QStringLiteral("-two.example");
    const QString oneUser = QStringLiteral("one@one.example");
    QDir().mkpath(home.Path() + "/.thunderbird/p.default");
    WriteAll(home.Path() + "/.thunderbird/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n");
    WriteAll(home.Path() + "/.thunderbird/p.default/prefs.js",
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"" + one.toUtf8()
            + "\");\n"
              "user_pref(\"mail.smtpserver.smtp1.port\", 587);\n"
              "user_pref(\"mail.smtpserver.smtp1.username\", \"one@one.example\");\n"
              "user_pref(\"mail.smtpserver.smtp2.hostname\", \""
            + two.toUtf8() + "\");\nuser_pref(\"mail.smtpservers\", \"smtp1,smtp2\");\n");
    SecretStore& store = SecretStore::Instance();
    ASSERT_TRUE(store.Write(SecretStore::SMTPKey(a, 25, "ann"), "pw-a"));
    ASSERT_TRUE(store.Write(SecretStore::SMTPKey(one, 587, oneUser), "pw-one"));
    g::mSMTPServer = a;
    g::mSMTPPort = 25;
    g::mSMTPUsername = QStringLiteral("ann");
    g::mSMTPPassword = QStringLiteral("pw-a");

    wndPreferences* w = OpenWindow(0);
    ComboBoxUndo* box = w->cmbSMTPServer();
    const auto choose = [box](int row) { ChooseRow(box, row); };
    EXPECT_EQ(w->txtSMTPPassword()->text(), "pw-a");
    // Each account chosen shows its own password, or none.
    choose(0);
    EXPECT_EQ(w->txtSMTPPassword()->text(), "pw-one");
    EXPECT_EQ(g::mSMTPPassword, "pw-one");
    choose(1);
    EXPECT_EQ(w->txtSMTPPassword()->text(), "");
    EXPECT_EQ(g::mSMTPPassword, "");
    // Typed back to the first account: its password shows once the typing
    // pauses.
    TypeInto(box->lineEdit(), a);
    TypeInto(w->txtSMTPUsername(), QStringLiteral("ann"));
    EXPECT_EQ(g::mSMTPPassword, "");
    EXPECT_TRUE(RunUntil([w] { return w->txtSMTPPassword()->text() == "pw-a"; }));
    EXPECT_EQ(g::mSMTPPassword, "pw-a");
    // A password typed for an account chosen after it is not carried over.
    TypeInto(w->txtSMTPPassword(), QStringLiteral("typed-pw"));
    choose(1);
    EXPECT_EQ(w->txtSMTPPassword()->text(), "");
    w->close();
    ASSERT_TRUE(RunUntil([] { return wndPreferences::FindOpen() == nullptr; }));
    ASSERT_TRUE(RunUntil([] { return !g::ProgramSettingsWriteBusy(); }));

    // Every account keeps its own password; the one left chosen has none.
    store.ResetForTests();
    EXPECT_EQ(store.Read(SecretStore::SMTPKey(a, 25, "ann")), std::optional<QString>("pw-a"));
    EXPECT_EQ(store.Read(SecretStore::SMTPKey(one, 587, oneUser)), std::optional<QString>("pw-one"));
    EXPECT_EQ(store.Read(SecretStore::SMTPKey(two, 25, QString())), std::nullopt);
    EXPECT_EQ(g::mSMTPServer, two);
    EXPECT_EQ(g::mSMTPPassword, "");
    const QByteArray file = ReadAll(ProgramSettingsFile().NativePath());
    for (const char* secret : { "pw-a", "pw-one", "typed-pw" })
        EXPECT_FALSE(file.contains(secret)) << secret;
    store.Remove(SecretStore::SMTPKey(a, 25, "ann"));
    store.Remove(SecretStore::SMTPKey(one, 587, oneUser));
}

} // namespace
