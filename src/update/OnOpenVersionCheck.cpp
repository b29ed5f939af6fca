/*
 * Runs a version check and acts on the code it finishes with. A newer version that is not skipped
 * goes to the new-version window with the chosen download. An up-to-date result or a failure
 * becomes a message unless messages are suppressed. startCheck creates each check on the heap with
 * the application as parent, and the check deletes itself after it records the time.
 * CheckForUpdates and CheckForUpdatesFromMenu differ only in the flags they pass and in whether
 * the start time is recorded.
 */
#include "update/OnOpenVersionCheck.h"

#include "framework/Date.h"
#include "settings/Preferences.h"
#include "update/CheckVersionStrings.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/WNDCheckNew.h"
#include "util/ShowMessage.h"

#include <QCoreApplication>

namespace qv
{

OnOpenVersionCheck::OnOpenVersionCheck(QObject* parent)
    : MacPADVersionCheckSocket(parent)
{
    // Routes the base class's Finished signal, with its result code, to Event_Finished, the one
    // place where the object schedules its own deletion.
    connect(this, &MacPADVersionCheckSocket::Finished, this, &OnOpenVersionCheck::Event_Finished);
}

OnOpenVersionCheck::~OnOpenVersionCheck() = default;

int OnOpenVersionCheck::ChosenDownload() const
{
    // The outer loop runs over the endings, so a .zip anywhere in the list wins over an earlier
    // .dmg, and case is ignored. For [a.dmg, b.ZIP] the result is 1.
    for (const char* ending : { ".zip", ".dmg" })
        for (int i = 0; i < DownloadURLCount(); ++i)
            if (DownloadURL(i).endsWith(QLatin1String(ending), Qt::CaseInsensitive))
                return i;
    return -1;
}

void OnOpenVersionCheck::Event_Finished(int code)
{
    if (code == 5) {
        // A version the user chose to skip is still offered when AlwaysCheckForNewVersion is set,
        // as the menu check sets it.
        const bool skipped = Preferences::VersionSkipped(NewVersion()) && !AlwaysCheckForNewVersion;
        if (!skipped) {
            const int chosen = ChosenDownload();
            WNDCheckNew::Instance()->NewVersion(NewVersion(), ReleaseNotes(), ProductPageURL(), DownloadURL(chosen),
                updateServices().DoForceUpdateOnCheck(), DownloadSHA256(chosen), DownloadSignature(chosen),
                DownloadSize(chosen));
        }
    } else if (code == 0) {
        if (!SurpressMessages)
            ShowMessage(CheckVersionStrings_kYourUpTodate() + QStringLiteral("\n\n")
                + CheckVersionStrings_kUsingLatestVersion().replace(QStringLiteral("^0"),
                    updateServices().DisplayName() + QLatin1Char(' ') + updateServices().LongVersion()));
    } else if (!SurpressMessages) {
        ShowMessage(CheckVersionStrings_kErrorCheckingForUpdate() + QStringLiteral("\n\n")
            + CheckVersionStrings_kErrorCheckingForUpdateMsg());
    }
    // This runs for every code, errors included. deleteLater only defers destruction to the event
    // loop, so the object stays usable for the rest of this handler.
    Preferences::SetLastUpdateCheck(Date::Now().TotalSeconds());
    deleteLater();
}

namespace
{
void startCheck(bool showMessages, bool always)
{
    // The application object is the parent, so the check has an owner while the request runs. Its
    // own deleteLater in Event_Finished ends it.
    auto* check = new OnOpenVersionCheck(QCoreApplication::instance());
    check->SurpressMessages = !showMessages;
    check->AlwaysCheckForNewVersion = always;
    check->CheckVersion(UpdateSettings::VersionListURL(), updateServices().LongVersion());
}
} // namespace

void CheckForUpdates(bool showMessages)
{
    startCheck(showMessages, false);
    // This is recorded right after the request starts, whatever its result. The menu check does
    // not record it.
    updateServices().SetSoftwareUpdateLastCheck(Date::Now().TotalSeconds());
}

void CheckForUpdatesFromMenu() { startCheck(true, true); }

} // namespace qv
