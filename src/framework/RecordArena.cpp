#include "framework/RecordArena.h"

#include "framework/BackgroundWork.h"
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
constexpr size_t kPage = FilledPages::kPage;
constexpr size_t kPages = kChunkSize / kPage;
// Added to a chunk's count while an arena fills it, so that freeing its
// blocks meanwhile never brings the count to zero.
constexpr uint64_t kFilling = uint64_t(1) << 62;
// Pages emptied before a chunk gives them back, on a worker thread and in
// as few calls as their runs allow: each call costs more than freeing the
// records of many pages.
constexpr uint32_t kSweepPages = 32;

std::atomic<size_t> g_chunks { 0 };
// Sweeps queued or running.
std::atomic<int> g_sweeps { 0 };

size_t roundUp(size_t bytes) { return (bytes + 7) & ~size_t(7); }

// The sweeps of all chunks, one after the other on one worker: freeing a
// large list queues hundreds of them, which would otherwise take every
// worker of the pool from the other background work (a settings write, a
// mailing's preparation). Queued behind each other, they also let a
// deletion under way go on: a chunk whose blocks are all gone by its turn
// is simply unmapped.
// Never destroyed: a list freed by a static object at exit still queues
// its sweeps (the pool runs them at once then).
BackgroundQueue& Sweeper()
{
    static BackgroundQueue* const sweeper = new BackgroundQueue;
    return *sweeper;
}
} // namespace

struct RecordArena::Chunk {
    std::atomic<uint64_t> live;
    // Pages below this offset get no new block: a page there whose count
    // falls to zero is given back.
    std::atomic<size_t> sealed;
    // Sealed pages whose last block went since the last sweep, and whether
    // a sweep waits on a worker.
    std::atomic<uint32_t> emptied;
    std::atomic<bool> sweepQueued;
    // Live blocks on each page (a block counts on every page it touches).
    std::atomic<uint16_t> pageLive[kPages];
    // The pages given back (a bit each).
    std::atomic<uint64_t> released[kPages / 64];

    // Room before the first block: the header, in whole cache lines.
    static constexpr size_t kHeaderSize
        = (sizeof(live) + sizeof(sealed) + 16 + sizeof(pageLive) + sizeof(released) + 63) & ~size_t(63);

    char* base() { return reinterpret_cast<char*>(this); }
    char* payload() { return base() + kHeaderSize; }
    static Chunk* of(const void* block)
    {
        return reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
    }
    // The page of the chunk that holds at.
    size_t pageOf(const void* at) const
    {
        return static_cast<size_t>(static_cast<const char*>(at) - reinterpret_cast<const char*>(this)) / kPage;
    }

    static Chunk* map()
    {
        static_assert(sizeof(Chunk) <= kHeaderSize);
        // Aligned to its size, so that a block finds its chunk by masking its
        // address; its pages filled at once, as one 2 MB page where the
        // kernel has one: faulting them in one by one costs several times
        // more, and most of a large import's time.
        void* chunk = FilledPages::Map(kChunkSize);
        if (!chunk)
            throw std::bad_alloc();
        // Fresh pages read as zeros: every page count starts at zero.
        auto* c = static_cast<Chunk*>(chunk);
        new (&c->live) std::atomic<uint64_t>(kFilling);
        new (&c->sealed) std::atomic<size_t>(0);
        new (&c->emptied) std::atomic<uint32_t>(0);
        new (&c->sweepQueued) std::atomic<bool>(false);
        ++g_chunks;
#ifdef QV_ARENA_ASAN
        __lsan_register_root_region(chunk, kChunkSize);
        ASAN_POISON_MEMORY_REGION(c->payload(), kChunkSize - kHeaderSize);
#endif
        return c;
    }

