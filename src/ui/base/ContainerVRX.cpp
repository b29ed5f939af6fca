/*
 * Turns Qt's show and window-activation events into the panel's Event_Open, Event_Activate and
 * Event_Deactivate calls, keeping isActive and repainting the self-drawn controls on each change.
 */
#include "ui/base/ContainerVRX.h"

#include "ui/base/WindowControls.h"

#include <QEvent>

namespace qv
{

ContainerVRX::ContainerVRX(QWidget* parent)
    : QWidget(parent)
{
}

void ContainerVRX::ResetUndo() { WindowControls::ResetUndo(this); }

void ContainerVRX::ActivateDeactivate() { WindowControls::RedrawForActivation(this); }

bool ContainerVRX::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Only the first Show opens the panel; a later show after a hide runs nothing here, so
        // Event_Open happens once per panel.
        if (!opened_) {
            opened_ = true;
            Event_Open();
            isActive = true;
            Event_Activate();
            ActivateDeactivate();
        }
        break;
    case QEvent::WindowActivate:
        // Before the panel has opened, the opening does this.
        if (opened_) {
            isActive = true;
            ActivateDeactivate();
            Event_Activate();
        }
        break;
    case QEvent::WindowDeactivate:
        if (opened_) {
            isActive = false;
            ActivateDeactivate();
            Event_Deactivate();
        }
        break;
    default:
        break;
    }
    // Every event, handled above or not, still goes on to QWidget's own handling.
    return QWidget::event(event);
}

} // namespace qv
