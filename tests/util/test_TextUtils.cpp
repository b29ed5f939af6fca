/*
 * Table-driven checks of the text helpers: finding the earlier of two substrings, finding any
 * character of a set, and escaping text for SQL literals and quoted CSV fields. Each case table
 * pairs an input with its expected result, and each failure message names the input so the broken
 * row can be found. The last test does not use expected strings: it sends quoted fields through
 * python3's csv module, so an outside reader judges EscapeQuotes.
 */
#include "support/TestSupport.h"
#include "util/TextUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace qv;

TEST(TextUtils, InStrFirstOf)
{
    // Positions in expected are 1-based, and 0 means neither substring occurs at or after start.
    // Start 0 and start 1 give the same answer. In "name=x y" from start 6 the "=" at 5 is already
    // passed, so the blank at 7 wins.
    struct Case {
        const char16_t* text;
        const char16_t* first;
        const char16_t* second;
        int start;
        int expected;
    };
    const Case cases[] = {
        { u"name=x y", u" ", u"=", 0, 5 }, // "=" comes first
        { u"name x=y", u" ", u"=", 0, 5 }, // the blank comes first
        { u"name", u" ", u"=", 0, 0 }, { u"name=x y", u" ", u"=", 1, 5 },
        { u"name=x y", u" ", u"=", 6, 7 }, // from after the "=", the blank
        { u"a=b", u"=", u"=", 0, 2 }, // both at one position
        { u"a=b", u"x", u"=", 0, 2 }, // only second found
        { u"a=b", u"=", u"x", 0, 2 }, // only first found
        { u"ABC", u"b", u"c", 0, 2 }, // letter case ignored
        { u"abc", u"a", u"b", 9, 0 }, // start beyond the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextUtils::InStrFirstOf(
                      QString::fromUtf16(c.text), QString::fromUtf16(c.first), QString::fromUtf16(c.second), c.start),
            c.expected)
            << QString::fromUtf16(c.text).toStdString() << " start " << c.start;
}

TEST(TextUtils, InStrAnyCharTakesCharactersInSetOrder)
{
    // Unlike InStrFirstOf, a miss gives -1 rather than 0. The characters of chars are tried one at
    // a time in their listed order, and the first one found wins even when another lies further
    // left. The emoji row checks that a character of two UTF-16 units is matched as a whole.
    struct Case {
        const char16_t* text;
        const char16_t* chars;
        int start;
        int expected;
    };
    const Case cases[] = {
        { u"a=b>c", u">=", 0, 4 }, // ">" is tried first, though "=" is further left
        { u"a=b>c", u"=>", 0, 2 },
        { u"a=b>c", u"", 0, -1 }, // empty set: -1, never 0
        { u"a=b>c", u"!<", 0, -1 }, // nothing found: -1
        { u"", u">", 0, -1 },
        { u"a=b=c", u"=", 3, 4 }, // start counts from 1
        { u"a=b=c", u"=", 5, -1 },
        { u"xAy", u"a", 1, 2 }, // letter case ignored
        { u"a\U0001F600b", u"\U0001F600", 1, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextUtils::InStrAnyChar(QString::fromUtf16(c.text), QString::fromUtf16(c.chars), c.start), c.expected)
            << QString::fromUtf16(c.text).toStdString() << " / " << QString::fromUtf16(c.chars).toStdString();
}

TEST(TextUtils, EscapeSQLAndQuotes)
{
    struct Case {
        QString in;
        QString sql;
        QString quotes;
    };
    const QChar nul(u'\0');
    // A NUL is removed by the SQL escapes but kept by EscapeQuotes, so this row expects "abc" on
    // one side and the untouched text on the other.
    const QString withNul = QStringLiteral("a") + nul + QChar(u'b') + nul + QChar(u'c');
    const Case cases[] = {
        { QStringLiteral("O'Brien"), QStringLiteral("O''Brien"), QStringLiteral("O'Brien") },
        { withNul, QStringLiteral("abc"), withNul },
        { QString(), QString(), QString() },
        { QStringLiteral("''"), QStringLiteral("''''"), QStringLiteral("''") },
        // CSV doubles a double quote; a backslash is an ordinary character.
        { QStringLiteral("say \"hi\" \\n"), QStringLiteral("say \"hi\" \\n"), QStringLiteral("say \"\"hi\"\" \\n") },
        { QStringLiteral("\""), QStringLiteral("\""), QStringLiteral("\"\"") },
        { QStringLiteral("\\\""), QStringLiteral("\\\""), QStringLiteral("\\\"\"") },
        { QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain") },
    };
    // EscapeSQL and MakeSQLSafe are held to the same expected output in every row. On that side
    // only single quotes are doubled and NULs dropped; EscapeQuotes only doubles double quotes.
    for (const Case& c : cases) {
        EXPECT_EQ(TextUtils::EscapeSQL(c.in), c.sql) << c.in.toStdString();
        EXPECT_EQ(TextUtils::MakeSQLSafe(c.in), c.sql) << c.in.toStdString();
        EXPECT_EQ(TextUtils::EscapeQuotes(c.in), c.quotes) << c.in.toStdString();
    }
}

// A quoted CSV field made with EscapeQuotes reads back unchanged in an
// independent CSV reader.
TEST(TextUtils, EscapeQuotesRoundTripsThroughACSVReader)
{
    // Each cell holds something that breaks a CSV field unless the quoting is right: a comma, a
    // newline, or runs of double quotes.
    const QStringList cells = { QStringLiteral("plain"), QStringLiteral("say \"hi\""), QStringLiteral("\\\""),
        QStringLiteral("a,b"), QStringLiteral("two\nlines"), QStringLiteral("\"\"\"") };
    QStringList quoted;
    for (const QString& c : cells)
        quoted << u'"' + TextUtils::EscapeQuotes(c) + u'"';
    QByteArray out;
    QByteArray err;
    // newline='' stops the reader from translating the embedded newline. The first CSV row is
    // printed as a JSON array so its fields can be compared as strings.
    const QString reader
        = QStringLiteral("import csv,io,sys,json\n"
                         "print(json.dumps(next(csv.reader(io.StringIO(sys.stdin.read(),newline='')))))");
    // The joined fields reach the script on standard input as UTF-8. The 60000 ms limit bounds the
    // wait for python3.
    ASSERT_EQ(test::RunProgram(QStringLiteral("python3"), { QStringLiteral("-c"), reader }, &out, &err, 60000,
                  quoted.join(u',').toUtf8()),
        0)
        << err.toStdString();
    const QJsonArray fields = QJsonDocument::fromJson(out).array();
    // A count mismatch means a comma or quote leaked out of its field; the raw output is printed
    // to show where.
    ASSERT_EQ(fields.size(), cells.size()) << out.toStdString();
    for (int i = 0; i < cells.size(); ++i)
        EXPECT_EQ(fields[i].toString(), cells[i]);
}
