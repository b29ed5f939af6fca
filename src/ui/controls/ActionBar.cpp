/*
 * Draws a horizontal bar of picture buttons, with an optional resize grip at its right end, and
 * turns mouse input into button actions, help tags and width changes. Painting lays the buttons
 * out and records each button's left edge. InTab hit-tests against those edges, so hit tests
 * follow the last paint. Dragging the grip resizes the bar and shifts or stretches the sibling
 * controls registered through AddControl or CollectNearbyControls, then emits ControlsResized.
 * Presses flip a button's value at once, and ButtonAction is emitted on release only for a click.
 */
#include "ui/controls/ActionBar.h"

#include "ui/controls/HelpTags.h"
#include "util/ShowMessage.h"
#include "util/gui/GeneralAppMethods.h"
#include "util/gui/ResourcePictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

namespace qv
{

ActionBar::ActionBar(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

ActionBar::~ActionBar()
{
    // The help tag is hidden only if the bar has been shown.
    if (opened_)
        HideHelpTag();
}

void ActionBar::AddButton(const std::shared_ptr<ActionButton>& button)
{
    if (button)
        Buttons.push_back(button);
}

// Tests x alone, inclusive at both ends. Where two buttons share an edge, the earlier one in the
// list wins.
ActionButton* ActionBar::InTab(int x) const
{
    for (const auto& b : Buttons)
        if (b->Left() <= x && x <= b->Left() + b->GetWidth())
            return b.get();
    return nullptr;
}

// An empty identifier never matches. Otherwise the first button whose identifier matches, ignoring
// case, is returned.
ActionButton* ActionBar::GetButtonByIdentifier(const QString& identifier) const
{
    if (identifier.isEmpty())
        return nullptr;
    for (const auto& b : Buttons)
        if (b->Identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

void ActionBar::AddControl(QWidget* control, bool adjustWidth, bool keepCenter)
{
    resizeControls_.push_back({ control, adjustWidth, keepCenter });
}

void ActionBar::CollectNearbyControls(int top, int bottom)
{
    // The three lists stay parallel: all of them start again.
    resizeControls_.clear();
    if (!parentWidget())
        return;
    for (QObject* o : parentWidget()->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || qobject_cast<ActionBar*>(c) || qobject_cast<QStackedWidget*>(c))
            continue;
        // Takes siblings lying wholly between top and bottom whose left edge falls between the
        // bar's left and 5 pixels past its right. This replaces any AddControl registrations.
        if (c->y() >= top && c->y() + c->height() <= bottom && c->x() >= x() && c->x() <= x() + width() + 5)
            resizeControls_.push_back({ c, false, false });
    }
}

// Controls starting left of the bar's right edge grow by delta. Controls to its right move by
// delta, by half of it with keepCenter, or move and shrink with adjustWidth so their right edge
// stays put. Example: delta 20, control at x 300 with width 100 and adjustWidth gives x 320 with
// width 80, still ending at 400.
void ActionBar::ResizeControls(int delta)
{
    for (const Registered& r : resizeControls_) {
        QWidget* c = r.control.data();
        if (!c)
            continue;
        QRect g = c->geometry();
        // Uses the bar's width before the resize, because mouseMoveEvent calls this ahead of
        // resize.
        if (c->x() < x() + width())
            g.setWidth(g.width() + delta);
        else if (r.keepCenter)
            g.moveLeft(g.x() + delta / 2);
        else if (r.adjustWidth) {
            g.moveLeft(g.x() + delta);
            g.setWidth(g.width() - delta);
        } else
            g.moveLeft(g.x() + delta);
        c->setGeometry(g);
    }
    emit ControlsResized(delta);
}

void ActionBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    // A scale factor above 1 picks the double-size pictures, which drawFace draws at half their
    // pixel size.
    isRetina = WindowScalingFactor(window()) > 1;
    const Picture bg = isRetina ? ResourcePictures::background_2x() : ResourcePictures::ActionBar();
    ActionBarBackground = bg ? *bg : QImage();
    // Clearing the tile makes the next paint rebuild it from the new background.
    tile_ = QPixmap();
    emit Open();
    // Runs after Open is emitted. The application quits once the message is dismissed.
    if (IncludeResizer && ResizerImage.isNull()) {
        ShowMessage(QFileInfo(QCoreApplication::applicationFilePath()).fileName()
            + QStringLiteral(" could not load the required resources\n\nYou may need to download a new version"));
        QCoreApplication::quit();
    }
}

void ActionBar::hideEvent(QHideEvent* event)
{
    HideHelpTag();
    QWidget::hideEvent(event);
}

void ActionBar::drawFace(QPainter& g, const QImage& face, int x, int y) const
{
    if (isRetina)
        g.drawImage(QRect(x, y, static_cast<int>(face.width() * 0.5), static_cast<int>(face.height() * 0.5)), face);
    else
        g.drawImage(x, y, face);
}

void ActionBar::DrawActionBar(QPainter& g, const QSize& size)
{
    int leftX = ButtonStartLeft;
    // A nonzero style paints a flat fill with two lines along the top. Style 0 tiles the picture
    // and, if it is missing, draws nothing at all, buttons included.
    if (DrawStyle != 0) {
        g.fillRect(0, 0, size.width(), size.height(), QColor::fromRgb(0xD2D8DF));
        g.setPen(QColor::fromRgb(0xE0E5EA));
        g.drawLine(0, 1, size.width(), 1);
        g.setPen(QColor::fromRgb(0xB2B8BE));
        g.drawLine(0, 0, size.width(), 0);
    } else {
        if (ActionBarBackground.isNull())
            return;
        // The strip is one point wide: tiled in one call.
        if (tile_.isNull()) {
            tile_ = QPixmap::fromImage(isRetina ? ActionBarBackground.copy(0, 0, 2, 44) : ActionBarBackground);
            tile_.setDevicePixelRatio(isRetina ? 2 : 1);
        }
        // The height is in points: a 44-pixel tile at ratio 2 covers 22.
        const int h = static_cast<int>(tile_.height() / tile_.devicePixelRatio());
        g.drawTiledPixmap(QRect(0, 0, width() + 1, h), tile_);
    }
    int rightX = width();
    if (IncludeResizer) {
        rightX = width() - 16;
        drawFace(g, ResizerImage, width() - 16, 0);
    }
    for (const auto& b : Buttons) {
        // 2 on high-density screens, 1 otherwise.
        b->scaleFactor = static_cast<float>((isRetina ? 1 : 0) + 1);
        const QImage& face = (b.get() == buttonPressed_ || b->VALUE()) ? b->GetPictureDown() : b->GetPictureNormal();
        if (b->Align != 0) {
            // Aligned buttons are placed right to left from the grip. Example: width 200 with the
            // resizer gives rightX 184, then a 30-wide button with ButtonBuffer 1 sits at 155.
            rightX = rightX - b->GetWidth() + ButtonBuffer;
            b->SetLeft(rightX);
            drawFace(g, face, rightX, 0);
        } else {
            int y = 0;
            if (DrawStyle != 0) {
                const int h = isRetina ? face.height() / 2 : face.height();
                // With the flat style, left buttons are centred vertically by their height in
                // points.
                y = (size.height() - h) / 2;
            }
            drawFace(g, face, leftX, y);
            b->SetLeft(leftX);
            // Example: ButtonStartLeft 4, a 30-wide button and ButtonBuffer 1 put the next button
            // at 34.
            leftX = leftX + b->GetWidth() + ButtonBuffer - 1;
        }
    }
    if (!DontDrawRightBorder) {
        g.setPen(QColor::fromRgb(0xCACACA));
        g.drawLine(width() - 1, 0, width() - 1, height());
    }
}

void ActionBar::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    DrawActionBar(g, size());
}

void ActionBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    mLastX = p.x();
    mLastY = p.y();
    DoResize = false;
    if (event->button() == Qt::LeftButton) {
        if (ActionButton* b = InTab(p.x())) {
            buttonPressed_ = b;
            // The value flips at the press so the button shows down at once, and valueAtPress_
            // lets a drag undo it.
            valueAtPress_ = b->VALUE();
            b->SetVALUE(!b->VALUE());
            update();
            return;
        }
        if (IncludeResizer && p.x() > width() - 16) {
            DoResize = true;
            mXAnchor = p.x();
            AnchorOffset = width() - p.x();
            return;
        }
    }
    buttonPressed_ = nullptr;
    // Other presses are ignored so the parent receives them.
    event->ignore();
}

void ActionBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        if (!DoResize || p.x() == mLastX)
            return;
        int delta = p.x() - mLastX;
        mLastX = p.x();
        // The width follows only once the pointer has crossed the grip's
        // middle in the direction it moves.
        if (delta < 0 && p.x() > width() - 8)
            return;
        if (delta > 0 && p.x() < width() - 8)
            return;
        // Clamps to the limits. Example: width 190, Maximum 200 and delta 15 give delta 10.
        if (width() + delta >= Maximum)
            delta = Maximum - width();
        else if (width() + delta <= Minimum)
            delta = Minimum - width();
        if (delta != 0) {
            ResizeControls(delta);
            resize(width() + delta, height());
        }
        return;
    }
    // Without a drag, hovering sets the grip cursor and shows a button's help tag just below its
    // left edge.
    if (IncludeResizer && p.x() > width() - 16)
        setCursor(Qt::SplitHCursor);
    else if (cursor().shape() == Qt::SplitHCursor)
        setCursor(Qt::ArrowCursor);
    ActionButton* b = InTab(p.x());
    if (b && !b->helptag.isEmpty()) {
        const QPoint at = mapToGlobal(QPoint(b->Left(), height()));
        ShowHelpTagAt(at.x(), at.y(), b->helptag);
    } else {
        HideHelpTag();
    }
}

void ActionBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases that follow no button press, such as the end of a grip drag, change nothing.
    if (!buttonPressed_)
        return;
    ActionButton* b = buttonPressed_;
    const QPoint p = event->position().toPoint();
    // A click moves less than 6 pixels on each axis from the press point, since mLastX moves only
    // during a grip drag.
    if (std::abs(p.x() - mLastX) < 6 && std::abs(p.y() - mLastY) < 6) {
        // The owner's handler may delete the bar.
        QPointer<ActionBar> self(this);
        emit ButtonAction(b);
        if (!self)
            return;
        // Non-toggle buttons spring back after their action, while toggles keep the flipped value.
        if (!b->Toggle)
            b->SetVALUE(false);
    } else {
        // Not a click: the button is as it was before the press.
        b->SetVALUE(valueAtPress_);
    }
    buttonPressed_ = nullptr;
    update();
}

void ActionBar::leaveEvent(QEvent* event)
{
    if (cursor().shape() == Qt::SplitHCursor)
        setCursor(Qt::ArrowCursor);
    HideHelpTag();
    QWidget::leaveEvent(event);
}

} // namespace qv
