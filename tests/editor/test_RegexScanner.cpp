// The highlighter's searches: the cache of compiled expressions, and a
// scanner that sees only the part of a line searched.
#include "editor/RegexCache.h"
#include "editor/RegexScanner.h"

#include <gtest/gtest.h>

namespace qv::test
{
namespace
{

TEST(RegexCache, ChecksPatternsAndCompilesEachOnce)
{
    EXPECT_FALSE(RegexCache::check(QStringLiteral("[z-a]")).isEmpty());
    EXPECT_TRUE(RegexCache::check(QStringLiteral("<!--")).isEmpty());
    EXPECT_EQ(&RegexCache::get(QStringLiteral("x+"), true), &RegexCache::get(QStringLiteral("x+"), true));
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
