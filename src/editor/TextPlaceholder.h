#pragma once

#include "editor/DataRange.h"
#include "editor/TextSegment.h"

namespace qv
{

// A placeholder found in a line: it covers the whole matched text and carries
// the range of its label inside it (textRange, in the placeholder's own
// coordinates). Drawn as its label on a rounded box of
// placeholderBackgroundColor. A caret at either end is not inside it. The
// line's segment list holds a plain kind-4 segment for it (segment()).
class TextPlaceholder : public DataRange
{
public:
    // A background of 0 gives the box the default &hE9EFFA.
    TextPlaceholder(int32_t offset, int32_t length, int32_t labelOffset, int32_t labelLength, Colour textColor,
        Colour backgroundColor, bool bold, bool italic, bool underline);

    bool inRange(int32_t position) const override;
    // The segment that stands for the placeholder in the line's list.
    TextSegment segment() const;

    Colour textColor() const { return mTextColor; }
    // A placeholder's box has its own colour; its text has no background.
    Colour backgroundColor() const { return 0; }

    int32_t Type = TextSegment::kPlaceholder;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    DataRange textRange;
    Colour placeholderBackgroundColor = 0;

    static constexpr Colour kDefaultBackground = 0xE9EFFA;

private:
    Colour mTextColor = 0;
};

} // namespace qv
