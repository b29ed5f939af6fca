#pragma once

#include <cstddef>

namespace qv
{

// Fresh memory for large pools, with its pages filled when it is mapped.
// The first touch of each page of fresh memory is a trap into the kernel
// (and, in a virtual machine, into the host); a 2 MB page takes one trap
// where 4 KB pages take 512, and filling a region in one call costs a
// fraction of faulting it in page by page.
//
// The memory helpers built on it live beside it: LargePageAllocator (large
// arrays of plain values), RecordArena (a large import's records) and
// SegmentPool (the highlighter's segment lists). Each gives its memory back
// to the system when its last user is gone.
class FilledPages
{
public:
    static constexpr std::size_t kLargePage = std::size_t(2) << 20;
    static constexpr std::size_t kPage = std::size_t(4) << 10;

    // Maps `bytes` (a multiple of kLargePage) at an address aligned to
    // kLargePage, so that a block finds its region by masking its address,
    // advised for 2 MB pages and filled at once (on a kernel without the
    // populate call, page by page as it is used). nullptr when nothing could
    // be mapped. Give it back with munmap(region, bytes).
    static void* Map(std::size_t bytes);

    // Gives the pages from `from` to `from + bytes` (whole kPage pages, in a
    // region Map gave) back to the system; they read as zeros when touched
    // again.
    static void Release(void* from, std::size_t bytes) noexcept;

    // Gives the heap's free pages back to the system. The heap keeps what
    // a large list's records freed (hundreds of megabytes) unless asked:
    // for the owner of many heap blocks that has just freed them.
    static void ReleaseFreedHeap() noexcept;
};

} // namespace qv
