#pragma once

#include <QString>

namespace qv
{

// The text for a socket error code: a title line naming the error and its
// code, an empty line, and an explanation; empty for 101, 102 and 104. Every
// non-empty result has its title alone on the first line ("Unknown Socket
// Error" for codes without a text), so a caller may keep only that line.
QString SocketErrorText(int code);

} // namespace qv
