#include "ui/controls/cAppIcon.h"

#include <QPainter>

namespace qv
{

cAppIcon::cAppIcon(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage cAppIcon::MaskedIcon()
{
    // The shared icon picture is never changed: the masked copy is kept
    // here, made again only when the pictures behind it change (a file that
    // was missing turns up).
    static QImage masked;
    static const QImage* madeFrom = nullptr;
    static const QImage* maskFrom = nullptr;
    const Picture icon = ResourcePictures::AppIcon();
    if (!icon)
        return QImage();
    const Picture mask = ResourcePictures::AppIconMask();
    if (madeFrom == icon.get() && maskFrom == mask.get() && !masked.isNull())
        return masked;
    masked = icon->convertToFormat(QImage::Format_ARGB32);
    if (mask) {
        const QImage grey = mask->scaled(masked.size()).convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < masked.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            const uchar* m = grey.constScanLine(y);
            for (int x = 0; x < masked.width(); ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - m[x]);
        }
    }
    madeFrom = icon.get();
    maskFrom = mask.get();
    return masked;
}

void cAppIcon::paintEvent(QPaintEvent*)
{
    const QImage icon = MaskedIcon();
    if (icon.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, 64, 64), icon);
}

} // namespace qv
