/*
 * Keeps the code points behind the gap buffer in a heap block of char32_t whose size is clamped at
 * zero. A resize moves the kept prefix into a new block and zero-fills any added tail. Reads and
 * copies clip their counts to the arrays involved.
 */
#include "editor/MemoryBlockStorageWide.h"

#include "editor/TextChars.h"

#include <algorithm>
#include <cstring>

namespace qv
{

MemoryBlockStorageWide::MemoryBlockStorageWide(CharPos size)
    : Storage(std::make_unique_for_overwrite<char32_t[]>(static_cast<size_t>(std::max<CharPos>(size, 0))))
    , size_(std::max<CharPos>(size, 0))
{
}

// Always allocates a new block, even when n equals the current size.
void MemoryBlockStorageWide::setSize(CharPos n)
{
    n = std::max<CharPos>(n, 0);
    auto grown = std::make_unique_for_overwrite<char32_t[]>(static_cast<size_t>(n));
    const CharPos keep = std::min(n, size_);
    if (keep > 0)
        std::memcpy(grown.get(), Storage.get(), static_cast<size_t>(keep) * sizeof(char32_t));
    if (n > keep)
        std::memset(grown.get() + keep, 0, static_cast<size_t>(n - keep) * sizeof(char32_t));
    Storage = std::move(grown);
    size_ = n;
}

QString MemoryBlockStorageWide::StringValue(CharPos offset, CharPos n) const
{
    // Reads that start outside the array yield an empty string; a count running past the end is
    // cut to what remains.
    if (n <= 0 || offset < 0 || offset >= Size())
        return QString();
    return FromChars(Storage.get() + offset, std::min(n, Size() - offset));
}

void MemoryBlockStorageWide::setStringValue(CharPos offset, const char32_t* chars, CharPos count)
{
    if (count <= 0)
        return;
    std::memcpy(Storage.get() + offset, chars, static_cast<size_t>(count) * sizeof(char32_t));
}

void MemoryBlockStorageWide::Copy(const IBufferStorage& source, CharPos sourceOffset, CharPos destOffset, CharPos count)
{
    if (source.Size() == 0 || count <= 0)
        return;
    // Clipped to what the source holds after sourceOffset and what this array holds after
    // destOffset. memmove keeps the result correct when the source is this same array and the
    // ranges overlap.
    const CharPos n = std::min({ count, source.Size() - sourceOffset, Size() - destOffset });
    if (n <= 0)
        return;
    std::memmove(Storage.get() + destOffset, source.data() + sourceOffset, static_cast<size_t>(n) * sizeof(char32_t));
}

int MemoryBlockStorageWide::ByteAt(CharPos offset) const
{
    // Returns only the low 8 bits of the code point.
    return static_cast<int>(Storage[static_cast<size_t>(offset)] & 0xFF);
}

} // namespace qv
