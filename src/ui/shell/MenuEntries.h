#pragma once

#include "ui/shell/MenuItem.h"

namespace qv
{

// Menu entries made at run time. Each joins the family of its name in the
// application's menu bar: it goes after the family's existing members, takes
// the next free index, and reports a choice to the handler bound to the
// family's name with that index. Constructing one needs an installed bar
// (NilObjectException otherwise); the bar owns the entry.

// One open window in the Window menu.
class WindowArray : public MenuItem
{
    Q_OBJECT
public:
    WindowArray();
};

// One Global Lists entry (header, separator or list).
class menuGlobalLists : public MenuItem
{
    Q_OBJECT
public:
    menuGlobalLists();
};

// One installed font in Format > Font.
class FontFontName : public MenuItem
{
    Q_OBJECT
public:
    FontFontName();
};

} // namespace qv
