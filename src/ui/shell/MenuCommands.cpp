/*
 * Keeps one process-wide registry of menu handlers, keyed by owner object and then by item name,
 * and walks it when an item is chosen. The walk tries the focused control and its parents, then
 * the front window, then the application object, and finally the quit handler. The enabling pass
 * first resets every item from its AutoEnable flag. It then lets the application, the front window
 * and the nearest enabler above the focus switch items on. A focusChanged hook remembers which
 * control a menu bar took the keys from, so commands still reach that control.
 */
#include "ui/shell/MenuCommands.h"

#include "ui/shell/menuMain.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

namespace qv
{

namespace
{
struct Registry {
    // Handlers are stored per owner and then per item name; an owner's whole entry is dropped when
    // the owner is destroyed.
    QHash<const QObject*, QHash<QString, MenuHandler>> handlers;
    QPointer<QObject> app;
    MenuEnabler* appEnabler = nullptr;
    std::function<void()> quit;
    // The control a menu bar holding the keys took them from.
    QPointer<QWidget> lentTo;
    QPointer<QWidget> lentFrom;
    // Set once FollowMenuBarFocus has connected its hook, so the connection is made only once per
    // run.
    bool following = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool tryHandler(QObject* owner, const MenuItem* item)
{
    auto& r = registry();
    auto it = r.handlers.constFind(owner);
    if (it == r.handlers.constEnd())
        return false;
    auto h = it->constFind(item->Name());
    if (h == it->constEnd())
        return false;
    MenuHandler copy = *h; // the handler may remove itself while running
    return copy(item->Index());
}

// The plain text controls answer the standard Edit items themselves.
bool standardEditCommand(QWidget* focus, const QString& name)
{
    if (auto* le = qobject_cast<QLineEdit*>(focus)) {
        if (name == QLatin1String("EditUndo"))
            le->undo();
        else if (name == QLatin1String("EditCut"))
            le->cut();
        else if (name == QLatin1String("EditCopy"))
            le->copy();
        else if (name == QLatin1String("EditPaste"))
            le->paste();
        else if (name == QLatin1String("EditClear"))
            le->del();
        else if (name == QLatin1String("EditSelectAll"))
            le->selectAll();
        else
            return false;
        return true;
    }
    // Shared by QTextEdit and QPlainTextEdit, which offer the same calls; Clear deletes only the
    // selection, through the text cursor.
    auto textCommand = [&](auto* edit) {
        if (name == QLatin1String("EditUndo"))
            edit->undo();
        else if (name == QLatin1String("EditCut"))
            edit->cut();
        else if (name == QLatin1String("EditCopy"))
            edit->copy();
        else if (name == QLatin1String("EditPaste"))
            edit->paste();
        else if (name == QLatin1String("EditClear"))
            edit->textCursor().removeSelectedText();
        else if (name == QLatin1String("EditSelectAll"))
            edit->selectAll();
        else
            return false;
        return true;
    };
    if (auto* te = qobject_cast<QTextEdit*>(focus))
        return textCommand(te);
    if (auto* pe = qobject_cast<QPlainTextEdit*>(focus))
        return textCommand(pe);
    return false;
}
} // namespace

void AddMenuHandler(QObject* owner, const QString& itemName, MenuHandler handler)
{
    auto& r = registry();
    // The destroyed connection is made when the owner gets its first handler, so an owner with
    // many handlers needs only one cleanup connection.
    const bool first = !r.handlers.contains(owner);
    r.handlers[owner].insert(itemName, std::move(handler));
    if (first)
        QObject::connect(owner, &QObject::destroyed, [owner] { registry().handlers.remove(owner); });
}

void RemoveMenuHandlers(QObject* owner) { registry().handlers.remove(owner); }

bool HasMenuHandler(const QObject* owner, const QString& itemName)
{
    auto& r = registry();
    auto it = r.handlers.constFind(owner);
    return it != r.handlers.constEnd() && it->contains(itemName);
}

void SetApplicationMenuTarget(QObject* app, MenuEnabler* enabler)
{
    registry().app = app;
    registry().appEnabler = enabler;
}

void SetQuitHandler(std::function<void()> quit) { registry().quit = std::move(quit); }

void FollowMenuBarFocus()
{
    auto& r = registry();
    if (r.following || !qApp)
        return;
    r.following = true;
    // When focus moves from an ordinary control into a menu bar, both are remembered. A later move
    // to any other widget forgets them, while further notifications for that same bar keep them.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        auto& reg = registry();
        if (qobject_cast<QMenuBar*>(now) && old && !qobject_cast<QMenuBar*>(old)) {
            reg.lentTo = now;
            reg.lentFrom = old;
        } else if (now != reg.lentTo) {
            reg.lentTo.clear();
            reg.lentFrom.clear();
        }
    });
}

