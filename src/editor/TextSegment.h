#pragma once

#include "editor/EditorTypes.h"
#include "framework/SegmentPool.h"

#include <vector>

namespace qv
{

// A styled run inside one line: a word, a space, a tab, a line end, a run
// coloured by the highlighter, or a placeholder. Offsets of segments made for
// a line are relative to the start of that line.
//
// A plain value of 12 bytes (no virtual table, nothing on the heap): the
// highlighter makes millions of them for a large text, and on a large text
// the memory they take is most of what highlighting costs. A segment keeps
// its pair of colours (24 bits each, &hRRGGBB) as a number in a table of
// the pairs in use, shared by all segments and never shrinking; what
// painting measures (widths, the font they were taken with) is kept by the
// line, not here.
class TextSegment
{
public:
    enum Kind : uint8_t { kText = 0, kSpace = 1, kTab = 2, kLineEnd = 3, kPlaceholder = 4 };

    TextSegment()
        : mColours(0)
        , Type(kText)
        , bold(false)
        , italic(false)
        , underline(false)
    {
    }
    TextSegment(int32_t offset, int32_t length, int32_t type, Colour textColor, Colour backgroundColor, bool bold_,
        bool italic_, bool underline_)
        : mOffset(offset)
        , mLength(length)
        , mColours(ColourIndex(textColor, backgroundColor))
        , Type(static_cast<uint32_t>(type) & 7)
        , bold(bold_)
        , italic(italic_)
        , underline(underline_)
    {
    }

    int32_t offset() const { return mOffset; }
    void setOffset(int32_t value) { mOffset = value; }
    int32_t length() const { return mLength; }
    void setLength(int32_t value) { mLength = value; }
    int32_t EndOffset() const { return mOffset + mLength; }
    bool inRange(int32_t position) const { return mOffset <= position && position < mOffset + mLength; }

    // Keeps the first n characters and returns the rest, in the same style
    // (0 < n < length).
    TextSegment SplitAtLength(int32_t n)
    {
        TextSegment rest = *this;
        rest.mOffset += n;
        rest.mLength -= n;
        mLength = n;
        return rest;
    }

    Colour textColor() const;
    Colour backgroundColor() const;
    bool hasBackgroundColor() const { return backgroundColor() != 0; }

private:
    // The number of the pair (text colour, background colour) in the table
    // of pairs, entered there when new.
    static uint32_t ColourIndex(Colour text, Colour background);

    int32_t mOffset = 0;
    int32_t mLength = 0;
    uint32_t mColours : 26;

public:
    // One of Kind.
    uint32_t Type : 3;
    bool bold : 1;
    bool italic : 1;
    bool underline : 1;
};

static_assert(sizeof(TextSegment) == 12, "a segment stays a compact plain value");

// The styled runs of one line, held by value (a placeholder appears here as
// a plain segment of kind 4; the placeholder itself is in the line's
// placeholder list). Kept in the segment pool's reused blocks.
using SegmentList = std::vector<TextSegment, SegmentAllocator<TextSegment>>;

} // namespace qv
