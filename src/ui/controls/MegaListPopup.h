#pragma once

#include "ui/controls/MegaListOptions.h"

#include <QMenu>
#include <functional>

namespace qv
{

// The popup menu of a MegaListbox cell's options: lists the option texts in
// their order and returns the position of the one picked, so that equal texts
// are told apart.
class MegaListPopup : public QMenu
{
    Q_OBJECT
public:
    explicit MegaListPopup(QWidget* parent = nullptr);

    // Rebuilds the menu from options (only those items), pops it up at the
    // mouse pointer and waits until the user picks an item or dismisses the
    // menu. Returns the picked item's position, -1 for none. Null options
    // throw NilObjectException.
    int Show(const MegaListOptionsRef& options);

    // The options last shown.
    MegaListOptionsRef Options() const { return mOptions; }

    // Called right after the menu has popped up (tests pick an item here).
    static void SetShownHook(std::function<void(MegaListPopup*)> hook);

private:
    MegaListOptionsRef mOptions;
};

} // namespace qv
