/*
 * Reads free text into a Date by trying readers from strictest to loosest, and the first valid
 * result wins. For text that starts with a digit, it tries ISO date-time, ISO date, the SQL form,
 * and three numbers read in a chosen field order. It then tries the locale's long and short forms,
 * the short form with a four-digit year, and the same in the C locale. Two-digit years go through
 * nearestYear(), which is given today's date so that results can be fixed in tests.
 */
#include "framework/DateParser.h"

#include <QRegularExpression>
#include <array>

namespace qv
{

namespace
{

std::optional<Date> fromDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return std::nullopt;
    // An offset or Z is converted to local time before the wall-clock fields are taken.
    return Date::FromDateTime(value.toLocalTime());
}

std::optional<Date> fromDate(const QDate& value, const QTime& time = QTime(0, 0))
{
    if (!value.isValid() || !time.isValid())
        return std::nullopt;
    return Date::FromDateTime(QDateTime(value, time));
}

// The year of the century that puts twoDigits nearest to today's year (a
// tie goes to the past: dates read are mostly of things that happened).
int nearestYear(int twoDigits, const QDate& today)
{
    const int now = today.isValid() ? today.year() : QDate::currentDate().year();
    // Starts in today's century and moves by 100 when the year is 50 or more ahead or more than 50
    // behind. In 2026, 80 gives 2080, 54 ahead, so 1980; 76 gives 2076, exactly 50 ahead, so 1976.
    int year = now - now % 100 + twoDigits;
    if (year - now >= 50)
        year -= 100;
    else if (now - year > 50)
        year += 100;
    return year;
}

// Whether a date or date-time format holds the year in two digits.
bool hasTwoDigitYear(const QString& format)
{
    const qsizetype at = format.indexOf(QLatin1String("yy"));
    // Looks at the first "yy" only: 'dd.MM.yyyy' gives false and 'M/d/yy' gives true.
    return at >= 0 && !format.mid(at).startsWith(QLatin1String("yyy"));
}

// A date read through a format: a two-digit year is moved into the nearest
// century (the locale routines put it in the 1900s).
QDate inNearestCentury(const QDate& date, const QString& format, const QDate& today)
{
    if (!date.isValid() || !hasTwoDigitYear(format))
        return date;
    // Only the last two digits of the year that was read count; for example, 1919 read from "19"
    // becomes 2019 in 2026.
    const int year = nearestYear(date.year() % 100, today);
    return QDate(year, date.month(), date.day());
}

// The order of day, month and year in the locale's short date form, as
// the letters 'd', 'M' and 'y'; and the separator it uses.
struct FieldOrder {
    std::array<char, 3> order { 'M', 'd', 'y' };
    QChar separator = u'/';
};

FieldOrder shortDateOrder(const QLocale& locale)
{
    FieldOrder result;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    std::array<char, 3> found {};
    int n = 0;
    bool separatorSeen = false;
    // Collects three field letters and merges runs such as 'dd' or 'yyyy'; the first non-space
    // character after a field is the separator. 'dd.MM.yy' gives d, M, y and '.'.
    for (qsizetype i = 0; i < format.size() && n < 3; ++i) {
        const QChar c = format.at(i);
        if (c == u'd' || c == u'M' || c == u'y') {
            if (n == 0 || found[static_cast<size_t>(n - 1)] != c.toLatin1())
                found[static_cast<size_t>(n++)] = c.toLatin1();
        } else if (n > 0 && !separatorSeen && !c.isSpace()) {
            result.separator = c;
            separatorSeen = true;
        }
    }
    // A format with fewer than three fields keeps the default month-day-year order.
    if (n == 3)
        result.order = found;
    return result;
}

// "H:mm", "H:mm:ss", either with AM or PM (English or the locale's own).
std::optional<QTime> readTime(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return QTime(0, 0);
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(\S.*)?$)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // Dots are removed on both sides of the comparison, so "p.m." matches "PM".
    const QString marker = m.captured(4).remove(u'.').trimmed();
    if (!marker.isEmpty()) {
        const auto is = [&](const QString& word) {
            return !word.isEmpty() && marker.compare(QString(word).remove(u'.'), Qt::CaseInsensitive) == 0;
        };
        const bool pm = is(QStringLiteral("PM")) || is(locale.pmText());
        const bool am = is(QStringLiteral("AM")) || is(locale.amText());
        if ((!pm && !am) || hour < 1 || hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12, and 2 PM becomes 2 + 12 = 14.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    // QTime rejects an hour of 24 or a minute of 60, so such text gives nothing.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Three numbers with dots, slashes or dashes, and perhaps a time.
std::optional<Date> numericDate(const QString& text, const QLocale& locale, const QDate& today)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{1,4})\s*([./-])\s*(\d{1,2})\s*\2\s*(\d{1,4})\.?(?:(?:\s+|\s*,\s*|T)(.*))?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString first = m.captured(1);
    const QChar separator = m.captured(2).at(0);
    const FieldOrder local = shortDateOrder(locale);
    std::array<char, 3> order;
    // A four-digit first field means year, month, day. Dots in a locale that does not use dots
    // mean day first, as in "12.04.2019". Otherwise the locale's short-date order applies, such as
    // day, month, year in Britain.
    if (first.size() == 4)
        order = { 'y', 'M', 'd' };
    else if (separator == u'.' && local.separator != u'.')
        order = { 'd', 'M', 'y' };
    else
        order = local.order;
    const QString parts[3] = { first, m.captured(3), m.captured(4) };
    int year = -1, month = -1, day = -1;
    for (size_t i = 0; i < 3; ++i) {
        const QString& part = parts[i];
        const int value = part.toInt();
        switch (order[i]) {
        case 'y':
            if (part.size() == 4)
                year = value;
            else if (part.size() == 2)
                year = nearestYear(value, today);
            else
                return std::nullopt; // a year of one or three digits is no year
            break;
        case 'M':
            if (part.size() > 2)
                return std::nullopt;
            month = value;
            break;
        default:
            if (part.size() > 2)
                return std::nullopt;
            day = value;
            break;
        }
    }
    const std::optional<QTime> time = readTime(m.captured(5).trimmed(), locale);
    if (!time)
        return std::nullopt;
    // An impossible day, such as 31 April, makes the QDate invalid, so fromDate gives nothing.
    return fromDate(QDate(year, month, day), *time);
}

std::optional<Date> inLocale(const QLocale& locale, const QString& text, const QDate& today)
{
    // For each form, the date-time format is tried before the date-only format.
    for (QLocale::FormatType type : { QLocale::LongFormat, QLocale::ShortFormat }) {
        const QString dateTimeFormat = locale.dateTimeFormat(type);
        const QDateTime dateTime = locale.toDateTime(text, dateTimeFormat);
        if (dateTime.isValid())
            return fromDate(inNearestCentury(dateTime.date(), dateTimeFormat, today), dateTime.time());
        const QString dateFormat = locale.dateFormat(type);
        if (auto date = fromDate(inNearestCentury(locale.toDate(text, dateFormat), dateFormat, today)))
            return date;
    }
    // The short form with the year written out.
    QString fourDigits = locale.dateFormat(QLocale::ShortFormat);
    if (hasTwoDigitYear(fourDigits)) {
        // For example, 'M/d/yy' becomes 'M/d/yyyy', so the year is not moved between centuries.
        fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        if (auto date = fromDate(locale.toDate(text, fourDigits)))
            return date;
    }
    return std::nullopt;
}

} // namespace

std::optional<Date> parseDate(const QString& input)
{
    // Uses the system locale and today's date.
    return parseDate(input, QLocale::system(), QDate::currentDate());
}

std::optional<Date> parseDate(const QString& input, const QLocale& locale, const QDate& today)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only text that starts with a digit can be ISO, SQL or three numbers; words go straight to
    // the locale forms.
    if (text.at(0).isDigit()) {
        if (auto date = fromDateTime(QDateTime::fromString(text, Qt::ISODate)))
            return date;
        if (auto date = fromDate(QDate::fromString(text, Qt::ISODate)))
            return date;
        if (auto date = Date::FromSQLDateTime(text))
            return date;
        if (auto date = numericDate(text, locale, today))
            return date;
    }
    if (auto date = inLocale(locale, text, today))
        return date;
    // The C locale supplies the English forms.
    return inLocale(QLocale::c(), text, today);
}

} // namespace qv
