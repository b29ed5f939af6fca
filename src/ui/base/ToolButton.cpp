#include "ui/base/ToolButton.h"

#include <QIcon>
#include <QPixmap>

namespace qv
{

ToolButton::ToolButton(const QString& name, int style, const QString& caption, QObject* parent)
    : QAction(caption, parent)
    , style_(style)
{
    setObjectName(name);
    setCheckable(style == ToggleButton);
    setEnabled(true);
}

void ToolButton::SetIcon(const Picture& normal, const Picture& large)
{
    if (!normal) {
        setIcon(QIcon());
        return;
    }
    QIcon icon(QPixmap::fromImage(*normal));
    // The double-size picture, marked as such, is what Qt picks on a screen
    // of two pixels per point; the icon keeps the normal picture's size.
    if (large) {
        QPixmap big = QPixmap::fromImage(*large);
        big.setDevicePixelRatio(static_cast<qreal>(large->width()) / std::max(1, normal->width()));
        icon.addPixmap(big);
    }
    setIcon(icon);
}

} // namespace qv
