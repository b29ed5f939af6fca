/*
 * Reports device pixels per point for the primary screen or a given window, falling back to 1 or
 * to the screen value when a ratio is unusable.
 */
#include "util/gui/GeneralAppMethods.h"

#include "framework/Exceptions.h"
#include "util/ErrorTrail.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <exception>

namespace qv
{

int32_t PreferredScrollerStyle() { return 0; }

float ScalingFactor()
{
    try {
        // Without a GUI application, or with no application at all, there is no screen to ask.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 1.0f;
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 1.0f;
        const double ratio = screen->devicePixelRatio();
        if (!std::isfinite(ratio) || ratio <= 0.0)
            return 1.0f;
        return static_cast<float>(ratio);
    } catch (const std::exception&) {
        ErrorTrail::LogMessage(QStringLiteral("Exception occurred in GeneralAppMethods.ScalingFactor"));
        return 1.0f;
    }
}

float AcceptedWindowScale(double reported)
{
    // Written so that NaN falls back too.
    if (!(reported >= 1.0 && reported <= 5.0))
        return ScalingFactor();
    return static_cast<float>(reported);
}

float WindowScalingFactor(const QWidget* window)
{
    if (!window)
        throw NilObjectException(QStringLiteral("WindowScalingFactor was given no window"));
    // Example: a window reporting 2.0 gives 2; one reporting 0.5 gives the primary screen's ratio.
    return AcceptedWindowScale(window->devicePixelRatioF());
}

} // namespace qv
