// Regular expressions run by PCRE2 directly: what the highlighter and the
// address checks rely on (groups, options, bad patterns, a search that runs
// out of the engine's resources).
#include "framework/Regex.h"

#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

TEST(Regex, GroupsOptionsAndPositions)
{
    const Regex re(QStringLiteral("(a)|(b(c)?)"), false, true);
    ASSERT_TRUE(re.isValid());
    const QString text = QStringLiteral("xxBq");
    ASSERT_TRUE(re.match(text, 0));
    EXPECT_EQ(re.groupStart(0), 2);
    EXPECT_EQ(re.groupEnd(0), 3);
    EXPECT_EQ(re.lastGroup(), 2); // group 3 took no part and is past the last
    EXPECT_EQ(re.groupStart(1), -1);
    EXPECT_EQ(re.groupStart(2), 2);
    EXPECT_EQ(re.groupStart(3), -1);
    EXPECT_FALSE(re.match(text, 3));
    EXPECT_EQ(re.lastGroup(), -1);

    EXPECT_FALSE(Regex(QStringLiteral("B"), true, true).match(QStringLiteral("b"), 0));
    EXPECT_TRUE(Regex(QStringLiteral("a.b"), true, true).match(QStringLiteral("a\nb"), 0));
    EXPECT_FALSE(Regex(QStringLiteral("a.b"), true, false).match(QStringLiteral("a\nb"), 0));
    // Positions are UTF-16 units; a letter outside the BMP is one character.
    const Regex any(QStringLiteral("."), true, true);
    ASSERT_TRUE(any.match(QString::fromUtf8("\xf0\x9f\x98\x80x"), 0));
    EXPECT_EQ(any.groupEnd(0), 2);
}

TEST(Regex, BadPatternsAndExhaustedSearchesMatchNothing)
{
    const Regex bad(QStringLiteral("(unclosed"), false, true);
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorString().isEmpty());
    EXPECT_FALSE(bad.match(QStringLiteral("(unclosed"), 0));

    // Catastrophic backtracking ends as no match instead of hanging.
    const Regex slow(QStringLiteral("(a+)+b"), true, true);
    EXPECT_FALSE(slow.match(QString(40, QLatin1Char('a')), 0));
    EXPECT_FALSE(slow.match(QStringLiteral("aac"), 0));
}

TEST(Regex, UncapturedGroupsAndEmptySubjects)
{
    // Without capture only named groups count; a back-reference to a
    // numbered group then has nothing to refer to.
    const Regex named(QStringLiteral("(a)(?<n>b)"), true, false, Regex::Groups::DontCapture);
    ASSERT_TRUE(named.match(QStringLiteral("xab"), 0));
    EXPECT_EQ(named.lastGroup(), 1);
    EXPECT_EQ(named.groupStart(1), 2);
    EXPECT_FALSE(Regex(QStringLiteral("(a)\\1"), true, false, Regex::Groups::DontCapture).isValid());
    const Regex back(QStringLiteral("(a)\\1"), true, false);
    EXPECT_TRUE(back.match(QStringLiteral("baa"), 0));
    EXPECT_FALSE(back.match(QStringLiteral("aba"), 0));

    // A null text is searched as an empty one.
    const Regex empty(QStringLiteral("^$"), true, false);
    EXPECT_TRUE(empty.match(QString(), 0));
    EXPECT_TRUE(empty.match(QStringView(), 0));
    EXPECT_TRUE(empty.match(QStringLiteral(""), 0));
    EXPECT_FALSE(empty.match(QStringView(), 1));
}

} // namespace
} // namespace qv::test
