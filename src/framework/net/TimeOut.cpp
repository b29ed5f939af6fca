/*
 * Fires once after the period and, if it still refers to its socket, has that socket disconnect
 * and report a time-out.
 */
#include "framework/net/TimeOut.h"

#include "framework/net/TimeOutSocket.h"

namespace qv
{

TimeOut::TimeOut(TimeOutSocket* socket, int periodMs)
    : MySock(socket)
{
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, &TimeOut::Event_Action);
    start(periodMs);
}

TimeOut::~TimeOut() { Release(); }

void TimeOut::Release()
{
    MySock = nullptr;
    stop();
}

void TimeOut::Event_Action()
{
    if (!MySock)
        return;
    // MySock is cleared first, so a second firing or a Release does nothing. The local guarded
    // copy turns null if Disconnect destroys the socket, and mTimeOut is then skipped.
    QPointer<TimeOutSocket> socket = MySock;
    MySock = nullptr;
    socket->Disconnect();
    if (socket)
        socket->mTimeOut();
}

} // namespace qv
