#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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

    // Regions of one size, as Map gives them, filled ahead of need on
    // worker threads: a pool that takes region after region (an import of a
    // large file) finds each one ready instead of waiting while the kernel
    // (and the host) clears its pages, which is most of what fresh memory
    // costs. At most `ahead` regions wait or are being filled; the workers
    // start with the first Take, and the regions nobody took are given back
    // when the supply ends.
    class Supply
    {
    public:
        Supply(std::size_t regionBytes, int ahead, int workers = 1);
        ~Supply();
        Supply(const Supply&) = delete;
        Supply& operator=(const Supply&) = delete;

        // A filled region: one that waits, or one mapped now when none does.
        // nullptr when nothing could be mapped. The caller owns it (munmap
        // with the region size).
        void* Take();

    private:
        void fillAhead();

        const std::size_t bytes_;
        const std::size_t ahead_;
        const int workerCount_;
        std::mutex mutex_;
        std::condition_variable wanted_;
        std::deque<void*> ready_;
        std::size_t filling_ = 0;
        bool started_ = false;
        bool stopping_ = false;
        std::vector<std::thread> workers_;
    };
};

} // namespace qv
