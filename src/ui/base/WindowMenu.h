#pragma once

namespace qv
{

// Rebuilds the Window menu's entries (when the menu opens): one per open base
// window that is listed in the Window menu, frontmost first, the frontmost
// checked when it is not minimised; each entry's Tag is the window's
// Handle(). Then runs EnableWindowMenu.
void RebuildWindowMenu();

// The Window menu's part of every enabling pass (cheap: it makes nothing):
// enables "Bring All to Front" when a base window is open and not minimised.
void EnableWindowMenu();

// Activates the program and shows its frontmost window.
void BringAllToFront();

} // namespace qv
