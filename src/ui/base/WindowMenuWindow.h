#pragma once

#include "ui/shell/MenuCommands.h"

#include <QMainWindow>

namespace qv
{

// The second, older base of the program's windows (the filter editor and the
// software-update windows). Each window gets a Window-menu entry of its own
// when it opens (unless IgnoreFromWindowMenu is set or it floats or is a
// sheet), handles Window > Minimize and Window > Zoom itself (a zoom toggles
// between the whole screen and the frame saved before) and File > Close,
// enables those items from its own title-bar buttons, and can resize or move
// itself from code. Deleted when it closes.
class WindowMenuWindow : public QMainWindow, public MenuEnabler
{
    Q_OBJECT
public:
    explicit WindowMenuWindow(QWidget* parent = nullptr);

    bool IsZoomed = false;
    // The frame saved by the last zoom.
    int OldWidth = 0;
    int OldHeight = 0;
    int OldLeft = 0;
    int OldTop = 0;
    // The window gets no Window-menu entry (set before it is shown).
    bool IgnoreFromWindowMenu = false;

    // Menu handlers. Minimize and Zoom answer false (nothing else handles
    // them); Next Window and Close answer true.
    bool _WindowMinimize_Action();
    bool _WindowZoom_Action();
    bool _WindowNextWindow_Action();
    bool _FileClose_Action();

    // Grows (or shrinks) the window by the differences, keeping its top-left
    // corner; the third argument is not used.
    void SmoothResize(int deltaWidth, int deltaHeight, int unused);
    // Moves and sizes the window at once, unchecked.
    void SmoothMovementVRX(int top, int left, int width, int height);

    // Enables Window > Minimize and Window > Zoom as the window's buttons
    // allow (disables them otherwise), and File > Close when the window has a
    // close button, then runs Event_EnableMenuItems.
    void EnableMenuItems() override;

protected:
    virtual void Event_Open() { }
    virtual void Event_EnableMenuItems() { }

    void showEvent(QShowEvent* event) override;

private:
    bool opened_ = false;
};

} // namespace qv
