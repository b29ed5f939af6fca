#pragma once

namespace qv
{

// Rebuilds the Window menu's entries: one per open base window that is
// listed in the Window menu, frontmost first, the frontmost checked when it
// is not minimised; each entry's Tag is the window's Handle(). Enables
// "Bring All to Front" when a base window is open and not minimised.
void RebuildWindowMenu();

// Activates the program and shows its frontmost window.
void BringAllToFront();

} // namespace qv
