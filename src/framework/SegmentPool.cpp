#include "framework/SegmentPool.h"

#include "framework/FilledPages.h"

#include <array>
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
    // Blocks handed out of the slabs and not yet given back: the last one
    // given back gives every slab back to the system.
    std::size_t live = 0;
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
    void releaseAll() noexcept
    {
        for (char* s : slabs)
            munmap(s, kSlab);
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
        if (!p.enabled)
            return ::operator new(bytes);
        if (FreeBlock* b = p.free[c]) {
            p.free[c] = b->next;
            ++p.live;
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
            // Slabs come with their pages filled, in 2 MB pages where the
            // kernel has them.
            auto* slab = static_cast<char*>(FilledPages::Map(kSlab));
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
        ++p.live;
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
        if (--p.live == 0) {
            p.releaseAll();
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
