/*
 * Turns port texts into numbers and judges a port field's text as it is typed, both by IsPort's
 * range of 1 to 65535.
 */
#include "framework/PortNumber.h"

namespace qv::PortNumber
{

int FromText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && IsPort(port) ? port : 0;
}

FieldText CheckFieldText(const QString& text)
{
    if (text.size() > kMaxDigits)
        return FieldText::Refused;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return FieldText::Refused;
    // This check comes after the digit loop, so an empty text is Partial, not Refused.
    if (text.isEmpty())
        return FieldText::Partial;
    const int number = text.toInt();
    // "99999" passes the five-digit check but is above kHighest, so it is refused; "00000" is 0
    // and stays Partial.
    if (number > kHighest)
        return FieldText::Refused;
    return IsPort(number) ? FieldText::Port : FieldText::Partial;
}

} // namespace qv::PortNumber
