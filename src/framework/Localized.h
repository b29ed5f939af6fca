#pragma once

#include <QString>

namespace qv {

// Localized user-visible texts. A text is named "<Class>.<kName>"
// (for example "cDB.kDBError") and looked up in the current language's table;
// when the table has no entry the English text given by the caller is used.
//
// Tables are UTF-8 files "strings/<lang>.txt" under the data directory, one
// entry a line: key, a tab, the text (with \n and \t escapes). The language is
// the system locale's, or QV_LANGUAGE when set.
QString LocalizedText(const char* key, const char* english);
QString LocalizedText(const QString& key, const QString& english);

// Replaces the table in use (tests, or after a language change). An empty
// language reloads the system locale's table.
void LoadLocalizedTable(const QString& language);

// Defines a constant the way the program's modules declare their texts:
//   QV_LOCALIZED(cDB, kDBError, "Database Error")
// gives a function cDB_kDBError() returning the localized text.
#define QV_LOCALIZED(cls, name, english)                                                                  \
    inline QString cls##_##name() { return ::qv::LocalizedText(#cls "." #name, english); }

} // namespace qv
