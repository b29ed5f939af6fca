#pragma once

class QWidget;

namespace qv
{

// Runs a nested event loop while window is shown: returns when it is hidden,
// closed or deleted (at once when it is not visible). What a modal Show of a
// window waits with.
void RunUntilClosedOrHidden(QWidget* window);

} // namespace qv
