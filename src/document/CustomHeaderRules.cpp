#include "document/CustomHeaderRules.h"

namespace qv
{

bool IsValidHeaderName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (c.unicode() < 33 || c.unicode() > 126 || c == QLatin1Char(':'))
            return false;
    return true;
}

bool IsSafeHeaderValue(QStringView value)
{
    for (const QChar c : value)
        if (c.unicode() == 0 || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return false;
    return true;
}

bool IsValidHeaderValue(QStringView value) { return !value.isEmpty() && IsSafeHeaderValue(value); }

} // namespace qv
