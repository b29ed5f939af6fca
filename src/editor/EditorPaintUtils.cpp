/*
 * Colour arithmetic on packed RRGGBB values, each channel clamped to 0 to 255 on the way back.
 * Also splits image-plus-mask pictures into one picture with alpha, builds the trail marker lazily
 * and keeps it in a function-local static, and counts shared leading characters by code point.
 */
#include "editor/EditorPaintUtils.h"

#include "editor/TextChars.h"
#include "framework/TextCompare.h"

#include <algorithm>

namespace qv::EditorPaintUtils
{

namespace
{

Colour Channels(int r, int g, int b)
{
    // The clamp stops a borrow into the next channel: DarkenColor(0x102030, 0x20) gives 0x000010.
    return (static_cast<Colour>(std::clamp(r, 0, 255)) << 16) | (static_cast<Colour>(std::clamp(g, 0, 255)) << 8)
        | static_cast<Colour>(std::clamp(b, 0, 255));
}

int Red(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(Colour c) { return static_cast<int>(c & 0xFF); }

PictureSource& TrailSource()
{
    static PictureSource source = nullptr;
    return source;
}

std::shared_ptr<QImage>& TrailMarker()
{
    static std::shared_ptr<QImage> picture;
    return picture;
}

} // namespace

Colour DarkenColor(Colour c, int amount) { return Channels(Red(c) - amount, Green(c) - amount, Blue(c) - amount); }

Colour LightenColor(Colour c, int amount) { return Channels(Red(c) + amount, Green(c) + amount, Blue(c) + amount); }

Colour InvertColor(Colour c) { return Channels(255 - Red(c), 255 - Green(c), 255 - Blue(c)); }

std::shared_ptr<QImage> SplitMaskedPicture(const std::shared_ptr<QImage>& picture)
{
    if (!picture || picture->isNull())
        return nullptr;
    // An odd width drops its last column; a picture one pixel wide still gets a 1-pixel result,
    // left transparent.
    const int half = picture->width() / 2;
    const int height = picture->height();
    // Converting to RGB32 lets every row be read as QRgb words, whatever the source format.
    const QImage source = picture->convertToFormat(QImage::Format_RGB32);
    auto out = std::make_shared<QImage>(std::max(1, half), std::max(1, height), QImage::Format_ARGB32);
    out->fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out->scanLine(y));
        for (int x = 0; x < half; ++x) {
            // A mask pixel's lightness is its transparency.
            const int alpha = 255 - qGray(in[half + x]);
            const QRgb c = in[x];
            row[x] = qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
        }
    }
    return out;
}

void SetTrailMarkerSource(PictureSource source) { TrailSource() = source; }

std::shared_ptr<QImage> FoldedTrailMarkerImage()
{
    std::shared_ptr<QImage>& cached = TrailMarker();
    // Only a successful split is kept; a null result leaves the cache empty, so the source is
    // asked again next call.
    if (!cached && TrailSource())
        cached = SplitMaskedPicture(TrailSource()());
    return cached;
}

int CommonPrefixLength(const QString& a, const QString& b)
{
    // Working on code points keeps a surrogate pair together as one character, so a shared leading
    // emoji counts 1, not 2.
    const std::u32string x = ToChars(a);
    const std::u32string y = ToChars(b);
    const size_t n = std::min(x.size(), y.size());
    int same = 0;
    for (size_t i = 0; i < n; ++i) {
        const QString cx = QString::fromUcs4(&x[i], 1);
        const QString cy = QString::fromUcs4(&y[i], 1);
        // The count stops at the first pair of characters that TextEquals finds different.
        if (!TextEquals(cx, cy))
            break;
        ++same;
    }
    return same;
}

} // namespace qv::EditorPaintUtils
