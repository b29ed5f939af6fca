/*
 * Moves a divider and the sibling controls beside it as the pointer drags it. The mouse events
 * turn pointer motion into a distance, and DragBy keeps that distance inside the parent's margins.
 * VerticalSplit or HorizontalSplit then collect the affected siblings and narrow the distance with
 * Range so that none goes under its minimum size. Finally they move or resize those siblings and
 * shift the divider by the same amount. The orientation is read from the divider's current size at
 * each step.
 */
#include "ui/controls/Splitter.h"

#include "ui/controls/ProgressWheel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace qv
{

namespace
{

// The distance range that keeps every control at its minimum size or more.
struct Range {
    // Unbounded until a control narrows it; lo above hi means no distance satisfies every control.
    int lo = INT_MIN;
    int hi = INT_MAX;
    // A control that may grow by d: d >= -(size - minimum).
    void growing(int size, int minimum) { lo = std::max(lo, -(size - std::max(0, minimum))); }
    // A control that shrinks by d: d <= size - minimum.
    void shrinking(int size, int minimum) { hi = std::min(hi, size - std::max(0, minimum)); }
    // Example: a shrinking control of width 10 and minimum 15 gives hi = -5, and a growing one of
    // width 40 and minimum 37 gives lo = -3, so lo > hi and the divider stays put.
    int clamp(int d) const { return lo > hi ? 0 : std::clamp(d, lo, hi); }
};

} // namespace

Splitter::Splitter(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Widgets sharing the divider's parent, except the divider itself and top-level windows; without a
// parent the list is empty and a drag moves only the divider.
QList<QWidget*> Splitter::siblings() const
{
    QList<QWidget*> out;
    if (!parentWidget())
        return out;
    for (QObject* o : parentWidget()->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w != this && !w->isWindow())
            out << w;
    return out;
}

bool Splitter::IsAvoidControl(const QWidget* control) const
{
    for (const QPointer<QWidget>& a : AvoidControls)
        if (a.data() == control)
            return true;
    return false;
}

bool Splitter::DontAdjustWidthForVertical(const QWidget* control) const
{
    // Only a scroll bar narrower than tall counts; a horizontal one is resized like any control.
    const auto* bar = qobject_cast<const QScrollBar*>(control);
    return bar && bar->width() < bar->height();
}

void Splitter::PickCursor() { setCursor(IsVertical() ? Qt::SplitHCursor : Qt::SplitVCursor); }

void Splitter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cursor and Open wait for the first show only; later shows do nothing here.
    if (!opened_) {
        opened_ = true;
        PickCursor();
        emit Open();
    }
}

// Picked again on each entry, since a resize may have turned the orientation.
void Splitter::enterEvent(QEnterEvent* event)
{
    PickCursor();
    QWidget::enterEvent(event);
}

void Splitter::mousePressEvent(QMouseEvent* event)
{
    // The anchor is never updated: the divider moves with the pointer, so the pointer's position
    // in it minus the anchor is the distance since the last step. Example: anchor x 3, pointer 10
    // pixels right gives local x 13 and d 10, and after the move the pointer is at 3 again.
    const QPoint p = event->position().toPoint();
    mXAnchor = p.x();
    mYAnchor = p.y();
}

void Splitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->position().toPoint();
    DragBy(IsVertical() ? p.x() - mXAnchor : p.y() - mYAnchor);
}

void Splitter::DragBy(int d)
{
    // Example: x 50, Minimum 40 and d -20 give d -10, which stops the left edge at 40.
    const QSize area = parentWidget() ? parentWidget()->size() : size();
    if (IsVertical()) {
        if (x() + d < Minimum)
            d = Minimum - x();
        if (x() + width() + d > area.width() - Maximum)
            d = area.width() - Maximum - x() - width();
        VerticalSplit(d);
    } else {
        if (y() + d < Minimum)
            d = Minimum - y();
        if (y() + height() + d > area.height() - Maximum)
            d = area.height() - Maximum - y() - height();
        HorizontalSplit(d);
    }
    // Emitted even when the limits cut the distance to zero.
    emit Split();
}

