#pragma once

#include <QList>

class QWidget;

namespace qv::WindowList
{

// The program's open windows, frontmost first: visible top-level windows and
// dialogs, ordered by when each was last shown or activated. Menus, popups
// and tool tips are not windows here.
QList<QWidget*> Windows();
int WindowCount();
// The window at index (0 = frontmost), or nullptr out of range.
QWidget* Window(int index);
// Shows the window (also when it was hidden or minimised), raises and
// activates it, and makes it the frontmost of the list.
void BringToFront(QWidget* window);
// Starts tracking activation order; called by the application at start-up
// (the first call of any function here does it too).
void Install();

} // namespace qv::WindowList
