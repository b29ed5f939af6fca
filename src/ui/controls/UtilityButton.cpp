/*
 * Draws a small list button from one of three shared picture sets chosen by Type, plus optional
 * border lines, and follows a left-button press to emit Action on release. The press sets
 * MousePressed and MouseIn, and moves update MouseIn. The release clears the press and emits only
 * if the pointer is still inside; each of these steps repaints at once. PaintTo composes into a
 * transparent buffer over the window colour that paintEvent fills first. Window activation changes
 * trigger a redraw because the look depends on them.
 */
#include "ui/controls/UtilityButton.h"

#include "framework/Exceptions.h"
#include "ui/controls/SharedImages.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace qv
{

UtilityButton::UtilityButton(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // With the opaque-paint attribute Qt does not clear the widget, so paintEvent fills it with
    // the window colour before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UtilityButton::Initialize()
{
    using namespace SharedGlobals;
    switch (Type) {
    case 0:
        pNormal = &borderlessAddImage;
        pPressed = &borderlessAddPressed;
        pDisabled = &borderlessAddImageDisabled;
        break;
    case 1:
        pNormal = &borderlessRemoveImage;
        pPressed = &borderlessRemovePressed;
        pDisabled = &borderlessRemoveImageDisabled;
        break;
    case 2:
        pNormal = &borderlessActionImage;
        pPressed = &borderlessActionPressed;
        pDisabled = &borderlessActionImageDisabled;
        break;
    default:
        throw UnsupportedFormatException(QStringLiteral("UtilityButton: unknown type ") + QString::number(Type));
    }
}

bool UtilityButton::inside(const QPoint& p) const
{
    // The test includes x == width() and y == height(): for a 33-pixel-wide button, x 33 counts as
    // inside.
    return p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
}

bool UtilityButton::showsActive() const { return isActiveWindow() && isEnabled(); }

void UtilityButton::SetEnabled(bool value)
{
    setEnabled(value);
    update();
}

void UtilityButton::PaintTo(QPainter& g, const QSize& size)
{
    // The pictures are picked at the first paint, so Type can still be set after construction; an
    // unknown Type throws from here.
    if (!pNormal || !pPressed || !pDisabled)
        Initialize();
    if (size.width() < 1 || size.height() < 1)
        return;
    QImage buffer(size, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    const int W = buffer.width();
    const int H = buffer.height();
    {
        QPainter p(&buffer);
        // Type 0 with a border also gets a left line, so its picture moves one pixel right to
        // clear it.
        const int x0 = HasBorder && Type == 0 ? 1 : 0;
        const int y0 = HasTopBorder ? 1 : 0;
        const bool active = showsActive();
        // Dragging out while pressed shows the normal picture again; an inactive window or a
        // disabled button shows the disabled one.
        const bool pressed = active && MousePressed && MouseIn;
        p.drawImage(x0, y0, !active ? *pDisabled : pressed ? *pPressed : *pNormal);
        p.setPen(QColor(pressed ? 0x787878 : 0xB8B8B8));
        if (HasBorder) {
            if (Type == 0)
                p.drawLine(0, 0, 0, H - 1);
            p.drawLine(0, H - 1, W, H - 1);
        }
        if (HasTopBorder)
            p.drawLine(0, 0, W, 0);
    }
    g.drawImage(0, 0, buffer);
}

void UtilityButton::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), palette().window());
    PaintTo(g, size());
}

void UtilityButton::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    MousePressed = true;
    MouseIn = true;
    // repaint draws at once rather than at the next update.
    repaint();
}

void UtilityButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!MousePressed)
        return;
    MouseIn = inside(event->position().toPoint());
    repaint();
}

void UtilityButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!MousePressed || event->button() != Qt::LeftButton)
        return;
    MousePressed = false;
    const QPoint p = event->position().toPoint();
    MouseIn = inside(p);
    // The owner's handler may delete the button.
    QPointer<UtilityButton> self(this);
    if (MouseIn)
        emit Action(p.x(), p.y());
    if (self)
        repaint();
}

bool UtilityButton::event(QEvent* event)
{
    // The look follows the window's activation. A window's own activation
    // change reaches only the window; its controls hear of it as
    // WindowActivate and WindowDeactivate, also when a dialog the button
    // opened has closed and the window becomes active again.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

} // namespace qv
