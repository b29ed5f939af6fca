/*
 * Declares the texts the update check and its windows show, each through QV_LOCALIZED with the
 * group name, a key and its default English wording, and adds ReplaceFirst to fill their
 * placeholders. A text with both "^0" and "^1", such as kWhichVersion, is filled by one
 * ReplaceFirst call per placeholder. Because each call takes the first match in the current text,
 * a value inserted for "^0" that itself contains "^1" would be hit by the later "^1" call.
 */
#pragma once

#include "framework/Localized.h"

namespace qv
{

// The texts of the update check, its windows and its messages. "^0" and
// "^1" are placeholders that the user of a text replaces.
QV_LOCALIZED(CheckVersionStrings, kNewVersionAvailable, "A new version of ^0 is available")
QV_LOCALIZED(CheckVersionStrings, kReleaseNotes, "Release Notes:")
QV_LOCALIZED(CheckVersionStrings, kSkipThisVersion, "Skip This Version")
QV_LOCALIZED(CheckVersionStrings, kRemindMeLater, "Remind Me Later")
QV_LOCALIZED(CheckVersionStrings, kSoftwareUpdate, "Software Update")
QV_LOCALIZED(
    CheckVersionStrings, kWhichVersion, "^0 is now available (you have ^1). Would you like to download it now?")
QV_LOCALIZED(CheckVersionStrings, kYourUpTodate, "Your copy is up to date!")
QV_LOCALIZED(CheckVersionStrings, kUsingLatestVersion, "^0 is currently the newest version available.")
QV_LOCALIZED(CheckVersionStrings, kErrorCheckingForUpdate, "An error occurred while trying to check for updates")
QV_LOCALIZED(CheckVersionStrings, kErrorCheckingForUpdateMsg, "Check your internet connection and try again later")
QV_LOCALIZED(CheckVersionStrings, kCheckForUpdate, "Check For Update...")
QV_LOCALIZED(CheckVersionStrings, kUpdatingApp, "Updating ^0")
QV_LOCALIZED(CheckVersionStrings, kDownloadingUpdate, "Downloading Update...")
QV_LOCALIZED(CheckVersionStrings, kcancel, "Cancel")
QV_LOCALIZED(CheckVersionStrings, kOf, "Of")
QV_LOCALIZED(CheckVersionStrings, kTimoutWhileDownloading,
    "The operation has timed out\r\rThe file could not be downloaded because the operation timed out. The file may "
    "have been moved or temporarily unavailable. Please try again later.")
QV_LOCALIZED(CheckVersionStrings, kInstallUpdate, "Install Update")
QV_LOCALIZED(CheckVersionStrings, kDownload, "Download")
QV_LOCALIZED(CheckVersionStrings, kExtractingUpdate, "Extracting Update")
QV_LOCALIZED(CheckVersionStrings, kDownloadErrorMessage,
    "The application cannot be installed, would you like to download the update from our website?")
QV_LOCALIZED(CheckVersionStrings, kDownloadErrorExplanation,
    "You can download the update from our website instead of updating from within the Application. None of your "
    "data will be overwritten.")
QV_LOCALIZED(CheckVersionStrings, kReleaseNotesUnavailable, "Release notes unavailable")
QV_LOCALIZED(CheckVersionStrings, kReadytoInstall, "Ready to Install")
QV_LOCALIZED(CheckVersionStrings, kinstallandRelaunch, "Install and Relaunch")
QV_LOCALIZED(CheckVersionStrings, kNoDataLoss, "Your data will not be lost when updating.")

// text with the first placeholder ("^0", "^1") replaced by value.
inline QString ReplaceFirst(QString text, const QString& placeholder, const QString& value)
{
    // The search is case-sensitive and finds only the first occurrence: ReplaceFirst("^0 and ^0",
    // "^0", "X") gives "X and ^0".
    const qsizetype at = text.indexOf(placeholder);
    // A text without the placeholder comes back unchanged.
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    // text was taken by value, so the caller's string is never altered.
    return text;
}

} // namespace qv
