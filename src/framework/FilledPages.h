#pragma once

#include <cstddef>

namespace qv
{

// Fresh memory for large pools, with its pages filled when it is mapped.
// The first touch of each page of fresh memory is a trap into the kernel
// (and, in a virtual machine, into the host); a 2 MB page takes one trap
// where 4 KB pages take 512, and filling a region in one call costs a
// fraction of faulting it in page by page.
class FilledPages
{
public:
    static constexpr std::size_t kLargePage = std::size_t(2) << 20;

    // Maps `bytes` (a multiple of kLargePage) at an address aligned to
    // kLargePage, so that a block finds its region by masking its address,
    // advised for 2 MB pages and filled at once (on a kernel without the
    // populate call, page by page as it is used). nullptr when nothing could
    // be mapped. Give it back with munmap(region, bytes).
    static void* Map(std::size_t bytes);
};

} // namespace qv
