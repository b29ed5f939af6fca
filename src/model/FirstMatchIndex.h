#pragma once

#include "framework/TextCompare.h"
#include "framework/LargePageAllocator.h"

#include <QChar>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qv
{

// An open-addressing hash table of array positions that answers "the lowest
// position whose key equals this one" without scanning the array. It stores
// positions and the low 32 bits of their keys' hashes only: the keys are
// read from the array through the callers' functions, and only for an entry
// whose hash bits match, so a lookup rarely reads a record other than the
// one it finds (on a large list, reading records is what costs). The table
// costs a few bytes per record.
//
// Only the first position of every key is kept, with a mark when a later
// position has the same key. A rebuild adds the positions in ascending order;
// a position added later replaces a higher one kept for the same key, so the
// kept position is always the lowest added. Take removes a record's entry
// when its key is about to change (the caller then adds it under the new
// key), which keeps the table true through key edits without a rebuild.
//
// Keys that are equal must hash equal (see TextKeyHash, IntKeyHash).
class FirstMatchIndex
{
public:
    void Clear()
    {
        slots_.clear();
        used_ = 0;
    }

    // Position of the first record whose key equals the query, or -1.
    // isMatch(pos) tells whether the record at pos has the query's key.
    template <class IsMatch> int32_t Find(uint64_t hash, IsMatch isMatch) const
    {
        bool more = false;
        return Find(hash, isMatch, more);
    }
    // The same, also telling whether a later record has the query's key.
    template <class IsMatch> int32_t Find(uint64_t hash, IsMatch isMatch, bool& more) const
    {
        more = false;
        if (slots_.empty())
            return -1;
        const size_t mask = slots_.size() - 1;
        const uint32_t bits = static_cast<uint32_t>(hash);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot s = slots_[i];
            if (s.v == kEmpty)
                return -1;
            if (s.bits == bits && isMatch(posOf(s.v))) {
                more = s.v != posOf(s.v);
                return posOf(s.v);
            }
        }
    }

    // Adds pos, whose key hashes to hash: kept when no record with the same
    // key is, or in place of a higher position with that key. sameKey(a, b)
    // compares the keys of two positions. True when a record with the same
    // key was there already.
    template <class SameKey> bool Add(int32_t pos, uint64_t hash, SameKey sameKey)
    {
        return add(pos, hash, [&](Slot& s) {
            if (!sameKey(posOf(s.v), pos))
                return Outcome::Next;
            s.v = std::min(posOf(s.v), pos) | kMoreWithKey;
            return Outcome::SameKey;
        }) == Outcome::SameKey;
    }

    // Removes the entry of the record that isThis(pos) names, found under
    // the hash of its current key, and gives its position. -1 when it cannot
    // be taken out alone: it is not kept (an earlier record has its key), or
    // a later record shares its key and would have to be found by a scan.
    // The table is then unchanged; the caller rebuilds it.
    template <class IsThis> int32_t Take(uint64_t hash, IsThis isThis)
    {
        if (slots_.empty())
            return -1;
        const size_t mask = slots_.size() - 1;
        const uint32_t bits = static_cast<uint32_t>(hash);
        size_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            const Slot s = slots_[i];
            if (s.v == kEmpty)
                return -1;
            if (s.bits == bits && isThis(posOf(s.v))) {
                if (s.v != posOf(s.v))
                    return -1;
                break;
            }
        }
        const int32_t pos = slots_[i].v;
        // Linear probing: close the gap by moving back every later entry of
        // the cluster whose home slot does not lie between the gap and it.
        for (size_t j = (i + 1) & mask; slots_[j].v != kEmpty; j = (j + 1) & mask) {
            const size_t home = slots_[j].bits & mask;
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = { kEmpty, 0 };
        --used_;
        return pos;
    }

    // Asks the processor to fetch the home slot of hash ahead of a Find or
    // Add: a loop over many keys hashes a few, prefetches, then looks them
    // up, so the table's cache misses overlap instead of adding up.
    void Prefetch(uint64_t hash) const
    {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }

    // Makes room for records positions at once, so that adding that many
    // never grows the table step by step (each step moves every entry).
    void Reserve(size_t records)
    {
        size_t cap = 16;
        while (cap < records * 2)
            cap *= 2;
        if (cap <= slots_.size())
            return;
        if (used_ == 0)
            slots_.assign(cap, Slot {});
        else
            rehash(cap);
    }

    size_t Count() const { return used_; }

    size_t MemoryBytes() const { return slots_.capacity() * sizeof(Slot); }

private:
    // v holds kEmpty or a position, with the top bit set when a later
    // position shares its key (positions stay below 2^31 - 1, so a marked
    // position never equals kEmpty); bits, the low bits of its key's hash
    // (the table never has 2^32 slots, so they give the home slot too).
    static constexpr int32_t kEmpty = -1;
    static constexpr int32_t kMoreWithKey = INT32_MIN;
    struct Slot {
        int32_t v = kEmpty;
        uint32_t bits = 0;
    };
    static int32_t posOf(int32_t v) { return v & INT32_MAX; }

    // Adds pos under hash in the first empty slot of its cluster (New),
    // unless onMeet(slot), asked for each slot with the same hash bits on
    // the way, ends the search (SameKey) instead of Next.
    enum class Outcome { New, SameKey, Next };
    template <class OnMeet> Outcome add(int32_t pos, uint64_t hash, OnMeet onMeet)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        const uint32_t bits = static_cast<uint32_t>(hash);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.v == kEmpty) {
                s = { pos, bits };
                ++used_;
                return Outcome::New;
            }
            if (s.bits == bits) {
                const Outcome o = onMeet(s);
                if (o != Outcome::Next)
                    return o;
            }
        }
    }

    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }
    using Slots = std::vector<Slot, LargePageAllocator<Slot>>;
    void rehash(size_t cap)
    {
        Slots old;
        old.swap(slots_);
        slots_.assign(cap, Slot {});
        const size_t mask = slots_.size() - 1;
        for (const Slot s : old) {
            if (s.v == kEmpty)
                continue;
            size_t i = s.bits & mask;
            while (slots_[i].v != kEmpty)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    Slots slots_;
    size_t used_ = 0;
};

// Hash of a text under the program's ordinary equality (letter case
// ignored): texts that TextEquals calls equal hash equal. TextEquals compares
// position by position, each unit case-folded (the second unit of a
// surrogate pair as the pair's character), so the hash takes the same folds,
// four positions to a 64-bit word: a word of ASCII units is folded at once.
namespace text_units
{
// The folds of count (1 to 4) positions from i as one word.
inline uint64_t FoldedUnits(const char16_t* p, qsizetype i, qsizetype count)
{
    uint64_t w = 0;
    for (qsizetype k = 0; k < count; ++k)
        w |= FoldedUnit(p, i + k) << (16 * k);
    return w;
}
} // namespace text_units

namespace text_units
{
inline constexpr uint64_t kHashMul = 0x9E3779B97F4A7C15ull;
inline constexpr uint64_t HashStart(uint64_t length) { return 0x2545F4914F6CDD1Dull ^ (length * kHashMul); }
// Final mix so that the low bits used by the table are well spread.
inline constexpr uint64_t HashFinish(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}
} // namespace text_units

inline uint64_t TextKeyHash(QStringView s)
{
    using namespace text_units;
    constexpr uint64_t kMul = kHashMul;
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    uint64_t h = HashStart(static_cast<uint64_t>(n));
    auto mix = [&](uint64_t w) { h = (((h << 23) | (h >> 41)) ^ w) * kMul; };
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint64_t w = Load4(p + i);
        mix(w & kNotAscii ? FoldedUnits(p, i, 4) : AsciiLower(w));
    }
    if (i < n) {
        uint64_t w = 0;
        std::memcpy(&w, p + i, sizeof(char16_t) * static_cast<size_t>(n - i));
        mix(w & kNotAscii ? FoldedUnits(p, i, n - i) : AsciiLower(w));
    }
    return HashFinish(h);
}

// TextKeyHash of the empty text.
inline constexpr uint64_t kEmptyTextKeyHash = text_units::HashFinish(text_units::HashStart(0));

inline uint64_t IntKeyHash(int32_t v)
{
    uint64_t h = static_cast<uint32_t>(v);
    h *= 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
    return h;
}

} // namespace qv
