#include "editor/TextPlaceholder.h"

namespace qv
{

TextPlaceholder::TextPlaceholder(int32_t offset, int32_t length, int32_t labelOffset, int32_t labelLength,
    Colour textColor, Colour backgroundColor, bool bold_, bool italic_, bool underline_)
    : TextSegment(offset, length, kPlaceholder, textColor, 0, bold_, italic_, underline_)
    , textRange(labelOffset, labelLength)
    , placeholderBackgroundColor(backgroundColor != 0 ? backgroundColor : kDefaultBackground)
{
}

bool TextPlaceholder::inRange(int32_t position) const { return offset() < position && position < EndOffset(); }

std::shared_ptr<TextSegment> TextPlaceholder::Clone() const
{
    auto copy = std::make_shared<TextPlaceholder>(offset(), length(), textRange.offset(), textRange.length(),
        mTextColor, mBackgroundColor, bold, italic, underline);
    copy->mLastFont = mLastFont;
    copy->mLastSize = mLastSize;
    copy->Type = Type;
    copy->width = width;
    copy->placeholderBackgroundColor = placeholderBackgroundColor;
    return copy;
}

} // namespace qv
