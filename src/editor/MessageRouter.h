#pragma once

#include <memory>

namespace qv
{

class Message;
class iMessageReceiver;
class MessageQueue;

// The editor's message bus: receivers register for one sending object at a
// time; a message goes to the receivers of its routing key, either at once
// on the caller's thread (Deliver) or through the one shared MessageQueue,
// a 50 ms timer of the user-interface thread that delivers one queued
// message per tick (Post). Process-wide state; used on the user-interface
// thread.
class MessageRouter
{
public:
    MessageRouter() = delete;

    // Registers receiver for the messages whose routing key is sender; a
    // receiver registered twice gets each message once.
    static void Subscribe(iMessageReceiver* receiver, const void* sender);
    static void Unsubscribe(iMessageReceiver* receiver, const void* sender);
    static void UnsubscribeAll(iMessageReceiver* receiver);
    // Forgets a sender that is going away: its registrations and its queued
    // messages.
    static void SenderGone(const void* sender);
    // Called by a receiver's destructor: unsubscribes it everywhere, and a
    // delivery under way skips it.
    static void ReceiverDestroyed(iMessageReceiver* receiver);

    // Hands the message to the receivers registered for its routing key when
    // delivery begins (a receiver may (un)subscribe during delivery). An
    // exception from a receiver ends the delivery and reaches the caller.
    static void Deliver(Message& message);
    // Queues the message for delivery by the shared queue's timer. Dropped
    // when nothing has ever subscribed.
    static void Post(std::shared_ptr<Message> message);

    // The shared queue, or nullptr before the first post.
    static MessageQueue* SharedQueue();
    // Tests: forget every registration and the queue.
    static void ResetForTesting();
};

} // namespace qv
