#include "model/ContactList.h"
#include "model/LargePageAllocator.h"
#include "model/RecordArena.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace qv;

namespace
{

struct Block {
    unsigned char* p;
    size_t bytes;
    unsigned char fill;
};

// Every block still holds what was written into it.
bool Intact(const std::vector<Block>& blocks)
{
    for (const Block& b : blocks)
        for (size_t i = 0; i < b.bytes; ++i)
            if (b.p[i] != b.fill)
                return false;
    return true;
}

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

// Blocks of many sizes, over several chunks, freed in a random order while
// the arena lives and after it is gone: nothing overlaps, nothing is lost,
// and every chunk is given back once its last block is freed.
TEST(RecordArena, BlocksStayApartAndChunksGoBackWhenAllAreFreed)
{
    const size_t chunksBefore = RecordArena::ChunkCount();
    std::mt19937 random(52);
    for (const bool arenaGoesFirst : { false, true }) {
        auto arena = std::make_unique<RecordArena>();
        std::vector<Block> blocks;
        size_t total = 0;
        while (total < (size_t(9) << 20)) {
            const size_t bytes = random() % 3 == 0 ? 1 + random() % 4000 : 1 + random() % 300;
            auto* p = static_cast<unsigned char*>(arena->Allocate(bytes));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            const auto fill = static_cast<unsigned char>(blocks.size());
            std::memset(p, fill, bytes);
            blocks.push_back({ p, bytes, fill });
            total += bytes;
        }
        // The largest block an arena gives, too.
        auto* big = static_cast<unsigned char*>(arena->Allocate(RecordArena::kMaxBlock));
        std::memset(big, 0xAB, RecordArena::kMaxBlock);
        blocks.push_back({ big, RecordArena::kMaxBlock, 0xAB });
        ASSERT_TRUE(Intact(blocks));
        ASSERT_GE(RecordArena::ChunkCount(), chunksBefore + 5);

        std::shuffle(blocks.begin(), blocks.end(), random);
        if (arenaGoesFirst)
            arena.reset();
        while (blocks.size() > 1) {
            RecordArena::Free(blocks.back().p, blocks.back().bytes);
            blocks.pop_back();
            if (blocks.size() % 1000 == 0)
                ASSERT_TRUE(Intact(blocks));
        }
        ASSERT_TRUE(Intact(blocks));
        // While an arena fills a chunk, the chunk stays even when all its
        // blocks so far are freed.
        RecordArena::Free(blocks.back().p, blocks.back().bytes);
        EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore + (arenaGoesFirst ? 0 : 1));
        arena.reset();
        EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore);
    }
}

TEST(RecordArena, RequestsItCannotServeThrow)
{
    RecordArena arena;
    EXPECT_THROW(arena.Allocate(0), std::bad_alloc);
    EXPECT_THROW(arena.Allocate(RecordArena::kMaxBlock + 1), std::bad_alloc);
}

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

        contacts[7]->SetStatus(u"Sent");
        contacts[8]->SetEMailAddress(u"moved@example.org");
        EXPECT_FALSE(contacts[7]->TextsInArena());
        EXPECT_EQ(contacts[7]->StatusView(), u"Sent");
        EXPECT_EQ(contacts[7]->EMailAddressView(), u"user7@example.org");
        EXPECT_EQ(list.returnContactArrayPosFromEMail(u"moved@example.org"), 8);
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
        EXPECT_EQ(list.returnContactArrayPosFromUniqueID(8000), 7998);
    }
    EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore + 1);
    EXPECT_EQ(kept->EMailAddress(), "user10@example.org");
    kept.reset();
    EXPECT_EQ(RecordArena::ChunkCount(), chunksBefore);
    EXPECT_EQ(copy->EMailAddress(), "user9@example.org");
}

#if defined(__SANITIZE_ADDRESS__)
// A freed block is poisoned: reading it is caught like a freed heap block.
TEST(RecordArenaDeathTest, AFreedBlockCannotBeRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            RecordArena arena;
            auto* p = static_cast<volatile char*>(arena.Allocate(64));
            p[0] = 1;
            RecordArena::Free(const_cast<char*>(p), 64);
            std::printf("%d", p[0]);
        },
        "use-after-poison");
}
#endif

// Large arrays given back are kept for the next of their sizes, newest
// first, but never more than 64 MB of them: memory a huge list's passes
// used is not held for the rest of the run.
TEST(LargePages, KeptRegionsAreReusedAndBounded)
{
    constexpr size_t kMB = size_t(1) << 20;
    std::vector<void*> regions;
    for (int i = 0; i < 3; ++i) {
        regions.push_back(large_pages::Take(24 * kMB));
        ASSERT_NE(regions.back(), nullptr);
    }
    void* const small = large_pages::Take(2 * kMB);
    for (void* r : regions)
        large_pages::Give(r, 24 * kMB);
    large_pages::Give(small, 2 * kMB);
    size_t kept = 0;
    for (size_t i = 0; i < large_pages::Kept::kRegions; ++i)
        if (large_pages::kept().region[i])
            kept += large_pages::kept().bytes[i];
    EXPECT_LE(kept, 64 * kMB);
    EXPECT_EQ(kept, 50 * kMB); // the small one and the two newest large ones
    EXPECT_EQ(large_pages::Take(2 * kMB), small);
    EXPECT_EQ(large_pages::Take(24 * kMB), regions[2]);
    EXPECT_EQ(large_pages::Take(24 * kMB), regions[1]);
    large_pages::Give(small, 2 * kMB);
    large_pages::Give(regions[1], 24 * kMB);
    large_pages::Give(regions[2], 24 * kMB);
}
