#include "model/RecordArena.h"

#include "framework/FilledPages.h"

#include <atomic>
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

namespace qv
{

namespace
{
constexpr size_t kChunkSize = FilledPages::kLargePage;
// Room before the first block: the chunk's header, one cache line.
constexpr size_t kHeaderSize = 64;
// Added to a chunk's count while an arena fills it, so that freeing its
// blocks meanwhile never brings the count to zero.
constexpr uint64_t kFilling = uint64_t(1) << 62;
// Chunks filled ahead of a large arena's need: a chunk lasts a few thousand
// records, and filling one takes a few milliseconds.
constexpr int kChunksAhead = 4;
constexpr int kFillers = 2;

std::atomic<size_t> g_chunks { 0 };

size_t roundUp(size_t bytes) { return (bytes + 7) & ~size_t(7); }
} // namespace

struct RecordArena::Chunk {
    std::atomic<uint64_t> live;

    char* payload() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    static Chunk* of(const void* block)
    {
        return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
    }

    // A chunk from supply, or mapped now without one.
    static Chunk* map(FilledPages::Supply* supply)
    {
        // Aligned to its size, so that a block finds its chunk by masking its
        // address; its pages filled at once, as one 2 MB page where the
        // kernel has one: faulting them in one by one costs several times
        // more, and most of a large import's time.
        void* chunk = supply ? supply->Take() : FilledPages::Map(kChunkSize);
        if (!chunk)
            throw std::bad_alloc();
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

struct RecordArena::Supply : FilledPages::Supply {
    Supply()
        : FilledPages::Supply(kChunkSize, kChunksAhead, kFillers)
    {
    }
};

RecordArena::RecordArena() = default;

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
        // One chunk is all a small arena takes; a second one tells that
        // more will follow.
        if (chunks_ == 1)
            supply_ = std::make_unique<Supply>();
        Chunk* fresh = Chunk::map(supply_.get());
        ++chunks_;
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
