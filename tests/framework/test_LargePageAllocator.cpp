#include "framework/LargePageAllocator.h"

#include <gtest/gtest.h>
#include <vector>

using namespace qv;

namespace
{
size_t KeptBytes()
{
    size_t kept = 0;
    for (size_t i = 0; i < large_pages::Kept::kRegions; ++i)
        if (large_pages::kept().region[i])
            kept += large_pages::kept().bytes[i];
    return kept;
}
} // namespace

// Large arrays given back are kept for the next of their sizes, newest
// first, but never more than 64 MB of them, and only while a large array is
// still in use: when the last one goes (the last large list closed), the
// kept ones go back to the system too.
TEST(LargePages, KeptRegionsAreReusedBoundedAndGoWithTheLastUser)
{
    constexpr size_t kMB = size_t(1) << 20;
    ASSERT_EQ(KeptBytes(), 0u);
    // The index of a list that stays open meanwhile.
    void* const open = large_pages::Take(4 * kMB);
    ASSERT_NE(open, nullptr);
    std::vector<void*> regions;
    for (int i = 0; i < 3; ++i) {
        regions.push_back(large_pages::Take(24 * kMB));
        ASSERT_NE(regions.back(), nullptr);
    }
    void* const small = large_pages::Take(2 * kMB);
    for (void* r : regions)
        large_pages::Give(r, 24 * kMB);
    large_pages::Give(small, 2 * kMB);
    EXPECT_EQ(KeptBytes(), 50 * kMB); // the small one and the two newest large ones
    EXPECT_EQ(large_pages::Take(2 * kMB), small);
    EXPECT_EQ(large_pages::Take(24 * kMB), regions[2]);
    EXPECT_EQ(large_pages::Take(24 * kMB), regions[1]);
    large_pages::Give(small, 2 * kMB);
    large_pages::Give(regions[1], 24 * kMB);
    large_pages::Give(regions[2], 24 * kMB);
    EXPECT_EQ(KeptBytes(), 50 * kMB);

    large_pages::Give(open, 4 * kMB);
    EXPECT_EQ(KeptBytes(), 0u);
}
