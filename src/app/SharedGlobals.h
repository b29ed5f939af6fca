#pragma once

#include "framework/Date.h"
#include "framework/FolderItem.h"
#include "ui/shell/SharedState.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv
{
class VelmorUpdates;
}

namespace qv::SharedGlobals
{

// Program-wide run-time state. Used on the user-interface thread only.

// Start-up has not finished; document requests are queued meanwhile.
extern bool bStartingUp;
// Documents asked for while starting, in the order asked.
extern std::vector<FolderItem> QueuedDocuments;
// New-document requests of the system are served.
extern bool bAcceptNewDocuments;
extern bool bHelpBookRegistered;
// The program's one random generator (made by RunStartupChecks).
extern std::shared_ptr<QRandomGenerator> SharedRandom;
// The crash handler is at work.
extern bool bHandlingCrash;
// The update-feed client, made by RunStartupChecks and owned by the
// application. The program holds no feed address: it asks no feed
// on its own.
extern QPointer<VelmorUpdates> SharedUpdateFeedClient;

// The second half of start-up (see StartupChecks.cpp). True when start-up is
// complete; false when a required step failed and the user has been told.
bool RunStartupChecks();

// The special-characters command (no such palette on this platform).
void ShowSpecialCharacters();
// True on every system this program builds on.
bool IsSupportedOS();
// Ends the process at once with status 0: no quit sequence, nothing saved.
[[noreturn]] void QuitImmediately();
// Brings the open preferences window forward, or opens one on the pane last
// shown.
void ShowPreferencesWindow();
// The pane the preferences window opens on: lastPanel limited to
// panelCount - 2 from above and to 0 from below.
int PreferencesPaneToShow(int lastPanel, int panelCount);
// Where a preferences window comes from; the preferences window's module
// installs it. The opener gets the pane to show and shows the window.
struct PreferencesWindowHooks {
    std::function<QWidget*()> findOpen; // the open preferences window, or nullptr
    std::function<int()> panelCount;
    std::function<void(int pane)> open;
};
void SetPreferencesWindowHooks(PreferencesWindowHooks hooks);

// "unknown" for an absent date, otherwise its long date text.
QString DateToLongText(const std::optional<Date>& date);
bool IntegerToBoolean(int value);
int BooleanToInteger(bool value);

} // namespace qv::SharedGlobals
