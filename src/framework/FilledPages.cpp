#include "framework/FilledPages.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace qv
{

void* FilledPages::Map(std::size_t bytes)
{
    // Larger by one page, then trimmed to an aligned region.
    void* raw = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + bytes + kLargePage - (aligned + bytes))
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* region = reinterpret_cast<void*>(aligned);
    // Only advice: without it the pages come as they are touched.
    madvise(region, bytes, MADV_HUGEPAGE);
    madvise(region, bytes, MADV_POPULATE_WRITE);
    return region;
}

void FilledPages::Release(void* from, std::size_t bytes) noexcept
{
    // Only advice as well: the pages stay mapped, their contents go.
    madvise(from, bytes, MADV_DONTNEED);
}

void FilledPages::ReleaseFreedHeap() noexcept { malloc_trim(0); }

} // namespace qv
