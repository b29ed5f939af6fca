/*
 * Base for the older windows. Each is deleted on close and gets its own menu bar and handlers for
 * Minimize, Zoom, Next Window and Close. At the first show it adds a Window-menu entry, then runs
 * Event_Open. EnableMenuItems sets the Window items from the title-bar buttons before
 * Event_EnableMenuItems lets a subclass add its own.
 */
#include "ui/base/WindowMenuWindow.h"

#include "ui/base/WindowList.h"
#include "ui/base/WindowMenuSupport.h"
#include "ui/shell/menuMain.h"

#include <QMenuBar>

namespace qv
{

WindowMenuWindow::WindowMenuWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // Closing deletes the window. Its WindowMenuItem then sees a null pointer and removes itself
    // at the next refresh.
    setAttribute(Qt::WA_DeleteOnClose);
    if (menuMain* bar = menuMain::Instance())
        setMenuBar(bar->CreateMenuBar(this));
    AddMenuHandler(this, QStringLiteral("WindowMinimize"), [this](int) { return _WindowMinimize_Action(); });
    AddMenuHandler(this, QStringLiteral("WindowZoom"), [this](int) { return _WindowZoom_Action(); });
    AddMenuHandler(this, QStringLiteral("WindowNextWindow"), [this](int) { return _WindowNextWindow_Action(); });
    AddMenuHandler(this, QStringLiteral("FileClose"), [this](int) { return _FileClose_Action(); });
}

bool WindowMenuWindow::_WindowMinimize_Action()
{
    MinimizeWindow(this);
    return false;
}

bool WindowMenuWindow::_WindowZoom_Action()
{
    ToggleZoom(this);
    return false;
}

bool WindowMenuWindow::_WindowNextWindow_Action()
{
    ShowNextWindow();
    // Next Window and Close answer true, while Minimize and Zoom answer false.
    return true;
}

bool WindowMenuWindow::_FileClose_Action()
{
    close();
    return true;
}

void WindowMenuWindow::SmoothResize(int deltaWidth, int deltaHeight, int)
{
    const QRect r = geometry();
    // The top-left corner stays put and the size changes by the deltas, e.g. 400×300 with (20,
    // -10) becomes 420×290.
    setGeometry(r.x(), r.y(), r.width() + deltaWidth, r.height() + deltaHeight);
    update();
}

void WindowMenuWindow::SmoothMovementVRX(int top, int left, int width, int height)
{
    setGeometry(left, top, width, height);
}

void WindowMenuWindow::EnableMenuItems()
{
    // Minimize and Zoom are set both ways from the buttons; Close below is only ever switched on.
    if (MenuItem* m = menuMain::WindowMinimize())
        m->setEnabled(WindowList::HasMinimizeButton(this));
    if (MenuItem* m = menuMain::WindowZoom())
        m->setEnabled(WindowList::HasMaximizeButton(this));
    if (MenuItem* m = menuMain::FileClose(); m && WindowList::HasCloseButton(this))
        m->setEnabled(true);
    Event_EnableMenuItems();
}

void WindowMenuWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show counts; showing again after a hide adds no second entry and does not
    // rerun Event_Open.
    if (opened_)
        return;
    opened_ = true;
    // Floating windows, sheets and windows with IgnoreFromWindowMenu set get no entry; the flag
    // must be set before the first show.
    if (!IgnoreFromWindowMenu && WindowList::FrameOf(this) == WindowList::Frame::Document)
        AddToWindowMenu(this);
    Event_Open();
}

} // namespace qv
