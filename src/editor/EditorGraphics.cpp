/*
 * Implements the editor's drawing state over an optional QPainter. Fonts come from one resolver
 * for the whole process and are cached for the whole process by family, pixel size, bold and
 * italic. Each graphics also keeps the style variants it has used until its family or size
 * changes. Underline is added per draw, not cached. Every drawing call returns quietly without a
 * painter and turns real coordinates into pixels with Px, so positions and sizes round down.
 */
#include "editor/EditorGraphics.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qv
{

EditorGraphics::EditorGraphics(QPainter* painter, QSize size)
    : painter_(painter)
    , size_(size)
{
}

EditorGraphics::EditorGraphics()
    : EditorGraphics(nullptr, QSize())
{
}

namespace
{

QFont DefaultFont(const QString& name, int32_t pixelSize, bool bold)
{
    // An empty name gives the system's fixed-width font; a pixelSize of 0 keeps the font's default
    // size.
    QFont f = name.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(name);
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

EditorGraphics::FontResolver& Resolver()
{
    // A function-local static, so the default is in place from the first use.
    static EditorGraphics::FontResolver resolver = &DefaultFont;
    return resolver;
}

// Fonts and their metrics by name, size and style, for every graphics of the
// run: finding a desktop font is costly, and each paint makes a new graphics.
QHash<QString, std::shared_ptr<const EditorGraphics::FontEntry>>& FontCache()
{
    static QHash<QString, std::shared_ptr<const EditorGraphics::FontEntry>> cache;
    return cache;
}

} // namespace

void EditorGraphics::SetFontResolver(FontResolver resolver)
{
    // Passing nullptr restores the default resolver instead of leaving none.
    if (!resolver)
        resolver = &DefaultFont;
    if (Resolver() == resolver)
        return;
    Resolver() = resolver;
    // The cached fonts came from the old resolver, so they are dropped; a graphics that already
    // holds variants keeps those entries.
    FontCache().clear();
}

// Floor, not round: -0.5 becomes -1 and 2.9 becomes 2.
int EditorGraphics::Px(double v) { return static_cast<int>(std::floor(v)); }

void EditorGraphics::setPaintSpan(int left, int right)
{
    spanLeft_ = left;
    // A right edge left of left gives an empty span and a clip of width 0, never a negative width.
    spanRight_ = std::max(left, right);
    if (painter_)
        painter_->setClipRect(QRect(left, 0, spanRight_ - left, Height()));
}

void EditorGraphics::clearPaintSpan()
{
    spanLeft_ = 0;
    // A right edge of -1 marks no span; HasPaintSpan, PaintLeft and PaintRight test it.
    spanRight_ = -1;
    if (painter_)
        painter_->setClipping(false);
}

void EditorGraphics::setTextFont(const QString& family)
{
    if (family == family_)
        return;
    family_ = family;
    // Only this object's variants are dropped; the shared cache keeps its entries for other
    // families and sizes.
    variants_ = {};
}

void EditorGraphics::setTextSize(double pixels)
{
    if (pixels == size_px_)
        return;
    size_px_ = pixels;
    variants_ = {};
}

// lround turns 12.4 into 12 and 12.5 into 13; a negative size gives 0, which DefaultFont treats as
// the font's default size.
int32_t EditorGraphics::SizeKey() const { return std::max(0, static_cast<int32_t>(std::lround(size_px_))); }

const EditorGraphics::FontEntry& EditorGraphics::variant() const
{
    // Slot index: plain 0, bold 1, italic 2, both 3.
    std::shared_ptr<const FontEntry>& v = variants_[(bold_ ? 1 : 0) + (italic_ ? 2 : 0)];
    if (!v) {
        // The key's parts are separated by a unit-separator character, so the family name and the
        // size cannot run together.
        const QString key = QStringLiteral("%1\x1f%2\x1f%3%4").arg(family_).arg(SizeKey()).arg(bold_).arg(italic_);
        auto& cached = FontCache()[key];
        if (!cached) {
            QFont f = Resolver()(family_, SizeKey(), bold_);
            f.setItalic(italic_);
            // The cached font never carries underline; currentFont adds it, so one entry serves
            // plain and underlined text.
            f.setUnderline(false);
            cached = std::make_shared<const FontEntry>(FontEntry { f, QFontMetricsF(f) });
        }
        v = cached;
    }
    return *v;
}

QFont EditorGraphics::currentFont() const
{
    QFont f = variant().font;
    if (underline_)
        f.setUnderline(true);
    return f;
}

double EditorGraphics::StringWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    return variant().metrics.horizontalAdvance(text);
}

// Rounded up: an ascent of 11.2 becomes 12.
int EditorGraphics::TextAscent() const { return static_cast<int>(std::ceil(variant().metrics.ascent())); }

int EditorGraphics::TextHeight() const { return static_cast<int>(std::ceil(variant().metrics.height())); }

void EditorGraphics::DrawString(const QString& text, double x, double y)
{
    if (!painter_ || text.isEmpty())
        return;
    painter_->setFont(currentFont());
    painter_->setPen(ToQColor(fore_));
    painter_->drawText(QPoint(Px(x), Px(y)), text);
}

void EditorGraphics::FillRect(double x, double y, double w, double h)
{
    // A width or height of 0 or less draws nothing.
    if (!painter_ || w <= 0 || h <= 0)
        return;
    painter_->fillRect(QRect(Px(x), Px(y), Px(w), Px(h)), ToQColor(fore_));
}

void EditorGraphics::DrawRect(double x, double y, double w, double h)
{
    if (!painter_ || w < 1 || h < 1)
        return;
    // The outline lies inside the rectangle, as a fill of the same size would.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setPen(QPen(ToQColor(fore_), pen_));
    painter_->setBrush(Qt::NoBrush);
    const int p = pen_;
    // The pen is centred on the path, so insetting by half its width keeps the stroke inside: a
    // pen of 2 on a 10 by 10 rectangle strokes a path from 1 to 9.
    painter_->drawRect(QRectF(Px(x) + p / 2.0, Px(y) + p / 2.0, Px(w) - p, Px(h) - p));
}

void EditorGraphics::FillRoundRect(double x, double y, double w, double h, double arcW, double arcH)
{
    if (!painter_ || w <= 0 || h <= 0)
        return;
    // Antialiasing is switched on only for the curved corners and back off afterwards.
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(ToQColor(fore_));
    // arcW and arcH are full arc sizes; drawRoundedRect takes radii, hence the halving.
    painter_->drawRoundedRect(QRectF(Px(x), Px(y), Px(w), Px(h)), arcW / 2, arcH / 2);
    painter_->setBrush(Qt::NoBrush);
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

void EditorGraphics::DrawRoundRect(double x, double y, double w, double h, double arcW, double arcH)
{
    if (!painter_ || w < 1 || h < 1)
        return;
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setPen(QPen(ToQColor(fore_), pen_));
    painter_->setBrush(Qt::NoBrush);
    const double p = pen_;
    painter_->drawRoundedRect(QRectF(Px(x) + p / 2, Px(y) + p / 2, Px(w) - p, Px(h) - p), arcW / 2, arcH / 2);
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

void EditorGraphics::DrawLine(double x1, double y1, double x2, double y2)
{
    if (!painter_)
        return;
    painter_->setRenderHint(QPainter::Antialiasing, false);
    // Square caps make the end points part of the drawn line.
    painter_->setPen(QPen(ToQColor(fore_), pen_, Qt::SolidLine, Qt::SquareCap));
    painter_->drawLine(QPoint(Px(x1), Px(y1)), QPoint(Px(x2), Px(y2)));
}

void EditorGraphics::DrawPicture(const QImage& picture, double x, double y)
{
    if (!painter_ || picture.isNull())
        return;
    painter_->drawImage(QPoint(Px(x), Px(y)), picture);
}

void EditorGraphics::DrawPicture(
    const QImage& picture, double x, double y, double w, double h, double sx, double sy, double sw, double sh)
{
    if (!painter_ || picture.isNull())
        return;
    // Both rectangles are rounded down; when their sizes differ, the picture is scaled.
    painter_->drawImage(QRect(Px(x), Px(y), Px(w), Px(h)), picture, QRect(Px(sx), Px(sy), Px(sw), Px(sh)));
}

} // namespace qv
