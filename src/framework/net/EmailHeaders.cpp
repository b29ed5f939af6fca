/*
 * Keeps the extra header fields as ordered name and value pairs, found by name with TextEquals in
 * every lookup, replacement and removal. SetHeader checks its input before storing anything. The
 * name goes through MailHeaderWriter, and for names that IsAddressHeader knows, the value goes
 * through MailAddress::ParseList. A failed check throws InvalidArgumentException, so nothing is
 * stored.
 */
#include "framework/net/EmailHeaders.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "framework/net/MailAddress.h"
#include "framework/net/MailHeaderWriter.h"

namespace qv
{

bool EmailHeaders::IsAddressHeader(const QString& name)
{
    static const char16_t* const kNames[] = { u"From", u"To", u"Cc", u"Bcc", u"Reply-To", u"Sender", u"Return-Path",
        u"Return-Receipt-To", u"Disposition-Notification-To", u"Errors-To", u"Resent-From", u"Resent-To", u"Resent-Cc",
        u"Resent-Sender", u"Mail-Followup-To", u"Mail-Reply-To" };
    for (const char16_t* n : kNames)
        if (TextEquals(name, QStringView(n)))
            return true;
    return false;
}

void EmailHeaders::SetHeader(const QString& name, const QString& value)
{
    if (!MailHeaderWriter::IsValidName(name))
        throw InvalidArgumentException(
            QStringLiteral("\"%1\" is not a valid header name.").arg(MailHeaderWriter::CleanText(name)));
    if (IsAddressHeader(name)) {
        QString error;
        // Only parse success matters here; the parsed list is not kept, and the text is stored as
        // given.
        if (!MailAddress::ParseList(value, &error))
            throw InvalidArgumentException(QStringLiteral("Malformed Address in %1: %2").arg(name, error));
    }
    // An existing field keeps its position and only its value changes. A new name goes to the end,
    // so the order is that of first setting.
    for (auto& f : fields_) {
        if (TextEquals(f.first, name)) {
            f.second = value;
            return;
        }
    }
    fields_.append({ name, value });
}

QString EmailHeaders::Value(const QString& name) const
{
    for (const auto& f : fields_)
        if (TextEquals(f.first, name))
            return f.second;
    return QString();
}

bool EmailHeaders::Contains(const QString& name) const
{
    for (const auto& f : fields_)
        if (TextEquals(f.first, name))
            return true;
    return false;
}

void EmailHeaders::Remove(const QString& name)
{
    // Removes every matching field. SetHeader never stores two fields with the same name.
    fields_.removeIf([&](const QPair<QString, QString>& f) { return TextEquals(f.first, name); });
}

} // namespace qv
