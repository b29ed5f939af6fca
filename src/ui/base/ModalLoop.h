#pragma once

class QWidget;

namespace qv
{

// Runs a nested event loop while window is shown: returns when the program
// hides it, closes it or deletes it (at once when it is not visible);
// minimising it, or the window it belongs to, does not end the wait. What a
// modal Show of a window waits with.
void RunUntilClosedOrHidden(QWidget* window);

} // namespace qv
