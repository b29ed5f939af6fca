#pragma once

namespace qv
{

// A text control with an undo history of its own (undo text field, text
// area and combo box). After filling their controls, windows and panels call
// their ResetUndo, which calls ResetHistory of every such control they hold.
class UndoResettable
{
public:
    virtual ~UndoResettable() = default;
    virtual void ResetHistory() = 0;
    // False for a control whose history only its own opening resets: a
    // window's or panel's ResetUndo leaves it alone.
    virtual bool ResetWithWindow() const { return true; }
};

} // namespace qv
