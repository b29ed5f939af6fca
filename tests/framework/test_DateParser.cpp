/*
 * Tests parseDate, which turns typed or pasted text into an optional Date. Without arguments it
 * reads in the system locale; a locale and a "today" date can be given explicitly, and "today"
 * decides the century of two-digit years. The tests cover the fixed ISO and long-date forms,
 * locale-specific spreadsheet forms in the United States and Germany, and texts that must be
 * rejected. The system-locale case runs this same binary again with LC_ALL set.
 */
#include "framework/DateParser.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

using namespace qv;

TEST(DateParser, ReadsIsoAndTheProgramsOwnLongDate)
{
    struct Case {
        const char* text;
        int y, m, d, hh, mm;
    };
    // Surrounding spaces are ignored and seconds are read but dropped from the comparison. A space
    // works in place of the "T".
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
    // Local offsets differ from machine to machine, so the comparison is made in UTC.
    EXPECT_EQ(utc->ToDateTime().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));

    // What the program writes as a long date reads back.
    const Date now;
    const auto back = parseDate(now.LongDate());
    ASSERT_TRUE(back);
    // Only the date is compared, because a long date carries no time.
    EXPECT_EQ(back->ToDateTime().date(), now.ToDateTime().date());
}

TEST(DateParser, NeverGuesses)
{
    // A lone number such as "12" is rejected as well as impossible dates, rather than being read
    // as a day or year.
    for (const char* text : { "", "   ", "not a date", "2024-13-01", "2024-02-30", "32/01/2024", "yesterday", "12" })
        EXPECT_FALSE(parseDate(QString::fromLatin1(text))) << text;
}

namespace
{

struct LocaleCase {
    const char* text;
    // The hour and minute default to zero, so rows without a time need not give them.
    int y, m, d, hh = 0, mm = 0;
};

// Parses each case with the given locale and reference day. It expects the exact date and a time
// with zero seconds.
void ExpectDates(const QLocale& locale, const std::vector<LocaleCase>& cases, const QDate& today)
{
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(locale.name().toStdString() + " " + c.text);
        const auto date = parseDate(QString::fromUtf8(c.text), locale, today);
        ASSERT_TRUE(date);
        const QDateTime dt = date->ToDateTime();
        EXPECT_EQ(dt.date(), QDate(c.y, c.m, c.d));
        EXPECT_EQ(dt.time(), QTime(c.hh, c.mm));
    }
}

// The forms spreadsheets write, in the United States and in Germany.
const std::vector<LocaleCase> kUnitedStates = {
    { "04/12/19", 2019, 4, 12 }, // LibreOffice's default
    { "4/12/2019", 2019, 4, 12 },
    { "12.04.2019", 2019, 4, 12 }, // dots: the day comes first
    { "4/12/19 2:30 PM", 2019, 4, 12, 14, 30 },
    { "04/12/2019 14:30:00", 2019, 4, 12, 14, 30 },
    { "12/31/80", 1980, 12, 31 },
    { "1/2/76", 1976, 1, 2 }, // fifty years either way: the past
    { "2019/4/12", 2019, 4, 12 },
    { "Friday, April 12, 2019", 2019, 4, 12 },
};
const std::vector<LocaleCase> kGermany = {
    { "12.04.19", 2019, 4, 12 },
    { "12.04.2019", 2019, 4, 12 },
    { "12.4.2019 14:30", 2019, 4, 12, 14, 30 },
    { "4/12/2019", 2019, 12, 4 }, // the locale's order
    { "12.04.75", 2075, 4, 12 },
    { "Freitag, 12. April 2019", 2019, 4, 12 },
};

} // namespace

// A two-digit year lands in the century nearest to today, and the numeric
// forms follow the locale, whatever Qt's own two-digit rule is.
TEST(DateParser, SpreadsheetDatesInTheUnitedStatesAndGermany)
{
    // A fixed "today" keeps the windowing stable. For example, "80" becomes 1980, 46 years back
    // rather than 54 ahead.
    const QDate today(2026, 12, 14);
    ExpectDates(QLocale(QLocale::English, QLocale::UnitedStates), kUnitedStates, today);
    ExpectDates(QLocale(QLocale::German, QLocale::Germany), kGermany, today);
    // In 2090, "19" is 2119 and "45" is 2045.
    ExpectDates(QLocale(QLocale::English, QLocale::UnitedStates),
        { { "04/12/19", 2119, 4, 12 }, { "1/1/45", 2045, 1, 1 } }, QDate(2090, 1, 1));
    // Rejected texts include an impossible month, a one-digit or three-digit year, 30 February,
    // hour 25, "13:00 PM", mixed separators and words after the time.
    for (const char* text : { "13/45/19", "4/12/1", "4/12/019", "30.02.2019", "4/12/19 25:00", "4/12/19 13:00 PM",
             "4-12/19", "4/12/19 noon" })
        EXPECT_FALSE(parseDate(QString::fromLatin1(text), QLocale(QLocale::English, QLocale::UnitedStates), today))
            << text;
}

// The same through the system's own locale, as the program meets it: the
// test runs itself again with LC_ALL set.
TEST(DateParser, DISABLED_InTheSystemLocale)
{
    // This test is meaningful only when the next test starts it under a chosen LC_ALL. It is
    // disabled so a normal run skips it.
    const QString name = QLocale::system().name();
    const QDate today = QDate::currentDate();
    const std::vector<LocaleCase>& cases = name == QLatin1String("de_DE") ? kGermany : kUnitedStates;
    // The assert comes after the table choice, so a locale other than these two fails the test
    // instead of silently using the US table.
    ASSERT_TRUE(name == QLatin1String("de_DE") || name == QLatin1String("en_US")) << name.toStdString();
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = parseDate(QString::fromUtf8(c.text));
        ASSERT_TRUE(date);
        // The reading through the system locale must match the explicit-locale reading to the
        // second.
        const auto expected = parseDate(QString::fromUtf8(c.text), QLocale(name), today);
        ASSERT_TRUE(expected);
        EXPECT_EQ(date->TotalSeconds(), expected->TotalSeconds());
    }
    // What the program writes reads back.
    const Date now;
    for (const QString& written : { now.LongDate(), now.ShortDate() }) {
        const auto back = parseDate(written);
        ASSERT_TRUE(back) << written.toStdString();
        EXPECT_EQ(back->ToDateTime().date(), now.ToDateTime().date());
    }
}

TEST(DateParser, InTheSystemLocaleOfTheUnitedStatesAndGermany)
{
    for (const char* locale : { "en_US.UTF-8", "de_DE.UTF-8" }) {
        SCOPED_TRACE(locale);
        // LC_ALL is saved, and restored or unset afterwards, so later tests see the environment
        // they started with.
        const bool wasSet = qEnvironmentVariableIsSet("LC_ALL");
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale);
        QByteArray out, err;
        const int code = test::RunProgram(QCoreApplication::applicationFilePath(),
            { "--gtest_also_run_disabled_tests", "--gtest_filter=DateParser.DISABLED_InTheSystemLocale" }, &out, &err);
        if (wasSet)
            qputenv("LC_ALL", saved);
        else
            qunsetenv("LC_ALL");
        EXPECT_EQ(code, 0) << out.toStdString() << err.toStdString();
        // A filter that matched nothing would still exit with 0, so the output must show that
        // exactly one test ran and passed.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
}
