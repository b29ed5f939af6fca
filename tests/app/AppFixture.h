/*
 * A fixture for the application tests that runs the program's start-up, document requests and quit
 * steps without the desktop or the real subsystems. SetUp resets the shared program state, swaps
 * each start-up service for a lambda that appends its name to calls, and only then builds the App.
 * The lambdas read the fixture's flags each time they run, so a test can set a flag after SetUp
 * and before Start. TearDown closes windows and flushes deferred deletes so the next case starts
 * with no windows.
 */
#pragma once

#include "app/App.h"
#include "app/AppServices.h"
#include "app/SharedGlobals.h"
#include "settings/modGlobals.h"
#include "support/DesktopOpenerStandIn.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "ui/base/WindowList.h"
#include "ui/shell/menuMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace qv::test
{

// A fresh application object, menu bar and program state for each test, with
// the desktop and the other subsystems replaced by recorders.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the App exists, so the new App starts with requests queued as at a real
        // launch.
        ResetGlobals();
        calls.clear();
        desktop.Clear();
        questions.clear();
        messages.Clear();
        lastUpdateCheck = 0;
        picturesOK = imagesOK = supportedOS = historyOK = answerYes = true;
        // Puts back the services captured at construction, so a loop calling TearDown then SetUp
        // drops replacements an earlier case installed, such as ExecutableFile.
        Services() = defaults;
        AppServices& s = Services();
        s.PreferencesLoad = [this] { calls.push_back("PreferencesLoad"); };
        s.PreferencesSave = [this](QString*) {
            calls.push_back("PreferencesSave");
            return true;
        };
        s.LastUpdateCheck = [this] { return lastUpdateCheck; };
        s.LoadProgramSettings = [this] { calls.push_back("LoadProgramSettings"); };
        s.SaveProgramSettings = [this](QString*) {
            calls.push_back("SaveProgramSettings");
            return true;
        };
        s.LoadPictures = [this] {
            calls.push_back("LoadPictures");
            return picturesOK;
        };
        s.LoadRequiredImages = [this] {
            calls.push_back("LoadRequiredImages");
            return imagesOK;
        };
        s.InitThemeColors = [this] { calls.push_back("InitThemeColors"); };
        s.IsSupportedOS = [this] {
            calls.push_back("IsSupportedOS");
            return supportedOS;
        };
        s.ShowUnsupportedWarning = [this] { calls.push_back("ShowUnsupportedWarning"); };
        s.CheckForUpdates = [this](bool userAsked) {
            // The argument is recorded so tests can tell the automatic start-up check from one the
            // user asked for.
            calls.push_back(userAsked ? "CheckForUpdates(true)" : "CheckForUpdates(false)");
        };
        s.CheckForUpdatesFromMenu = [this] { calls.push_back("CheckForUpdatesFromMenu"); };
        s.OpenHistoryDatabase = [this] {
            calls.push_back("OpenHistoryDatabase");
            return historyOK;
        };
        s.Now = [this] { return now; };
        s.QuitImmediately = [this] { calls.push_back("QuitImmediately"); };
        s.ExitEventLoop = [this] { calls.push_back("ExitEventLoop"); };
        s.FontFamilies = [this] {
            calls.push_back("FontFamilies");
            return fonts;
        };
        s.Beep = [this] { calls.push_back("Beep"); };
        s.AskYesNo = [this](const QString& m) {
            questions << m;
            return answerYes;
        };
        // Made last, after every service is replaced.
        app = std::make_unique<App>();
    }

    void TearDown() override
    {
        // Windows go before the App and the menu bar they may refer to.
        CloseAllWindows();
        app.reset();
        menuMain::ReleaseInstance();
        // Deletes widgets queued with deleteLater, so WindowList is empty before the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetGlobals();
    }

    static void ResetGlobals()
    {
        using namespace SharedGlobals;
        // True makes document requests queue, as they do before start-up ends.
        bStartingUp = true;
        QueuedDocuments.clear();
        bAcceptNewDocuments = false;
        bHelpBookRegistered = false;
        modGlobals::CheckUpdatesAtStartup = true;
        modGlobals::showUnsupportedWarning = true;
        bWindowMenuTemplateHidden = false;
        WindowMenuItems.clear();
    }

    // Runs start-up as the event loop would.
    void Start() { app->Event_Open(); }

    // A new file in the test's folder.
    QString MakeFile(const QString& name)
    {
        const QString path = home.File(name);
        WriteAll(path, QByteArray("<qvb-document/>"));
        return path;
    }

    QStringList WindowTitles() const
    {
        QStringList t;
        // Titles come in WindowList order, which the tests read as frontmost first.
        for (QWidget* w : WindowList::Windows())
            t << w->windowTitle();
        return t;
    }

    std::vector<std::string> calls;
    double lastUpdateCheck = 0;
    // With this time, a last check at 4.0e9 - 518401 is one second past six days and is due, while
    // 4.0e9 - 518400 is not.
    double now = 4.0e9;
    // All true by default, so every start-up step succeeds unless a test sets one to false before
    // Start.
    bool picturesOK = true;
    bool imagesOK = true;
    bool supportedOS = true;
    bool historyOK = true;
    bool answerYes = true;
    QStringList fonts;
    // The desktop's opener: what it was asked to open.
    DesktopOpenerStandIn desktop { 0 };
    QStringList questions;

    TempHome home;
    MessageRecorder messages;
    ScopedServices services;
    // Initialised after services, so it holds the services as they were then. Tests copy single
    // members back from it to use a real step.
    const AppServices defaults = Services();
    std::unique_ptr<App> app;
};

} // namespace qv::test
