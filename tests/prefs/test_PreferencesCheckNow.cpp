// Check Now of the preferences window starts a real version check against
// the test HTTP server over TLS. (Apart from the keyring tests, whose
// allocation tracing makes a TLS handshake too slow for the check's
// time-outs.)
#include "../update/UpdateTestTools.h"
#include "framework/Date.h"
#include "prefs/wndPreferences.h"
#include "settings/Preferences.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "ui/shell/menuMain.h"
#include "update/UpdateServices.h"
#include "update/WNDCheckNew.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
namespace g = qv::modGlobals;

namespace
{

class PreferencesWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        g::ResetForTests();
    }
    void TearDown() override { CloseAllWindows(); }

    TempHome home;
    MessageRecorder messages;
};

TEST_F(PreferencesWindow, CheckNowStartsAVersionCheckThatReportsItsOutcome)
{
    update::Served served;
    const QString list = served.Put("list.plist", update::VersionList("99.0"));
    Preferences::SetUpdateVersionListURL(list);
    Preferences::SetUpdateCACertificates(FixtureValue("ca", "ca_cert"));
    g::softwareUpdateLastCheck = 0;
    g::softwareUpdateLastMsg = QStringLiteral("Not checked.");

    UpdateServices saved = updateServices();
    updateServices().LongVersion = [] { return QStringLiteral("1.0"); };
    wndPreferences* w = wndPreferences::Open(2);
    ASSERT_TRUE(RunUntil([w] { return w->isVisible() && QApplication::activeWindow() == w; }));
    const double before = Date::Now().TotalSeconds();
    QTest::mouseClick(w->btnUpdateCheck(), Qt::LeftButton);
    // The start of the check is recorded at once; the pane keeps what it
    // showed when it opened.
    EXPECT_GE(g::softwareUpdateLastCheck, before - 1);
    EXPECT_EQ(w->lblLastChecked()->text(), "Never");
    EXPECT_EQ(w->lblLastThisCheck()->text(), "Not checked.");
    // The server was asked, and its newer version is offered.
    const bool offered = RunUntil([] { return WNDCheckNew::OpenInstance() != nullptr; });
    updateServices() = saved;
    for (const auto& m : messages.Messages())
        ADD_FAILURE() << m.message.toStdString();
    ASSERT_TRUE(offered);
    const QByteArray log = ReadAll(FixtureValue("http", "request_log"));
    EXPECT_TRUE(log.contains(("/files/" + served.name + "/list.plist").toUtf8()));
    WNDCheckNew::OpenInstance()->close();
    ASSERT_TRUE(RunUntil([] { return WNDCheckNew::OpenInstance() == nullptr; }));
}

} // namespace
