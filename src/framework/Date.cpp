/*
 * Keeps a date as a double count of seconds since 1904-01-01, with local wall-clock fields encoded
 * as if they were UTC. FromDateTime and FromSQLDateTime build the count from local fields or from
 * text. Every accessor decodes it through wallClock(), which drops the fraction and rebuilds a UTC
 * QDateTime, so zone rules never shift the fields that are read back.
 */
#include "framework/Date.h"

#include <QLocale>
#include <cmath>

namespace qv {

namespace {

// The wall-clock fields are kept as if they were UTC, so that a stored count
// of seconds always gives back the same date and time, whatever the zone's
// daylight-saving rules.
const qint64 kEpoch1904 = QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

QDateTime wallClock(double totalSeconds)
{
    // floor, not truncation: -0.5 seconds gives 1903-12-31 23:59:59 rather than 1904-01-01
    // 00:00:00.
    const qint64 whole = static_cast<qint64>(std::floor(totalSeconds));
    return QDateTime::fromSecsSinceEpoch(kEpoch1904 + whole, Qt::UTC);
}

} // namespace

// Built through FromDateTime, so milliseconds are dropped.
Date::Date()
    : Date(FromDateTime(QDateTime::currentDateTime()))
{
}

Date Date::FromTotalSeconds(double seconds)
{
    return Date(seconds);
}

Date Date::FromDateTime(const QDateTime& local)
{
    const QDateTime asLocal = local.toLocalTime();
    // Milliseconds are dropped; for example, 1904-01-02 00:00:01.700 local gives 86401.
    const QDateTime wall(asLocal.date(), QTime(asLocal.time().hour(), asLocal.time().minute(), asLocal.time().second()),
                         Qt::UTC);
    return Date(static_cast<double>(wall.toSecsSinceEpoch() - kEpoch1904));
}

std::optional<Date> Date::FromSQLDateTime(const QString& text)
{
    // Parsed field by field: a wall-clock time inside a daylight-saving gap is
    // still a valid stored time.
    const QString t = text.trimmed();
    // The first ten characters must form a real date; for example, 2023-02-30 fails here.
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    QTime tm(0, 0);
    if (t.size() > 10) {
        // Anything after the date must be one space and then HH:mm:ss; a 'T' separator is refused.
        if (t[10] != u' ')
            return std::nullopt;
        tm = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
        if (!tm.isValid())
            return std::nullopt;
    }
    const QDateTime wall(d, tm, Qt::UTC);
    return Date(static_cast<double>(wall.toSecsSinceEpoch() - kEpoch1904));
}

int Date::Year() const { return wallClock(totalSeconds_).date().year(); }
int Date::Month() const { return wallClock(totalSeconds_).date().month(); }
int Date::Day() const { return wallClock(totalSeconds_).date().day(); }
int Date::Hour() const { return wallClock(totalSeconds_).time().hour(); }
int Date::Minute() const { return wallClock(totalSeconds_).time().minute(); }
int Date::Second() const { return wallClock(totalSeconds_).time().second(); }

int Date::DayOfWeek() const
{
    // Qt counts Monday as 1 through Sunday as 7; % 7 + 1 maps Sunday 7 to 1, Monday 1 to 2 and
    // Saturday 6 to 7.
    return wallClock(totalSeconds_).date().dayOfWeek() % 7 + 1;
}

QDateTime Date::ToDateTime() const
{
    const QDateTime w = wallClock(totalSeconds_);
    // Built without a zone, so the stored fields come back as local time.
    return QDateTime(w.date(), w.time());
}

QString Date::SQLDate() const
{
    return wallClock(totalSeconds_).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString Date::SQLDateTime() const
{
    return wallClock(totalSeconds_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Date::ShortDate() const
{
    return QLocale::system().toString(wallClock(totalSeconds_).date(), QLocale::ShortFormat);
}

QString Date::LongDate() const
{
    return QLocale::system().toString(wallClock(totalSeconds_).date(), QLocale::LongFormat);
}

QString Date::ShortTime() const
{
    return QLocale::system().toString(wallClock(totalSeconds_).time(), QLocale::ShortFormat);
}

QString Date::LongTime() const
{
    return QLocale::system().toString(wallClock(totalSeconds_).time(), QLocale::LongFormat);
}

QString Date::AbbreviatedDate() const
{
    // A fixed pattern: only the month abbreviation comes from the locale, not the field order.
    return QLocale::system().toString(wallClock(totalSeconds_).date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace qv
