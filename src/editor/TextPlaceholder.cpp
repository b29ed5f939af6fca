/*
 * Builds placeholders and gives them the strict interior test and the segment that a line lists
 * for them.
 */
#include "editor/TextPlaceholder.h"

namespace qv
{

TextPlaceholder::TextPlaceholder(int32_t offset, int32_t length, int32_t labelOffset, int32_t labelLength,
    Colour textColor, Colour backgroundColor, bool bold_, bool italic_, bool underline_)
    : DataRange(offset, length)
    , bold(bold_)
    , italic(italic_)
    , underline(underline_)
    , textRange(labelOffset, labelLength)
    , placeholderBackgroundColor(backgroundColor != 0 ? backgroundColor : kDefaultBackground)
    , mTextColor(textColor)
{
}

// Both ends are excluded: a placeholder with offset 5 and length 4 holds positions 6 to 8, but not
// 5 or 9.
bool TextPlaceholder::inRange(int32_t position) const { return offset() < position && position < EndOffset(); }

TextSegment TextPlaceholder::segment() const
{
    // A background of 0 means the segment paints nothing behind the label.
    return TextSegment(offset(), length(), TextSegment::kPlaceholder, mTextColor, 0, bold, italic, underline);
}

} // namespace qv
