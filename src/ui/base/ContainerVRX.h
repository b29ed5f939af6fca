#pragma once

#include <QWidget>

namespace qv
{

// Base of the program's panels: sub-forms that a window places like a
// control. It tells its subclass when it opens and when its window becomes
// active or inactive, keeps isActive, repaints its self-drawn controls and
// lists on every change of activation, and resets the undo histories of its
// text controls on request.
//
// Opening (the first time the panel is shown) runs, in order: Event_Open
// (isActive still false), isActive = true, Event_Activate, a repaint of the
// self-drawn controls. So a panel opened in an inactive window still ends its
// opening active; the window's next activation change corrects the flag.
class ContainerVRX : public QWidget
{
    Q_OBJECT
public:
    explicit ContainerVRX(QWidget* parent = nullptr);

    // Design switch for a grey backdrop; panels draw nothing for it.
    bool UseGreyBackdrop = false;
    // True from the opening on and while the panel's window is active.
    bool isActive = false;

    // Calls ResetHistory of every undo control of the panel.
    void ResetUndo();
    // Repaints the panel's self-drawn controls and lists.
    void ActivateDeactivate();
    // Sets isActive and nothing else (no event, no repaint).
    void PerformActivation() { isActive = true; }

protected:
    // The panel opens (before it is marked active).
    virtual void Event_Open() { }
    // The panel's window became active or inactive; isActive already tells.
    virtual void Event_Activate() { }
    virtual void Event_Deactivate() { }

    bool event(QEvent* event) override;

private:
    bool opened_ = false;
};

} // namespace qv
