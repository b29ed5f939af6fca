#include "util/gui/EdgeLocks.h"

#include <QEvent>
#include <algorithm>

namespace qv
{

EdgeLocks::EdgeLocks(QWidget* container, const QSize& designSize)
    : QObject(container)
    , container_(container)
    , designSize_(designSize)
{
    container->installEventFilter(this);
}

void EdgeLocks::Add(QWidget* control, int locks)
{
    entries_.push_back({ control, control->geometry(), locks });
    if (container_->size() != designSize_)
        Apply();
}

void EdgeLocks::Apply()
{
    const int dx = container_->width() - designSize_.width();
    const int dy = container_->height() - designSize_.height();
    for (const Entry& e : entries_) {
        QRect r = e.design;
        if ((e.locks & Right) != 0) {
            if ((e.locks & Left) != 0)
                r.setWidth(std::max(0, r.width() + dx));
            else
                r.moveLeft(r.left() + dx);
        }
        if ((e.locks & Bottom) != 0) {
            if ((e.locks & Top) != 0)
                r.setHeight(std::max(0, r.height() + dy));
            else
                r.moveTop(r.top() + dy);
        }
        e.control->setGeometry(r);
    }
}

bool EdgeLocks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container_ && event->type() == QEvent::Resize)
        Apply();
    return QObject::eventFilter(watched, event);
}

} // namespace qv
