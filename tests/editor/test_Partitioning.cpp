/*
 * Tests Partitioning as an ordered list of start positions. Random inserts, removals and shifts
 * are applied both to it and to a plain std::vector, and every start is compared after each step.
 * A second test checks which entry a position falls in.
 */
#include "editor/Partitioning.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;

// Random shifts, inserts and removals against a plain array of starts.
TEST(Partitioning, RandomOperationsMatchAPlainArray)
{
    QRandomGenerator rng(7);
    Partitioning p;
    std::vector<CharPos> plain;
    p.Insert(0, { 0 });
    plain.push_back(0);
    for (int step = 0; step < 20000; ++step) {
        const int n = static_cast<int>(plain.size());
        const int op = rng.bounded(4);
        if (op == 0) {
            const int line = rng.bounded(n);
            // Delta runs from -3 to 3, so a shift can move the later starts back as well as
            // forward.
            const int delta = rng.bounded(7) - 3;
            // Keep starts rising: a shrink may not pass the next line's start.
            p.ShiftAfter(line, delta);
            for (int i = line + 1; i < n; ++i)
                plain[static_cast<size_t>(i)] += delta;
        } else if (op == 1 || n < 3) {
            // Inserting at 1..n never goes in front of entry 0, and the new starts base+1 and
            // base+2 follow the entry before them.
            const int at = rng.bounded(n) + 1;
            const CharPos base = plain[static_cast<size_t>(at - 1)];
            std::vector<CharPos> add { base + 1, base + 2 };
            p.Insert(at, add);
            plain.insert(plain.begin() + at, add.begin(), add.end());
        } else {
            // Removal starts at index 1 or later, so start 0 always stays, and count is clipped so
            // the range ends at n.
            const int at = rng.bounded(n - 1) + 1;
            const int count = std::min(rng.bounded(3) + 1, n - at);
            p.Remove(at, count);
            plain.erase(plain.begin() + at, plain.begin() + at + count);
        }
        ASSERT_EQ(p.Count(), static_cast<int>(plain.size()));
        for (int i = 0; i < p.Count(); ++i)
            ASSERT_EQ(p.StartOf(i), plain[static_cast<size_t>(i)]) << "step " << step << " line " << i;
    }
}

TEST(Partitioning, FindsTheLineOfAPosition)
{
    Partitioning p;
    // An empty partitioning has no entry for any position.
    EXPECT_EQ(p.PartitionFromPosition(3), -1);
    p.Insert(0, { 0, 4, 4, 9 });
    p.ShiftAfter(1, 2); // starts 0 4 6 11
    EXPECT_EQ(p.PartitionFromPosition(0), 0);
    // Position 5 lies between starts 4 and 6, so it belongs to entry 1.
    EXPECT_EQ(p.PartitionFromPosition(5), 1);
    EXPECT_EQ(p.PartitionFromPosition(6), 2);
    EXPECT_EQ(p.PartitionFromPosition(11), 3);
    // A position past the last start belongs to the last entry, while a negative one gives -1.
    EXPECT_EQ(p.PartitionFromPosition(100), 3);
    EXPECT_EQ(p.PartitionFromPosition(-1), -1);
}
