#pragma once

#include <QString>
#include <cstdint>

// The one rule for "is this a port", used by every field, file reader and
// socket that takes one: a whole number from 1 to 65535 (a TCP port; 0 is
// no port). A text names a port when, white space at either end aside, it is
// such a number in decimal digits (leading zeros allowed: "025" is 25);
// anything else ("", "25a", "0", "70000") names none, and the caller keeps
// what it had or refuses to connect.
namespace qv::PortNumber
{

constexpr int kHighest = 65535;
// The most digits a port field takes.
constexpr int kMaxDigits = 5;

constexpr bool IsPort(int64_t number) { return number >= 1 && number <= kHighest; }

// The port text names, or 0 when it names none.
int FromText(const QString& text);

// What a port field makes of its text as the user types it: digits only, at
// most kMaxDigits of them, never more than kHighest. A text that names a
// port is Port; an empty text or zeros (on the way to another port, "0"
// before "025") are Partial; anything else is Refused, and the keystroke
// that made it is not taken.
enum class FieldText { Port, Partial, Refused };
FieldText CheckFieldText(const QString& text);

} // namespace qv::PortNumber
