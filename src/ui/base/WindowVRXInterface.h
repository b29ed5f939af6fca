#pragma once

namespace qv
{

// What a positioning wait (TimerWindowResizeWait) needs of its window: the
// window's current frame, and where to report that the wait has ended.
class WindowVRXInterface
{
public:
    virtual ~WindowVRXInterface() = default;
    // The window's content area: top, left, width, height.
    virtual void GetWindowRect(int& top, int& left, int& width, int& height) const = 0;
    virtual void PositioningComplete() = 0;
};

} // namespace qv