QWidget* MenuFocusWidget()
{
    QWidget* focus = QApplication::focusWidget();
    auto& r = registry();
    // The lent-from control is used only while the menu bar still has focus and the control is in
    // the same window, e.g. after Escape has closed a menu.
    if (focus && focus == r.lentTo && r.lentFrom && r.lentFrom->window() == focus->window())
        return r.lentFrom;
    return focus;
}

QWidget* FrontWindowForMenus()
{
    // The window whose menu bar the user opened, active or not, then the
    // window the keys go to.
    if (QWidget* w = menuMain::MenuWindow(); w && w->isVisible())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    if (QWidget* f = QApplication::focusWidget())
        return f->window();
    return nullptr;
}

namespace
{
// The control of front that commands and enabling act on: the menu focus
// when it is in front, otherwise front's own focus control (a window whose
// menu bar the user opened without making it active).
QWidget* focusIn(QWidget* front)
{
    QWidget* focus = MenuFocusWidget();
    // When the menu focus belongs to another window, e.g. a menu bar opened in an inactive window,
    // that window's own focus widget is used instead.
    if (front && (!focus || focus->window() != front))
        focus = front->focusWidget();
    return focus;
}
} // namespace

bool DispatchMenuCommand(MenuItem* item)
{
    if (!item)
        return false;
    // A handler may close the item. The guard then turns null, and dispatch stops and reports the
    // command as handled instead of touching the deleted item.
    QPointer<MenuItem> guard(item);
    QWidget* front = FrontWindowForMenus();
    // The focused control and its parents, up to the window.
    QWidget* focus = focusIn(front);
    if (focus && front && focus->window() == front) {
        // The loop stops before front, so the window's own handlers run only later, after the
        // standard edit commands have had their turn.
        for (QWidget* w = focus; w && w != front; w = w->parentWidget())
            if (tryHandler(w, item))
                return true;
        if (standardEditCommand(focus, item->Name()))
            return true;
    }
    if (!guard)
        return true;
    if (front && tryHandler(front, item))
        return true;
    if (!guard)
        return true;
    if (registry().app && tryHandler(registry().app, item))
        return true;
    // The quit handler is used only when no owner answered true for the Quit item.
    if (guard && item->ItemKind() == MenuItem::Kind::QuitMenu && registry().quit) {
        registry().quit();
        return true;
    }
    return false;
}

void RunMenuEnablingPass()
{
    menuMain* bar = menuMain::ApplicationMenuBar();
    if (!bar)
        return;
    const std::vector<MenuItem*> items = bar->AllItems();
    // Every item is reset first, so an item ends up enabled only if AutoEnable is on or some
    // enabler switches it on during this pass.
    for (MenuItem* item : items)
        item->setEnabled(item->AutoEnable());

    auto& r = registry();
    if (r.appEnabler)
        r.appEnabler->EnableMenuItems();
    QWidget* front = FrontWindowForMenus();
    if (auto* e = dynamic_cast<MenuEnabler*>(front))
        e->EnableMenuItems();
    QWidget* focus = focusIn(front);
    if (focus && front && focus->window() == front) {
        for (QWidget* w = focus; w && w != front; w = w->parentWidget())
            if (auto* e = dynamic_cast<MenuEnabler*>(w)) {
                e->EnableMenuItems();
                break;
            }
    }
    // A submenu can be opened whenever one of its items is enabled.
    const std::vector<MenuItem*> after = bar->AllItems();
    for (auto it = after.rbegin(); it != after.rend(); ++it) {
        MenuItem* item = *it;
        // Menu titles (no parent item) and AutoEnable items keep the state already set; only
        // submenu holders that have children are reconsidered.
        if (item->AutoEnable() || item->Children().empty() || !item->ParentItem())
            continue;
        bool any = false;
        for (MenuItem* c : item->Children())
            if (c->isEnabled() && c->isVisible() && !c->isSeparator())
                any = true;
        if (any)
            item->setEnabled(true);
    }
}

} // namespace qv
