#pragma once

#include "framework/FilledPages.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace qv
{

namespace large_pages
{
// The regions given back last, newest first, and how many regions are in
// use: the kept ones serve only while some array still uses one.
struct Kept {
    static constexpr size_t kRegions = 4;
    static constexpr size_t kMaxBytes = size_t(64) << 20;
    std::mutex lock;
    void* region[kRegions] = {};
    size_t bytes[kRegions] = {};
    size_t inUse = 0;
};
inline Kept& kept()
{
    static Kept k;
    return k;
}
// A region of bytes (a multiple of FilledPages::kLargePage), a kept one
// when one has that size; nullptr when nothing can be mapped.
inline void* Take(size_t bytes)
{
    Kept& k = kept();
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        ++k.inUse;
        for (size_t i = 0; i < Kept::kRegions; ++i)
            if (k.region[i] && k.bytes[i] == bytes) {
                void* const region = k.region[i];
                for (size_t j = i; j + 1 < Kept::kRegions; ++j) {
                    k.region[j] = k.region[j + 1];
                    k.bytes[j] = k.bytes[j + 1];
                }
                k.region[Kept::kRegions - 1] = nullptr;
                return region;
            }
    }
    void* const region = FilledPages::Map(bytes);
    if (!region) {
        const std::lock_guard<std::mutex> hold(k.lock);
        --k.inUse;
    }
    return region;
}
// Gives a region back: it is kept first; the oldest kept ones are let go
// when there are more, or when together they pass kMaxBytes; and when no
// region is in use any more (the last large list is gone), all of them.
inline void Give(void* region, size_t bytes)
{
    void* freed[Kept::kRegions + 1] = {};
    size_t freedBytes[Kept::kRegions + 1] = {};
    {
        Kept& k = kept();
        const std::lock_guard<std::mutex> hold(k.lock);
        --k.inUse;
        if (bytes <= Kept::kMaxBytes)
            for (size_t i = 0; i < Kept::kRegions; ++i) {
                std::swap(region, k.region[i]);
                std::swap(bytes, k.bytes[i]);
            }
        freed[0] = region;
        freedBytes[0] = bytes;
        size_t total = 0;
        for (size_t i = 0; i < Kept::kRegions; ++i) {
            if (!k.region[i])
                continue;
            total += k.bytes[i];
            if (total > Kept::kMaxBytes || k.inUse == 0) {
                freed[i + 1] = std::exchange(k.region[i], nullptr);
                freedBytes[i + 1] = k.bytes[i];
            }
        }
    }
    for (size_t i = 0; i <= Kept::kRegions; ++i)
        if (freed[i])
            munmap(freed[i], freedBytes[i]);
}
} // namespace large_pages

// A standard allocator for large arrays of plain values (the lookup table of
// a list of 100,000 contacts or more): an array of 1 MB or more is mapped
// apart in 2 MB pages, filled at once (see FilledPages). Faulting in 2 MB
// page by page costs 512 traps, more than a pass over the whole list takes;
// and 2 MB pages keep random lookups out of the address-translation misses
// that 4 KB pages cost. Smaller arrays come from the heap.
//
// Fresh memory costs more than the pass that fills such an array (every page
// is a trap, in a virtual machine often one into the host as well), so the
// last four mapped arrays given back, up to 64 MB in all, are kept and
// handed to the next arrays of their sizes: a list's index rebuilt for a new
// copy of the list (an editor's working copy) reuses the one its previous
// copy freed, as the heap reuses smaller blocks. The kept ones go back to the
// system when the last mapped array in use is given back.
//
// Only for values that hold no pointers to heap blocks: the leak checker does
// not look inside mapped memory. allocate throws std::bad_alloc when nothing
// can be mapped.
template <class T> struct LargePageAllocator {
    using value_type = T;
    static constexpr size_t kLarge = size_t(1) << 20;
    static constexpr size_t kLargePage = FilledPages::kLargePage;

    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) { }

    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            return static_cast<T*>(::operator new(bytes));
        void* p = large_pages::Take(mapped(bytes));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            ::operator delete(p);
        else
            large_pages::Give(p, mapped(bytes));
    }
    template <class U> bool operator==(const LargePageAllocator<U>&) const { return true; }

private:
    static size_t mapped(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }
};

} // namespace qv
