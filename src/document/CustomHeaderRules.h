#pragma once

#include <QStringView>

namespace qv
{

// What a custom header of a mailing may hold (RFC 5322 §2.2, §3.6.8): the
// name printable US-ASCII (33 to 126) without ":", at least one character;
// the value anything but CR, LF and NUL, which would end the header line.
bool IsValidHeaderName(QStringView name);
// The value holds no CR, LF or NUL (it may be empty).
bool IsSafeHeaderValue(QStringView value);
// A value a mailing can send: safe and not empty.
bool IsValidHeaderValue(QStringView value);

} // namespace qv
