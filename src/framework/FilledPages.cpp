#include "framework/FilledPages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <sys/mman.h>
#include <system_error>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace qv
{

namespace
{
// Filling a region takes a few milliseconds even on a busy machine; one whose
// 2 MB pages took longer had the kernel compact memory to find them (a
// fragmented, busy machine): the next few regions take 4 KB pages, which
// never wait for that.
constexpr std::chrono::milliseconds kSlowLargePages(50);
constexpr int kSmallAfterSlow = 8;
std::atomic<int> g_smallLeft { 0 };
} // namespace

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
    const bool large = g_smallLeft.load(std::memory_order_relaxed) <= 0;
    if (large)
        madvise(region, bytes, MADV_HUGEPAGE);
    else
        g_smallLeft.fetch_sub(1, std::memory_order_relaxed);
    const auto started = std::chrono::steady_clock::now();
    madvise(region, bytes, MADV_POPULATE_WRITE);
    if (large && std::chrono::steady_clock::now() - started > kSlowLargePages)
        g_smallLeft.store(kSmallAfterSlow, std::memory_order_relaxed);
    return region;
}

FilledPages::Supply::Supply(std::size_t regionBytes, int ahead, int workers)
    : bytes_(regionBytes)
    , ahead_(static_cast<std::size_t>(ahead > 0 ? ahead : 0))
    , workerCount_(workers)
{
}

FilledPages::Supply::~Supply()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wanted_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    for (void* region : ready_)
        munmap(region, bytes_);
}

void* FilledPages::Supply::Take()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!started_) {
            started_ = true;
            if (ahead_ > 0) {
                try {
                    for (int i = 0; i < workerCount_; ++i)
                        workers_.emplace_back([this] { fillAhead(); });
                } catch (const std::system_error&) {
                    // Fewer threads (or none) to be had: the rest is mapped
                    // when taken.
                }
            }
        }
        if (!ready_.empty()) {
            void* region = ready_.front();
            ready_.pop_front();
            lock.unlock();
            wanted_.notify_one();
            return region;
        }
    }
    return Map(bytes_);
}

void FilledPages::Supply::fillAhead()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wanted_.wait(lock, [this] { return stopping_ || ready_.size() + filling_ < ahead_; });
        if (stopping_)
            return;
        ++filling_;
        lock.unlock();
        void* region = Map(bytes_);
        lock.lock();
        --filling_;
        if (!region)
            return; // out of memory: Take maps (and fails) on its own
        ready_.push_back(region);
    }
}

} // namespace qv
