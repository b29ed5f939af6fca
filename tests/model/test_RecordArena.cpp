/*
 * Checks that contacts whose texts are kept in a RecordArena behave like any other contact in a
 * ContactList, and that arena memory is given back only once nothing uses it. Contacts are made in
 * an arena that goes out of scope while the list keeps them. They are then read, edited, copied,
 * removed and looked up. Chunk counts taken before and after show that the list's end, and then
 * the last contact outliving it, free the chunks.
 */
#include "framework/RecordArena.h"
#include "model/ContactList.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

// SetTexts with the arena places the packed texts there; field 11 is the last of the twelve custom
// fields.
QVBContactRef ArenaContact(RecordArena& arena, ContactList& list, const QString& email)
{
    QVBContactRef c = QVBContact::CreateIn(arena);
    QVBContact::Texts texts;
    texts.EMailAddress = email;
    texts.FirstName = u"First";
    texts.Status = u"Imported";
    texts.CustomFieldValues[11] = u"last field";
    c->SetTexts(texts, &arena);
    c->SetUniqueID(list.generateNewContactUID());
    return c;
}

} // namespace

// Contacts kept in an arena behave as any other: lookups, edits (which move
// the texts to the heap), independent copies; the list's end frees them.
TEST(RecordArena, ContactsInAnArenaBehaveAsOthers)
{
    const size_t chunksBefore = RecordArena::ChunkCount();
    QVBContactRef copy;
    QVBContactRef kept;
    {
        ContactList list;
        {
            RecordArena arena;
            // The arena object ends with this scope, yet its chunks stay, held by the contacts.
            for (int i = 0; i < 8000; ++i)
                list.MyContacts().Append(ArenaContact(arena, list, QStringLiteral("user%1@example.org").arg(i)));
        }
        RecordArray<QVBContact>& contacts = list.MyContacts();
        EXPECT_GT(RecordArena::ChunkCount(), chunksBefore);
        EXPECT_TRUE(contacts[5]->TextsInArena());
        EXPECT_EQ(contacts[5]->EMailAddress(), "user5@example.org");
        EXPECT_EQ(contacts[5]->FirstName(), "First");
        EXPECT_EQ(contacts[5]->StatusView(), u"Imported");
        EXPECT_EQ(contacts[5]->CustomFieldValue(11), "last field");
        EXPECT_EQ(contacts[5]->CustomFieldValue(10), "");
        EXPECT_FALSE(contacts[5]->dateSubscribed().has_value());
        EXPECT_EQ(list.returnContactArrayPosFromEMail(u"USER7999@example.org"), 7999);

        // Editing one text moves that contact's texts to the heap while keeping the texts it did
        // not change.
        contacts[7]->SetStatus(u"Sent");
        contacts[8]->SetEMailAddress(u"moved@example.org");
        EXPECT_FALSE(contacts[7]->TextsInArena());
        EXPECT_EQ(contacts[7]->StatusView(), u"Sent");
        EXPECT_EQ(contacts[7]->EMailAddressView(), u"user7@example.org");
        EXPECT_EQ(list.returnContactArrayPosFromEMail(u"moved@example.org"), 8);
        // The old address is no longer found, so the e-mail lookup follows the edit.
        EXPECT_EQ(list.returnContactArrayPosFromEMail(u"user8@example.org"), -1);

        copy = contacts[9]->duplicateMe();
        EXPECT_FALSE(copy->TextsInArena());
        contacts[9]->SetFirstName(u"Changed");
        EXPECT_EQ(copy->FirstName(), "First");
        // One contact outlives the list.
        kept = contacts[10];
        contacts.Remove(3);
        EXPECT_EQ(list.returnContactArrayPosFromEMail(u"user4@example.org"), 3);
        EXPECT_EQ(list.returnContactArrayPosFromEMail(u"user7999@example.org"), 7998);
        // Removing position 3 shifts every later contact down by one; the last contact, numbered
        // from 1, has ID 8000.
        EXPECT_EQ(list.returnContactArrayPosFromUniqueID(8000), 7998);
    }
    RecordArena::WaitForSweeps(); // the workers that give pages back hold their chunks
    // One chunk remains, held by kept.
    EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore + 1);
    EXPECT_EQ(kept->EMailAddress(), "user10@example.org");
    kept.reset();
    RecordArena::WaitForSweeps(); // the workers that give pages back hold their chunks
    EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore);
    EXPECT_EQ(copy->EMailAddress(), "user9@example.org");
}
