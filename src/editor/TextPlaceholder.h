#pragma once

#include "editor/TextSegment.h"

namespace qv
{

// A placeholder found in a line: it covers the whole matched text and carries
// the range of its label inside it (textRange, in the placeholder's own
// coordinates). Drawn as its label on a rounded box of
// placeholderBackgroundColor. A caret at either end is not inside it.
class TextPlaceholder : public TextSegment
{
public:
    // A background of 0 gives the box the default &hE9EFFA.
    TextPlaceholder(int32_t offset, int32_t length, int32_t labelOffset, int32_t labelLength, Colour textColor,
        Colour backgroundColor, bool bold, bool italic, bool underline);

    bool inRange(int32_t position) const override;
    std::shared_ptr<TextSegment> Clone() const override;

    DataRange textRange;
    Colour placeholderBackgroundColor = 0;

    static constexpr Colour kDefaultBackground = 0xE9EFFA;
};

} // namespace qv
