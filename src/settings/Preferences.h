#pragma once

#include "framework/FolderItem.h"
#include "settings/TransportableDictionary.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

// The user's small typed key/value store: time of the last update check,
// versions the user chose to skip, window geometry, the addresses of the
// update, subscription and crash-report services. Kept in memory in one
// TransportableDictionary, read from the Preferences file once at start-up
// (Load) and written back once at quit (Save). Main thread only.
namespace qv::Preferences
{

// The application's reverse-DNS data identifier; the file is named after it.
inline constexpr char kApplicationIdentifier[] = "com.orvintasoft.quillvanedata";

// Replaces the store with the file's contents when the file exists and reads
// as a dictionary. A file that cannot be opened or read is reported in a
// message box, and Save leaves it alone for the rest of the run (until a
// later Load reads it).
// A damaged file (not XML, not a dictionary, or of no known kind) never stops
// the caller: it is logged, renamed aside with a ".damaged-<date>" suffix so a
// later Save cannot overwrite it, and the store is left as it was (empty at
// start-up). Never throws.
void Load();

// Writes the store to the file atomically (SaveXMLText: a held temporary
// file, then staged in the file's own folder, fsynced, renamed over; a new
// file is created 0600). True when the file now holds the store, or when
// there is nothing to save (the store was never created). False when the
// file could not be written: the old file is left as it was, a line is
// logged, and the user is told what went wrong (shown here, or with
// failure, put there for the caller to show). Also false, with nothing to
// tell, while the file is one that Load could not read (it is left alone)
// or when the store cannot be written out (logged). Never throws.
bool Save(QString* failure = nullptr);

// Each value of the file has one typed accessor here; the key it is stored
// under and its default are written once, in the key table of
// Preferences.cpp (see "Reaching a setting" in modGlobals.h). A stored item
// of another kind than the accessor's reads as the default and is replaced
// by the next set; setting the value an item already holds changes nothing.

// "Last_Update_Check": when the update list was last asked for, in seconds
// since 1904 (Date::TotalSeconds); 0 when never.
double LastUpdateCheck();
void SetLastUpdateCheck(double seconds);

// "SkipVersion-<version>": the user chose to skip that version (false when
// not stored).
bool VersionSkipped(const QString& version);
void SetVersionSkipped(const QString& version);

// "Main_Window_Width", "Main_Window_Height": the size of the document
// window's content as last shown; a missing value gives that of fallback.
QSize MainWindowSize(const QSize& fallback);
void SetMainWindowSize(const QSize& size);

// "SendMail_Left", "SendMail_Top", "SendMail_Width", "SendMail_Height": the
// sending window's place and size as last closed; each missing value gives
// that of fallback.
QRect SendMailGeometry(const QRect& fallback);
void SetSendMailGeometry(const QRect& geometry);

// "AddressBookVCardPath": the vCard file or folder last chosen as the
// address book (empty when none).
QString AddressBookVCardPath();
void SetAddressBookVCardPath(const QString& path);

// "CrashReportServer": the crash-report server the user configured (empty
// when none; the crash reporter decides whether it is usable).
QString CrashReportServer();
void SetCrashReportServer(const QString& server);

// "SubscribeServiceURL": the subscription web service (the maker's unless
// set); "SubscribeServiceCACertificates": a PEM file of authorities trusted
// for it besides the system's (empty when none).
QString SubscribeServiceURL();
void SetSubscribeServiceURL(const QString& url);
QString SubscribeServiceCACertificates();
void SetSubscribeServiceCACertificates(const QString& pemFile);

// "UpdateVersionListURL": the version property list (the maker's unless
// set); "UpdateProductPageURL": the page opened when an update cannot be
// installed (the maker's unless set); "UpdateCACertificates": a PEM file of
// authorities trusted for both besides the system's (empty when none).
QString UpdateVersionListURL();
void SetUpdateVersionListURL(const QString& url);
QString UpdateProductPageURL();
void SetUpdateProductPageURL(const QString& url);
QString UpdateCACertificates();
void SetUpdateCACertificates(const QString& pemFile);

// Creates the empty store when there is none.
void EnsureDictionary();

// "com.orvintasoft.quillvanedata.xml".
QString FileName();

// The Preferences file: FileName() in the program's folder "Quillvane" of the
// user's configuration folder (created 0700 when missing). Nil when the
// user's configuration folder cannot be had.
FolderItem File();

// The store itself (null until loaded or first used), and a way to replace
// it (null drops it; for tests).
TransportableDictionaryRef Store();
void SetStore(TransportableDictionaryRef store);

} // namespace qv::Preferences
