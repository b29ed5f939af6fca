#pragma once

#include "framework/RecordArena.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace qv
{

// A fixed number of texts kept in one heap block: the end offsets of the
// texts followed by their UTF-16 characters. When every text is empty no
// block is allocated. Reading gives a view into the block (or a QString
// copy); changing one text rebuilds the block. The offsets take two bytes
// each while the texts hold fewer than 65,536 characters in all, four bytes
// beyond.
//
// This keeps a contact, which carries seventeen mostly short texts, to one
// allocation for all of them. Texts set in bulk may take their block from a
// RecordArena (SetAll with an arena); any later change, and every copy, uses
// the heap.
template <int N> class PackedTexts
{
public:
    static constexpr int kCount = N;

    PackedTexts() = default;
    PackedTexts(const PackedTexts& other) { copyFrom(other); }
    PackedTexts& operator=(const PackedTexts& other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    PackedTexts(PackedTexts&& other) noexcept
        : block_(other.block_)
    {
        other.block_ = 0;
    }
    PackedTexts& operator=(PackedTexts&& other) noexcept
    {
        if (this != &other) {
            release();
            block_ = other.block_;
            other.block_ = 0;
        }
        return *this;
    }
    ~PackedTexts() { release(); }

    QStringView View(int i) const
    {
        if (!block_ || i < 0 || i >= N)
            return {};
        const uint32_t start = i == 0 ? 0 : end(i - 1);
        return QStringView(chars() + start, static_cast<qsizetype>(end(i) - start));
    }
    QString Text(int i) const { return View(i).toString(); }

    void Set(int i, QStringView value)
    {
        if (i < 0 || i >= N || View(i) == value)
            return;
        std::array<QStringView, N> all;
        for (int k = 0; k < N; ++k)
            all[k] = k == i ? value : View(k);
        SetAll(all);
    }

    // Replaces every text at once (one allocation, from arena when given
    // and the texts are not too long for it).
    void SetAll(const std::array<QStringView, N>& values, RecordArena* arena = nullptr)
    {
        size_t total = 0;
        for (const QStringView& v : values)
            total += static_cast<size_t>(v.size());
        uintptr_t tagged = 0;
        if (total > 0) {
            const bool wide = total > UINT16_MAX;
            const size_t bytes = bytesFor(total, wide);
            void* fresh;
            if (arena && bytes <= RecordArena::kMaxBlock) {
                fresh = arena->Allocate(bytes);
                tagged = reinterpret_cast<uintptr_t>(fresh) | kInArena;
            } else {
                fresh = ::operator new(bytes);
                tagged = reinterpret_cast<uintptr_t>(fresh);
            }
            if (wide)
                tagged |= kWide;
            char16_t* out = reinterpret_cast<char16_t*>(static_cast<char*>(fresh) + N * (wide ? 4 : 2));
            uint32_t end = 0;
            for (int k = 0; k < N; ++k) {
                const QStringView v = values[k];
                std::copy(v.utf16(), v.utf16() + v.size(), out + end);
                end += static_cast<uint32_t>(v.size());
                if (wide)
                    static_cast<uint32_t*>(fresh)[k] = end;
                else
                    static_cast<uint16_t*>(fresh)[k] = static_cast<uint16_t>(end);
            }
        }
        release();
        block_ = tagged;
    }

    // Asks the processor to fetch the start of the block (the offsets and
    // the first texts) ahead of reading it; nothing when all texts are
    // empty (there is no block).
    void Prefetch() const
    {
        if (!block_)
            return;
        const char* b = static_cast<const char*>(block());
        __builtin_prefetch(b);
        __builtin_prefetch(b + 64);
    }

    // Bytes of the block (for memory accounting).
    size_t HeapBytes() const { return block_ ? bytesFor(end(N - 1), (block_ & kWide) != 0) : 0; }
    // Whether the block came from an arena (for tests).
    bool InArena() const { return (block_ & kInArena) != 0; }
    // The block when it came from an arena, else nullptr.
    const void* ArenaBlock() const { return InArena() ? block() : nullptr; }

private:
    // The low bits of block_ (blocks are 8-byte aligned) mark a block of an
    // arena and one with four-byte offsets.
    static constexpr uintptr_t kInArena = 1;
    static constexpr uintptr_t kWide = 2;
    static constexpr uintptr_t kTags = kInArena | kWide;
    static size_t bytesFor(size_t chars, bool wide) { return (wide ? 4 : 2) * size_t(N) + sizeof(char16_t) * chars; }
    void* block() const { return reinterpret_cast<void*>(block_ & ~kTags); }
    // End of text i (block_ set).
    uint32_t end(int i) const
    {
        if (block_ & kWide)
            return static_cast<const uint32_t*>(block())[i];
        return static_cast<const uint16_t*>(block())[i];
    }
    const char16_t* chars() const
    {
        return reinterpret_cast<const char16_t*>(static_cast<const char*>(block()) + N * (block_ & kWide ? 4 : 2));
    }
    void release()
    {
        if (block_ & kInArena)
            RecordArena::Free(block(), HeapBytes());
        else
            ::operator delete(block());
        block_ = 0;
    }
    void copyFrom(const PackedTexts& other)
    {
        block_ = 0;
        if (!other.block_)
            return;
        const size_t bytes = other.HeapBytes();
        void* copy = ::operator new(bytes);
        std::memcpy(copy, other.block(), bytes);
        block_ = reinterpret_cast<uintptr_t>(copy) | (other.block_ & kWide);
    }

    uintptr_t block_ = 0;
};

} // namespace qv
