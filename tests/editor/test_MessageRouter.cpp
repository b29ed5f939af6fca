/*
 * Tests a router that sends a message to the receivers subscribed to its sender's address. Deliver
 * calls those receivers at once, while Post puts the message on a shared queue that delivers one
 * message per Event_Action tick. The fixture resets the router's global state before and after
 * each test, so subscriptions and the queue do not leak between tests. The cases cover duplicate
 * subscriptions, leaving during delivery, receivers destroyed while subscribed, replies written
 * back into the message and info lookups.
 */
#include "EditorTestSupport.h"

#include "editor/MessageQueue.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::RecordingReceiver;

namespace
{
class MessageBus : public ::testing::Test
{
protected:
    void SetUp() override { MessageRouter::ResetForTesting(); }
    void TearDown() override { MessageRouter::ResetForTesting(); }

    // The sender is used for both constructor arguments, and the kind goes under kKind so
    // RecordingReceiver can record it.
    static Message make(const void* sender, int kind)
    {
        Message m(sender, sender);
        m.addInfo(Message::kKind, kind);
        return m;
    }
    // Only the addresses of these ints matter; each one serves as a distinct sender.
    int senderA = 0, senderB = 0, senderC = 0;
};

// Unsubscribes itself while handling a message.
class LeavingReceiver : public RecordingReceiver
{
public:
    const void* from = nullptr;
    void receiveMessage(Message& m) override
    {
        RecordingReceiver::receiveMessage(m);
        // Leaving from inside receiveMessage changes the subscriber list while Deliver is still
        // walking it.
        MessageRouter::Unsubscribe(this, from);
    }
};
} // namespace

TEST_F(MessageBus, SubscriptionsDecideWhoReceives)
{
    RecordingReceiver r1, r2;
    MessageRouter::Subscribe(&r1, &senderA);
    // The second subscription adds nothing: one delivery still gives one record.
    MessageRouter::Subscribe(&r1, &senderA);
    Message m = make(&senderA, 1);
    MessageRouter::Deliver(m);
    EXPECT_EQ(r1.got.size(), 1u);

    MessageRouter::Unsubscribe(&r1, &senderA);
    MessageRouter::Deliver(m);
    EXPECT_EQ(r1.got.size(), 1u);
    MessageRouter::Unsubscribe(&r2, &senderB); // not registered: nothing

    MessageRouter::Subscribe(&r1, &senderA);
    MessageRouter::Subscribe(&r1, &senderB);
    MessageRouter::Subscribe(&r1, &senderC);
    MessageRouter::Subscribe(&r2, &senderB);
    // r1 leaves all three senders at once, so of the three deliveries below only r2 records one,
    // through senderB, and r1 keeps its single earlier record.
    MessageRouter::UnsubscribeAll(&r1);
    for (const void* s : { static_cast<const void*>(&senderA), static_cast<const void*>(&senderB),
             static_cast<const void*>(&senderC) }) {
        Message each = make(s, 2);
        MessageRouter::Deliver(each);
    }
    EXPECT_EQ(r1.got.size(), 1u);
    ASSERT_EQ(r2.got.size(), 1u);
    EXPECT_EQ(r2.got[0].sender, &senderB);
}

TEST_F(MessageBus, ReceiverLeavingDuringDeliveryDoesNotDisturbOthers)
{
    LeavingReceiver leaving;
    leaving.from = &senderA;
    RecordingReceiver other;
    MessageRouter::Subscribe(&leaving, &senderA);
    MessageRouter::Subscribe(&other, &senderA);
    Message m = make(&senderA, 1);
    MessageRouter::Deliver(m);
    EXPECT_EQ(leaving.got.size(), 1u);
    EXPECT_EQ(other.got.size(), 1u);
    MessageRouter::Deliver(m);
    // After the first delivery the leaving receiver is no longer subscribed, so it stays at one
    // record while the other receiver gets both.
    EXPECT_EQ(leaving.got.size(), 1u);
    EXPECT_EQ(other.got.size(), 2u);
}

TEST_F(MessageBus, DestroyedReceiverIsUnsubscribed)
{
    {
        // It goes out of scope while still subscribed.
        RecordingReceiver gone;
        MessageRouter::Subscribe(&gone, &senderA);
    }
    Message m = make(&senderA, 1);
    MessageRouter::Deliver(m); // would reach a dead receiver otherwise
    SUCCEED();
}

TEST_F(MessageBus, ReplyTravelsBackInTheMessage)
{
    struct Replier : iMessageReceiver {
        void receiveMessage(Message& m) override { m.addInfo(Message::kData2, QStringLiteral("options")); }
    } replier;
    MessageRouter::Subscribe(&replier, &senderA);
    Message m = make(&senderA, 2);
    MessageRouter::Deliver(m);
    // The receiver wrote into the same Message object, so the caller reads the reply after Deliver
    // returns, under key 3.
    EXPECT_EQ(m.Info(3).toString(), QStringLiteral("options"));
}

TEST_F(MessageBus, PostedMessagesGoOnePerTickInOrder)
{
    auto early = std::make_shared<Message>(&senderA, &senderA);
    MessageRouter::Post(early); // nothing ever subscribed: dropped
    // With no subscriber the message is dropped and the shared queue is not created.
    EXPECT_EQ(MessageRouter::SharedQueue(), nullptr);

    RecordingReceiver r;
    MessageRouter::Subscribe(&r, &senderA);
    for (int kind : { 7, 8, 9 }) {
        auto m = std::make_shared<Message>(&senderA, &senderA);
        m->addInfo(Message::kKind, kind);
        MessageRouter::Post(m);
    }
    MessageQueue* q = MessageRouter::SharedQueue();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(r.got.empty()); // never before Post returns
    // The timer runs while messages wait and stops after the last one is delivered.
    EXPECT_TRUE(q->isTimerOn());
    for (int tick = 0; tick < 3; ++tick) {
        // Each tick delivers exactly one message, in posting order: kinds 7, 8, then 9.
        q->Event_Action();
        ASSERT_EQ(r.got.size(), static_cast<size_t>(tick + 1));
        EXPECT_EQ(r.got.back().kind, 7 + tick);
    }
    EXPECT_FALSE(q->isTimerOn());
}

TEST_F(MessageBus, InfoOfAbsentKeyAndCount)
{
    Message m(&senderA, &senderA);
    m.addInfo(1, 3);
    m.addInfo(2, 10);
    // An absent key gives an invalid value that converts to 0.
    EXPECT_FALSE(m.Info(5).isValid());
    EXPECT_EQ(m.Info(5).toInt(), 0);
    EXPECT_EQ(m.InfoCount(), 2);
    EXPECT_EQ(m.Sender(), &senderA);
    EXPECT_TRUE(m.ToString().contains(QStringLiteral("2: 10")));
}
