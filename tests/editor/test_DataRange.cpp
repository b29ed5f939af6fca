/*
 * Checks the range and style types a text line is built from. DataRange holds an offset and a
 * length covering a half-open span, and calls its LengthChanged hook only when the length really
 * changes. TextSegment adds a kind, two colours and three flags and can split itself in two;
 * TextPlaceholder is a segment with a label range and turns back into a plain segment. TextLine
 * marks itself dirty on a length change and derives its tab text from the tab width.
 */
#include "editor/DataRange.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"
#include "editor/TextSegment.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{
// Counts calls to the LengthChanged hook so a test can see when it fires.
class CountingRange : public DataRange
{
public:
    using DataRange::DataRange;
    int changes = 0;

protected:
    void LengthChanged() override { ++changes; }
};
} // namespace

TEST(DataRange, HalfOpenExtentAndLengthNotice)
{
    CountingRange r(5, 3);
    EXPECT_EQ(r.EndOffset(), 8);
    for (int p : { 5, 6, 7 })
        EXPECT_TRUE(r.inRange(p)) << p;
    for (int p : { 4, 8 })
        EXPECT_FALSE(r.inRange(p)) << p;
    // A zero or negative length covers no offset, not even its own start.
    EXPECT_FALSE(DataRange(5, 0).inRange(5));
    EXPECT_FALSE(DataRange(5, -2).inRange(4));
    // Setting the same length again, or moving the offset, calls no hook.
    r.setLength(3);
    r.setOffset(9);
    EXPECT_EQ(r.changes, 0);
    r.setLength(4);
    EXPECT_EQ(r.changes, 1);
}

TEST(TextSegment, DefaultsStyleAndSplit)
{
    TextSegment plain;
    EXPECT_EQ(plain.Type, 0u);
    EXPECT_EQ(plain.length(), 0);
    EXPECT_FALSE(plain.hasBackgroundColor());
    EXPECT_TRUE(TextSegment(0, 1, 0, 0, 0x102030, false, false, false).hasBackgroundColor());

    // The arguments run offset, length, kind, text colour, background, then bold, italic and
    // underline.
    TextSegment s(10, 5, TextSegment::kText, 0xFF0000, 0, true, false, true);
    // Splitting at 2 shortens s to 10..12 and returns 12..15 with the same colour and flags.
    const TextSegment rest = s.SplitAtLength(2);
    EXPECT_EQ(s.offset(), 10);
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(rest.offset(), 12);
    EXPECT_EQ(rest.length(), 3);
    EXPECT_EQ(rest.textColor(), 0xFF0000u);
    EXPECT_TRUE(rest.bold);
    EXPECT_FALSE(rest.italic);
    EXPECT_TRUE(rest.underline);
    EXPECT_TRUE(s.inRange(11));
    EXPECT_FALSE(s.inRange(12));
}

TEST(TextSegment, KeepsEveryFieldWhole)
{
    // Every field at its widest: colours take 24 bits.
    const TextSegment s(-7, 0x7FFFFFFF, TextSegment::kPlaceholder, 0xFFFFFF, 0xABCDEF, true, true, true);
    // A negative offset and the largest int length come back unchanged.
    EXPECT_EQ(s.offset(), -7);
    EXPECT_EQ(s.length(), 0x7FFFFFFF);
    EXPECT_EQ(s.Type, TextSegment::kPlaceholder);
    EXPECT_EQ(s.textColor(), 0xFFFFFFu);
    EXPECT_EQ(s.backgroundColor(), 0xABCDEFu);
    EXPECT_TRUE(s.bold && s.italic && s.underline);
    const TextSegment black(0, 1, TextSegment::kLineEnd, 0, 0, false, true, false);
    EXPECT_EQ(black.Type, TextSegment::kLineEnd);
    EXPECT_EQ(black.textColor(), 0u);
    EXPECT_FALSE(black.bold || black.underline);
    EXPECT_TRUE(black.italic);

    // Colour pairs are kept in a shared table: many distinct pairs, made in
    // any order and again, each read back as given.
    std::vector<TextSegment> many;
    for (uint32_t i = 0; i < 3000; ++i)
        many.emplace_back(0, 1, TextSegment::kText, i * 0x1F3D, (i % 7) * 0x10101, false, false, false);
    for (uint32_t i = 3000; i-- > 0;) {
        const TextSegment again(0, 1, TextSegment::kText, i * 0x1F3D, (i % 7) * 0x10101, false, false, false);
        // Colours keep 24 bits: for i = 2999, 2999 * 0x1F3D = 23,983,003 is read back as
        // 23,983,003 - 16,777,216 = 7,205,787.
        EXPECT_EQ(many[i].textColor(), (i * 0x1F3D) & 0xFFFFFF) << i;
        EXPECT_EQ(many[i].backgroundColor(), (i % 7) * 0x10101) << i;
        EXPECT_EQ(again.textColor(), many[i].textColor()) << i;
        // Every seventh pair has a zero background, which counts as none.
        EXPECT_EQ(again.hasBackgroundColor(), i % 7 != 0) << i;
    }
}

TEST(TextPlaceholder, LabelRangeStrictRangeAndSegment)
{
    // The arguments are the segment's offset 4 and length 10, the label range at 6 of length 6,
    // then colours and flags.
    TextPlaceholder p(4, 10, 6, 6, 0x112233, 0, false, true, false);
    EXPECT_EQ(p.Type, 4);
    EXPECT_EQ(p.placeholderBackgroundColor, 0xE9EFFAu);
    EXPECT_EQ(p.backgroundColor(), 0u);
    EXPECT_EQ(p.textRange.offset(), 6);
    EXPECT_EQ(p.textRange.length(), 6);
    // Unlike DataRange, inRange here excludes both ends: 5 through 13 are inside, 4 and 14 are
    // not.
    EXPECT_FALSE(p.inRange(4));
    EXPECT_FALSE(p.inRange(14));
    EXPECT_TRUE(p.inRange(5));
    EXPECT_TRUE(p.inRange(13));

    // The line's list holds it as a plain kind-4 segment in its style.
    const TextSegment s = p.segment();
    EXPECT_EQ(s.Type, TextSegment::kPlaceholder);
    EXPECT_EQ(s.offset(), 4);
    EXPECT_EQ(s.length(), 10);
    EXPECT_EQ(s.textColor(), 0x112233u);
    EXPECT_FALSE(s.hasBackgroundColor());
    EXPECT_TRUE(s.italic);
}

TEST(TextLine, NewLineAndDirtyMark)
{
    // contentLength 5 is the length 7 less the third argument 2, and the tab width 4 gives a
    // TABCHAR of four spaces.
    TextLine line(3, 7, 2, 4);
    EXPECT_TRUE(line.visible);
    EXPECT_FALSE(line.folded);
    EXPECT_FALSE(line.isDirty);
    EXPECT_EQ(line.TABCHAR, QStringLiteral("    "));
    EXPECT_EQ(line.contentLength(), 5);
    // Only a length that differs from the current one marks the line dirty.
    line.setLength(7);
    EXPECT_FALSE(line.isDirty);
    line.setLength(8);
    EXPECT_TRUE(line.isDirty);
    line.TabWidth(0);
    EXPECT_TRUE(line.TABCHAR.isEmpty());
}
