/*
 * A QTimer that on each timeout sends "undoAction" to its undoMessenger, or stops itself once that
 * pointer is null, as the destructor leaves it.
 */
#include "ui/controls/TMRUndoTimer.h"

#include "ui/controls/undoMessenger.h"

namespace qv
{

TMRUndoTimer::TMRUndoTimer(undoMessenger* messenger, QObject* parent)
    : QTimer(parent)
    , myMessenger(messenger)
{
    connect(this, &QTimer::timeout, this, &TMRUndoTimer::Event_Action);
}

TMRUndoTimer::~TMRUndoTimer() { myMessenger = nullptr; }

void TMRUndoTimer::Event_Action()
{
    if (!myMessenger) {
        stop();
        return;
    }
    myMessenger->sendMessage(QStringLiteral("undoAction"), QVariant());
}

} // namespace qv
