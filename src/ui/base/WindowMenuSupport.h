#pragma once

class QWidget;

namespace qv
{

class WindowMenuWindow;

// Window-menu entries of their own (WindowMenuItem) and the zoom and
// minimise commands of the windows built on WindowMenuWindow.

// Appends a WindowMenuItem for window to the Window menu, which owns it.
void AddToWindowMenu(QWidget* window);

// Shows the window of the WindowMenuItem entry after the checked one (after
// the last, the first). Nothing happens when no entry is checked.
void ShowNextWindow();

// Zooms the window to the whole screen, saving its frame; the next call puts
// the saved frame back.
void ToggleZoom(WindowMenuWindow* window);

// Minimises the window when it has a minimise button; otherwise does
// nothing.
void MinimizeWindow(QWidget* window);

} // namespace qv
