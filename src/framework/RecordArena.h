#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace qv
{

// Storage for many records made at once (an import of a large file): blocks
// are cut one after another from chunks of 2 MB of fresh memory, so a
// hundred thousand contacts cost a few dozen calls into the kernel instead of
// two heap blocks each and a page fault every few contacts. A chunk is mapped
// with its pages at once (one call instead of a fault per page), which is
// what a fresh import's memory costs most.
//
// Blocks are freed one by one (Free), from any thread, after the arena
// itself may be gone. Freed room is not reused, but memory follows the
// records that live: each chunk counts the live blocks on each of its 4 KB
// pages, and the pages whose last block is freed (once the arena has moved
// past them) go back to the system, a few dozen at a time on one worker
// thread for all chunks (freeing a large list never takes the pool from
// other background work); the chunk is unmapped when its last block is freed and no arena is
// still filling it. So the arena suits records that
// mostly live and die together (a list's contacts), and a list that lost
// most of its imported contacts keeps about a page per survivor until its
// owner moves the survivors into a fresh arena (HeldBytes tells when that
// pays); a record that changes a text moves that text to the ordinary heap
// (see PackedTexts).
//
// Allocate throws std::bad_alloc when no memory can be mapped, as operator
// new does. Under AddressSanitizer freed blocks are poisoned and chunks are
// scanned for leaks like the heap.
class RecordArena
{
public:
    // Blocks above this size are not taken from the arena (the caller uses
    // the heap).
    static constexpr size_t kMaxBlock = 64 * 1024;

    RecordArena();
    // Lets go of the chunk being filled (its blocks stay valid).
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // bytes (1 to kMaxBlock) of uninitialised memory, 8-byte aligned.
    void* Allocate(size_t bytes);
    // Frees a block Allocate gave (bytes as asked then).
    static void Free(void* block, size_t bytes) noexcept;

    // Chunks mapped now, by all arenas (for tests).
    static size_t ChunkCount();
    // The chunk that holds block (a block Allocate gave, or an address
    // inside one): blocks with the same chunk share its HeldBytes.
    static const void* ChunkOf(const void* block)
    {
        return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkBytes - 1));
    }
    // What chunk (as ChunkOf gives it) keeps from the system while its live
    // blocks live: the bytes of its pages that hold one, and of its header.
    static size_t HeldBytes(const void* chunk) noexcept;
    // Waits until the pages freed so far that are to go back have gone
    // (for tests and benchmarks).
    static void WaitForSweeps();

    // A standard allocator over an arena, for std::allocate_shared: the
    // object and its reference counts in one arena block.
    template <class T> struct Allocator {
        using value_type = T;
        RecordArena* arena;
        explicit Allocator(RecordArena* a)
            : arena(a)
        {
        }
        template <class U>
        Allocator(const Allocator<U>& other)
            : arena(other.arena)
        {
        }
        T* allocate(size_t n)
        {
            static_assert(alignof(T) <= 8);
            if (n > kMaxBlock / sizeof(T))
                throw std::bad_alloc();
            return static_cast<T*>(arena->Allocate(n * sizeof(T)));
        }
        void deallocate(T* p, size_t n) noexcept { Free(p, n * sizeof(T)); }
        template <class U> bool operator==(const Allocator<U>& other) const { return arena == other.arena; }
    };

private:
    static constexpr size_t kChunkBytes = size_t(2) << 20;
    struct Chunk;
    void release() noexcept;

    Chunk* chunk_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    // Blocks cut from chunk_ so far.
    uint64_t allocated_ = 0;
};

} // namespace qv
