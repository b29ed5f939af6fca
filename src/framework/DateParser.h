#pragma once

#include "framework/Date.h"

#include <QString>
#include <optional>

namespace qv
{

// Reads a date written by people or programs: the system's long and short
// date forms (as the program itself writes them, with or without the time),
// the same forms in English, and ISO 8601 ("2024-03-05", "2024-03-05T14:30",
// "2024-03-05 14:30:00", with "Z" or an offset, which is converted to local
// time). Leading and trailing white space is ignored. Gives nothing for any
// other text; it never guesses.
std::optional<Date> parseDate(const QString& text);

} // namespace qv
