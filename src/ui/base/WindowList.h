#pragma once

#include <QList>

class QWidget;

namespace qv::WindowList
{

// The program's windows in front-to-back order, which Qt does not keep: a
// window comes to the front when it is shown or activated. Top-level windows,
// dialogs, sheets and floating windows count; menus, popups and tool tips do
// not.

// How a window is framed, as far as the Window menu and the base windows
// tell frames apart.
enum class Frame {
    Document, // an ordinary window or dialog
    Floating, // a palette that floats above the others (a tool window)
    Sheet, // a window-modal window attached to its parent
};
Frame FrameOf(const QWidget* window);

// The title-bar buttons a window has: all of them with the default
// decorations, else those its flags ask for.
bool HasMinimizeButton(const QWidget* window);
bool HasMaximizeButton(const QWidget* window);
bool HasCloseButton(const QWidget* window);

// The visible windows, frontmost first.
QList<QWidget*> Windows();
// Every window, hidden ones too (those being set up or hidden for a while),
// the visible ones in front-to-back order first.
QList<QWidget*> AllWindows();
int WindowCount();
// The visible window at index (0 = frontmost), or nullptr out of range.
QWidget* Window(int index);
// Shows the window (also when it was hidden or minimised), raises and
// activates it, and makes it the frontmost of the list.
void BringToFront(QWidget* window);
// Starts tracking activation order; called by the application at start-up
// (the first call of any function here does it too).
void Install();

} // namespace qv::WindowList
