#pragma once

#include "update/MacPADVersionCheckSocket.h"

namespace qv
{

// A version check that shows its result: the new-version window for a newer
// version the user has not skipped, a message for an up-to-date copy and for
// a failure (unless SurpressMessages), and the time of every completed check
// in Preferences::LastUpdateCheck. It deletes itself once it
// has reached its result; nothing needs to keep it.
class OnOpenVersionCheck : public MacPADVersionCheckSocket
{
    Q_OBJECT
public:
    explicit OnOpenVersionCheck(QObject* parent = nullptr);
    ~OnOpenVersionCheck() override;

    bool SurpressMessages = false;
    bool AlwaysCheckForNewVersion = false;

    void Event_Finished(int code);

    // The download URL offered: the first ending in ".zip", else the first
    // ending in ".dmg", else none (-1).
    int ChosenDownload() const;
};

// Starts a version check with the list address from the settings. The
// start-up check passes false (nothing shown but a newer version); the
// preferences window's Check Now passes true. Records the start in the
// program setting softwareUpdateLastCheck.
void CheckForUpdates(bool showMessages);
// The Help menu's check: messages shown, and a skipped version offered too.
void CheckForUpdatesFromMenu();

} // namespace qv
