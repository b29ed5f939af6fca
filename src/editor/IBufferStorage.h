#pragma once

#include "editor/EditorTypes.h"

#include <QString>

namespace qv
{

// A resizable array of characters addressed by character offset: the
// physical array behind the gap buffer. Offsets and counts are characters.
class IBufferStorage
{
public:
    virtual ~IBufferStorage() = default;

    // Resizes the array to n characters (new characters are U+0000).
    virtual void setSize(CharPos n) = 0;
    virtual CharPos Size() const = 0;
    // The text of at most n characters from offset (fewer past the end; empty
    // when offset is at or past the end). NUL characters are kept.
    virtual QString StringValue(CharPos offset, CharPos n) const = 0;
    // Overwrites count characters from offset with chars.
    virtual void setStringValue(CharPos offset, const char32_t* chars, CharPos count) = 0;
    // Copies count characters (clipped to both arrays) from source at
    // sourceOffset to this array at destOffset; source may be this array,
    // and the runs may overlap.
    virtual void Copy(const IBufferStorage& source, CharPos sourceOffset, CharPos destOffset, CharPos count) = 0;
    // The low-order byte of the code point at offset.
    virtual int ByteAt(CharPos offset) const = 0;
    // Direct read access to the characters.
    virtual const char32_t* data() const = 0;
    // Direct write access, for filling the array in one pass.
    virtual char32_t* data() = 0;
};

} // namespace qv
