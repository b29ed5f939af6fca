#pragma once

#include "framework/FolderItem.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace qv
{

// What the update windows need of the application and the desktop, in one
// place. The defaults work on their own; the application puts in its own
// answers at start-up (quitting, the download address check), and tests
// stand in for the application's answers. Pages are opened in the browser,
// and downloads shown in the file manager, with DesktopOpener.
struct UpdateServices {
    // The running version and the program's display name.
    std::function<QString()> LongVersion;
    std::function<QString()> DisplayName;
    // Hides the ways to put an update off.
    std::function<bool()> DoForceUpdateOnCheck;
    // Whether a download from that address may start at all.
    std::function<bool(const QString& address)> OKToDownloadUpdate;
    // The failure dialog: message, explanation; true for its action button
    // ("Download from Website").
    std::function<bool(const QString& message, const QString& explanation)> AskDownloadOnline;
    // The installed program: the folder that an update replaces.
    std::function<FolderItem()> ApplicationFolder;
    // Records the time of a started check (the program setting
    // softwareUpdateLastCheck, which the preferences window shows).
    std::function<void(double totalSeconds)> SetSoftwareUpdateLastCheck;
    // Asks the application to quit (after "Install and Relaunch").
    std::function<void()> Quit;
};

// The services in use (the defaults at first use).
UpdateServices& updateServices();

} // namespace qv
