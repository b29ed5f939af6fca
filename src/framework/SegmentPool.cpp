#include "framework/SegmentPool.h"

#include "framework/FilledPages.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_SEGMENT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SEGMENT_POOL_ASAN 1
#endif
#endif
#ifdef QV_SEGMENT_POOL_ASAN
#include <cstring>
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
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

// Under AddressSanitizer a block is open to its user only between Allocate
// and Free: a slab is poisoned when it is mapped, a block is unpoisoned for
// the bytes asked for as it is handed out and poisoned whole as it goes
// back, so a list used after it was given back (or past its end) is caught
// as it would be on the general heap. The pool's own reads and writes of a
// free block's link open the link alone, for that moment.
#ifdef QV_SEGMENT_POOL_ASAN
void poison(void* block, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(block, bytes); }
void unpoison(void* block, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(block, bytes); }
#else
void poison(void*, std::size_t) { }
void unpoison(void*, std::size_t) { }
#endif

// Puts block (of size bytes, poisoned or not) on a free list.
void pushFree(FreeBlock*& head, void* block, std::size_t bytes)
{
#ifdef QV_SEGMENT_POOL_ASAN
    // Cleared first, so that the leak checker, which scans the slabs, does
    // not take a freed line's pointers for live ones.
    unpoison(block, bytes);
    std::memset(block, 0, bytes);
#endif
    auto* b = static_cast<FreeBlock*>(block);
    unpoison(b, sizeof(FreeBlock));
    b->next = head;
    head = b;
    poison(block, bytes);
}

// Takes the first block off a free list, open for bytes.
void* popFree(FreeBlock*& head, std::size_t bytes)
{
    FreeBlock* b = head;
    unpoison(b, sizeof(FreeBlock));
    head = b->next;
    poison(b, sizeof(FreeBlock));
    unpoison(b, bytes);
    return b;
}

struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kClasses> free {};
    char* slab = nullptr;
    std::size_t slabLeft = 0;
    std::size_t reserved = 0;
    // Blocks handed out of the slabs and not yet given back: the last one
    // given back gives every slab back to the system.
    std::size_t live = 0;
    std::vector<char*> slabs;
    void releaseAll() noexcept
    {
        for (char* s : slabs) {
#ifdef QV_SEGMENT_POOL_ASAN
            // The addresses may be mapped again by anyone.
            unpoison(s, kSlab);
            __lsan_unregister_root_region(s, kSlab);
#endif
            munmap(s, kSlab);
        }
        slabs.clear();
        free.fill(nullptr);
        slab = nullptr;
        slabLeft = 0;
        reserved = 0;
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

} // namespace

void* SegmentPool::Allocate(std::size_t bytes)
{
    Pool& p = pool();
    if (bytes > 0 && bytes <= (std::size_t(1) << kMaxShift)) {
        const std::size_t c = classOf(bytes);
        const std::size_t size = sizeOfClass(c);
        std::lock_guard<std::mutex> guard(p.lock);
        if (p.free[c]) {
            ++p.live;
            return popFree(p.free[c], bytes);
        }
        if (p.slabLeft < size) {
            // The rest of the old slab goes to the free lists, largest
            // blocks first, so nothing of it is lost.
            while (p.slabLeft >= sizeOfClass(0)) {
                std::size_t k = kClasses - 1;
                while (sizeOfClass(k) > p.slabLeft)
                    --k;
                pushFree(p.free[k], p.slab, sizeOfClass(k));
                p.slab += sizeOfClass(k);
                p.slabLeft -= sizeOfClass(k);
            }
            // Slabs come with their pages filled, in 2 MB pages where the
            // kernel has them.
            auto* slab = static_cast<char*>(FilledPages::Map(kSlab));
            if (!slab)
                throw std::bad_alloc();
#ifdef QV_SEGMENT_POOL_ASAN
            // Lines kept in the slabs hold the only pointers to heap blocks
            // of their own (a line's segment list, for one).
            __lsan_register_root_region(slab, kSlab);
            poison(slab, kSlab);
#endif
            p.slab = slab;
            p.slabs.push_back(slab);
            p.slabLeft = kSlab;
            p.reserved += kSlab;
        }
        void* block = p.slab;
        p.slab += size;
        p.slabLeft -= size;
        ++p.live;
        unpoison(block, bytes);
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
        if (--p.live == 0) {
            p.releaseAll();
            return;
        }
        pushFree(p.free[c], block, sizeOfClass(c));
        return;
    }
    ::operator delete(block);
}

std::size_t SegmentPool::ReservedBytes()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.reserved;
}

} // namespace qv
