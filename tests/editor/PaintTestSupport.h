#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace qv::test
{

// Number of pixels in rect (clipped to the image) whose colour lies within
// tolerance of c on every channel.
inline int CountColour(const QImage& image, QRect rect, QColor c, int tolerance = 40)
{
    rect = rect.intersected(image.rect());
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
                && std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// Pixels in rect that differ from the background colour bg.
inline int CountInk(const QImage& image, QRect rect, QColor bg)
{
    rect = rect.intersected(image.rect());
    return rect.width() * rect.height() - CountColour(image, rect, bg, 8);
}

inline QColor Rgb(unsigned c) { return QColor::fromRgb(c & 0xFFFFFF); }

} // namespace qv::test
