#include "framework/DateParser.h"

#include <QLocale>

namespace qv
{

namespace
{

std::optional<Date> fromDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return std::nullopt;
    return Date::FromDateTime(value.toLocalTime());
}

std::optional<Date> fromDate(const QDate& value)
{
    if (!value.isValid())
        return std::nullopt;
    return Date::FromDateTime(QDateTime(value, QTime(0, 0)));
}

std::optional<Date> inLocale(const QLocale& locale, const QString& text)
{
    for (QLocale::FormatType format : { QLocale::LongFormat, QLocale::ShortFormat }) {
        if (auto date = fromDateTime(locale.toDateTime(text, format)))
            return date;
        if (auto date = fromDate(locale.toDate(text, format)))
            return date;
    }
    return std::nullopt;
}

} // namespace

std::optional<Date> parseDate(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.at(0).isDigit()) {
        if (auto date = fromDateTime(QDateTime::fromString(text, Qt::ISODate)))
            return date;
        if (auto date = fromDate(QDate::fromString(text, Qt::ISODate)))
            return date;
        if (auto date = Date::FromSQLDateTime(text))
            return date;
    }
    if (auto date = inLocale(QLocale::system(), text))
        return date;
    return inLocale(QLocale::c(), text);
}

} // namespace qv
