/*
 * Paints the program's window icon, scaled into a square as wide as the control. isRetina is fixed
 * on the first show from the device pixel ratio and doubles the pixel size requested, so on a
 * high-resolution screen the pixmap is drawn scaled down.
 */
#include "update/cAppIconAnySize.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

namespace qv
{

cAppIconAnySize::cAppIconAnySize(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void cAppIconAnySize::showEvent(QShowEvent* event)
{
    if (!opened_) {
        opened_ = true;
        isRetina = devicePixelRatioF() > 1.0;
    }
    QWidget::showEvent(event);
}

void cAppIconAnySize::paintEvent(QPaintEvent*)
{
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        return;
    const int side = width();
    // Example: a 32-pixel-wide control on a ratio-2 screen asks for a 64 by 64 pixmap and draws it
    // into 32 by 32.
    const QPixmap picture = icon.pixmap(QSize(RequestedIconWidth(), RequestedIconWidth()), 1.0);
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(0, 2, side, side), picture, picture.rect());
}

} // namespace qv
