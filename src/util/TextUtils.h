#pragma once

#include <QString>
#include <cstdint>

// Stateless text operations: two searches used when condition texts are
// parsed, the quoting of values for single-quoted SQL literals, and the
// escaping of double quotes for the list box's comma-separated export.
// None of them fails or throws.
//
// Positions count characters from 1; a search that finds nothing gives 0
// (InStrAnyChar alone gives -1). A start of 0 or 1 searches from the first
// character. Searches ignore letter case, as the program's InStr does.
namespace qv::TextUtils
{

using CharPos = int32_t;

// Position of whichever of first and second occurs first in text at or after
// start (the common position when both start there); 0 when neither occurs.
CharPos InStrFirstOf(const QString& text, const QString& first, const QString& second, CharPos start);

// Takes the characters of chars in their own order and gives the position (at
// or after start) of the first of them that occurs at all in text; -1 when
// none occurs or chars is empty. This is not the leftmost occurrence of any
// of them: for chars ">=" in "a=b>c" it gives 4.
CharPos InStrAnyChar(const QString& text, const QString& chars, CharPos start);

// The text made safe for the inside of a single-quoted SQL literal: "'"
// doubled, NUL characters removed. No quotes are added. The history database
// binds its values instead; this stays for display and for callers that
// build literal text.
QString EscapeSQL(const QString& text);
// The same as EscapeSQL.
QString MakeSQLSafe(const QString& text);

// The text made safe for the inside of a double-quoted CSV field (RFC 4180
// §2.7): every double quote doubled; nothing else changes (a backslash is an
// ordinary character in CSV). No quotes are added.
QString EscapeQuotes(const QString& text);

} // namespace qv::TextUtils
