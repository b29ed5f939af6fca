#pragma once

#include <QString>
#include <QVariant>

namespace qv
{

// A control that takes snapshots of its text when its undo timer ticks: the
// timer sends the message "undoAction" (letter case ignored). Other messages
// are ignored. The answer is always false.
class undoMessenger
{
public:
    virtual ~undoMessenger() = default;
    virtual bool sendMessage(const QString& message, const QVariant& value) = 0;
};

} // namespace qv
