#pragma once

namespace qv
{

class Message;

// A receiver of the editor's message bus. A receiver is unsubscribed from
// every sender when it is destroyed.
class iMessageReceiver
{
public:
    virtual ~iMessageReceiver();
    virtual void receiveMessage(Message& message) = 0;
};

} // namespace qv
