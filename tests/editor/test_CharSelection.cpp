/*
 * Checks how CharSelectionManager keeps coloured ranges from overlapping. A new range that
 * overlaps one of the same colour merges with it; one of another colour trims or splits the older
 * range so the newest shows in full, and the pieces keep the older range's flags with their line
 * numbers cut at the new range. The ranges helper flattens the manager's list in stored order so
 * each case compares offsets and colours in one check.
 */
#include "editor/CharSelectionManager.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{
constexpr Colour kRed = 0xFF0000;
constexpr Colour kBlue = 0x0000FF;

struct Range {
    int from, to;
    Colour colour;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of ranges.
    bool operator==(const Range&) const = default;
};

std::vector<Range> ranges(const CharSelectionManager& m)
{
    std::vector<Range> out;
    for (const auto& s : m.selections())
        out.push_back({ s->offset(), s->EndOffset(), s->SelectionColor });
    return out;
}

std::shared_ptr<CharSelection> sel(Range r, int startLine = 0, int endLine = 0)
{
    // Turns the end into a length: {10, 20} becomes offset 10, length 10.
    return std::make_shared<CharSelection>(r.from, r.to - r.from, startLine, endLine, r.colour);
}
} // namespace

TEST(CharSelectionManager, NewestRangeShows)
{
    // Each case adds first, then second, and lists the result in stored order, with surviving
    // pieces of the older range before the new or merged one. Touching ranges stay apart, as 10-20
    // and 20-25 show, and a blue 10-30 under a red 15-20 leaves blue 10-15 and 20-30.
    struct Case {
        Range first, second;
        std::vector<Range> after;
    } cases[] = {
        { { 10, 20, kRed }, { 15, 30, kRed }, { { 10, 30, kRed } } },
        { { 10, 20, kRed }, { 20, 25, kRed }, { { 10, 20, kRed }, { 20, 25, kRed } } },
        { { 10, 20, kRed }, { 12, 15, kRed }, { { 10, 20, kRed } } },
        { { 10, 30, kBlue }, { 15, 20, kRed }, { { 10, 15, kBlue }, { 20, 30, kBlue }, { 15, 20, kRed } } },
        { { 10, 20, kBlue }, { 15, 25, kRed }, { { 10, 15, kBlue }, { 15, 25, kRed } } },
        { { 15, 25, kBlue }, { 10, 20, kRed }, { { 20, 25, kBlue }, { 10, 20, kRed } } },
        { { 12, 18, kBlue }, { 10, 20, kRed }, { { 10, 20, kRed } } },
        { { 10, 20, kBlue }, { 10, 20, kRed }, { { 10, 20, kRed } } },
        { { 10, 20, kBlue }, { 10, 15, kRed }, { { 15, 20, kBlue }, { 10, 15, kRed } } },
    };
    for (const auto& c : cases) {
        CharSelectionManager m;
        m.AddSelection(sel(c.first, 1, 3));
        const auto second = sel(c.second, 2, 2);
        // AddSelection returns the object it was given, also when that object absorbs an
        // overlapping range.
        EXPECT_EQ(m.AddSelection(second), second);
        EXPECT_EQ(ranges(m), c.after) << c.first.from << "-" << c.first.to << " then " << c.second.from;
        EXPECT_EQ(m.SelectionCount(), static_cast<int>(c.after.size()));
    }
}

TEST(CharSelectionManager, SplitPiecesTakeLinesAndFlags)
{
    CharSelectionManager m;
    auto blue = sel({ 10, 30, kBlue }, 1, 6);
    blue->Rounded = true;
    blue->LosesFocus = false;
    m.AddSelection(blue);
    m.AddSelection(sel({ 15, 20, kRed }, 3, 4));
    const auto& all = m.selections();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->EndLine, 3);
    EXPECT_EQ(all[1]->StartLine, 4);
    EXPECT_EQ(all[1]->EndLine, 6);
    EXPECT_TRUE(all[1]->Rounded);
    EXPECT_FALSE(all[1]->LosesFocus);

    CharSelectionManager merged;
    merged.AddSelection(sel({ 10, 20, kRed }, 2, 3));
    const auto grown = merged.AddSelection(sel({ 15, 30, kRed }, 3, 5));
    EXPECT_EQ(grown->StartLine, 2);
    EXPECT_EQ(grown->EndLine, 5);
}

TEST(CharSelectionManager, RefusesEmptyAndNegativeRanges)
{
    CharSelectionManager m;
    m.AddSelection(sel({ 10, 20, kRed }));
    // Zero length, negative length and negative offset are each refused with nullptr, leaving the
    // one stored range.
    EXPECT_EQ(m.AddSelection(sel({ 5, 5, kRed })), nullptr);
    EXPECT_EQ(m.AddSelection(std::make_shared<CharSelection>(15, -4, 0, 0, kBlue)), nullptr);
    EXPECT_EQ(m.AddSelection(std::make_shared<CharSelection>(-3, 4, 0, 0, kBlue)), nullptr);
    EXPECT_EQ(m.SelectionCount(), 1);
    m.Clear();
    EXPECT_EQ(m.SelectionCount(), 0);
}

TEST(CharSelectionManager, RangesOfALine)
{
    CharSelectionManager m;
    m.AddSelection(sel({ 0, 5, kRed }, 3, 5));
    m.AddSelection(sel({ 10, 12, kBlue }, 5, 5));
    m.AddSelection(sel({ 20, 30, kRed }, 6, 8));
    const auto got = m.SelectionsForLine(5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->StartLine, 3);
    EXPECT_EQ(got[1]->StartLine, 5);
    // OverlapsSelection gives 0 for disjoint ranges, 1 when the argument lies inside the receiver,
    // and 3 when the receiver lies inside the argument.
    EXPECT_EQ(CharSelection(10, 10, 0, 0, 0).OverlapsSelection(CharSelection(20, 10, 0, 0, 0)), 0);
    EXPECT_EQ(CharSelection(10, 10, 0, 0, 0).OverlapsSelection(CharSelection(15, 5, 0, 0, 0)), 1);
    EXPECT_EQ(CharSelection(15, 5, 0, 0, 0).OverlapsSelection(CharSelection(10, 10, 0, 0, 0)), 3);
}
