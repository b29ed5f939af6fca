/*
 * Implements how an ActionButton gets its faces. SetPicture stores ready-made faces.
 * CreateStandardButtonWithImage paints the normal and pressed faces from an icon laid over the
 * bar's strips. GetWidth turns the pixel width into points with the scaleFactor the bar sets
 * before drawing.
 */
#include "ui/controls/ActionButton.h"

#include "util/gui/ResourcePictures.h"

#include <QPainter>

namespace qv
{

void ActionButton::SetPicture(const QImage& normal, const QImage& down, const QImage& over)
{
    pPictureNormal = normal;
    pPictureDown = down;
    pPictureOver = over;
    pWidth = normal.width();
}

int ActionButton::GetWidth() const
{
    if (scaleFactor > 1)
        return static_cast<int>(pWidth / scaleFactor);
    return pWidth;
}

void ActionButton::CreateStandardButtonWithImage(const QImage& image, int width)
{
    // pWidth is set first because sideLines and both face loops read it; a 24-pixel icon with
    // width 0 gives a 34-pixel face.
    pWidth = width > 0 ? width : image.width() + 10;
    const bool tall = image.height() > 20;
    const Picture strip = tall ? ResourcePictures::background_2x() : ResourcePictures::ActionBar();
    const Picture down = ResourcePictures::actionbar_down();
    // Without a strip picture the face is only as tall as the icon.
    const int H = strip ? strip->height() : image.height();
    const auto sideLines = [&](QPainter& p) {
        p.setPen(QColor::fromRgb(0xCACACA));
        p.drawLine(pWidth - 1, 0, pWidth - 1, H);
        p.drawLine(0, 0, 0, H);
    };

    pPictureNormal = QImage(pWidth, H, QImage::Format_ARGB32_Premultiplied);
    pPictureNormal.fill(Qt::transparent);
    {
        QPainter p(&pPictureNormal);
        // The strip is tiled until it passes the face's right edge, and the width check keeps the
        // loop's step above zero.
        if (strip && strip->width() > 0)
            for (int x = 0; x <= pWidth; x += strip->width())
                p.drawImage(x, 0, *strip);
        p.drawImage((pWidth - image.width()) / 2, (H - image.height()) / 2 - (tall ? 2 : 0), image);
        sideLines(p);
    }

    pPictureDown = QImage(pWidth, H, QImage::Format_ARGB32_Premultiplied);
    pPictureDown.fill(Qt::transparent);
    {
        QPainter p(&pPictureDown);
        if (down && down->width() > 0)
            for (int x = 0; x <= pWidth; x += down->width())
                p.drawImage(QRect(x, 0, down->width(), down->height() * 2), *down);
        p.drawImage((pWidth - image.width()) / 2, (H - image.height()) / 2, image);
        sideLines(p);
    }
}

} // namespace qv
