#include "framework/net/TimeOutSocket.h"

#include "framework/net/TimeOut.h"

namespace qv
{

TimeOutSocket::TimeOutSocket(QObject* parent)
    : HTTPSocketVRX(parent)
{
}

TimeOutSocket::~TimeOutSocket() { SetTimer(nullptr); }

void TimeOutSocket::SetTimer(TimeOut* timer)
{
    if (myTimer_) {
        // The old time-out may be the one whose action is running: stop it
        // now, delete it once control is back in the event loop.
        myTimer_->Release();
        myTimer_->deleteLater();
    }
    myTimer_ = timer;
}

void TimeOutSocket::Get(const QString& url, const QString& file, int timeoutMs)
{
    if (timeoutMs > 0)
        SetTimer(new TimeOut(this, timeoutMs));
    if (!file.isEmpty())
        HTTPSocketVRX::Get(url, file);
    else
        HTTPSocketVRX::Get(url);
}

void TimeOutSocket::mTimeOut()
{
    if (WillBeDestroyed())
        return;
    Disconnect();
    emit TimedOut();
}

void TimeOutSocket::Event_Connected()
{
    SetTimer(nullptr);
    HTTPSocketVRX::Event_Connected();
}

void TimeOutSocket::Event_Error(int code)
{
    SetTimer(nullptr);
    HTTPSocketVRX::Event_Error(code);
}

} // namespace qv
