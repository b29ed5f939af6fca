/*
 * Shows the application icon in a passive widget. The picture is read from the resources once and
 * kept in a static, and each paint draws it unscaled at the top-left.
 */
#include "app/ApplicationIconCanvas.h"

#include "framework/Resources.h"

#include <QApplication>
#include <QIcon>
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
    static QImage picture;
    if (picture.isNull()) {
        const QString path = ResourcePath(QStringLiteral("imgGeneral/picAppIcon.png"));
        if (!path.isEmpty())
            picture.load(path);
    }
    if (!picture.isNull())
        return picture;
    // The fallback is the window icon rendered at 64 by 64, built again on every call because it
    // is not stored.
    return QApplication::windowIcon().pixmap(64, 64).toImage();
}

void ApplicationIconCanvas::paintEvent(QPaintEvent*)
{
    const QImage picture = Picture();
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), picture);
}

} // namespace qv
