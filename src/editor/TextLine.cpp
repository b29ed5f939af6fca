#include "editor/TextLine.h"

#include "editor/TextPlaceholder.h"

namespace qv
{

TextLine::TextLine(int32_t offset, int32_t length, int32_t delimiterLength_, int32_t tabWidth)
    : TextSegment(offset, length, kText, 0, 0, false, false, false)
    , delimiterLength(delimiterLength_)
{
    TabWidth(tabWidth);
}

void TextLine::TabWidth(int32_t count)
{
    TABCHAR = count > 0 ? QString(count, QLatin1Char(' ')) : QString();
    for (auto& w : words)
        w->width = -1;
}

} // namespace qv