    void counted(const void* block, size_t bytes)
    {
        for (size_t p = pageOf(block), last = pageOf(static_cast<const char*>(block) + bytes - 1); p <= last; ++p)
            pageLive[p].fetch_add(1, std::memory_order_relaxed);
    }
    // Takes block off its pages' counts; once enough sealed pages lost
    // their last block, the empty ones go back to the system.
    void uncounted(const void* block, size_t bytes) noexcept
    {
        const size_t sealedPages = sealed.load(std::memory_order_acquire) / kPage;
        uint32_t newlyEmpty = 0;
        for (size_t p = pageOf(block), last = pageOf(static_cast<const char*>(block) + bytes - 1); p <= last; ++p)
            if (pageLive[p].fetch_sub(1, std::memory_order_acq_rel) == 1 && p < sealedPages)
                ++newlyEmpty;
        if (newlyEmpty && emptied.fetch_add(newlyEmpty, std::memory_order_relaxed) + newlyEmpty >= kSweepPages)
            queueSweep();
    }
    // No block is cut below offset from now on.
    void seal(size_t offset) noexcept { sealed.store(offset, std::memory_order_release); }
    // Sealed whole: the pages that hold no live block go back (those emptied
    // while the arena still filled the chunk, and those it never reached).
    void sealAll() noexcept
    {
        seal(kChunkSize);
        queueSweep();
    }
    // Sweeps on a worker, holding the chunk meanwhile (as a live block).
    void queueSweep() noexcept
    {
        if (sweepQueued.exchange(true, std::memory_order_acq_rel))
            return;
        emptied.store(0, std::memory_order_relaxed);
        live.fetch_add(1, std::memory_order_relaxed);
        ++g_sweeps;
        Sweeper().Post([this] {
            sweepQueued.store(false, std::memory_order_release);
            // Only the worker's hold left: the whole chunk goes below.
            if (live.load(std::memory_order_acquire) > 1)
                sweep();
            drop(1);
            if (--g_sweeps == 0)
                g_sweeps.notify_all();
        });
    }
    // Gives back every sealed page without a live block, run by run. A
    // sealed page that is empty stays so (no block is cut there again), so
    // two threads sweeping at once only give a page back twice. The first
    // page holds the header.
    void sweep() noexcept
    {
        const size_t sealedPages = std::min(sealed.load(std::memory_order_acquire) / kPage, kPages);
        size_t runStart = 0;
        for (size_t p = 1; p <= sealedPages; ++p) {
            const bool free = p < sealedPages && pageLive[p].load(std::memory_order_acquire) == 0
                && !(released[p / 64].load(std::memory_order_relaxed) & (uint64_t(1) << (p % 64)));
            if (free && !runStart)
                runStart = p;
            if (!free && runStart) {
                FilledPages::Release(base() + runStart * kPage, (p - runStart) * kPage);
                for (size_t q = runStart; q < p; ++q)
                    released[q / 64].fetch_or(uint64_t(1) << (q % 64), std::memory_order_relaxed);
                runStart = 0;
            }
        }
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
        munmap(this, kChunkSize);
        --g_chunks;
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
    c->sealAll();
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
        end_ = fresh->base() + kChunkSize;
    }
    char* const block = next_;
    chunk_->counted(block, size);
    next_ += size;
    ++allocated_;
    // The pages this block passed get no other.
    const size_t passed = static_cast<size_t>(next_ - chunk_->base()) & ~(kPage - 1);
    if (passed != (static_cast<size_t>(block - chunk_->base()) & ~(kPage - 1)))
        chunk_->seal(passed);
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
#endif
    Chunk* const c = Chunk::of(block);
    c->uncounted(block, roundUp(bytes));
    c->drop(1);
}

size_t RecordArena::ChunkCount() { return g_chunks.load(); }

size_t RecordArena::HeldBytes(const void* chunk) noexcept
{
    static_assert(kChunkBytes == kChunkSize);
    const auto* c = static_cast<const Chunk*>(chunk);
    size_t pages = 1; // the header's
    for (size_t p = 1; p < kPages; ++p)
        pages += c->pageLive[p].load(std::memory_order_relaxed) != 0;
    return pages * kPage;
}

void RecordArena::WaitForSweeps()
{
    for (int n = g_sweeps.load(); n != 0; n = g_sweeps.load())
        g_sweeps.wait(n);
}

} // namespace qv
