/*
 * Rebuilds and enables the Window menu from WindowList's order. RebuildWindowMenu closes the old
 * entries in SharedGlobals::WindowMenuItems and makes one per listed document WindowVRX. It
 * refreshes each WindowMenuItem, then calls EnableWindowMenu.
 */
#include "ui/base/WindowMenu.h"

#include "ui/base/WindowList.h"
#include "ui/base/WindowMenuItem.h"
#include "ui/base/WindowVRX.h"
#include "ui/shell/MenuEntries.h"
#include "ui/shell/SharedState.h"
#include "ui/shell/menuMain.h"

namespace qv
{

void RebuildWindowMenu()
{
    using namespace SharedGlobals;
    // The menu's template entry is hidden only once; the flag records that.
    if (!bWindowMenuTemplateHidden) {
        if (MenuItem* templ = menuMain::WindowArray(0))
            templ->setVisible(false);
        bWindowMenuTemplateHidden = true;
    }
    // Old entries are closed last first, then the list is emptied, so none survive into the new
    // set.
    for (auto it = WindowMenuItems.rbegin(); it != WindowMenuItems.rend(); ++it)
        if (*it)
            (*it)->Close();
    WindowMenuItems.clear();

    const QList<QWidget*> windows = WindowList::Windows();
    for (int i = 0; i < windows.size(); ++i) {
        auto* b = qobject_cast<WindowVRX*>(windows[i]);
        if (!b || !b->IncludeInWindowMenu || WindowList::FrameOf(b) != WindowList::Frame::Document)
            continue;
        auto* entry = new WindowArray();
        entry->SetText(
            QString(b->windowTitle()).remove(QStringLiteral("[*]")).replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setCheckable(true);
        // The index refers to all visible windows, so the entry is checked only when this window
        // is the very frontmost. If a floating window is in front, no entry is checked.
        entry->setChecked(i == 0 && !b->IsMinimizedVRX());
        entry->SetTag(b->Handle());
        // Kept enabled through the enabling passes until the next rebuild.
        entry->SetAutoEnable(true);
        entry->setEnabled(true);
        WindowMenuItems << entry;
    }

    if (MenuItem* menu = menuMain::WindowMenu()) {
        const std::vector<MenuItem*> children = menu->Children();
        for (MenuItem* m : children)
            if (auto* own = qobject_cast<WindowMenuItem*>(m))
                own->Event_EnableMenu();
    }
    // EnableWindowMenu needs the same window list, so it runs after the entries exist.
    EnableWindowMenu();
}

void EnableWindowMenu()
{
    MenuItem* front = menuMain::WindowBringAlltoFront();
    if (!front)
        return;
    for (QWidget* w : WindowList::Windows()) {
        auto* b = qobject_cast<WindowVRX*>(w);
        // The first non-floating, non-minimised base window found enables the item. Nothing here
        // disables it.
        if (b && WindowList::FrameOf(b) != WindowList::Frame::Floating && !b->IsMinimizedVRX()) {
            front->setEnabled(true);
            return;
        }
    }
}

void BringAllToFront()
{
    const QList<QWidget*> windows = WindowList::Windows();
    QWidget* frontmost = nullptr;
    // Raising from back to front leaves the frontmost window raised last, so the stacking order is
    // kept. With windows A (front), B, C, the raises go C, B, A.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->isMinimized()) {
            (*it)->raise();
            frontmost = *it;
        }
    if (frontmost)
        frontmost->activateWindow();
}

} // namespace qv
