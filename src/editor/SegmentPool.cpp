#include "editor/SegmentPool.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_SEGMENT_POOL_OFF 1
#endif

namespace qv
{

namespace
{

constexpr std::size_t kMinShift = 6; // 64 bytes
constexpr std::size_t kMaxShift = 16; // 64 KB
// Four classes per power of two (64, 80, 96, 112, 128, 160, ...), so a
// list or a line wastes at most a fifth of its block.
constexpr std::size_t kClasses = (kMaxShift - kMinShift) * 4 + 1;
constexpr std::size_t kSlab = std::size_t(4) << 20; // 4 MB

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
#ifdef QV_SEGMENT_POOL_OFF
    bool enabled = false;
#else
    bool enabled = true;
#endif
    std::array<FreeBlock*, kClasses> free {};
    char* slab = nullptr;
    std::size_t slabLeft = 0;
    std::size_t reserved = 0;
    // New slabs ask for 2 MB pages unless this many 4 KB-page slabs are
    // still to come after a slab of 2 MB pages was slow to fill.
    int smallSlabsToCome = 0;
    std::vector<char*> slabs;
    // Whether a block was carved from a slab (lists taken while the pool
    // was switched off come from the general heap).
    bool inPool(const void* block) const
    {
        const auto* c = static_cast<const char*>(block);
        for (const char* s : slabs)
            if (c >= s && c < s + kSlab)
                return true;
        return false;
    }
};

Pool& pool()
{
    // Never destroyed: lists may be freed by static destructors after it.
    static Pool* p = new Pool();
    return *p;
}

// The size of the blocks of class c.
std::size_t sizeOfClass(std::size_t c)
{
    if (c == 0)
        return std::size_t(1) << kMinShift;
    const std::size_t p = kMinShift + (c - 1) / 4;
    const std::size_t q = (c - 1) % 4 + 1;
    return (std::size_t(1) << p) + q * (std::size_t(1) << (p - 2));
}

// The class of a request: the smallest block that holds it.
std::size_t classOf(std::size_t bytes)
{
    if (bytes <= (std::size_t(1) << kMinShift))
        return 0;
    std::size_t p = kMinShift;
    while ((std::size_t(1) << (p + 1)) < bytes)
        ++p;
    const std::size_t step = std::size_t(1) << (p - 2);
    const std::size_t q = (bytes - (std::size_t(1) << p) + step - 1) / step;
    return (p - kMinShift) * 4 + q;
}

// Slabs are filled in 2 MB pages where the kernel has them: the first touch
// of each page of fresh memory is a trap into the kernel (and, in a virtual
// machine, into the host), and one 2 MB page takes one trap where 4 KB pages
// take 512. The pages are filled in one call when the slab is made.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// A slab whose 2 MB pages took longer than this to fill had the kernel
// compact memory to find them (a fragmented, busy machine; filling a slab
// takes under 10 ms otherwise, even under load): the next few slabs take
// 4 KB pages, which never wait for that.
constexpr std::chrono::milliseconds kSlowHugeSlab(50);
constexpr int kSmallSlabsAfterSlow = 8;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// A slab of 4 KB pages, all filled by the mapping call.
char* smallPageSlab()
{
    void* p = mmap(nullptr, kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

// A slab aligned to and advised for 2 MB pages, filled at once (on a kernel
// without the populate call, page by page as it is used); nullptr when no
// memory could be mapped.
char* hugePageSlab()
{
    void* p = mmap(nullptr, kSlab + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* const raw = static_cast<char*>(p);
    char* const slab = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(raw) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1));
    // The unaligned head and tail go back at once.
    if (slab > raw)
        munmap(raw, static_cast<std::size_t>(slab - raw));
    if (raw + kHugePage > slab)
        munmap(slab + kSlab, static_cast<std::size_t>(raw + kHugePage - slab));
#ifdef MADV_HUGEPAGE
    madvise(slab, kSlab, MADV_HUGEPAGE);
#endif
    madvise(slab, kSlab, MADV_POPULATE_WRITE);
    return slab;
}

} // namespace

void* SegmentPool::Allocate(std::size_t bytes)
{
    Pool& p = pool();
    if (bytes > 0 && bytes <= (std::size_t(1) << kMaxShift)) {
        const std::size_t c = classOf(bytes);
        const std::size_t size = sizeOfClass(c);
        std::lock_guard<std::mutex> guard(p.lock);
        if (!p.enabled)
            return ::operator new(bytes);
        if (FreeBlock* b = p.free[c]) {
            p.free[c] = b->next;
            return b;
        }
        if (p.slabLeft < size) {
            // The rest of the old slab goes to the free lists, largest
            // blocks first, so nothing of it is lost.
            while (p.slabLeft >= sizeOfClass(0)) {
                std::size_t k = kClasses - 1;
                while (sizeOfClass(k) > p.slabLeft)
                    --k;
                auto* b = reinterpret_cast<FreeBlock*>(p.slab);
                b->next = p.free[k];
                p.free[k] = b;
                p.slab += sizeOfClass(k);
                p.slabLeft -= sizeOfClass(k);
            }
            char* slab = nullptr;
            if (p.smallSlabsToCome > 0) {
                --p.smallSlabsToCome;
                slab = smallPageSlab();
            } else {
                const auto start = std::chrono::steady_clock::now();
                slab = hugePageSlab();
                if (std::chrono::steady_clock::now() - start > kSlowHugeSlab)
                    p.smallSlabsToCome = kSmallSlabsAfterSlow;
            }
            if (!slab)
                throw std::bad_alloc();
            p.slab = slab;
            p.slabs.push_back(slab);
            p.slabLeft = kSlab;
            p.reserved += kSlab;
        }
        void* block = p.slab;
        p.slab += size;
        p.slabLeft -= size;
        return block;
    }
    return ::operator new(bytes);
}

void SegmentPool::Free(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    Pool& p = pool();
    if (bytes > 0 && bytes <= (std::size_t(1) << kMaxShift)) {
        const std::size_t c = classOf(bytes);
        std::lock_guard<std::mutex> guard(p.lock);
        if (!p.inPool(block)) {
            ::operator delete(block);
            return;
        }
        auto* b = static_cast<FreeBlock*>(block);
        b->next = p.free[c];
        p.free[c] = b;
        return;
    }
    ::operator delete(block);
}

void SegmentPool::SetEnabled(bool on)
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    p.enabled = on;
}

bool SegmentPool::Enabled()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.enabled;
}

std::size_t SegmentPool::ReservedBytes()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.reserved;
}

} // namespace qv
