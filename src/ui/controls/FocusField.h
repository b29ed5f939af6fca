#pragma once

#include "ui/controls/TextFieldUndo.h"

namespace qv
{

// A TextFieldUndo that keeps the focus to itself: its owner gets no GotFocus
// or LostFocus and reads HasFocus instead (the filter editor finds the value
// being edited by it).
class FocusField : public TextFieldUndo
{
    Q_OBJECT
public:
    using TextFieldUndo::TextFieldUndo;

    // Hides the field's own flag; both always hold the same value.
    bool HasFocus = false;

protected:
    void RaiseGotFocus() override { HasFocus = true; }
    void RaiseLostFocus() override { HasFocus = false; }
};

} // namespace qv
