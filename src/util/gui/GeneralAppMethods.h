#pragma once

#include <cstdint>

class QWidget;

// What custom-drawn controls ask about the screen before they draw: how many
// device pixels make one point, and whether scroll bars overlay the content.
namespace qv
{

// 1 when the system prefers overlay scroll bars, else 0. The desktops this
// program runs on show classic scroll bars, so the answer is 0.
int32_t PreferredScrollerStyle();

// Device pixels per point of the primary screen; 1 when there is no screen
// or it reports no usable ratio. Never fails: a failure is logged and gives 1.
float ScalingFactor();

// Device pixels per point of window. A ratio outside 1 to 5 (both ends
// accepted) gives ScalingFactor() instead. A null window throws
// NilObjectException.
float WindowScalingFactor(const QWidget* window);

// The rule behind WindowScalingFactor: reported when it lies within 1 to 5,
// otherwise ScalingFactor().
float AcceptedWindowScale(double reported);

} // namespace qv
