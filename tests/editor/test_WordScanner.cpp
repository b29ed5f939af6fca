/*
 * Tests WordScanner over text held in a GapBuffer. A table of texts, scan names, start positions
 * and expected results is run through a dispatcher that maps each name to a method. Further tests
 * cover the limit of nextNonWhitespace, regex character-set scans, CurrentWord around a caret and
 * the static character-class checks.
 */
#include "editor/GapBuffer.h"
#include "editor/WordScanner.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

struct ScanCase {
    const char* text;
    const char* scan;
    CharPos from;
    CharPos expected;
};

// An unknown name fails the test and returns -99, which matches no expected position.
// nextNonWhitespace is called with -1, which, as the limit test shows, scans to the end.
CharPos run(const WordScanner& s, const std::string& scan, CharPos from)
{
    if (scan == "nextNonAlpha")
        return s.nextNonAlpha(from);
    if (scan == "nextAlpha")
        return s.nextAlpha(from);
    if (scan == "nextNonWhitespace")
        return s.nextNonWhitespace(from, -1);
    if (scan == "previousNonAlpha")
        return s.previousNonAlpha(from);
    if (scan == "previousAlpha")
        return s.previousAlpha(from);
    if (scan == "previousNonWhitespace")
        return s.previousNonWhitespace(from);
    ADD_FAILURE() << scan;
    return -99;
}

} // namespace

TEST(WordScanner, BoundaryScansSkipTheCharacterNextToTheirStart)
{
    // Each scan first steps over the character next to its start, then moves until the next
    // character changes class. In "abc def" previousNonAlpha from 5 steps over "d" at 4, sees the
    // space at 3 and returns 4. From 4 it steps over the space and runs through "abc" to 0. In
    // "a,;b" nextAlpha from 0 steps over "a", passes "," and ";", and returns 3. Starts past the
    // end, as 9 here, come back as the length 7.
    const ScanCase cases[] = {
        // Option+Left and Option+Right over "abc def".
        { "abc def", "previousNonAlpha", 5, 4 },
        { "abc def", "previousNonAlpha", 4, 0 },
        { "abc  def", "previousNonAlpha", 5, 4 },
        { "abc def", "nextNonAlpha", 2, 3 },
        { "abc def", "nextNonAlpha", 3, 7 },
        // Ends of the text return at once.
        { "abc def", "previousNonAlpha", 0, 0 },
        { "abc def", "previousNonAlpha", 1, 0 },
        { "abc def", "nextNonAlpha", 6, 7 },
        { "abc def", "nextNonAlpha", 9, 7 },
        { "", "nextNonAlpha", 0, 0 },
        { "", "previousNonAlpha", 0, 0 },
        { "a,;b", "nextAlpha", 0, 3 },
        { "a,;b", "previousAlpha", 3, 1 },
        { "a   b", "nextNonWhitespace", 1, 4 },
        { "a   b", "previousNonWhitespace", 4, 1 },
        // Letters of other scripts and "_" are word characters.
        { "x caf\u00e9_2 y", "nextNonAlpha", 2, 8 },
        { "x \u0436\u0443\u043a y", "previousNonAlpha", 5, 2 },
    };
    // Each case gets its own buffer and scanner.
    for (const auto& c : cases) {
        GapBuffer b;
        b.setText(QString::fromUtf8(c.text));
        WordScanner s(b);
        EXPECT_EQ(run(s, c.scan, c.from), c.expected) << c.text << " " << c.scan << " from " << c.from;
    }
}

TEST(WordScanner, NextNonWhitespaceStopsAtItsLimit)
{
    GapBuffer b;
    b.setText(QStringLiteral("a      b"));
    WordScanner s(b);
    // Limit 4 stops the scan at 4 although only spaces lie there; with -1 it reaches "b" at 7.
    EXPECT_EQ(s.nextNonWhitespace(0, 4), 4);
    EXPECT_EQ(s.nextNonWhitespace(0, -1), 7);
}

TEST(WordScanner, CharacterSetScansUseThePattern)
{
    GapBuffer b;
    b.setText(QStringLiteral("ab<cd>ef"));
    WordScanner s(b);
    // In "ab<cd>ef" a match at the start is skipped: from 2, which holds "<", the scan returns 5
    // at ">". Scanning back from 8 gives 6, the position after ">" at 5. A pattern that does not
    // compile returns the text length, 8.
    EXPECT_EQ(s.nextCharInSet(0, QStringLiteral("[<>]")), 2);
    EXPECT_EQ(s.nextCharInSet(2, QStringLiteral("[<>]")), 5);
    EXPECT_EQ(s.previousCharInSet(8, QStringLiteral("[<>]")), 6);
    EXPECT_EQ(s.nextCharInSet(0, QStringLiteral("[")), 8) << "an invalid pattern matches nothing";
}

TEST(WordScanner, CurrentWordCoversWordCharactersAndDotsAroundTheCaret)
{
    GapBuffer b;
    // Offsets are f0 o1 o2 .3 b4 a5 r6, space 7, b8 a9 z10, spaces 11 and 12, q13, length 14. A
    // caret just after a word still picks it up: 7 gives "foo.bar" (0, 7) and 11 gives "baz".
    // Caret 12, between two spaces, gives an empty word at 12, and 14 gives "q".
    b.setText(QStringLiteral("foo.bar baz  q"));
    WordScanner s(b);
    const struct {
        CharPos caret, offset, length;
    } cases[] = {
        { 4, 0, 7 },
        { 0, 0, 7 },
        { 7, 0, 7 },
        { 8, 8, 3 },
        { 11, 8, 3 },
        { 12, 12, 0 },
        { 14, 13, 1 },
    };
    for (const auto& c : cases) {
        const auto w = s.CurrentWord(c.caret);
        EXPECT_EQ(w.offset, c.offset) << "caret " << c.caret;
        EXPECT_EQ(w.length, c.length) << "caret " << c.caret;
    }
}

TEST(WordScanner, CharacterClasses)
{
    EXPECT_TRUE(WordScanner::IsAlpha(QStringLiteral("a")));
    EXPECT_TRUE(WordScanner::IsAlpha(QStringLiteral("_")));
    EXPECT_TRUE(WordScanner::IsAlpha(QStringLiteral("\u00e9")));
    EXPECT_FALSE(WordScanner::IsAlpha(QStringLiteral("-")));
    // An empty string is not alpha.
    EXPECT_FALSE(WordScanner::IsAlpha(QString()));
    EXPECT_TRUE(WordScanner::IsWhitespace(QStringLiteral("\t")));
    EXPECT_TRUE(WordScanner::IsWhitespace(QStringLiteral("\r")));
    EXPECT_FALSE(WordScanner::IsWhitespace(QStringLiteral("x")));
    EXPECT_TRUE(WordScanner::matchesRegex(QStringLiteral("\\w"), QStringLiteral("\u00e9")));
    // "(" does not compile, so it matches nothing, not even the text "(".
    EXPECT_FALSE(WordScanner::matchesRegex(QStringLiteral("("), QStringLiteral("(")));
}
