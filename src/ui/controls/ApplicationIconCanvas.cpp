/*
 * Paints the application icon, using a copy it loads itself when start-up has not filled
 * picAppIcon. It then hands the same painter to Paint listeners, so their drawing lands on top of
 * the icon.
 */
#include "ui/controls/ApplicationIconCanvas.h"

#include "settings/modGlobals.h"

#include <QPainter>

namespace qv
{

ApplicationIconCanvas::ApplicationIconCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage ApplicationIconCanvas::Picture()
{
    if (!modGlobals::picAppIcon.isNull())
        return modGlobals::picAppIcon;
    // The crash windows may open before start-up has read the pictures.
    static QImage own;
    if (own.isNull())
        modGlobals::LoadRequiredImage(QStringLiteral("imgGeneral/picAppIcon.png"), own);
    return own;
}

void ApplicationIconCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), Picture());
    emit Paint(p);
}

} // namespace qv
