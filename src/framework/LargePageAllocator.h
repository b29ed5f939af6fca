#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace qv
{

// Fresh memory costs one page fault per 4 KB page on its first touch, and a
// page fault costs far more than filling the page. An array of 2 MB or more
// that is filled at once (a lookup table sized for a whole list) is better
// placed in 2 MB pages: one fault each. Smaller arrays come from the
// ordinary heap.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

inline void* AllocateLargePages(std::size_t bytes)
{
    if (bytes < kLargePage)
        return ::operator new(bytes);
    const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (!p)
        throw std::bad_alloc();
    // Only advice: without large pages the memory works the same.
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

inline void FreeLargePages(void* p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes < kLargePage)
        ::operator delete(p);
    else
        std::free(p);
}

// A standard allocator that places arrays of 2 MB or more in large pages.
template <class T> struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) noexcept { }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargePages(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLargePages(p, n * sizeof(T)); }
    template <class U> bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};

} // namespace qv
