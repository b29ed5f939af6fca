/*
 * Paints a tiled strip with optional border lines, a popup arrow and a caption. When IsButton is
 * set, it tracks a left-button press to emit Action on a release inside. PaintTo draws the
 * background, arrow and lines into a transparent buffer, then the caption straight onto g in the
 * window-text colour of the active or disabled palette group. Only IsButton bars accept presses,
 * so on the others MousePressed, and with it the pressed tile and arrow, stays false. Push emits
 * Action without any press.
 */
#include "ui/controls/UtilityButtonBar.h"

#include "ui/controls/SharedImages.h"
#include "util/gui/LayoutHelpers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace qv
{

UtilityButtonBar::UtilityButtonBar(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void UtilityButtonBar::SetCaption(const QString& caption)
{
    mCaption = caption;
    update();
}

void UtilityButtonBar::Push()
{
    if (IsButton)
        emit Action(0, 0);
}

bool UtilityButtonBar::inside(const QPoint& p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
}

QFont UtilityButtonBar::captionFont() const
{
    // An empty name or "SmallSystem" gives the small system font and "System" the system font,
    // both with TextSize; any other name is taken as a family.
    if (TextFont.isEmpty() || TextFont == QLatin1String("SmallSystem"))
        return layout::SmallSystemFont(TextSize);
    if (TextFont == QLatin1String("System"))
        return layout::SystemFont(TextSize);
    QFont f(TextFont);
    // Only a positive size overrides the family's default size.
    if (TextSize > 0)
        f.setPointSize(TextSize);
    return f;
}

void UtilityButtonBar::PaintTo(QPainter& g, const QSize& size)
{
    using namespace SharedGlobals;
    if (size.width() < 1 || size.height() < 1)
        return;
    const int W = size.width();
    const int H = size.height();
    int v = 0;
    // v is -1 for a bottom border and 1 for a top one, the top winning when both are set; only v >
    // 0 moves the caption.
    if (HasBottomBorder)
        v = -1;
    if (HasTopBorder)
        v = 1;
    const bool pressed = MouseIn && MousePressed;
    const int y0 = HasTopBorder ? 1 : 0;

    QImage buffer(size, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter p(&buffer);
        const QImage& tile = pressed ? borderlessRepeatPressed : borderlessRepeat;
        // The width guard keeps an empty tile from looping forever; tiles go from x 0 in steps of
        // their width until past W - 1.
        if (tile.width() > 0)
            for (int x = 0; x <= W - 1; x += tile.width())
                p.drawImage(x, y0, tile);
        if (IsPopupButton) {
            const QImage& a = pressed ? picCustomPopupPressed : picCustomPopup;
            p.drawImage(W - a.width() - 1, y0, a);
        }
        p.setPen(QColor(0xB8B8B8));
        if (HasTopBorder)
            p.drawLine(0, 0, W - 1, 0);
        if (HasLeftBorder)
            p.drawLine(0, 0, 0, H - 1);
        if (HasRightBorder)
            p.drawLine(W - 1, 0, W - 1, H - 1);
        if (HasBottomBorder)
            p.drawLine(0, H - 1, W - 1, H - 1);
    }
    g.drawImage(0, 0, buffer);

    const bool active = isActiveWindow() && isEnabled();
    g.setPen(palette().color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QFont font = captionFont();
    g.setFont(font);
    const QFontMetrics fm(font);
    // Example: H 23, font height 14, ascent 11: with a top border (23 + 1 - 14) / 2 + 11 = 16,
    // otherwise 4.5 + 11 truncated to 15.
    const int y = static_cast<int>(v > 0 ? (H + v - fm.height()) / 2.0 + fm.ascent() : (H - fm.height()) / 2.0 + fm.ascent());
    if (IsPopupButton) {
        // The caption starts at 10 and stays clear of the arrow: W 100 with a 15-pixel pressed
        // arrow leaves 65 pixels before eliding.
        const int avail = W - 20 - picCustomPopupPressed.width();
        if (avail > 0)
            g.drawText(10, y, fm.elidedText(mCaption, Qt::ElideRight, avail));
    } else if (!mCaption.isEmpty()) {
        const int L = HasLeftBorder ? 1 : 0;
        const int R = HasRightBorder ? 1 : 0;
        if (CaptionAlignment == 1) {
            // Left-aligned: a 12-pixel inset on each side plus one per border, so W 100 with both
            // borders leaves 74 pixels, starting at x 13.
            const int avail = W - 24 - L - R;
            if (avail > 0)
                g.drawText(12 + L, y, fm.elidedText(mCaption, Qt::ElideRight, avail));
        } else {
            // Centred text is never elided; a lone left border shifts it one pixel right, a lone
            // right border one pixel left.
            const int x = static_cast<int>(L - R + (W - fm.horizontalAdvance(mCaption)) / 2.0);
            g.drawText(x, y, mCaption);
        }
    }
}

void UtilityButtonBar::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), palette().window());
    PaintTo(g, size());
}

void UtilityButtonBar::mousePressEvent(QMouseEvent* event)
{
    // An ignored press goes on to the parent, and a bar that is not a button never enters the
    // pressed state.
    if (!IsButton || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    MousePressed = true;
    MouseIn = true;
    repaint();
}

void UtilityButtonBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!MousePressed)
        return;
    MouseIn = inside(event->position().toPoint());
    repaint();
}

void UtilityButtonBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!MousePressed || event->button() != Qt::LeftButton)
        return;
    MousePressed = false;
    const QPoint p = event->position().toPoint();
    MouseIn = inside(p);
    // The owner's handler may delete the bar; self is null then and the repaint is skipped.
    QPointer<UtilityButtonBar> self(this);
    if (MouseIn)
        emit Action(p.x(), p.y());
    if (self)
        repaint();
}

bool UtilityButtonBar::event(QEvent* event)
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
