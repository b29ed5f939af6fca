#include "ui/controls/AppearanceTheme.h"

#include <QGuiApplication>
#include <QPalette>

namespace qv::SharedGlobals
{

const QString GraphiteAppearance = QStringLiteral("com.apple.theme.appearance.aqua.graphite");

namespace
{
QString& themeOverride()
{
    static QString name;
    return name;
}
} // namespace

QString CurrentAppearanceTheme()
{
    if (!themeOverride().isEmpty())
        return themeOverride();
    // A selection colour with hardly any hue reads as the grey appearance.
    const QColor c = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    if (c.hsvSaturation() < 40)
        return GraphiteAppearance;
    return QStringLiteral("com.apple.theme.appearance.aqua.blue");
}

void SetAppearanceThemeOverride(const QString& name) { themeOverride() = name; }

} // namespace qv::SharedGlobals
