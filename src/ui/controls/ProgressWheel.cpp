/*
 * Draws a busy indicator as twelve radial spokes, with the brightest one at step_ and the rest
 * fading behind it. An 80 ms timer advances step_ and repaints, and it runs only between showEvent
 * and hideEvent.
 */
#include "ui/controls/ProgressWheel.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace qv
{

namespace
{
constexpr int kSpokes = 12;
constexpr int kIntervalMs = 80;
} // namespace

ProgressWheel::ProgressWheel(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QColor color = palette().color(QPalette::WindowText);
    QPen pen(color, std::max<qreal>(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // Age counts how many steps ago a spoke led: with step_ 3, spoke 3 has age 0 and full
        // opacity, spoke 2 has age 1 and alpha 11/12, and spoke 4 has age 11 and alpha 1/12.
        const int age = (step_ - i + kSpokes) % kSpokes;
        color.setAlphaF(1.0 - age / static_cast<qreal>(kSpokes));
        pen.setColor(color);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.drawLine(QPointF(0, -side / 4.0), QPointF(0, -side / 2.0 + 1));
        p.restore();
    }
}

} // namespace qv
