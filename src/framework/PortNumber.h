#pragma once

#include <QString>
#include <cstdint>

// The one rule for "is this a port", used by every field, file reader and
// socket that takes one: a whole number from 1 to 65535 (a TCP port; 0 is
// no port). A text names a port when, white space at either end aside, it is
// such a number in decimal digits; anything else ("", "25a", "0", "70000")
// names none, and the caller keeps what it had or refuses to connect.
namespace qv::PortNumber
{

constexpr int kHighest = 65535;

constexpr bool IsPort(int64_t number) { return number >= 1 && number <= kHighest; }

// The port text names, or 0 when it names none.
int FromText(const QString& text);

} // namespace qv::PortNumber
