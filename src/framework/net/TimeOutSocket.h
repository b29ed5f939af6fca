#pragma once

#include "framework/net/HTTPSocketVRX.h"

#include <QPointer>

namespace qv
{

class TimeOut;

// An HTTP socket whose Get can limit the time until the connection is made:
// when the connection is not made within the time-out, the socket is
// disconnected and TimedOut is raised (once, and never after CloseVRX).
// Connected or Error stops the time-out; after Connected the request has no
// limit of this kind (the base's ReadTimeoutMs still applies).
class TimeOutSocket : public HTTPSocketVRX
{
    Q_OBJECT
public:
    explicit TimeOutSocket(QObject* parent = nullptr);
    ~TimeOutSocket() override;

    using HTTPSocketVRX::Get;
    // Starts a GET into memory (file empty) or into the file. A positive
    // time-out (milliseconds) replaces any armed one; zero or less leaves an
    // armed time-out as it is.
    void Get(const QString& url, const QString& file, int timeoutMs);

    // Called by the time-out only: disconnects and raises TimedOut unless
    // the socket is closed.
    void mTimeOut();

    // The armed time-out, null when none (owned; released when replaced).
    TimeOut* MyTimer() const { return myTimer_; }

signals:
    void TimedOut();

protected:
    void Event_Connected() override;
    void Event_Error(int code) override;

private:
    void SetTimer(TimeOut* timer);

    QPointer<TimeOut> myTimer_;
};

} // namespace qv
