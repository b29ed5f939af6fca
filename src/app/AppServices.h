#pragma once

#include "framework/FolderItem.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <vector>

class QIcon;

namespace qv
{

// The calls the application shell makes into the rest of the program and
// into the desktop, in one place. Start-up fills them with the real
// routines; tests replace single entries to watch the order of events or to
// stand in for the desktop. An empty entry is a step that this build does not
// have; it is skipped, or (for a window opener) the user is told.
struct AppServices {
    // Preferences file. A save gives false when the file could not be
    // written, with what the user is to be told in failure (left empty when
    // saving was refused and there is nothing to ask).
    std::function<void()> PreferencesLoad;
    std::function<bool(QString* failure)> PreferencesSave;
    // Preferences::LastUpdateCheck (0 when missing).
    std::function<double()> LastUpdateCheck;
    // Program-settings file (a save as the Preferences file's).
    std::function<void()> LoadProgramSettings;
    std::function<bool(QString* failure)> SaveProgramSettings;
    // Pictures and images needed at start-up.
    std::function<bool()> LoadPictures;
    std::function<bool()> LoadRequiredImages;
    std::function<void()> InitThemeColors;
    // Help-book registration: 0 when registered (none on this platform).
    std::function<int()> RegisterHelpBook;
    std::function<FolderItem()> ExecutableFile;
    std::function<bool()> IsSupportedOS;
    // Shows the unsupported-system warning modally.
    std::function<void()> ShowUnsupportedWarning;
    // The second half of start-up.
    std::function<bool()> RunStartupChecks;
    // Version check (the argument tells whether the user asked for it).
    std::function<void(bool userAsked)> CheckForUpdates;
    // The Help menu's version check (offers a skipped version too).
    std::function<void()> CheckForUpdatesFromMenu;
    // Opens or creates the history database; false when that failed.
    std::function<bool()> OpenHistoryDatabase;
    // The current moment as seconds since 1904.
    std::function<double()> Now;
    // Ends the process at once (no quit sequence).
    std::function<void()> QuitImmediately;
    // Leaves the event loop after a completed quit.
    std::function<void()> ExitEventLoop;

    // Desktop.
    std::function<FolderItem(const QString& title)> AskForDocument;
    std::function<QStringList()> FontFamilies;
    std::function<bool(const QString& message)> AskYesNo;
    // The same question with the stop sign: going on may lose something.
    std::function<bool(const QString& message)> AskYesNoStop;
    std::function<void()> Beep;

    // Global lists, as the Global Lists menu shows them.
    struct ListEntry {
        QString name;
        int uniqueID = 0;
    };
    std::function<std::vector<ListEntry>()> GlobalContactLists;
    std::function<std::vector<ListEntry>()> GlobalVariableLists;
    // There is at least one global list (asked at every enabling pass).
    std::function<bool()> HasGlobalLists;
    std::function<QIcon()> GlobalListIcon;
    std::function<void(bool isContactList, int uniqueID)> OpenGlobalListEditor;
    // Show the open dialog of that kind or open a new one.
    std::function<void()> ShowNewGlobalListDialog;
    std::function<void()> ShowDeleteGlobalListsDialog;
    // The version list's address: update downloads come only from its host
    // and port.
    std::function<QUrl()> UpdateListURL;
};

// The services in use (filled with the real routines at first use).
AppServices& Services();

// Binds the shell's recent documents to the program-settings file's reader
// and writer (once, at start-up).
void BindProgramSettings();

// Replaces the services for a scope and puts the old ones back after.
class ScopedServices
{
public:
    ScopedServices()
        : saved_(Services())
    {
    }
    ~ScopedServices() { Services() = saved_; }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    AppServices saved_;
};

} // namespace qv
