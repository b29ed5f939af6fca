/*
 * Runs the shared queue. addMessage appends a message and starts the timer; from another thread,
 * the start is queued onto the queue's own thread. Each tick pops the oldest message and delivers
 * it. The timer stops when the last message leaves, before that message is delivered, so a message
 * posted during delivery starts it again.
 */
#include "editor/MessageQueue.h"

#include "editor/Message.h"
#include "editor/MessageRouter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace qv
{

MessageQueue::MessageQueue()
{
    timer_.setInterval(kPeriodMs);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, &MessageQueue::Event_Action);
    // The timer fires on the user-interface thread wherever the queue is made.
    if (auto* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

void MessageQueue::addMessage(std::shared_ptr<Message> message)
{
    queue_.push_back(std::move(message));
    if (timer_.isActive())
        return;
    if (QThread::currentThread() == thread())
        timer_.start();
    else
        QMetaObject::invokeMethod(
            this, [this] { timer_.start(); }, Qt::QueuedConnection);
}

void MessageQueue::Event_Action()
{
    if (queue_.empty()) {
        timer_.stop();
        return;
    }
    std::shared_ptr<Message> message = std::move(queue_.front());
    queue_.pop_front();
    if (queue_.empty())
        timer_.stop();
    MessageRouter::Deliver(*message);
}

void MessageQueue::dropFrom(const void* sender)
{
    // A message is dropped when either its routing key or its sender is the departing object.
    std::erase_if(queue_, [sender](const auto& m) { return m->MessageType() == sender || m->Sender() == sender; });
}

} // namespace qv
