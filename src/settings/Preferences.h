#pragma once

#include "framework/FolderItem.h"
#include "settings/TransportableDictionary.h"

#include <QString>
#include <cstdint>

// The user's small typed key/value store: time of the last update check,
// versions the user chose to skip, window geometry. Kept in memory in one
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

// Writes the store to the file atomically (through ReplaceFileWithTemp:
// staged in the file's own folder, fsynced, renamed over; a new file is
// created 0600). Does nothing while the store has never been created, and
// only logs a line while the file is one that Load could not read. A failure
// leaves the old file as it was and is logged (ReplaceFileWithTemp also tells
// the user). Never throws.
void Save();

// The stored value when key holds an item of that kind, else defaultValue
// (which is not stored). Items of another kind are not converted.
QString GetString(const QString& key, const QString& defaultValue);
int32_t GetInteger(const QString& key, int32_t defaultValue);
double GetDouble(const QString& key, double defaultValue);
bool GetBoolean(const QString& key, bool defaultValue);

// Store a new item of that kind under key, replacing whatever it held.
void SetString(const QString& key, const QString& value);
void SetInteger(const QString& key, int32_t value);
void SetDouble(const QString& key, double value);
void SetBoolean(const QString& key, bool value);

// Creates the empty store when there is none.
void EnsureDictionary();

// "com.orvintasoft.quillvanedata.xml".
QString FileName();

// The Preferences file: FileName() in the program's folder "Quillvane" of the
// user's configuration folder (created 0700 when missing). Nil when the
// user's configuration folder cannot be had.
FolderItem File();

// The store itself (null until loaded or first used), and a way to replace
// it (null drops it).
TransportableDictionaryRef Store();
void SetStore(TransportableDictionaryRef store);

} // namespace qv::Preferences
