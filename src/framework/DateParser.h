#pragma once

#include "framework/Date.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace qv
{

// Reads a date written by people or programs. Leading and trailing white
// space is ignored. Accepted:
// - ISO 8601 ("2024-03-05", "2024-03-05T14:30", "2024-03-05 14:30:00", with
//   "Z" or an offset, which is converted to local time);
// - three numbers as spreadsheets write dates, each form with or without a
//   time after it ("14:30", "2:30:05 PM"):
//   - the year first when it has four digits ("2019/4/12");
//   - with dots, day first ("12.04.2019", "12.4.19");
//   - with slashes or dashes, in the order of the locale's short date
//     ("4/12/2019" and "04/12/19" are 12 April in the United States, 4
//     December in Germany or Britain);
// - the locale's long and short date forms (as the program itself writes
//   them, with or without the time), its short form also with a four-digit
//   year, and the same forms in English.
// A two-digit year is taken in the century that puts the date nearest to
// today (in 2026, "19" is 2019 and "80" is 1980). Gives nothing for any other
// text, or a day that does not exist: it never guesses.
std::optional<Date> parseDate(const QString& text);

// The same in locale, with today's date given (for the two-digit years).
std::optional<Date> parseDate(const QString& text, const QLocale& locale, const QDate& today);

} // namespace qv
