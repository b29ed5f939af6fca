#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>

namespace qv
{

// A standard allocator for large arrays of plain values (a lookup table of a
// list of a million contacts): an array of 4 MB or more is mapped apart and
// asks the kernel for 2 MB pages, which are faulted in 512 times less often
// and keep random lookups out of the address-translation misses that 4 KB
// pages cost. Smaller arrays come from the heap.
//
// Only for values that hold no pointers to heap blocks: the leak checker does
// not look inside mapped memory. allocate throws std::bad_alloc when nothing
// can be mapped.
template <class T> struct LargePageAllocator {
    using value_type = T;
    static constexpr size_t kLarge = size_t(4) << 20;
    static constexpr size_t kLargePage = size_t(2) << 20;

    LargePageAllocator() = default;
    template <class U> LargePageAllocator(const LargePageAllocator<U>&) { }

    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            return static_cast<T*>(::operator new(bytes));
        void* p = mmap(nullptr, mapped(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        // Only advice: without large pages the array works the same.
        madvise(p, mapped(bytes), MADV_HUGEPAGE);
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
