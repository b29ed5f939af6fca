#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace qv
{

class MenuItem;

// Menu command dispatch and menu enabling.
//
// A handler is bound under an item Name for an owner: a control, a window or
// the application object. When the user chooses an item, the handler bound
// under its Name in the focused control (or one of its parents inside the
// window) runs first, then the front window's, then the application's; the
// first that answers true handles it. A family's handler gets the chosen
// member's Index (-1 for other items).
//
// Enabling: before a menu opens and when a window becomes active, every item
// with AutoEnable off is disabled and every item with AutoEnable on enabled;
// then the application's, the front window's and the focused control's
// EnableMenuItems run and enable what they serve.
using MenuHandler = std::function<bool(int index)>;

void AddMenuHandler(QObject* owner, const QString& itemName, MenuHandler handler);
void RemoveMenuHandlers(QObject* owner);
bool HasMenuHandler(const QObject* owner, const QString& itemName);

// Something that takes part in the enabling pass (the application object,
// windows, controls).
class MenuEnabler
{
public:
    virtual ~MenuEnabler() = default;
    virtual void EnableMenuItems() = 0;
};

// The application object: its handlers are the last tried and its
// EnableMenuItems runs first in every pass. Pass nullptr to clear.
void SetApplicationMenuTarget(QObject* app, MenuEnabler* enabler);
// What File > Quit does (the application's quit sequence).
void SetQuitHandler(std::function<void()> quit);

// Runs one enabling pass over the application's installed menu bar.
void RunMenuEnablingPass();
// Runs the handler for a chosen item; true when one handled it.
bool DispatchMenuCommand(MenuItem* item);
// The window that counts as the front window for commands and enabling.
QWidget* FrontWindowForMenus();
// The control that commands and enabling act on: the focus widget or,
// while a menu bar holds the keys (a menu of it closed with Escape leaves it
// highlighted), the control it took them from, which keeps its selection.
QWidget* MenuFocusWidget();
// Starts following which control a menu bar takes the keys from; called
// for every menu bar made (once is enough).
void FollowMenuBarFocus();

} // namespace qv
