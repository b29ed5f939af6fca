#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace qv
{

class WindowVRXInterface;

// Waits for a window to reach a frame it was given. While waiting it asks the
// window for its frame every 10 ms; when the frame matches exactly, or when
// TimeLimitMs have passed, it stops and calls the window's
// PositioningComplete, once per wait. A new BeginWaitForSize during a wait
// replaces the target and starts the time again.
//
// Each base window owns one (as a child object), created idle.
class TimerWindowResizeWait : public QTimer
{
    Q_OBJECT
public:
    explicit TimerWindowResizeWait(QObject* parent = nullptr);

    // The window to report to; set by the window that owns the timer.
    WindowVRXInterface* winVRXInterface = nullptr;
    // How long a wait may last (5 s; tests shorten it).
    int TimeLimitMs = 5000;

    void BeginWaitForSize(int top, int left, int width, int height);
    // Ends the wait and reports to the window.
    void FinishUp();

private:
    void Action();

    int DestinationTop = 0;
    int DestinationLeft = 0;
    int DestinationWidth = 0;
    int DestinationHeight = 0;
    // A monotonic clock: a change of the system time neither ends a wait
    // early nor makes it last.
    QElapsedTimer started_;
};

} // namespace qv
