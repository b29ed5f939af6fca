#pragma once

namespace qv
{

// Rebuilds the Window menu's entries (when the menu opens): one per open base
// window that is listed in the Window menu and neither floats nor is a sheet,
// frontmost first, the entry of the window at the front checked when it is
// not minimised; each entry's Tag is the window's Handle(). Brings the
// entries of WindowMenuWindow windows up to date too, then runs
// EnableWindowMenu.
void RebuildWindowMenu();

// The Window menu's part of every enabling pass (cheap: it makes nothing):
// enables "Bring All to Front" when a base window that does not float is open
// and not minimised.
void EnableWindowMenu();

// Makes the program the active one: raises every window that is not
// minimised, keeping their order, and activates the front one.
void BringAllToFront();

} // namespace qv
