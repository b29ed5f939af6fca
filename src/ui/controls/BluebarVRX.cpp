/*
 * Draws one piece of the search bar. SetColors picks the gradient colours from the current
 * appearance at each paint, and bar builds or reuses a cached gradient of the piece's width.
 * PaintTo copies that gradient, stamps the piece's end or middle picture on it by BlueType, and
 * draws it. The mouse handlers keep MouseIsDown, MouseInBounds and pressTaken_, which PaintTo
 * reads to choose the pressed clear button. Only presses the piece takes lead to ShowSearchMenu or
 * StopSearch at the release.
 */
#include "ui/controls/BluebarVRX.h"

#include "ui/controls/AppearanceTheme.h"
#include "ui/controls/SharedImages.h"
#include "util/gui/LayoutHelpers.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace qv
{

namespace
{
constexpr int kBarHeight = 31;

QColor rgb(uint32_t c) { return QColor::fromRgb(c); }

int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
} // namespace

BluebarVRX::BluebarVRX(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BluebarVRX::SetColors()
{
    if (SharedGlobals::CurrentAppearanceTheme() == SharedGlobals::GraphiteAppearance) {
        StartColor = 0x75879C;
        EndColor = 0x4D6580;
        TopColor = 0x8495A8;
        BottomColor = 0x455B73;
    } else {
        StartColor = 0x2882EA;
        EndColor = 0x0961E4;
        TopColor = 0x4291EC;
        BottomColor = 0x0150CD;
    }
}

const QImage& BluebarVRX::bar(int width)
{
    // The cache key is the width plus StartColor; the two appearances have different start
    // colours, so a change of appearance rebuilds the gradient.
    if (barCache_.width() == width && barCacheStart_ == StartColor)
        return barCache_;
    barCache_ = QImage(width, kBarHeight, QImage::Format_RGB32);
    barCacheStart_ = StartColor;
    QPainter p(&barCache_);
    const int H = kBarHeight;
    // Each row mixes the colours by the weight y/31 for EndColor, so row 0 is pure StartColor and
    // the middle rows are about half of each.
    for (int y = 0; y <= H; ++y) {
        int c[3];
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            c[i] = static_cast<int>(channel(EndColor, shift) * y / double(H)
                + channel(StartColor, shift) * (H - y) / double(H));
        }
        p.setPen(QColor(c[0], c[1], c[2]));
        p.drawLine(-1, y, width + 1, y);
    }
    // The highlight and shadow lines overwrite rows 1 and 30 of the gradient.
    p.setPen(rgb(TopColor));
    p.drawLine(-1, 1, width + 1, 1);
    p.setPen(rgb(BottomColor));
    p.drawLine(-1, H - 1, width + 1, H - 1);
    return barCache_;
}

void BluebarVRX::PaintTo(QPainter& g, const QSize& size)
{
    using namespace SharedGlobals;
    SetColors();
    if (size.width() < 1) {
        emit Paint(g);
        return;
    }
    // A copy, so stamping end pictures below changes only this paint's image and leaves the cached
    // gradient as it was.
    QImage buffer = bar(size.width());
    switch (BlueType) {
    case 0: {
        g.drawImage(0, 0, buffer);
        QFont f = layout::SystemFont(0, true);
        g.setFont(f);
        const QFontMetrics fm(f);
        const QString label = QStringLiteral("Search");
        // The label is right-aligned 8 pixels from the end and centred on the bar image's height,
        // not the widget's.
        const int x = buffer.width() - fm.horizontalAdvance(label) - 8;
        const int y = static_cast<int>((buffer.height() - fm.height()) / 2.0 + fm.ascent());
        // Three copies in BottomColor, offset down and to the right under the white text, give it
        // a shadow.
        g.setPen(rgb(BottomColor));
        g.drawText(x, y + 1, label);
        g.drawText(x + 1, y, label);
        g.drawText(x + 1, y + 1, label);
        g.setPen(QColor(Qt::white));
        g.drawText(x, y, label);
        break;
    }
    case 1: {
        const QImage& end = HasSearchMenu ? picRoundLeftWithArrow : picRoundLeft;
        QPainter(&buffer).drawImage(buffer.width() - end.width(), 4, end);
        g.drawImage(0, 0, buffer);
        break;
    }
    case 2:
    case 3: {
        {
            QPainter p(&buffer);
            if (picRoundMiddle.width() > 0)
                for (int x = 0; x <= buffer.width(); x += picRoundMiddle.width())
                    p.drawImage(x, 4, picRoundMiddle);
        }
        // Piece 3 draws the same image 23 rows up, so its top rows show bar rows 23-30.
        g.drawImage(0, BlueType == 3 ? -23 : 0, buffer);
        break;
    }
    case 4: {
        // The pressed face shows only while the button is held and the pointer is still inside;
        // leaving while held brings back the clear face.
        const QImage& end = !SearchActive ? picRoundRight
            : (MouseIsDown && MouseInBounds) ? picRoundRightPressed
                                             : picRoundRightClose;
        QPainter(&buffer).drawImage(0, 4, end);
        g.drawImage(0, 0, buffer);
        break;
    }
    default:
        break;
    }
    emit Paint(g);
}

void BluebarVRX::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    PaintTo(g, size());
}

bool BluebarVRX::inside(const QPoint& p) const
{
    // The right and bottom edges count as inside, so a point at x equal to width() is a hit.
    return p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
}

void BluebarVRX::mousePressEvent(QMouseEvent* event)
{
    MouseInBounds = inside(event->position().toPoint());
    MouseIsDown = true;
    // Only the left end with a menu, or the right end during a search, takes left presses; repaint
    // redraws at once.
    if (event->button() == Qt::LeftButton
        && ((BlueType == 1 && HasSearchMenu) || (BlueType == 4 && SearchActive))) {
        pressTaken_ = true;
        repaint();
        return;
    }
    pressTaken_ = false;
    // Not taken: the press goes to what lies below, and no release follows.
    event->ignore();
}

void BluebarVRX::mouseMoveEvent(QMouseEvent* event)
{
    // Moves during a press the piece did not take are ignored.
    if (!pressTaken_)
        return;
    MouseInBounds = inside(event->position().toPoint());
    // Only the clear button's face depends on MouseInBounds while it is held, so only that piece
    // repaints.
    if (MouseIsDown && BlueType == 4 && SearchActive)
        repaint();
}

void BluebarVRX::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseInBounds = inside(p);
    MouseIsDown = false;
    // Only the release of a press the piece took counts.
    if (!std::exchange(pressTaken_, false) || !MouseInBounds)
        return;
    // Reached only after a taken press is released inside; the piece type chooses between the menu
    // at the release point and clearing the search.
    if (BlueType == 1) {
        repaint();
        emit ShowSearchMenu(p.x(), p.y());
    } else if (BlueType == 4) {
        // SearchActive is cleared before the repaint, so the right end is drawn without the clear
        // button before the owner hears StopSearch.
        SearchActive = false;
        repaint();
        emit StopSearch();
    }
}

void BluebarVRX::enterEvent(QEnterEvent* event)
{
    MouseInBounds = true;
    QWidget::enterEvent(event);
}

void BluebarVRX::leaveEvent(QEvent* event)
{
    MouseInBounds = false;
    QWidget::leaveEvent(event);
}

} // namespace qv
