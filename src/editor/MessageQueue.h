#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

namespace qv
{

class Message;

// The message bus's queue: a repeating 50 ms timer of the user-interface
// thread that, while messages wait, delivers the oldest one per tick through
// MessageRouter::Deliver, and switches itself off when the queue is empty.
class MessageQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 50;

    MessageQueue();

    // Appends the message and makes sure the timer runs.
    void addMessage(std::shared_ptr<Message> message);
    // One tick: delivers the oldest waiting message (it leaves the queue
    // before delivery); the timer stops once the queue is empty.
    void Event_Action();

    bool isTimerOn() const { return timer_.isActive(); }
    int waiting() const { return static_cast<int>(queue_.size()); }
    // Drops the queued messages of a sender that is going away.
    void dropFrom(const void* sender);

private:
    QTimer timer_;
    std::deque<std::shared_ptr<Message>> queue_;
};

} // namespace qv
