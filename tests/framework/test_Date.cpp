/*
 * Checks that Date counts seconds from midnight on 1904-01-01 and converts to and from "YYYY-MM-DD
 * HH:MM:SS" text, to and from QDateTime, and into calendar fields.
 */
#include "framework/Date.h"

#include <gtest/gtest.h>

using qv::Date;

TEST(Date, EpochAndKnownDates)
{
    struct Case {
        const char* sql;
        double seconds;
    } cases[] = {
        {"1904-01-01 00:00:00", 0},
        {"1904-01-02 00:00:00", 86400},
        {"1970-01-01 00:00:00", 2082844800},
        {"2001-01-01 00:00:00", 3061152000},
    };
    for (const auto& c : cases) {
        const auto d = Date::FromSQLDateTime(QString::fromLatin1(c.sql));
        ASSERT_TRUE(d.has_value()) << c.sql;
        EXPECT_EQ(d->TotalSeconds(), c.seconds) << c.sql;
        EXPECT_EQ(Date::FromTotalSeconds(c.seconds).SQLDateTime(), QString::fromLatin1(c.sql));
    }
}

TEST(Date, FieldsAndRoundTripThroughLocalTime)
{
    const Date d = *Date::FromSQLDateTime(QStringLiteral("2024-03-31 02:30:15"));
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 3);
    EXPECT_EQ(d.Day(), 31);
    EXPECT_EQ(d.Hour(), 2);
    EXPECT_EQ(d.Minute(), 30);
    EXPECT_EQ(d.Second(), 15);
    // DayOfWeek counts Sunday as 1.
    EXPECT_EQ(d.DayOfWeek(), 1); // a Sunday
    const Date now;
    EXPECT_EQ(Date::FromDateTime(now.ToDateTime()), now);
}

TEST(Date, MalformedTextsAreAbsent)
{
    // Each text is rejected: it is empty, has a month of 13, is not a date at all, or names 30
    // February, a day that does not exist.
    for (const char* t : {"", "2024-13-01", "yesterday", "2024-02-30 10:00:00"})
        EXPECT_FALSE(Date::FromSQLDateTime(QString::fromLatin1(t)).has_value()) << t;
}
