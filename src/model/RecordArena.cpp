#include "model/RecordArena.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ARENA_ASAN 1
#endif
#endif
#ifdef QV_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace qv
{

namespace
{
constexpr size_t kChunkSize = size_t(2) << 20;
// Room before the first block: the chunk's header, one cache line.
constexpr size_t kHeaderSize = 64;
// Added to a chunk's count while an arena fills it, so that freeing its
// blocks meanwhile never brings the count to zero.
constexpr uint64_t kFilling = uint64_t(1) << 62;

std::atomic<size_t> g_chunks { 0 };
// Filling a chunk takes a few milliseconds even on a busy machine; one that
// took longer waited for the kernel to compact memory.
constexpr std::chrono::milliseconds kSlowHugeChunk(50);
constexpr int kSmallChunksAfterSlow = 8;
std::atomic<int> g_smallChunksLeft { 0 };

size_t roundUp(size_t bytes) { return (bytes + 7) & ~size_t(7); }
} // namespace

struct RecordArena::Chunk {
    std::atomic<uint64_t> live;

    char* payload() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    static Chunk* of(const void* block)
    {
        return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
    }

    static Chunk* map()
    {
        // Twice the size, then trimmed to a chunk-aligned one, so that a
        // block finds its chunk by masking its address.
        void* raw = mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (start + kChunkSize - 1) & ~uintptr_t(kChunkSize - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        if (const uintptr_t tail = start + 2 * kChunkSize - (aligned + kChunkSize))
            munmap(reinterpret_cast<void*>(aligned + kChunkSize), tail);
        void* chunk = reinterpret_cast<void*>(aligned);
        // The pages at once, as one 2 MB page where the kernel has one:
        // faulting them in one by one costs several times more, and most of a
        // large import's time. A chunk whose 2 MB page was slow to come had
        // the kernel compact memory to find it (a fragmented, busy machine):
        // the next few chunks take 4 KB pages, which never wait for that.
        // Only advice: without it the pages come as they are touched.
        const bool huge = g_smallChunksLeft.load(std::memory_order_relaxed) <= 0;
        if (huge)
            madvise(chunk, kChunkSize, MADV_HUGEPAGE);
        else
            g_smallChunksLeft.fetch_sub(1, std::memory_order_relaxed);
        const auto started = std::chrono::steady_clock::now();
        madvise(chunk, kChunkSize, MADV_POPULATE_WRITE);
        if (huge && std::chrono::steady_clock::now() - started > kSlowHugeChunk)
            g_smallChunksLeft.store(kSmallChunksAfterSlow, std::memory_order_relaxed);
        auto* c = new (chunk) Chunk { kFilling };
        ++g_chunks;
#ifdef QV_ARENA_ASAN
        __lsan_register_root_region(chunk, kChunkSize);
        ASAN_POISON_MEMORY_REGION(c->payload(), kChunkSize - kHeaderSize);
#endif
        return c;
    }

    // Takes n off the count; the last one unmaps the chunk.
    void drop(uint64_t n) noexcept
    {
        if (live.fetch_sub(n, std::memory_order_acq_rel) != n)
            return;
#ifdef QV_ARENA_ASAN
        ASAN_UNPOISON_MEMORY_REGION(this, kChunkSize);
        __lsan_unregister_root_region(this, kChunkSize);
#endif
        this->~Chunk();
        munmap(this, kChunkSize);
        --g_chunks;
    }
};

RecordArena::~RecordArena() { release(); }

void RecordArena::release() noexcept
{
    if (!chunk_)
        return;
    Chunk* c = chunk_;
    chunk_ = nullptr;
    next_ = end_ = nullptr;
    c->drop(kFilling - allocated_);
    allocated_ = 0;
}

void* RecordArena::Allocate(size_t bytes)
{
    if (bytes == 0 || bytes > kMaxBlock)
        throw std::bad_alloc();
    const size_t size = roundUp(bytes);
    if (static_cast<size_t>(end_ - next_) < size) {
        Chunk* fresh = Chunk::map();
        release();
        chunk_ = fresh;
        next_ = fresh->payload();
        end_ = reinterpret_cast<char*>(fresh) + kChunkSize;
    }
    void* block = next_;
    next_ += size;
    ++allocated_;
#ifdef QV_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
    return block;
}

void RecordArena::Free(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
#ifdef QV_ARENA_ASAN
    // Cleared first, so that the leak checker, which scans the chunk, does
    // not take a freed record's pointers for live ones.
    std::memset(block, 0, bytes);
    ASAN_POISON_MEMORY_REGION(block, roundUp(bytes));
#else
    (void)bytes;
#endif
    Chunk::of(block)->drop(1);
}

size_t RecordArena::ChunkCount() { return g_chunks.load(); }

} // namespace qv
