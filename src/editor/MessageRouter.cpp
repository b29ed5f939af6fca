/*
 * Keeps the bus state in function-local statics: a list of registrations pairing each routing key
 * with its receivers in subscription order, the queue made on the first post, and a delivery depth
 * with the receivers destroyed while deliveries run. An entry is removed once its last receiver
 * leaves, so find never returns an empty one. Nested deliveries share the destroyed list, which is
 * cleared only when the outermost delivery ends.
 */
#include "editor/MessageRouter.h"

#include "editor/Message.h"
#include "editor/MessageQueue.h"
#include "editor/iMessageReceiver.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qv
{

namespace
{

struct Registration {
    const void* sender;
    std::vector<iMessageReceiver*> receivers;
};

// Absent until the first subscription, then kept (possibly empty).
std::optional<std::vector<Registration>>& registry()
{
    static std::optional<std::vector<Registration>> r;
    return r;
}

std::unique_ptr<MessageQueue>& sharedQueue()
{
    static std::unique_ptr<MessageQueue> q;
    return q;
}

Registration* find(const void* sender)
{
    auto& r = registry();
    if (!r)
        return nullptr;
    auto it = std::find_if(r->begin(), r->end(), [sender](const Registration& e) { return e.sender == sender; });
    // The returned pointer points into the registry vector, so any later insertion into or removal
    // from the registry invalidates it.
    return it == r->end() ? nullptr : &*it;
}

void removeEntry(const void* sender)
{
    auto& r = registry();
    if (r)
        std::erase_if(*r, [sender](const Registration& e) { return e.sender == sender; });
}

int& deliveryDepth()
{
    static int depth = 0;
    return depth;
}

std::vector<iMessageReceiver*>& destroyedDuringDelivery()
{
    static std::vector<iMessageReceiver*> gone;
    return gone;
}

} // namespace

iMessageReceiver::~iMessageReceiver() { MessageRouter::ReceiverDestroyed(this); }

void MessageRouter::Subscribe(iMessageReceiver* receiver, const void* sender)
{
    auto& r = registry();
    if (!r)
        r.emplace();
    Registration* entry = find(sender);
    if (!entry) {
        r->push_back({ sender, {} });
        entry = &r->back();
    }
    if (std::find(entry->receivers.begin(), entry->receivers.end(), receiver) == entry->receivers.end())
        entry->receivers.push_back(receiver);
}

void MessageRouter::Unsubscribe(iMessageReceiver* receiver, const void* sender)
{
    Registration* entry = find(sender);
    if (!entry)
        return;
    std::erase(entry->receivers, receiver);
    if (entry->receivers.empty())
        removeEntry(sender);
}

void MessageRouter::UnsubscribeAll(iMessageReceiver* receiver)
{
    auto& r = registry();
    if (!r)
        return;
    std::vector<const void*> emptied;
    for (auto& entry : *r) {
        // Emptied entries are removed after the loop, because erasing them from the registry
        // inside the loop would invalidate the iteration.
        if (std::erase(entry.receivers, receiver) != 0 && entry.receivers.empty())
            emptied.push_back(entry.sender);
    }
    for (const void* sender : emptied)
        removeEntry(sender);
}

void MessageRouter::SenderGone(const void* sender)
{
    removeEntry(sender);
    if (sharedQueue())
        sharedQueue()->dropFrom(sender);
}

void MessageRouter::Deliver(Message& message)
{
    const Registration* entry = find(message.MessageType());
    if (!entry)
        return;
    // The receivers registered when delivery begins get the message, whatever
    // they (un)subscribe meanwhile; only one destroyed meanwhile is skipped.
    const std::vector<iMessageReceiver*> receivers = entry->receivers;
    ++deliveryDepth();
    // Runs on every exit, including an exception from a receiver, so the depth never stays raised
    // and the destroyed list is still cleared.
    struct DepthGuard {
        ~DepthGuard()
        {
            if (--deliveryDepth() == 0)
                destroyedDuringDelivery().clear();
        }
    } guard;
    for (iMessageReceiver* receiver : receivers) {
        const auto& gone = destroyedDuringDelivery();
        if (std::find(gone.begin(), gone.end(), receiver) != gone.end())
            continue;
        receiver->receiveMessage(message);
    }
}

void MessageRouter::ReceiverDestroyed(iMessageReceiver* receiver)
{
    UnsubscribeAll(receiver);
    // Recorded only while some delivery runs; outside a delivery, unsubscribing is enough.
    if (deliveryDepth() > 0)
        destroyedDuringDelivery().push_back(receiver);
}

void MessageRouter::Post(std::shared_ptr<Message> message)
{
    if (!registry() || !message)
        return;
    if (!sharedQueue())
        sharedQueue() = std::make_unique<MessageQueue>();
    sharedQueue()->addMessage(std::move(message));
}

MessageQueue* MessageRouter::SharedQueue() { return sharedQueue().get(); }

void MessageRouter::ResetForTesting()
{
    registry().reset();
    sharedQueue().reset();
}

} // namespace qv
