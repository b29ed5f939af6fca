/*
 * Places registered widgets from their design rectangles whenever the container, or a watched
 * parent of one of them, is resized or moved. Add records an entry and watches any parent other
 * than the container; eventFilter then calls Apply, which shifts each rectangle by the container's
 * growth according to its locks.
 */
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

void EdgeLocks::Add(QWidget* control, int locks) { Add(control, control->geometry(), locks); }

void EdgeLocks::Add(QWidget* control, const QRect& design, int locks)
{
    entries_.push_back({ control, design, locks });
    QWidget* parent = control->parentWidget();
    if (parent && parent != container_ && std::find(nested_.begin(), nested_.end(), parent) == nested_.end()) {
        nested_.push_back(parent);
        parent->installEventFilter(this);
    }
    // At the design size a control placed directly in the container needs only its design
    // rectangle; otherwise Apply places every entry for the current size.
    if (container_->size() != designSize_ || (parent && parent != container_))
        Apply();
    else
        control->setGeometry(design);
}

void EdgeLocks::Apply()
{
    // Placing a control can move or resize a nested parent, which asks again.
    if (applying_)
        return;
    applying_ = true;
    const int dx = container_->width() - designSize_.width();
    const int dy = container_->height() - designSize_.height();
    for (const Entry& e : entries_) {
        QRect r = e.design;
        // Example: a container 100 wider than its design makes a 200-wide control locked left and
        // right 300 wide, or moves one locked right alone 100 to the right.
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
        QWidget* parent = e.control->parentWidget();
        // Design rectangles are in container coordinates, so a nested control is shifted back by
        // its parent's offset inside the container.
        if (parent && parent != container_)
            r.translate(-parent->mapTo(container_, QPoint(0, 0)));
        e.control->setGeometry(r);
    }
    applying_ = false;
}

bool EdgeLocks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container_ && event->type() == QEvent::Resize)
        Apply();
    else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move)
        && std::find(nested_.begin(), nested_.end(), watched) != nested_.end())
        Apply();
    return QObject::eventFilter(watched, event);
}

} // namespace qv
