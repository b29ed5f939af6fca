/*
 * Helpers for WindowMenuWindow: Window-menu entries, cycling to the next window, zoom and
 * minimise. ShowNextWindow reads the WindowMenuItem entries under the Window menu; ToggleZoom
 * keeps its saved frame in the window's own fields.
 */
#include "ui/base/WindowMenuSupport.h"

#include "ui/base/WindowList.h"
#include "ui/base/WindowMenuItem.h"
#include "ui/base/WindowMenuWindow.h"
#include "ui/shell/menuMain.h"

#include <QWidget>

namespace qv
{

// The new entry appends itself to the Window menu in its constructor, which then owns it, so the
// pointer is not kept.
void AddToWindowMenu(QWidget* window) { new WindowMenuItem(window); }

void ShowNextWindow()
{
    MenuItem* menu = menuMain::WindowMenu();
    if (!menu)
        return;
    std::vector<WindowMenuItem*> entries;
    for (MenuItem* m : menu->Children())
        if (auto* e = qobject_cast<WindowMenuItem*>(m))
            entries.push_back(e);
    // The marks are brought up to date first: the menu may not have opened
    // since the windows last changed.
    for (WindowMenuItem* e : entries)
        e->Event_EnableMenu();
    // Entries whose window has gone have just closed themselves and are dropped from the cycle.
    std::erase_if(entries, [](const WindowMenuItem* e) { return !e->GetWindow(); });
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->isChecked()) {
            // The index wraps: with three entries and the third checked, i is 2 and (2 + 1) % 3
            // gives the first.
            entries[(i + 1) % entries.size()]->ShowWindow();
            return;
        }
}

void ToggleZoom(WindowMenuWindow* window)
{
    if (!window)
        return;
    if (window->IsZoomed) {
        window->showNormal();
        // The window leaves the maximised state first; otherwise the saved frame would not take
        // effect.
        window->setGeometry(window->OldLeft, window->OldTop, window->OldWidth, window->OldHeight);
    } else {
        // The current frame is saved before maximising so the next call can restore it exactly.
        const QRect r = window->geometry();
        window->OldLeft = r.x();
        window->OldTop = r.y();
        window->OldWidth = r.width();
        window->OldHeight = r.height();
        window->showMaximized();
    }
    window->IsZoomed = !window->IsZoomed;
}

void MinimizeWindow(QWidget* window)
{
    if (!window)
        return;
    // A window whose flags leave out the minimise button is not minimised.
    if (WindowList::HasMinimizeButton(window))
        window->showMinimized();
}

} // namespace qv
