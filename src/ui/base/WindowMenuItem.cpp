/*
 * A Window-menu entry tied to one window through a guarded pointer. It appends itself to the
 * Window menu when built and refreshes its text and check mark in Event_EnableMenu. It closes
 * itself once the window is gone. Choosing it brings the window to the front through WindowList.
 */
#include "ui/base/WindowMenuItem.h"

#include "framework/Exceptions.h"
#include "ui/base/WindowList.h"
#include "ui/shell/menuMain.h"

#include <QWidget>

namespace qv
{

namespace
{
QString titleOf(const QWidget* w) { return QString(w->windowTitle()).remove(QStringLiteral("[*]")); }
} // namespace

// A null window gives an empty caption; the entry is still appended.
WindowMenuItem::WindowMenuItem(QWidget* window)
    : MenuItem(QStringLiteral("WindowMenuItem"), window ? titleOf(window) : QString())
    , mWindow(window)
{
    // Captions are shown as they are: an "&" is not a mnemonic here.
    SetText(QString(Text()).replace(QLatin1Char('&'), QLatin1String("&&")));
    SetAutoEnable(true);
    MenuItem* menu = menuMain::WindowMenu();
    if (!menu)
        throw NilObjectException(QStringLiteral("The menu bar has no Window menu."));
    menu->Append(this);
}

void WindowMenuItem::Event_EnableMenu()
{
    // The guarded pointer is null once the window was deleted, so the entry removes itself.
    if (!mWindow) {
        Close();
        return;
    }
    SetText(titleOf(mWindow).replace(QLatin1Char('&'), QLatin1String("&&")));
    setEnabled(true);
    setCheckable(true);
    setChecked(false);
    // Only the first document window in front-to-back order decides: the entry is checked when
    // that window is its own.
    for (QWidget* w : WindowList::Windows()) {
        if (WindowList::FrameOf(w) != WindowList::Frame::Document)
            continue;
        setChecked(w == mWindow);
        break;
    }
}

bool WindowMenuItem::Event_Action()
{
    ShowWindow();
    return false;
}

void WindowMenuItem::ShowWindow()
{
    if (mWindow)
        WindowList::BringToFront(mWindow);
}

} // namespace qv
