#pragma once

#include "editor/EditorTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <array>
#include <memory>

class QPainter;

namespace qv
{

// The drawing state the editor's painting works with: a QPainter (or none,
// for measuring only) plus the current text font, size and style, fore
// colour and pen size, in the device pixels of whatever is painted on.
//
// TextSize is a pixel size; the font metrics of the four bold/italic
// variants are kept until the font or the size changes, so measuring a word
// costs one advance computation. Text heights and ascents are whole pixels,
// so rows of text stack without gaps; widths are exact (real numbers).
// Coordinates are real numbers everywhere and turned into whole pixels by
// Px() where a rectangle is filled or a string drawn.
//
// The painter is not owned and must outlive the object. Nothing here fails:
// drawing without a painter does nothing.
class EditorGraphics
{
public:
    // size: the painted area in device pixels (Width, Height).
    EditorGraphics(QPainter* painter, QSize size);
    // Measuring only: nothing is drawn.
    EditorGraphics();

    // Turns a font name and a pixel size (0: the font's own default size)
    // into a font; the editor control installs its own, which knows the
    // desktop's font names. The default takes the name as a family, the
    // system's fixed-width font for an empty name.
    using FontResolver = QFont (*)(const QString& name, int32_t pixelSize, bool bold);
    static void SetFontResolver(FontResolver resolver);

    // The rounding of real coordinates to pixels used throughout the editor.
    static int Px(double v);

    QPainter* painter() const { return painter_; }
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    // The columns a paint is to cover, [left, right) in device pixels: what
    // is drawn outside them is clipped away, so painting may skip it. The
    // whole width unless set; setting it clips the painter to it as well.
    void setPaintSpan(int left, int right);
    void clearPaintSpan();
    bool HasPaintSpan() const { return spanRight_ >= 0; }
    int PaintLeft() const { return spanRight_ < 0 ? 0 : spanLeft_; }
    int PaintRight() const { return spanRight_ < 0 ? Width() : spanRight_; }

    const QString& TextFont() const { return family_; }
    void setTextFont(const QString& family);
    double TextSize() const { return size_px_; }
    void setTextSize(double pixels);
    // The whole pixel size the font is made with (0: its default size): the
    // size under which measured widths are cached.
    int32_t SizeKey() const;
    bool Bold() const { return bold_; }
    void setBold(bool on) { bold_ = on; }
    bool Italic() const { return italic_; }
    void setItalic(bool on) { italic_ = on; }
    bool Underline() const { return underline_; }
    void setUnderline(bool on) { underline_ = on; }
    Colour ForeColor() const { return fore_; }
    void setForeColor(Colour c) { fore_ = c; }
    // Pen width and height for lines and outlines (PenWidth = PenHeight here).
    void setPenSize(int pixels) { pen_ = pixels < 1 ? 1 : pixels; }

    // Width in pixels of text in the current font and style.
    double StringWidth(const QString& text) const;
    // Ascent and height of the current font, rounded up to whole pixels.
    int TextAscent() const;
    int TextHeight() const;
    // The font for the current style (underline included).
    QFont currentFont() const;

    // Draws text with its baseline at y.
    void DrawString(const QString& text, double x, double y);
    void FillRect(double x, double y, double w, double h);
    void DrawRect(double x, double y, double w, double h);
    void FillRoundRect(double x, double y, double w, double h, double arcW, double arcH);
    void DrawRoundRect(double x, double y, double w, double h, double arcW, double arcH);
    void DrawLine(double x1, double y1, double x2, double y2);
    // At its own size, or into a destination rectangle from a source one.
    void DrawPicture(const QImage& picture, double x, double y);
    void DrawPicture(
        const QImage& picture, double x, double y, double w, double h, double sx, double sy, double sw, double sh);

    static QColor ToQColor(Colour c) { return QColor::fromRgb(c & 0xFFFFFF); }

    // A font of one name, size and style with its metrics.
    struct FontEntry {
        QFont font;
        QFontMetricsF metrics;
    };

private:
    const FontEntry& variant() const;

    QPainter* painter_ = nullptr;
    QSize size_;
    QString family_;
    double size_px_ = 12;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    Colour fore_ = 0;
    int pen_ = 1;
    int spanLeft_ = 0;
    int spanRight_ = -1;
    // Indexed by bold + 2 * italic; reset when the font or size changes.
    mutable std::array<std::shared_ptr<const FontEntry>, 4> variants_;
};

} // namespace qv
