#pragma once

#include <QChar>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace qv
{

// An open-addressing hash table of array positions that answers "the lowest
// position whose key equals this one" without scanning the array. It stores
// positions only: the keys are read from the array through the callers'
// functions, so the table costs a few bytes per record.
//
// Only the first position of every key is kept. Positions must be added in
// ascending order (a rebuild visits the array from index 0; an append adds
// the new last position), which makes the kept position the lowest.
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
        if (slots_.empty())
            return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int32_t pos = slots_[i];
            if (pos < 0)
                return -1;
            if (isMatch(pos))
                return pos;
        }
    }

    // Adds pos unless a record with the same key is already kept.
    // sameKey(a, b) compares the keys of two positions; hashAt(p) hashes the
    // key of position p (used when the table grows).
    template <class SameKey, class HashAt> void Add(int32_t pos, uint64_t hash, SameKey sameKey, HashAt hashAt)
    {
        if ((used_ + 1) * 2 > slots_.size())
            grow(hashAt);
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const int32_t kept = slots_[i];
            if (kept < 0) {
                slots_[i] = pos;
                ++used_;
                return;
            }
            if (sameKey(kept, pos))
                return;
        }
    }

    // Makes room for records positions; only on an empty table.
    void Reserve(size_t records)
    {
        size_t cap = 16;
        while (cap < records * 2)
            cap *= 2;
        if (cap > slots_.size() && used_ == 0)
            slots_.assign(cap, -1);
    }

    size_t Count() const { return used_; }

    size_t MemoryBytes() const { return slots_.capacity() * sizeof(int32_t); }

private:
    template <class HashAt> void grow(HashAt hashAt)
    {
        std::vector<int32_t> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, -1);
        const size_t mask = slots_.size() - 1;
        for (const int32_t pos : old) {
            if (pos < 0)
                continue;
            size_t i = hashAt(pos) & mask;
            while (slots_[i] >= 0)
                i = (i + 1) & mask;
            slots_[i] = pos;
        }
    }

    std::vector<int32_t> slots_;
    size_t used_ = 0;
};

// Hash of a text under the program's ordinary equality (letter case
// ignored): code points are case-folded one by one, as the equality does, so
// texts that TextEquals calls equal hash equal.
inline uint64_t TextKeyHash(QStringView s)
{
    uint64_t h = 1469598103934665603ull;
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 128) {
            if (c >= 'A' && c <= 'Z')
                c += 32;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            c = QChar::toCaseFolded(QChar::surrogateToUcs4(static_cast<char16_t>(c), p[i + 1]));
            ++i;
        } else {
            c = QChar::toCaseFolded(c);
        }
        h ^= c;
        h *= 1099511628211ull;
    }
    // Final mix so that the low bits used by the table are well spread.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

inline uint64_t IntKeyHash(int32_t v)
{
    uint64_t h = static_cast<uint32_t>(v);
    h *= 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
    return h;
}

} // namespace qv
