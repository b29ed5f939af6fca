/*
 * Thin wrappers over QToolTip; placing, replacing and hiding the tag are left to it.
 */
#include "ui/controls/HelpTags.h"

#include <QPoint>
#include <QToolTip>

namespace qv
{

void ShowHelpTagAt(int x, int y, const QString& text)
{
    QToolTip::showText(QPoint(x, y), text);
}

void HideHelpTag()
{
    QToolTip::hideText();
}

} // namespace qv
