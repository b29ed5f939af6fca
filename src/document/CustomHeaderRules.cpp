/*
 * Judges custom header names and values by MailHeaderWriter's own limits. A name gets the user
 * sentence of the first rule it breaks: its length, then the writer's validity test, then the
 * names the writer emits itself. A value is refused when it holds NUL, CR or LF, and the sending
 * test also refuses it when empty.
 */
#include "document/CustomHeaderRules.h"

#include "framework/net/MailHeaderWriter.h"

namespace qv
{

QString HeaderNameProblem(QStringView name)
{
    // The length comes first, so an overlong name gets the length message even when it is also
    // invalid.
    if (name.size() > MailHeaderWriter::kLongestName)
        return QStringLiteral("Header names must not be longer than %1 characters.")
            .arg(MailHeaderWriter::kLongestName);
    if (!MailHeaderWriter::IsValidName(name))
        return QStringLiteral("Header names must not be empty, contain spaces, or contain colons.");
    if (MailHeaderWriter::IsMessageOwnName(name))
        return QStringLiteral("The header \"%1\" is written by Quillvane itself for every message; "
                              "it cannot be a custom header.")
            .arg(name);
    return QString();
}

bool IsValidHeaderName(QStringView name) { return HeaderNameProblem(name).isEmpty(); }

bool IsSafeHeaderValue(QStringView value)
{
    for (const QChar c : value)
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

bool IsValidHeaderValue(QStringView value) { return !value.isEmpty() && IsSafeHeaderValue(value); }

} // namespace qv
