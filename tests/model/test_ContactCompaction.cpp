// The contacts that a deletion spread through a large import leaves are
// moved into fresh pages: every value stays, the list's lookups and edits
// work on, and the memory follows the contacts that live.
#include "model/ContactCompaction.h"
#include "model/ListsBeingMailed.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace qv::test
{
namespace
{

constexpr int kImported = 100000;
// One contact in a hundred stays.
constexpr int kKeepEvery = 100;

// Every value of a contact, to compare field by field.
struct Values {
    QString email, first, last, status, abuid;
    QStringList custom;
    std::optional<Date> date;
    int32_t id = 0;
    bool ignore = false;

    static Values Of(const QVBContact& c)
    {
        return { c.EMailAddress(), c.FirstName(), c.LastName(), c.Status(), c.AddressBookUID(), c.CustomFieldValues(),
            c.dateSubscribed(), c.UniqueID(), c.IgnoreDuringMail() };
    }
    bool operator==(const Values& o) const
    {
        return email == o.email && first == o.first && last == o.last && status == o.status && abuid == o.abuid
            && custom == o.custom && id == o.id && ignore == o.ignore && date.has_value() == o.date.has_value()
            && (!date || date->TotalSeconds() == o.date->TotalSeconds());
    }
};

// A list of kImported contacts made as a large import makes them (object
// and texts in an arena), with texts of every kind.
ContactListRef Imported()
{
    const QString kinds[] = { QString(), QStringLiteral("Caf\u00e9"), QStringLiteral("\u65e5\u672c\u8a9e"),
        QStringLiteral("mail \U0001F4E7"), QString(300, u'w') };
    const QString statuses[]
        = { QStringLiteral("Imported"), QStringLiteral("Duplicate E-Mail"), QStringLiteral("My own status") };
    auto list = ContactList::Create();
    RecordArena arena;
    for (int i = 0; i < kImported; ++i) {
        // Varies among the contacts kept too.
        const int h = i + i / kKeepEvery;
        QVBContactRef c = QVBContact::CreateIn(arena);
        QVBContact::Texts t;
        const QString email = QStringLiteral("reader%1@example.org").arg(i);
        const QString first = kinds[h % 5] + QString::number(i);
        const QString last = kinds[(h / 3) % 5];
        const QString abuid = h % 7 == 0 ? QStringLiteral("ab-%1").arg(i) : QString();
        const QString custom0 = QStringLiteral("tier %1").arg(h % 4);
        const QString custom11 = kinds[(h / 7) % 5];
        t.EMailAddress = email;
        t.FirstName = first;
        t.LastName = last;
        t.Status = statuses[h % 3];
        t.AddressBookUID = abuid;
        t.CustomFieldValues[0] = custom0;
        t.CustomFieldValues[11] = custom11;
        c->SetTexts(t, &arena);
        c->SetUniqueID(list->generateNewContactUID());
        if (h % 2)
            c->SetDateSubscribed(Date::FromTotalSeconds(3.5e9 + i));
        c->SetIgnoreDuringMail(h % 11 == 0);
        list->MyContacts().Append(std::move(c));
    }
    return list;
}

// Deletes all but every kKeepEvery-th contact, as the editor does.
void DeleteMost(ContactList& list)
{
    RecordArray<QVBContact>& contacts = list.MyContacts();
    std::vector<QVBContactRef> kept;
    for (int i = 0; i < contacts.Count(); i += kKeepEvery)
        kept.push_back(contacts[i]);
    contacts.Clear();
    for (QVBContactRef& c : kept)
        contacts.Append(std::move(c));
}

// Runs a compaction of list to its end; moved tells how many it moved.
bool Compact(const ContactListRef& list, int& moved)
{
    QObject owner;
    ContactCompaction* thread = ContactCompaction::Start(list, &owner);
    bool ended = false;
    QObject::connect(thread, &CooperativeThread::Finished, &owner, [&] {
        ended = true;
        moved = thread->Moved();
    });
    return RunUntil([&] { return ended; });
}

TEST(ContactCompaction, SurvivorsOfASpreadDeletionMoveWithEveryValueAndMemoryFollows)
{
    const size_t chunksBefore = RecordArena::ChunkCount();
    ContactListRef list = Imported();
    DeleteMost(*list);
    RecordArray<QVBContact>& contacts = list->MyContacts();
    ASSERT_EQ(contacts.Count(), kImported / kKeepEvery);
    std::vector<Values> expected;
    for (const QVBContactRef& c : contacts)
        expected.push_back(Values::Of(*c));
    // Held by another holder too: that contact stays the same object.
    const QVBContactRef heldElsewhere = contacts[7];
    RecordArena::WaitForSweeps();
    const ContactCompaction::Usage before = ContactCompaction::ArenaUsage(*list);
    ASSERT_TRUE(ContactCompaction::IsSparse(before))
        << before.liveBytes << " bytes live in " << before.heldBytes << " bytes held";
    const size_t chunksSparse = RecordArena::ChunkCount();

    int moved = 0;
    ASSERT_TRUE(Compact(list, moved));
    EXPECT_EQ(moved, contacts.Count() - 1);
    ASSERT_EQ(contacts.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < contacts.Count(); ++i)
        ASSERT_TRUE(Values::Of(*contacts[i]) == expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(contacts[7], heldElsewhere);
    EXPECT_TRUE(contacts[8]->TextsInArena()) << "moved into the fresh pages";
    EXPECT_TRUE(contacts.checkInvariants());
    EXPECT_EQ(list->returnContactArrayPosFromEMail(u"READER500@example.org"), 5);
    EXPECT_EQ(list->returnContactArrayPosFromUniqueID(expected[9].id), 9);

    // The old pages went: what stays is about what the contacts take.
    RecordArena::WaitForSweeps();
    const ContactCompaction::Usage after = ContactCompaction::ArenaUsage(*list);
    EXPECT_FALSE(ContactCompaction::IsSparse(after));
    EXPECT_LT(after.heldBytes, before.heldBytes / 4);
    EXPECT_LT(RecordArena::ChunkCount(), chunksSparse);

    // Edits and copies of moved contacts work as before.
    contacts[3]->SetEMailAddress(u"changed@example.org");
    contacts[4]->SetCustomFieldValue(11, u"new value");
    EXPECT_EQ(list->returnContactArrayPosFromEMail(u"Changed@example.org"), 3);
    EXPECT_EQ(list->returnContactArrayPosFromEMail(expected[3].email), -1);
    EXPECT_EQ(contacts[4]->CustomFieldValue(11), "new value");
    EXPECT_EQ(contacts[4]->FirstName(), expected[4].first);
    const ContactListRef copy = list->duplicateMe();
    EXPECT_TRUE(Values::Of(*copy->MyContacts()[5]) == expected[5]);

    list.reset();
    RecordArena::WaitForSweeps();
    EXPECT_EQ(heldElsewhere->EMailAddress(), expected[7].email);
    EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore + 1) << "the one contact held elsewhere keeps its chunk";
}

// A list whose contacts fill their pages, or one being mailed (the mailing
// writes statuses into its contacts), is left as it is.
TEST(ContactCompaction, ADenseListOrOneBeingMailedStays)
{
    ContactListRef list = Imported();
    RecordArray<QVBContact>& contacts = list->MyContacts();
    for (int i = contacts.Count() - 1; i >= kImported / 2; --i)
        contacts.Remove(i);
    RecordArena::WaitForSweeps();
    EXPECT_FALSE(ContactCompaction::IsSparse(ContactCompaction::ArenaUsage(*list)));
    int moved = -1;
    ASSERT_TRUE(Compact(list, moved));
    EXPECT_EQ(moved, 0);

    list = Imported();
    DeleteMost(*list);
    RecordArray<QVBContact>& survivors = list->MyContacts();
    const QVBContact* first = survivors[1].get();
    {
        QObject mailer;
        ListsBeingMailed::Entry mailing(list, &mailer);
        ASSERT_TRUE(Compact(list, moved));
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(survivors[1].get(), first);
    }
    ASSERT_TRUE(Compact(list, moved));
    EXPECT_EQ(moved, survivors.Count());
}

} // namespace
} // namespace qv::test
