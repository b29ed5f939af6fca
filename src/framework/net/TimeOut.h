#pragma once

#include <QPointer>
#include <QTimer>

namespace qv
{

class TimeOutSocket;

// The single-shot connection time-out of a TimeOutSocket: when it fires
// while it still guards its socket, it disconnects the socket and has it
// raise TimedOut. The socket owns the timer (TimeOutSocket::MyTimer); the
// timer refers to the socket until it fires or is released.
class TimeOut : public QTimer
{
    Q_OBJECT
public:
    TimeOut(TimeOutSocket* socket, int periodMs);
    ~TimeOut() override;

    // Lets go of the socket and stops: the timer can no longer fire.
    void Release();

    QPointer<TimeOutSocket> MySock;

private:
    void Event_Action();
};

} // namespace qv
