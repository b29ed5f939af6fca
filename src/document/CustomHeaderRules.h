#pragma once

#include <QString>
#include <QStringView>

namespace qv
{

// What a custom header of a mailing may hold (RFC 5322 §2.2, §3.6.8): the
// name printable US-ASCII (33 to 126) without ":", 1 to 76 characters, and
// none of the fields every message writes itself (From, To, Cc, Bcc,
// Subject, Date, Message-ID, MIME-Version, Content-*); the value anything
// but CR, LF and NUL, which would end the header line. The rule is the
// message writer's own (MailHeaderWriter): what passes here is sent.
bool IsValidHeaderName(QStringView name);
// Why a name cannot be a custom header (one sentence for the user), or an
// empty text when it can.
QString HeaderNameProblem(QStringView name);
// The value holds no CR, LF or NUL (it may be empty).
bool IsSafeHeaderValue(QStringView value);
// A value a mailing can send: safe and not empty.
bool IsValidHeaderValue(QStringView value);

} // namespace qv
