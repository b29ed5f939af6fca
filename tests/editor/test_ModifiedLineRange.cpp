/*
 * Tests a line range that carries its own walk cursor, and the manager that queues such ranges. A
 * range hands out its lines through NextIndex and CurrentIndex. OverlapsRange sums up with a
 * numeric code how two ranges lie. The manager merges a new range with queued ranges near it and
 * hands ranges out through NextRange, newest first.
 */
#include "editor/ModifiedLineRangeManager.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{
// Collects lines until NextIndex reports the end, capped at 100 so that a walk that never ends
// cannot hang the test.
std::vector<int> walk(ModifiedLineRange& r)
{
    std::vector<int> out;
    while (r.NextIndex() && out.size() < 100)
        out.push_back(r.CurrentIndex());
    return out;
}

using Shape = std::pair<int, int>;
std::vector<Shape> shapes(const ModifiedLineRangeManager& m)
{
    std::vector<Shape> out;
    for (const auto& r : m.ranges())
        out.emplace_back(r->offset(), r->length());
    return out;
}
std::shared_ptr<ModifiedLineRange> range(int first, int count)
{
    return std::make_shared<ModifiedLineRange>(first, count);
}
} // namespace

TEST(ModifiedLineRange, WalkRestartsWhenTheLengthChanges)
{
    ModifiedLineRange r(5, 3);
    EXPECT_EQ(walk(r), (std::vector<int> { 5, 6, 7 }));
    // Once the walk is over, CurrentIndex reports -1.
    EXPECT_EQ(r.CurrentIndex(), -1);

    ModifiedLineRange grown(5, 3);
    EXPECT_EQ(grown.CurrentIndex(), 5);
    grown.setLength(4);
    EXPECT_EQ(walk(grown), (std::vector<int> { 5, 6, 7, 8 }));

    ModifiedLineRange twice(2, 2);
    walk(twice);
    twice.ResetIndex();
    // A second reset has no further effect.
    twice.ResetIndex();
    EXPECT_EQ(walk(twice), (std::vector<int> { 2, 3 }));

    ModifiedLineRange empty;
    EXPECT_EQ(walk(empty), (std::vector<int> { 0 }));
}

TEST(ModifiedLineRange, HowTwoRangesLie)
{
    struct Case {
        Shape a, b;
        int code;
    } cases[] = {
        { { 3, 2 }, { 3, 2 }, 7 },
        { { 5, 2 }, { 3, 4 }, 3 },
        { { 3, 2 }, { 3, 4 }, 6 },
        { { 3, 4 }, { 5, 4 }, 1 },
        { { 5, 4 }, { 3, 4 }, 4 },
        { { 4, 1 }, { 3, 4 }, 2 },
        { { 3, 5 }, { 4, 1 }, 5 },
        { { 3, 2 }, { 6, 1 }, 8 },
        { { 6, 1 }, { 3, 2 }, 9 },
        { { 3, 2 }, { 5, 2 }, 0 },
    };
    for (const auto& c : cases) {
        const ModifiedLineRange a(c.a.first, c.a.second), b(c.b.first, c.b.second);
        EXPECT_EQ(a.OverlapsRange(b), c.code) << c.a.first << "," << c.a.second << " vs " << c.b.first;
    }
}

TEST(ModifiedLineRangeManager, MergesNearRangesAndHandsOutNewestFirst)
{
    struct Case {
        std::vector<Shape> queued;
        Shape added;
        std::vector<Shape> after;
    } cases[] = {
        { { { 10, 1 } }, { 10, 1 }, { { 10, 1 } } },
        { { { 10, 2 } }, { 13, 1 }, { { 10, 4 } } },
        { { { 10, 2 } }, { 12, 1 }, { { 10, 2 }, { 12, 1 } } },
        { { { 1, 2 }, { 20, 2 }, { 5, 5 } }, { 2, 5 }, { { 20, 2 }, { 1, 9 } } },
        { { { 3, 1 }, { 4, 2 } }, { 1, 2 }, { { 3, 1 }, { 1, 5 } } },
        { { { 3, 1 } }, { 7, 0 }, { { 3, 1 } } },
    };
    for (const auto& c : cases) {
        ModifiedLineRangeManager m;
        for (const auto& [first, count] : c.queued)
            m.AddRange(range(first, count));
        auto added = range(c.added.first, c.added.second);
        const auto result = m.AddRange(added);
        // Only a range with zero count is refused: AddRange returns null and the queue is
        // unchanged.
        EXPECT_EQ(result == nullptr, c.added.second == 0);
        EXPECT_EQ(shapes(m), c.after);
    }
    ModifiedLineRangeManager m;
    auto a = range(1, 1);
    auto b = range(20, 1);
    m.AddRange(a);
    m.AddRange(b);
    EXPECT_FALSE(m.containsLine(12));
    EXPECT_TRUE(m.containsLine(20));
    // Ranges come out newest first, then null once the queue is empty.
    EXPECT_EQ(m.NextRange(), b);
    EXPECT_EQ(m.NextRange(), a);
    EXPECT_EQ(m.NextRange(), nullptr);
    // A negative count is refused with null as well.
    EXPECT_EQ(m.AddRange(range(4, -3)), nullptr);
}
