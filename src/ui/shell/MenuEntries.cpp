/*
 * Gives each run-time entry class a constructor that first builds a plain item under its family
 * name. It then adds the item to that family in the installed menu bar, which it finds through the
 * family's member with index 0.
 */
#include "ui/shell/MenuEntries.h"

#include "framework/Exceptions.h"
#include "ui/shell/menuMain.h"

namespace qv
{

namespace
{
void joinFamily(MenuItem* entry, const QString& family)
{
    menuMain* bar = menuMain::ApplicationMenuBar();
    MenuItem* templ = bar ? bar->FindItem(family, 0) : nullptr;
    // With no installed bar, or no index-0 member, there is no menu to join, so construction fails
    // with NilObjectException.
    if (!templ) {
        throw NilObjectException(QStringLiteral("The menu bar has no %1 family.").arg(family));
    }
    MenuItem::AppendToFamily(templ, entry);
}
} // namespace

WindowArray::WindowArray()
    : MenuItem(QStringLiteral("WindowArray"), QString(), QString(), false, Kind::Plain, 0)
{
    joinFamily(this, QStringLiteral("WindowArray"));
}

menuGlobalLists::menuGlobalLists()
    : MenuItem(QStringLiteral("menuGlobalLists"), QString(), QString(), false, Kind::Plain, 0)
{
    joinFamily(this, QStringLiteral("menuGlobalLists"));
}

FontFontName::FontFontName()
    : MenuItem(QStringLiteral("FontFontName"), QStringLiteral("FontName"), QString(), false, Kind::Plain, 0)
{
    joinFamily(this, QStringLiteral("FontFontName"));
}

} // namespace qv
