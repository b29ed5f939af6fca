/*
 * Paints the style's warning icon scaled into the whole widget from its top-left corner; the
 * widget takes no focus and lets mouse events pass through to what lies below.
 */
#include "app/AlertCanvas.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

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
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
    QPainter p(this);
    icon.paint(&p, QRect(QPoint(0, 0), size()), Qt::AlignLeft | Qt::AlignTop);
}

} // namespace qv
