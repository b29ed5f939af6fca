#pragma once

#include "framework/FilledPages.h"

#include <cstddef>
#include <new>
#include <sys/mman.h>

namespace qv
{

// A standard allocator for large arrays of plain values (the lookup table of
// a list of 100,000 contacts or more): an array of 1 MB or more is mapped
// apart in 2 MB pages, filled at once (see FilledPages). Faulting in 2 MB
// page by page costs 512 traps, more than a pass over the whole list takes;
// and 2 MB pages keep random lookups out of the address-translation misses
// that 4 KB pages cost. Smaller arrays come from the heap.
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
        void* p = FilledPages::Map(mapped(bytes));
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
            munmap(p, mapped(bytes));
    }
    template <class U> bool operator==(const LargePageAllocator<U>&) const { return true; }

private:
    static size_t mapped(size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }
};

} // namespace qv
