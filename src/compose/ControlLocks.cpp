/*
 * Moves and stretches child controls when their parent is resized, following the edge locks set
 * for each control. The object filters the parent's events. SetLocks and Lock record the locks in
 * a hash and keep the order in which controls were first registered. Each Resize of the parent
 * applies the size change since the previous resize to each registered control that still exists.
 */
#include "compose/ControlLocks.h"

#include <QEvent>
#include <QWidget>

namespace qv
{

ControlLocks::ControlLocks(QWidget* parent)
    : QObject(parent)
    , parent_(parent)
    , last_(parent->size())
{
    parent->installEventFilter(this);
}

void ControlLocks::SetLocks(QWidget* control, int edges)
{
    // A control is appended to order_ only the first time it is registered, so relocking it adds
    // no duplicate and keeps its place.
    if (!locks_.contains(control))
        order_ << control;
    locks_[control] = edges;
}

void ControlLocks::Lock(QWidget* control, int edges, bool on)
{
    const int now = Locks(control);
    SetLocks(control, on ? (now | edges) : (now & ~edges));
}

int ControlLocks::Locks(QWidget* control) const { return locks_.value(control, 0); }

bool ControlLocks::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent_ && event->type() == QEvent::Resize) {
        const QSize now = parent_->size();
        const int dw = now.width() - last_.width();
        const int dh = now.height() - last_.height();
        // last_ is updated before the change is applied, so the next resize is measured from this
        // size. Example: going from 400 to 450 wide gives dw 50; a Left|Right control grows by 50,
        // and a Right-only control moves 50 to the right.
        last_ = now;
        if (dw != 0 || dh != 0) {
            for (const QPointer<QWidget>& c : order_) {
                // order_ holds QPointers, so a control deleted since it was registered reads as
                // null and is skipped.
                if (!c)
                    continue;
                const int e = locks_.value(c.data(), 0);
                QRect r = c->geometry();
                // The width is clamped at 0, so shrinking the parent by more than a control's
                // width cannot give the control a negative size.
                if ((e & Left) && (e & Right))
                    r.setWidth(std::max(0, r.width() + dw));
                else if (e & Right)
                    r.moveLeft(r.left() + dw);
                if ((e & Top) && (e & Bottom))
                    r.setHeight(std::max(0, r.height() + dh));
                else if (e & Bottom)
                    r.moveTop(r.top() + dh);
                if (r != c->geometry())
                    c->setGeometry(r);
            }
        }
    }
    // The event is passed on, not swallowed, so the parent still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace qv
