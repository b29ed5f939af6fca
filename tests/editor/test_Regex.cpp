// The highlighter's regular expressions: what PCRE2 run directly must give,
// as the highlighter relies on it (groups, options, the searched part only,
// bad patterns, a search that runs out of the engine's resources).
#include "editor/Regex.h"
#include "editor/RegexCache.h"
#include "editor/RegexScanner.h"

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
    EXPECT_FALSE(RegexCache::check(QStringLiteral("[z-a]")).isEmpty());
    EXPECT_TRUE(RegexCache::check(QStringLiteral("<!--")).isEmpty());
    EXPECT_EQ(&RegexCache::get(QStringLiteral("x+"), true), &RegexCache::get(QStringLiteral("x+"), true));

    // Catastrophic backtracking ends as no match instead of hanging.
    const Regex slow(QStringLiteral("(a+)+b"), true, true);
    EXPECT_FALSE(slow.match(QString(40, QLatin1Char('a')), 0));
    EXPECT_FALSE(slow.match(QStringLiteral("aac"), 0));
}

TEST(RegexScanner, SeesOnlyItsPartAndNeverRepeatsAnEmptyMatch)
{
    const QString line = QStringLiteral("abc def");
    RegexScanner s;
    // A look-behind cannot see before the part searched.
    const Regex after(QStringLiteral("(?<=c) ?d"), true, true);
    EXPECT_TRUE(s.search(after, line, 0, 7, 0).found);
    EXPECT_FALSE(s.search(after, line, 3, 7, 3).found);

    const Regex word(QStringLiteral("(\\w+)"), true, true);
    RegexMatch m = s.search(word, line, 0, 7, 0);
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.end, 3);
    m = s.searchNext(word);
    EXPECT_EQ(m.start, 4);
    EXPECT_EQ(m.groupStart(1), 4);
    EXPECT_EQ(m.groupEnd(1), 7);

    const Regex empty(QStringLiteral("x*"), true, true);
    s.setTarget(line, 0, 2);
    std::vector<qsizetype> starts;
    for (RegexMatch e = s.searchNext(empty); e.found; e = s.searchNext(empty))
        starts.push_back(e.start);
    EXPECT_EQ(starts, (std::vector<qsizetype> { 0, 1, 2 }));
}

} // namespace
} // namespace qv::test
