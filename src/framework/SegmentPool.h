#pragma once

#include <cstddef>
#include <new>

namespace qv
{

// Storage for the segment lists of highlighted lines, kept in reused blocks.
//
// Highlighting a large text makes one segment list per line, millions of
// segments in all. Taken from the general heap, every list lands on fresh
// memory whose first touch costs a page fault, and on a loaded machine those
// faults are most of what highlighting costs. The pool carves lists (and
// the lines themselves) out of 4 MB slabs, filled in 2 MB pages where the
// kernel has them (one trap per 2 MB instead of one per 4 KB page) and all
// in one call, and keeps every freed block on a free list of its size class
// for the next line: re-highlighting reuses warm memory and a new text
// takes no page fault of its own.
//
// Size classes go from 64 bytes to 64 KB, four to each power of two; a
// larger list (a long minified line) comes from the general heap. The slabs
// go back to the system when the last list taken from them is given back
// (the last highlighted document closed). Safe to use from any thread.
//
// Builds with AddressSanitizer use the pool too, with every block poisoned
// while it is not handed out: a list read or written after it was given
// back, or past its end into the rest of its block, is reported as a use
// after poison.
class SegmentPool
{
public:
    // Allocate throws std::bad_alloc when no slab can be mapped. Free takes
    // the same byte count the block was allocated with.
    static void* Allocate(std::size_t bytes);
    static void Free(void* p, std::size_t bytes) noexcept;
    // Test support: the bytes of slab memory taken from the system and
    // held now.
    static std::size_t ReservedBytes();
};

// A std::allocator stand-in drawing on the segment pool.
template <typename T> class SegmentAllocator
{
public:
    using value_type = T;
    SegmentAllocator() noexcept = default;
    template <typename U> SegmentAllocator(const SegmentAllocator<U>&) noexcept { }
    T* allocate(std::size_t n) { return static_cast<T*>(SegmentPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { SegmentPool::Free(p, n * sizeof(T)); }
    template <typename U> bool operator==(const SegmentAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const SegmentAllocator<U>&) const noexcept { return false; }
};

} // namespace qv
