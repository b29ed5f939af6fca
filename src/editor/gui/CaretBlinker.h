#pragma once

#include <QPointer>
#include <QTimer>

namespace qv
{

class CustomEditField;

// The caret's blink timer: every 500 ms it asks its editor for a blink
// repaint (Redraw with true), which the editor drops while the caret's line
// is off screen; the caret painting shows and hides the caret on alternate
// paints. It holds the editor weakly (the editor owns it) and does nothing
// once the editor is gone. The editor switches it on and off and restarts
// its period (Reset) when the caret moves.
class CaretBlinker : public QTimer
{
    Q_OBJECT

public:
    // Starts at once, repeating.
    explicit CaretBlinker(CustomEditField& editor);
    // Starts the period again (a running timer only).
    void Reset();
    // Repeating (true) or off (false).
    void setBlinking(bool on);
    bool isBlinking() const { return isActive(); }
    // The editor, or nullptr once it is gone.
    CustomEditField* owner() const { return editor_.data(); }

private:
    void blink();

    QPointer<CustomEditField> editor_;
};

} // namespace qv
