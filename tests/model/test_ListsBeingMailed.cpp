// The lists being mailed: an entry holds its list while it lives, a list is
// known by itself and not by its address, and the mailer is found.
#include "model/ListsBeingMailed.h"

#include <QObject>
#include <gtest/gtest.h>
#include <new>

namespace qv::test
{
namespace
{

TEST(ListsBeingMailed, AListIsMailedWhileAnEntryHoldsIt)
{
    const ContactListRef list = ContactList::Create();
    const ContactListRef other = ContactList::Create();
    EXPECT_FALSE(ListsBeingMailed::Contains(list));
    EXPECT_FALSE(ListsBeingMailed::Contains(nullptr));
    QObject sender;
    {
        ListsBeingMailed::Entry entry(list, &sender);
        EXPECT_TRUE(ListsBeingMailed::Contains(list));
        EXPECT_FALSE(ListsBeingMailed::Contains(other));
        EXPECT_EQ(ListsBeingMailed::Mailer(list), &sender);
        EXPECT_EQ(ListsBeingMailed::Mailer(other), nullptr);
        // Two senders of one list: the list stays mailed until both leave.
        ListsBeingMailed::Entry second(list, nullptr);
        entry.Reset();
        EXPECT_TRUE(ListsBeingMailed::Contains(list));
        ListsBeingMailed::Entry moved = std::move(second);
        EXPECT_TRUE(ListsBeingMailed::Contains(list));
    }
    EXPECT_FALSE(ListsBeingMailed::Contains(list));
    EXPECT_EQ(ListsBeingMailed::Mailer(list), nullptr);
}

TEST(ListsBeingMailed, AFreedListWhoseAddressIsReusedIsNotBeingMailed)
{
    // Both lists are built in the same storage, so the second one surely
    // has the first one's address.
    alignas(ContactList) unsigned char storage[sizeof(ContactList)];
    const auto inPlace = [&storage] {
        return ContactListRef(new (storage) ContactList(), [](ContactList* l) { l->~ContactList(); });
    };
    ContactListRef freed = inPlace();
    ListsBeingMailed::Entry entry(freed, nullptr);
    ASSERT_TRUE(ListsBeingMailed::Contains(freed));
    freed.reset();

    const ContactListRef reused = inPlace();
    ASSERT_EQ(static_cast<void*>(reused.get()), static_cast<void*>(storage));
    EXPECT_FALSE(ListsBeingMailed::Contains(reused));
    EXPECT_EQ(ListsBeingMailed::Mailer(reused), nullptr);
}

} // namespace
} // namespace qv::test