void Splitter::VerticalSplit(int d)
{
    QList<QWidget*> moving;
    Range range;
    for (QWidget* c : siblings()) {
        if (IsAvoidControl(c))
            continue;
        // Only siblings lying wholly between the divider's top and bottom follow.
        if (c->y() < y() || c->y() + c->height() > y() + height())
            continue;
        moving << c;
        // Vertical scroll bars move but never bound the distance.
        if (DontAdjustWidthForVertical(c))
            continue;
        // Controls right of the divider's left edge give up width, and the others gain it.
        // Example: left width 100 with minimum 30 and right width 80 with minimum 20 give lo -70
        // and hi 60, so a drag of 90 becomes 60.
        if (x() < c->x())
            range.shrinking(c->width(), c->minimumWidth());
        else
            range.growing(c->width(), c->minimumWidth());
    }
    d = range.clamp(d);
    for (QWidget* c : moving) {
        QRect g = c->geometry();
        if (x() < c->x()) {
            if (!DontAdjustWidthForVertical(c))
                g.setWidth(g.width() - d);
            g.moveLeft(g.x() + d);
        } else if (DontAdjustWidthForVertical(c)) {
            g.moveLeft(g.x() + d);
        } else {
            g.setWidth(g.width() + d);
        }
        c->setGeometry(g);
    }
    // The divider moves by the clamped distance so it stays on the boundary.
    move(x() + d, y());
}

void Splitter::HorizontalSplit(int d)
{
    QList<QWidget*> moving;
    Range range;
    for (QWidget* c : siblings()) {
        // PreventMoving is asked first; while it is unset, every sibling may follow.
        if (PreventMoving && PreventMoving(c))
            continue;
        if (c->x() < x() || c->x() + c->width() > x() + width() || IsAvoidControl(c))
            continue;
        moving << c;
        const bool below = y() < c->y();
        // A progress wheel below keeps its height, so it neither shrinks nor limits the distance;
        // one above grows like any other control.
        if (below && qobject_cast<ProgressWheel*>(c))
            continue;
        if (below)
            range.shrinking(c->height(), c->minimumHeight());
        else
            range.growing(c->height(), c->minimumHeight());
    }
    d = range.clamp(d);
    for (QWidget* c : moving) {
        QRect g = c->geometry();
        if (y() < c->y()) {
            if (!qobject_cast<ProgressWheel*>(c))
                g.setHeight(g.height() - d);
            g.moveTop(g.y() + d);
        } else {
            g.setHeight(g.height() + d);
        }
        c->setGeometry(g);
    }
    move(x(), y() + d);
}

void Splitter::paintEvent(QPaintEvent*)
{
    if (!isVisible() || width() < 1 || height() < 1)
        return;
    QPainter g(this);
    const int W = width();
    const int H = height();
    // The edge lines run along the top and bottom rows whatever the orientation.
    if (!DrawTransparent) {
        g.setPen(QColor::fromRgb(0xA5A5A5));
        g.drawLine(0, 0, W, 0);
        g.drawLine(0, H - 1, W, H - 1);
    }
    // The handle dots show only in the active window while enabled; changeEvent repaints when
    // either of these changes.
    if (!isActiveWindow() || !isEnabled())
        return;
    const int cx = W / 2;
    const int cy = H / 2;
    // Each dot is two pixels, the second one pixel right and down in another colour.
    const auto dot = [&](int px, int py) {
        g.setPen(QColor::fromRgb(0x333333));
        g.drawPoint(px, py);
        g.setPen(QColor::fromRgb(0xFFFFFF));
        g.drawPoint(px + 1, py + 1);
    };
    dot(cx, cy);
    // Five dots four pixels apart along the divider's length.
    if (IsVertical()) {
        for (const int o : { -4, -8, 4, 8 })
            dot(cx, cy + o);
    } else {
        for (const int o : { 4, 8, -4, -8 })
            dot(cx + o, cy);
    }
}

void Splitter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace qv
