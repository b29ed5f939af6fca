#pragma once

// The user's own ways into menus: a right click that opens a control's
// contextual menu, a click on a title of a window's menu bar, a click on an
// item of the menu that is open, and a row chosen from a combo box's list,
// all through the window system's mouse events (so the focus moves to the
// popup and back as it does for the user). Tests that include this link
// Qt6::Test.

#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace qv::test
{

// An item's text as the user reads it: without "&" and the shortcut after
// a tab.
inline QString MenuText(const QAction* action)
{
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return text;
}

// A mouse click of button at pos (in widget) through widget's window.
inline void ClickThroughWindow(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), button, {}, widget->mapTo(top, pos));
}

// The menu that is open now (the innermost), waited for; nullptr when none
// opened.
inline QMenu* OpenMenu()
{
    QMenu* menu = nullptr;
    RunUntil(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && menu->isVisible() && menu->windowHandle() != nullptr;
        },
        10000);
    return menu;
}

// Clicks the enabled item text of the open menu (a submenu item opens its
// submenu); false when no menu is open or it has no such enabled item.
inline bool ClickMenuItem(const QString& text)
{
    QMenu* menu = OpenMenu();
    if (!menu)
        return false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isEnabled() || !a->isVisible() || MenuText(a) != text)
            continue;
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return true;
    }
    return false;
}

// Follows a path of items through the open menu and its submenus.
inline bool ClickMenuPath(const QStringList& path)
{
    for (const QString& text : path)
        if (!ClickMenuItem(text))
            return false;
    return true;
}

// The offscreen test platform makes a menu's window the active one when it
// shows, and then none when it closes; a desktop's window system keeps the
// window under the menu active. While the menu is open, hands the
// activation back to window, as a window system would.
inline void KeepActiveUnderMenu(QWidget* window, QMenu* menu)
{
    if (!window || !window->windowHandle())
        return;
    // First the platform's own activation of the menu, then the window's.
    RunUntil([&] { return QGuiApplication::focusWindow() == menu->windowHandle(); }, 2000);
    window->windowHandle()->requestActivate();
    RunUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 5000);
}

// Right-clicks widget at pos and chooses path in the contextual menu that
// opens; whileOpen, when given, runs once the menu shows, before the
// choice. Works for menus shown with popup() and with exec() alike: the
// choice is made from the event loop the menu runs.
inline bool ChooseFromContextMenu(
    QWidget* widget, const QPoint& pos, const QStringList& path, const std::function<void()>& whileOpen = {})
{
    bool chosen = false;
    bool tried = false;
    QWidget* under = widget->window();
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            if (QMenu* menu = OpenMenu()) {
                KeepActiveUnderMenu(under, menu);
                if (whileOpen)
                    whileOpen();
            }
            chosen = ClickMenuPath(path);
            tried = true;
        },
        Qt::QueuedConnection);
    ClickThroughWindow(widget, pos, Qt::RightButton);
    RunUntil([&] { return tried; }, 15000);
    return chosen;
}

// Clicks the title of the window's menu bar and returns the menu that opens,
// its window kept active under it (nullptr when none opened); found tells
// whether the bar has that title at all.
inline QMenu* ClickMenuBarTitle(QWidget* window, const QString& title, bool* found = nullptr)
{
    if (found)
        *found = false;
    QMenuBar* bar = window->findChild<QMenuBar*>();
    if (!bar)
        return nullptr;
    for (QAction* a : bar->actions()) {
        if (MenuText(a) != title)
            continue;
        if (found)
            *found = true;
        ClickThroughWindow(bar, bar->actionGeometry(a).center());
        QMenu* menu = OpenMenu();
        if (menu)
            KeepActiveUnderMenu(window->window(), menu);
        return menu;
    }
    return nullptr;
}

// Clicks the title of the window's menu bar and then path in the menu that
// opens; whileOpen, when given, runs once the menu shows, before the
// choice.
inline bool ChooseFromMenuBar(
    QWidget* window, const QString& title, const QStringList& path, const std::function<void()>& whileOpen = {})
{
    bool found = false;
    QMenu* menu = ClickMenuBarTitle(window, title, &found);
    if (!found)
        return false;
    if (menu && whileOpen)
        whileOpen();
    return ClickMenuPath(path);
}

// Clicks the title of the window's menu bar and, once the menu shows,
// closes it with Escape: the menu bar is left highlighted, holding the
// keyboard, as it is for the user. False when no such menu opened.
inline bool OpenAndEscapeFromMenuBar(QWidget* window, const QString& title)
{
    QMenu* menu = ClickMenuBarTitle(window, title);
    if (!menu)
        return false;
    QTest::keyClick(menu, Qt::Key_Escape);
    return RunUntil([] { return QApplication::activePopupWidget() == nullptr; }, 10000);
}

// Opens the combo box's list and clicks row in it; false when the list did
// not open or close again.
inline bool ChooseComboRow(QComboBox* box, int row)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    if (!RunUntil([view] { return view->isVisible(); }))
        return false;
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    return RunUntil([view] { return !view->isVisible(); });
}

} // namespace qv::test
