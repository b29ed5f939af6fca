#pragma once

#include <QTimer>

namespace qv
{

class undoMessenger;

// The snapshot timer of an undo text control: at every tick it sends
// "undoAction" to its control; without a control it stops itself. The
// control makes it with a period of 500 ms, switched off, and nothing
// switches it on: snapshots are taken another way. The control owns it (as a
// child object) and clears myMessenger when it goes.
class TMRUndoTimer : public QTimer
{
    Q_OBJECT
public:
    explicit TMRUndoTimer(undoMessenger* messenger, QObject* parent = nullptr);
    ~TMRUndoTimer() override;

    undoMessenger* myMessenger = nullptr;

    // One tick.
    void Event_Action();
};

} // namespace qv
