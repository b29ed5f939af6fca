#include "editor/DataRange.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"
#include "editor/TextSegment.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{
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
    EXPECT_FALSE(DataRange(5, 0).inRange(5));
    EXPECT_FALSE(DataRange(5, -2).inRange(4));
    r.setLength(3);
    r.setOffset(9);
    EXPECT_EQ(r.changes, 0);
    r.setLength(4);
    EXPECT_EQ(r.changes, 1);
}

TEST(TextSegment, DefaultsStyleAndSplit)
{
    TextSegment plain;
    EXPECT_EQ(plain.Type, 0);
    EXPECT_EQ(plain.length(), 0);
    EXPECT_EQ(plain.width, -1);
    EXPECT_FALSE(plain.hasBackgroundColor());
    EXPECT_TRUE(TextSegment(0, 1, 0, 0, 0x102030, false, false, false).hasBackgroundColor());

    TextSegment s(10, 5, TextSegment::kText, 0xFF0000, 0, true, false, true);
    s.width = 42;
    auto rest = s.SplitAtLength(2);
    EXPECT_EQ(s.offset(), 10);
    EXPECT_EQ(s.length(), 2);
    EXPECT_EQ(rest->offset(), 12);
    EXPECT_EQ(rest->length(), 3);
    EXPECT_EQ(rest->textColor(), 0xFF0000u);
    EXPECT_TRUE(rest->bold);
    EXPECT_TRUE(rest->underline);
    EXPECT_EQ(s.width, -1);
    EXPECT_EQ(rest->width, -1);
}

TEST(TextPlaceholder, LabelRangeStrictRangeAndClone)
{
    TextPlaceholder p(4, 10, 6, 6, 0x112233, 0, false, false, false);
    EXPECT_EQ(p.Type, 4);
    EXPECT_EQ(p.placeholderBackgroundColor, 0xE9EFFAu);
    EXPECT_EQ(p.backgroundColor(), 0u);
    EXPECT_EQ(p.textRange.offset(), 6);
    EXPECT_EQ(p.textRange.length(), 6);
    EXPECT_FALSE(p.inRange(4));
    EXPECT_FALSE(p.inRange(14));
    EXPECT_TRUE(p.inRange(5));
    EXPECT_TRUE(p.inRange(13));

    p.width = 17;
    p.placeholderBackgroundColor = 0x445566;
    auto copy = std::dynamic_pointer_cast<TextPlaceholder>(p.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->placeholderBackgroundColor, 0x445566u);
    EXPECT_EQ(copy->textRange.offset(), 6);
    EXPECT_EQ(copy->Type, 4);
    EXPECT_EQ(copy->width, 17);
    EXPECT_TRUE(std::dynamic_pointer_cast<TextPlaceholder>(p.SplitAtLength(3)));
}

TEST(TextLine, NewLineAndDirtyMark)
{
    TextLine line(3, 7, 2, 4);
    EXPECT_TRUE(line.visible);
    EXPECT_FALSE(line.folded);
    EXPECT_FALSE(line.isDirty);
    EXPECT_EQ(line.TABCHAR, QStringLiteral("    "));
    EXPECT_EQ(line.contentLength(), 5);
    line.setLength(7);
    EXPECT_FALSE(line.isDirty);
    line.setLength(8);
    EXPECT_TRUE(line.isDirty);
    line.TabWidth(0);
    EXPECT_TRUE(line.TABCHAR.isEmpty());
    // A line's clone is a plain segment.
    EXPECT_FALSE(std::dynamic_pointer_cast<TextLine>(line.Clone()));
}
