/*
 * Defines the shared user-interface globals with their start-up values; the reserved screen height
 * is fixed at zero.
 */
#include "ui/shell/SharedState.h"

namespace qv::SharedGlobals
{

uint32_t ThemeHighlightColor = 0;
bool bWindowMenuTemplateHidden = false;
QList<QPointer<MenuItem>> WindowMenuItems;

int ScreenReservedHeight() { return 0; }

} // namespace qv::SharedGlobals
