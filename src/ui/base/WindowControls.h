#pragma once

#include <functional>

class QWidget;

namespace qv::WindowControls
{

// The controls a window or a panel holds: every widget below root, also those
// inside group boxes and tab pages, but not those of an embedded panel
// (ContainerVRX), which looks after its own. Visited front to back in
// creation order.
void ForEach(QWidget* root, const std::function<void(QWidget*)>& visit);

// Calls ResetHistory of every undo control that root holds.
void ResetUndo(QWidget* root);

// Schedules a repaint of every self-drawn control and every list that root
// holds, so that they draw their active or inactive look.
void RedrawForActivation(QWidget* root);

} // namespace qv::WindowControls
