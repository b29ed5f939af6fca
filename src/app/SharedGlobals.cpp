/*
 * Defines the shell's program-wide state flags and a few helpers: an immediate exit, opening the
 * preferences window through hooks that a module installs, and value conversions. The hooks live
 * in a function-local static, so they exist whenever SetPreferencesWindowHooks is first called,
 * regardless of static initialisation order.
 */
#include "app/SharedGlobals.h"

#include "settings/modGlobals.h"
#include "ui/base/WindowList.h"
#include "update/VelmorUpdates.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace qv::SharedGlobals
{

bool bStartingUp = true;
std::vector<FolderItem> QueuedDocuments;
bool bAcceptNewDocuments = false;
bool bHelpBookRegistered = false;
std::shared_ptr<QRandomGenerator> SharedRandom;
bool bHandlingCrash = false;
QPointer<VelmorUpdates> SharedUpdateFeedClient;

namespace
{
PreferencesWindowHooks& prefsHooks()
{
    static PreferencesWindowHooks h;
    return h;
}
} // namespace

void ShowSpecialCharacters()
{
    ShowMessage(QStringLiteral("ProcessHICommand in Carbon.framework is not supported on this machine."), false);
}

bool IsSupportedOS() { return true; }

void QuitImmediately()
{
    // _exit skips atexit handlers and stream flushing, so the C streams are flushed first to keep
    // buffered output.
    std::fflush(nullptr);
    ::_exit(0);
}

// Example: lastPanel 7 with 5 panes gives min(7, 3) = 3. With panelCount 0 or 1 the upper limit is
// negative, so max returns 0.
int PreferencesPaneToShow(int lastPanel, int panelCount) { return std::max(0, std::min(lastPanel, panelCount - 2)); }

void SetPreferencesWindowHooks(PreferencesWindowHooks hooks) { prefsHooks() = std::move(hooks); }

void ShowPreferencesWindow()
{
    const PreferencesWindowHooks& h = prefsHooks();
    if (h.findOpen)
        if (QWidget* open = h.findOpen()) {
            WindowList::BringToFront(open);
            return;
        }
    if (!h.open) {
        ShowMessage(QStringLiteral("The preferences window is not available in this version of Quillvane."), false);
        return;
    }
    // Without a panelCount hook the count is 0, so the window opens on pane 0.
    const int count = h.panelCount ? h.panelCount() : 0;
    h.open(PreferencesPaneToShow(modGlobals::winPrefsToolbarLastPanel, count));
}

QString DateToLongText(const std::optional<Date>& date) { return date ? date->LongDate() : QStringLiteral("unknown"); }

bool IntegerToBoolean(int value) { return value > 0; }

int BooleanToInteger(bool value) { return value ? 1 : 0; }

} // namespace qv::SharedGlobals
