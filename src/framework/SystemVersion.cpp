/*
 * Each release check answers true outright, reading nothing from the running system.
 */
#include "framework/SystemVersion.h"

namespace qv
{

bool IsLeopardOrLater() { return true; }

bool IsLionOrLater() { return true; }

bool IsMavericksOrLater() { return true; }

} // namespace qv
