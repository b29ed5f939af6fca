#include "framework/RecordArena.h"

#include "framework/BackgroundWork.h"
#include "support/TestSupport.h"

#include <atomic>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/mman.h>

using namespace qv;

namespace
{

struct Block {
    unsigned char* p;
    size_t bytes;
    unsigned char fill;
};

// Every block still holds what was written into it.
bool Intact(const std::vector<Block>& blocks)
{
    for (const Block& b : blocks)
        for (size_t i = 0; i < b.bytes; ++i)
            if (b.p[i] != b.fill)
                return false;
    return true;
}

// Pages of the 2 MB chunks that hold blocks, resident now.
size_t ResidentPagesOf(const std::set<uintptr_t>& chunks)
{
    constexpr size_t kChunk = size_t(2) << 20;
    std::vector<unsigned char> pages(kChunk / 4096);
    size_t resident = 0;
    for (const uintptr_t chunk : chunks) {
        if (mincore(reinterpret_cast<void*>(chunk), kChunk, pages.data()) != 0)
            return size_t(-1);
        resident
            += static_cast<size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
    }
    return resident;
}

} // namespace

// Blocks of many sizes, over several chunks, freed in a random order while
// the arena lives and after it is gone: nothing overlaps, nothing is lost,
// and every chunk is given back once its last block is freed.
TEST(RecordArena, BlocksStayApartAndChunksGoBackWhenAllAreFreed)
{
    const size_t chunksBefore = RecordArena::ChunkCount();
    std::mt19937 random(52);
    for (const bool arenaGoesFirst : { false, true }) {
        auto arena = std::make_unique<RecordArena>();
        std::vector<Block> blocks;
        size_t total = 0;
        while (total < (size_t(9) << 20)) {
            const size_t bytes = random() % 3 == 0 ? 1 + random() % 4000 : 1 + random() % 300;
            auto* p = static_cast<unsigned char*>(arena->Allocate(bytes));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            const auto fill = static_cast<unsigned char>(blocks.size());
            std::memset(p, fill, bytes);
            blocks.push_back({ p, bytes, fill });
            total += bytes;
        }
        // The largest block an arena gives, too.
        auto* big = static_cast<unsigned char*>(arena->Allocate(RecordArena::kMaxBlock));
        std::memset(big, 0xAB, RecordArena::kMaxBlock);
        blocks.push_back({ big, RecordArena::kMaxBlock, 0xAB });
        ASSERT_TRUE(Intact(blocks));
        ASSERT_GE(RecordArena::ChunkCount(), chunksBefore + 5);

        std::shuffle(blocks.begin(), blocks.end(), random);
        if (arenaGoesFirst)
            arena.reset();
        while (blocks.size() > 1) {
            RecordArena::Free(blocks.back().p, blocks.back().bytes);
            blocks.pop_back();
            if (blocks.size() % 1000 == 0)
                ASSERT_TRUE(Intact(blocks));
        }
        ASSERT_TRUE(Intact(blocks));
        // While an arena fills a chunk, the chunk stays even when all its
        // blocks so far are freed.
        RecordArena::Free(blocks.back().p, blocks.back().bytes);
        RecordArena::WaitForSweeps(); // the workers that give pages back hold their chunks
        EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore + (arenaGoesFirst ? 0 : 1));
        arena.reset();
        RecordArena::WaitForSweeps(); // the workers that give pages back hold their chunks
        EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore);
    }
}

TEST(RecordArena, FreeingALargeListLeavesThePoolToOtherWork)
{
    // More chunks than the pool has workers, each with a sweep to run once
    // its blocks are freed.
    const size_t chunksBefore = RecordArena::ChunkCount();
    const int chunks = 3 * BackgroundWork::MaxThreads();
    std::vector<void*> blocks;
    {
        RecordArena arena;
        while (RecordArena::ChunkCount() < chunksBefore + static_cast<size_t>(chunks))
            blocks.push_back(arena.Allocate(4000));
    }
    // (The pages the filling passed go first.)
    ASSERT_TRUE(qv::test::RunUntil([] { return BackgroundWork::TasksUnderWay() == 0; }));
    for (void* block : blocks)
        RecordArena::Free(block, 4000);

    // The pages go back one chunk after another, on one worker at most: a
    // job started now finds the others free and runs.
    EXPECT_LE(BackgroundWork::TasksUnderWay(), 1);
    std::atomic<bool> ran { false };
    BackgroundWork::Start([&] { ran = true; });
    EXPECT_TRUE(qv::test::RunUntil([&] { return ran.load(); }));
    RecordArena::WaitForSweeps();
    EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore);
}

TEST(RecordArena, RequestsItCannotServeThrow)
{
    RecordArena arena;
    EXPECT_THROW(arena.Allocate(0), std::bad_alloc);
    EXPECT_THROW(arena.Allocate(RecordArena::kMaxBlock + 1), std::bad_alloc);
}

// Most records of a large import deleted, spread through it: the chunks
// keep only the pages of the records that live (and their headers), but for
// the few emptied pages a chunk gathers before giving them back.
TEST(RecordArena, MemoryFollowsTheBlocksThatLive)
{
    constexpr size_t kChunk = size_t(2) << 20;
    std::vector<Block> blocks;
    std::set<uintptr_t> chunks;
    {
        RecordArena arena;
        for (int i = 0; i < 60000; ++i) {
            const size_t bytes = 120 + i % 7 * 16;
            auto* p = static_cast<unsigned char*>(arena.Allocate(bytes));
            std::memset(p, i & 0xFF, bytes);
            blocks.push_back({ p, bytes, static_cast<unsigned char>(i & 0xFF) });
            chunks.insert(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kChunk - 1));
        }
        ASSERT_GE(chunks.size(), 4u);
        EXPECT_GE(ResidentPagesOf(chunks), (chunks.size() - 1) * 500);
    }
    std::vector<Block> survivors;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 100 == 37) {
            survivors.push_back(blocks[i]);
            continue;
        }
        RecordArena::Free(blocks[i].p, blocks[i].bytes);
    }
    EXPECT_TRUE(Intact(survivors));
    RecordArena::WaitForSweeps();
    std::set<uintptr_t> pages;
    for (const Block& b : survivors) {
        pages.insert(reinterpret_cast<uintptr_t>(b.p) / 4096);
        pages.insert((reinterpret_cast<uintptr_t>(b.p) + b.bytes - 1) / 4096);
    }
    // Pages are given back a few dozen at a time: at most that many wait.
    EXPECT_LE(ResidentPagesOf(chunks), pages.size() + chunks.size() * 33);
    for (const Block& b : survivors)
        RecordArena::Free(b.p, b.bytes);
}

#if defined(__SANITIZE_ADDRESS__)
// A freed block is poisoned: reading it is caught like a freed heap block.
TEST(RecordArenaDeathTest, AFreedBlockCannotBeRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RecordArena arena;
            auto* p = static_cast<volatile char*>(arena.Allocate(64));
            p[0] = 1;
            RecordArena::Free(const_cast<char*>(p), 64);
            std::printf("%d", p[0]);
        },
        "use-after-poison");
}
#endif
