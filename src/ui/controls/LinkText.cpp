/*
 * A QLabel that recolours itself through its palette as the pointer enters, presses and leaves,
 * and opens msURL on a left release inside its bounds. pressed_ ties a release to a press on this
 * label, and opened_ makes Open fire on the first show only. Every mouse reaction is skipped while
 * msURL is empty.
 */
#include "ui/controls/LinkText.h"

#include "util/gui/DesktopOpener.h"

#include <QMouseEvent>

namespace qv
{

namespace
{

constexpr uint32_t kRest = 0x0000FF;
constexpr uint32_t kHover = 0x006699;
constexpr uint32_t kPressed = 0x3366FF;
constexpr uint32_t kPlain = 0x000000;

} // namespace

LinkText::LinkText(QWidget* parent)
    : QLabel(parent)
{
    setLook(kRest, true);
}

void LinkText::setColor(uint32_t rgb)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
    setPalette(p);
}

void LinkText::setLook(uint32_t rgb, bool underline)
{
    setColor(rgb);
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

QColor LinkText::TextColor() const { return palette().color(QPalette::WindowText); }

void LinkText::SetsURL(const QString& url)
{
    msURL = url;
    // Clearing the address also drops the underline and the link colour.
    if (url.isEmpty())
        setLook(kPlain, false);
    else
        setLook(kRest, true);
}

void LinkText::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    if (!opened_) {
        opened_ = true;
        emit Open();
    }
}

void LinkText::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (msURL.isEmpty())
        return;
    setCursor(Qt::PointingHandCursor);
    setColor(kHover);
}

void LinkText::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (!msURL.isEmpty())
        setColor(kRest);
}

void LinkText::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses go on to the parent widget; pressed_ is cleared so that a later release
    // opens nothing.
    if (msURL.isEmpty() || event->button() != Qt::LeftButton) {
        pressed_ = false;
        event->ignore();
        return;
    }
    pressed_ = true;
    setColor(kPressed);
    repaint();
}

void LinkText::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || msURL.isEmpty())
        return;
    pressed_ = false;
    setColor(kHover);
    repaint();
    const QPoint p = event->position().toPoint();
    // A release dragged off the label opens nothing, though the hover colour is already back.
    if (p.x() <= 0 || p.y() <= 0 || p.x() >= width() || p.y() >= height())
        return;
    // The addresses come from a web service: the opener opens only web
    // pages, never a local file or another program's scheme.
    DesktopOpener::Open(QUrl(msURL, QUrl::StrictMode));
}

} // namespace qv
