#include "editor/TextSegment.h"

namespace qv
{

TextSegment::TextSegment()
    : TextSegment(0, 0, kText, 0, 0, false, false, false)
{
}

TextSegment::TextSegment(int32_t offset, int32_t length, int32_t type, Colour textColor, Colour backgroundColor,
    bool bold_, bool italic_, bool underline_)
    : DataRange(offset, length)
    , Type(type)
    , bold(bold_)
    , italic(italic_)
    , underline(underline_)
    , mTextColor(textColor)
    , mBackgroundColor(backgroundColor)
    , mHasBackgroundColor(backgroundColor != 0)
{
}

void TextSegment::copyStyleTo(TextSegment& other) const
{
    other.mBackgroundColor = mBackgroundColor;
    other.bold = bold;
    other.mHasBackgroundColor = mHasBackgroundColor;
    other.italic = italic;
    other.mLastFont = mLastFont;
    other.mLastSize = mLastSize;
    other.mTextColor = mTextColor;
    other.Type = Type;
    other.underline = underline;
    other.width = width;
}

std::shared_ptr<TextSegment> TextSegment::Clone() const
{
    auto copy = std::make_shared<TextSegment>();
    copyStyleTo(*copy);
    copy->setOffset(offset());
    copy->setLength(length());
    return copy;
}

std::shared_ptr<TextSegment> TextSegment::SplitAtLength(int32_t n)
{
    auto rest = Clone();
    rest->setOffset(rest->offset() + n);
    rest->setLength(length() - n);
    rest->width = -1;
    setLength(n);
    width = -1;
    return rest;
}

} // namespace qv
