#include "editor/TextSegment.h"

#include <mutex>
#include <unordered_map>

namespace qv
{

namespace
{

struct ColourPair {
    Colour text = 0;
    Colour background = 0;
};

// Every pair in use, entered once and never moved or changed, so a segment
// reads its colours without a lock. Entry 0 is black on none.
constexpr uint32_t kCapacity = 1u << 20;
ColourPair gPairs[kCapacity];
std::mutex gLock;

uint64_t Key(Colour text, Colour background) { return (uint64_t(text) << 32) | background; }

uint32_t Enter(uint64_t key)
{
    static std::unordered_map<uint64_t, uint32_t> index { { 0, 0 } };
    const std::lock_guard<std::mutex> hold(gLock);
    if (const auto it = index.find(key); it != index.end())
        return it->second;
    const auto n = static_cast<uint32_t>(index.size());
    // A table full of distinct colours (a million pairs) draws the rest
    // black.
    if (n >= kCapacity)
        return 0;
    gPairs[n] = ColourPair { Colour(key >> 32), Colour(key & 0xFFFFFFFF) };
    index.emplace(key, n);
    return n;
}

} // namespace

uint32_t TextSegment::ColourIndex(Colour text, Colour background)
{
    // The few pairs a thread uses over and over answer from its own small
    // table, without the lock.
    struct Recent {
        uint64_t key = ~uint64_t(0);
        uint32_t index = 0;
    };
    thread_local Recent recent[16];
    const uint64_t key = Key(text & 0xFFFFFF, background & 0xFFFFFF);
    Recent& slot = recent[(key ^ (key >> 29) ^ (key >> 7)) & 15];
    if (slot.key != key) {
        slot.index = Enter(key);
        slot.key = key;
    }
    return slot.index;
}

Colour TextSegment::textColor() const { return gPairs[mColours].text; }

Colour TextSegment::backgroundColor() const { return gPairs[mColours].background; }

} // namespace qv
