#pragma once

#include "framework/FolderItem.h"

#include <QString>
#include <QVariant>
#include <variant>

namespace qv
{

// Single typed values in the program's own per-user preference store (the
// "system preference domain" of the program), kept apart from the Preferences
// file. The XML file layer keeps two flags here, reached through their typed
// accessors below (their keys and defaults are written once, in
// SystemPreferences.cpp). The store is a small file in the program's
// configuration folder; nothing is ever read from or written to a shared
// location.

// Ask before loading an XML file over the size limit (true unless the user
// asked to be remembered).
bool WarnLargeXML();
void SetWarnLargeXML(bool warn);
// When not asking: skip such a file (false: load it).
bool SkipLargeFile();
void SetSkipLargeFile(bool skip);

// A stored value as the store gives it: absent (monostate), a boolean, a
// text, or a number that knows whether it is floating-point.
struct PreferencesNumber {
    double value = 0;
    bool isFloat = false;
};
using PreferencesStoredValue = std::variant<std::monostate, bool, QString, PreferencesNumber>;

// The store's engine, under the typed accessors above.

// The stored value of key converted to the kind of defaultValue (bool, text,
// double; an int default gives a double), or defaultValue when the key is
// absent. A default of any other kind shows "Unhandled Variant Type in
// GetPreferencesValue()." and the kind code, and is returned unchanged.
QVariant GetPreferencesValue(const QString& key, const QVariant& defaultValue);

// kind 0: a boolean; 1: a text (empty removes the key); 2: a number (a value
// that is 0 as a whole number removes the key). Other kinds store nothing.
void SetPreferencesValue(const QString& key, int kind, const QVariant& value);

bool PreferencesValueAsBoolean(const PreferencesStoredValue& value, bool defaultValue);
QString PreferencesValueAsString(const PreferencesStoredValue& value, const QString& defaultValue);
double PreferencesValueAsDouble(const PreferencesStoredValue& value, double defaultValue);

// The raw stored value of key (absent when missing or unreadable).
PreferencesStoredValue ReadPreferencesValue(const QString& key);

// The path of the per-user store (in the program's configuration folder).
QString SystemPreferencesPath();

// The program's own configuration folder, "Quillvane" in the user's
// configuration folder, which holds every per-user configuration file of the
// program. Made (0700) when missing; nil when the configuration folder
// cannot be had.
FolderItem ProgramConfigFolder();
// The file name in the program's configuration folder. A file of that name
// found directly in the user's configuration folder (where earlier versions
// kept it) is moved in first, unless one is already there; if it cannot be
// moved, it is used where it is. Nil without a configuration folder. The file
// need not exist.
FolderItem ProgramConfigFile(const QString& name);

// The program-settings file: name (or "com.orvintasoft.quillvane.xml" when
// empty) in the program's configuration folder. Only that per-user place is
// used: settings beside the program or in machine-wide folders are never
// read, so no other account can plant them. Nil when the configuration
// folder cannot be had. The file need not exist.
FolderItem ProgramSettingsFile(const QString& name = QString());

} // namespace qv
