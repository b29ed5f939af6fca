/*
 * A QLabel that measures its whole text against its own width. Elided compares the two; paintEvent
 * draws a right-elided copy only when the text does not fit, and the tooltip event shows the whole
 * text only then. text() is never shortened; only the painted string is.
 */
#include "ui/controls/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace qv
{

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(false);
}

int ElidedLabel::TextWidth() const
{
    const QMargins m = contentsMargins();
    // Margins count on both sides, and the extra pixel makes a text whose width plus margins
    // exactly equals the label's width count as elided.
    return fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
}

bool ElidedLabel::Elided() const { return TextWidth() > width(); }

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (!Elided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    style()->drawItemText(&p, r, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    // The whole text, only where some of it is hidden; a tooltip of its own
    // wins.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (Elided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace qv
