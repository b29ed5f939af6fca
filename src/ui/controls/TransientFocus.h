#pragma once

#include <Qt>

namespace qv
{

// Whether a focus change with this reason only lends the keyboard for a
// while: a popup or contextual menu opening, or the menu bar taking the keys
// (a menu of the menu bar closed with Escape leaves the bar highlighted and
// holding the keyboard). The control keeps its selection and stays the
// window's text control, as when a menu item is chosen.
inline bool IsTransientFocusChange(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

} // namespace qv
