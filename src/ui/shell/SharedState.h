#pragma once

#include "ui/shell/MenuItem.h"

#include <QList>
#include <QPointer>
#include <cstdint>

namespace qv::SharedGlobals
{

// The parts of the program-wide state that windows and controls read; the
// rest of the module is in app/SharedGlobals.h. All of it is used on the
// user-interface thread only.

// The system theme's highlight colour as &hRRGGBB (black until start-up sets
// it).
extern uint32_t ThemeHighlightColor;
// The Window menu's template entry has been hidden.
extern bool bWindowMenuTemplateHidden;
// The Window-menu entries, one per open window, that the last rebuild added.
extern QList<QPointer<MenuItem>> WindowMenuItems;

// The margin, in pixels, that window placement keeps free at the top of the
// screen besides the title bar: none on this platform.
int ScreenReservedHeight();

} // namespace qv::SharedGlobals
