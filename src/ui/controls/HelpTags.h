#pragma once

#include <QString>

namespace qv
{

// The program's one help tag (a tooltip shown at a screen point), used by
// the list boxes for texts too wide for their cells and by the action bar for
// its buttons' help texts. Showing a new tag replaces the one showing; the tag
// hides itself after a while.

// Shows text as a help tag at the global screen point (x, y).
void ShowHelpTagAt(int x, int y, const QString& text);
// Hides the help tag that is showing, if any.
void HideHelpTag();

} // namespace qv
