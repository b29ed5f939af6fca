#include "framework/SegmentPool.h"
#include "editor/TextSegment.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <vector>

using namespace qv;

// Lists of every size taken and given back in random order: none overlaps
// another (each keeps what was written into it), freed blocks are used
// again (a second round of the same work takes no new slab), and lists too
// large for the pool are given back safely.
TEST(SegmentPool, ListsNeverOverlapAndFreedBlocksAreReused)
{
    QRandomGenerator random(48);
    std::vector<SegmentList> lists(600);
    const auto fill = [](SegmentList& list, int n, int tag) {
        list.clear();
        for (int k = 0; k < n; ++k)
            list.emplace_back(tag, k, TextSegment::kText, 0x112233, 0, false, false, false);
    };
    const auto check = [](const SegmentList& list, int tag) {
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k].offset() != tag || list[k].length() != static_cast<int>(k))
                return false;
        return true;
    };
    std::vector<int> tags(lists.size(), -1);
    size_t reservedAfterFirstRound = 0;
    for (int round = 0; round < 2; ++round) {
        QRandomGenerator sizes(7);
        for (int step = 0; step < 4000; ++step) {
            const auto i = static_cast<size_t>(random.bounded(static_cast<int>(lists.size())));
            if (tags[i] >= 0)
                ASSERT_TRUE(check(lists[i], tags[i])) << "round " << round << " step " << step;
            if (random.bounded(3) == 0) {
                SegmentList().swap(lists[i]);
                tags[i] = -1;
                continue;
            }
            // Mostly short lines, now and then a long one past the classes.
            const int n = sizes.bounded(10) == 0 ? sizes.bounded(8000) : sizes.bounded(60);
            fill(lists[i], n, step);
            tags[i] = step;
        }
        for (size_t i = 0; i < lists.size(); ++i)
            if (tags[i] >= 0)
                ASSERT_TRUE(check(lists[i], tags[i]));
        if (round == 0)
            reservedAfterFirstRound = SegmentPool::ReservedBytes();
    }
    EXPECT_GT(reservedAfterFirstRound, 0u);
    EXPECT_LE(SegmentPool::ReservedBytes(), reservedAfterFirstRound + (size_t(4) << 20));

    // The last list given back gives every slab back.
    lists.clear();
    EXPECT_EQ(SegmentPool::ReservedBytes(), 0u);
}

// Enough lists to fill several slabs (each mapped apart, trimmed to its
// page boundary): every block of every slab keeps what was written into it
// while the others are written; when the last list is given back (a
// document closed), so are the slabs, and the next round maps its own.
TEST(SegmentPool, ManySlabsKeepTheirListsApart)
{
    const size_t before = SegmentPool::ReservedBytes();
    // 20 MB of lists of 16 segments (192 bytes each, the common size).
    const int count = 20 * 1024 * 1024 / 192;
    for (int round = 0; round < 2; ++round) {
        std::vector<SegmentList> lists(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 16; ++k)
                lists[static_cast<size_t>(i)].emplace_back(i, k, TextSegment::kText, 0x445566, 0, false, false, false);
        for (int i = 0; i < count; ++i) {
            const SegmentList& list = lists[static_cast<size_t>(i)];
            ASSERT_EQ(list.size(), 16u);
            for (int k = 0; k < 16; ++k) {
                ASSERT_TRUE(list[static_cast<size_t>(k)].offset() == i && list[static_cast<size_t>(k)].length() == k)
                    << "round " << round << " list " << i << " segment " << k;
            }
        }
        EXPECT_GE(SegmentPool::ReservedBytes(), before + (size_t(16) << 20));
        EXPECT_LE(SegmentPool::ReservedBytes(), before + (size_t(28) << 20));
        lists.clear();
        EXPECT_EQ(SegmentPool::ReservedBytes(), before) << "round " << round;
    }
}
