#include "ui/base/SingleWindow.h"

#include "ui/base/WindowVRX.h"

#include <QHash>
#include <QPointer>

namespace qv
{

namespace
{
// The one window of each class, by the class's meta-object; a QPointer, so
// a deleted window is no longer found.
QHash<const QMetaObject*, QPointer<QWidget>>& windows()
{
    static QHash<const QMetaObject*, QPointer<QWidget>> all;
    return all;
}
} // namespace

void SingleWindow::registerWindow(const QMetaObject* kind, QWidget* window)
{
    if (!openWindow(kind))
        windows().insert(kind, window);
}

QWidget* SingleWindow::openWindow(const QMetaObject* kind)
{
    const auto it = windows().constFind(kind);
    if (it == windows().cend() || !it.value())
        return nullptr;
    QWidget* window = it.value();
    if (const auto* vrx = dynamic_cast<const WindowVRX*>(window); vrx && vrx->bClosedForSure)
        return nullptr;
    return window;
}

} // namespace qv
