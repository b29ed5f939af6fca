#pragma once

#include <QString>
#include <cstdint>

namespace qv
{

// One stretch of styled text with a single character style: font, size in
// points, colour (&hRRGGBB; the top byte is ignored), bold, italic and
// underline.
struct StyledRun {
    QString Text;
    QString Font;
    float Size = 12.0f;
    uint32_t TextColor = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    // Same character style (the text is not compared); exact, letter case of
    // the font name included.
    bool SameAttributes(const StyledRun& other) const
    {
        return Font == other.Font && Size == other.Size && (TextColor & 0xFFFFFF) == (other.TextColor & 0xFFFFFF)
            && Bold == other.Bold && Italic == other.Italic && Underline == other.Underline;
    }
};

} // namespace qv
