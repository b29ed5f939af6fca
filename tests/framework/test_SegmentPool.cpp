#include "framework/SegmentPool.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

using namespace qv;

#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_ASAN 1
#endif
#endif

// A block given back is the next one handed out of its size class, open
// again for every byte asked for (in every build, AddressSanitizer's
// included); the last block given back gives the slab back.
TEST(SegmentPool, AGivenBackBlockIsHandedOutAgainWhole)
{
    const std::size_t before = SegmentPool::ReservedBytes();
    void* kept = SegmentPool::Allocate(100);
    void* first = SegmentPool::Allocate(100);
    EXPECT_GT(SegmentPool::ReservedBytes(), before);
    std::memset(first, 0x5a, 100);
    SegmentPool::Free(first, 100);
    // 97 bytes fall in the same class as 100.
    auto* again = static_cast<unsigned char*>(SegmentPool::Allocate(97));
    EXPECT_EQ(again, first);
    std::memset(again, 0xa5, 97);
    EXPECT_EQ(again[96], 0xa5);
    SegmentPool::Free(again, 97);
    SegmentPool::Free(kept, 100);
    EXPECT_EQ(SegmentPool::ReservedBytes(), before);
}

#ifdef QV_TEST_ASAN
// Under AddressSanitizer a block is poisoned while it is not handed out,
// and so is the rest of its block past the bytes asked for: a use after
// give-back, or past the end, is caught as on the general heap. Another
// block stays taken, so that the slab stays mapped.
TEST(SegmentPoolDeathTest, AUseAfterGiveBackOrPastTheEndIsCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        bool giveBack;
        std::size_t index;
    } cases[] = {
        { "read after give-back", true, 0 },
        { "read past the end", false, 72 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                void* kept = SegmentPool::Allocate(64);
                auto* p = static_cast<volatile char*>(SegmentPool::Allocate(72));
                p[0] = 1;
                p[71] = 1;
                if (c.giveBack)
                    SegmentPool::Free(const_cast<char*>(p), 72);
                std::printf("%d", p[c.index]);
                SegmentPool::Free(kept, 64);
            },
            "use-after-poison");
    }
}
#endif
