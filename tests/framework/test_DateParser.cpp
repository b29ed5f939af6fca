#include "framework/DateParser.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace qv;

TEST(DateParser, ReadsIsoAndTheProgramsOwnLongDate)
{
    struct Case {
        const char* text;
        int y, m, d, hh, mm;
    };
    const Case cases[] = {
        { "2024-03-05", 2024, 3, 5, 0, 0 },
        { " 2024-03-05T14:30 ", 2024, 3, 5, 14, 30 },
        { "2024-03-05T14:30:10", 2024, 3, 5, 14, 30 },
        { "2024-03-05 14:30:10", 2024, 3, 5, 14, 30 },
        { "Tuesday, 5 March 2024", 2024, 3, 5, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = parseDate(QString::fromLatin1(c.text));
        ASSERT_TRUE(date);
        const QDateTime dt = date->ToDateTime();
        EXPECT_EQ(dt.date(), QDate(c.y, c.m, c.d));
        EXPECT_EQ(dt.time().hour(), c.hh);
        EXPECT_EQ(dt.time().minute(), c.mm);
    }
    // With a zone: the same instant in local time.
    const auto utc = parseDate(QStringLiteral("2024-03-05T12:00:00Z"));
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->ToDateTime().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));

    // What the program writes as a long date reads back.
    const Date now;
    const auto back = parseDate(now.LongDate());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToDateTime().date(), now.ToDateTime().date());
}

TEST(DateParser, NeverGuesses)
{
    for (const char* text : { "", "   ", "not a date", "2024-13-01", "2024-02-30", "32/01/2024", "yesterday", "12" })
        EXPECT_FALSE(parseDate(QString::fromLatin1(text))) << text;
}
