/*
 * Draws the shared alert picture at the corner on every paint; mouse events pass through to the
 * widgets below.
 */
#include "ui/controls/AlertCanvas.h"

#include "ui/controls/SharedImages.h"

#include <QPainter>

namespace qv
{

AlertCanvas::AlertCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AlertCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), SharedGlobals::picTypeAlert);
}

} // namespace qv
