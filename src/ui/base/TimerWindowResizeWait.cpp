/*
 * Polls a window's frame every 10 ms after BeginWaitForSize and calls FinishUp when it matches the
 * target exactly or when TimeLimitMs has passed. FinishUp stops the timer and reports to
 * winVRXInterface.
 */
#include "ui/base/TimerWindowResizeWait.h"

#include "ui/base/WindowVRXInterface.h"

namespace qv
{

TimerWindowResizeWait::TimerWindowResizeWait(QObject* parent)
    : QTimer(parent)
{
    setInterval(10);
    connect(this, &QTimer::timeout, this, &TimerWindowResizeWait::Action);
}

void TimerWindowResizeWait::BeginWaitForSize(int top, int left, int width, int height)
{
    DestinationTop = top;
    DestinationLeft = left;
    DestinationWidth = width;
    DestinationHeight = height;
    // The clock restarts before the timer does, so a wait already running gets a fresh TimeLimitMs
    // with the new target.
    started_.start();
    stop();
    start(10);
}

void TimerWindowResizeWait::Action()
{
    // A timeout that was already queued when FinishUp stopped the timer is ignored, so
    // PositioningComplete is not reported twice.
    if (!isActive())
        return;
    if (started_.elapsed() >= TimeLimitMs) {
        FinishUp();
        return;
    }
    // With no window set, only the time limit can end the wait.
    if (!winVRXInterface)
        return;
    int top = 0, left = 0, width = 0, height = 0;
    winVRXInterface->GetWindowRect(top, left, width, height);
    if (top == DestinationTop && left == DestinationLeft && width == DestinationWidth && height == DestinationHeight)
        FinishUp();
}

void TimerWindowResizeWait::FinishUp()
{
    stop();
    if (winVRXInterface)
        winVRXInterface->PositioningComplete();
}

} // namespace qv
