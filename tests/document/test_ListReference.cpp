/*
 * Tests ListReference parsing and the MailingDocument helpers for colours and list identifiers.
 * Parse reads the word before the first colon, in any letter case, as Local or Global and keeps
 * everything after it as the name. ToString must give back text that parses to the same name. The
 * second test covers colour text, hex padding and the separate identifier counters for contact and
 * variable lists.
 */
#include "document/ListReference.h"
#include "document/MailingDocument.h"

#include <gtest/gtest.h>

using namespace qv;
using Kind = ListReference::Kind;

TEST(ListReference, KindIsTheWordBeforeTheFirstColon)
{
    // The cases cover a name that holds colons, an empty name, a near-miss word, a leading blank,
    // text with no colon and empty text. The last four parse to None with an empty name.
    const struct {
        const char* text;
        Kind kind;
        const char* name;
    } cases[] = {
        { "Local:Customers", Kind::Local, "Customers" },
        { "Global:Customers", Kind::Global, "Customers" },
        { "global:Local partners", Kind::Global, "Local partners" },
        { "LOCAL:a:b:c", Kind::Local, "a:b:c" },
        { "Local:", Kind::Local, "" },
        { "Locals:x", Kind::None, "" },
        { " Local:x", Kind::None, "" },
        { "Local partners", Kind::None, "" },
        { "<no list selected>", Kind::None, "" },
        { "", Kind::None, "" },
    };
    for (const auto& c : cases) {
        const ListReference r = ListReference::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.name, QString::fromUtf8(c.name)) << c.text;
        // The round trip through ToString is only checked for references that parsed as Local or
        // Global.
        if (r.kind != Kind::None) {
            EXPECT_EQ(ListReference::Parse(r.ToString()).name, r.name);
        }
    }
}

TEST(ListReference, ColoursAndLocalListIdentifiers)
{
    EXPECT_EQ(MailingDocument::ColorToString(0x0A0B0C), QStringLiteral("0A0B0C"));
    EXPECT_EQ(MailingDocument::ColorToString(0xFFFFFF), QStringLiteral("FFFFFF"));
    EXPECT_EQ(MailingDocument::ColorToString(0), QStringLiteral("000000"));
    // Only the low 24 bits count: 0xFF123456 gives "123456", and the top byte is dropped.
    EXPECT_EQ(MailingDocument::ColorToString(0xFF123456), QStringLiteral("123456"));
    EXPECT_EQ(MailingDocument::hexPad(QStringLiteral("F")), QStringLiteral("0F"));
    EXPECT_EQ(MailingDocument::hexPad(QStringLiteral("FF")), QStringLiteral("FF"));

    MailingDocument doc;
    EXPECT_EQ(doc.returnContactListArrayPosFromUID(1), -1);
    // Contact and variable lists count separately: the contact counter has given 1 and 2, yet the
    // first variable list still gets 1.
    EXPECT_EQ(doc.generateNewContactListUID(), 1);
    EXPECT_EQ(doc.generateNewContactListUID(), 2);
    EXPECT_EQ(doc.generateNewVariableListUID(), 1);
    for (int32_t id : { 1, 2, 3 }) {
        auto list = ContactList::Create();
        // The third list takes the next counter value, 3.
        list->UniqueID = id == 3 ? doc.generateNewContactListUID() : id;
        doc.xContactLists.push_back(list);
    }
    auto vars = VariableList::Create();
    vars->UniqueID = 1;
    doc.xVariableLists.push_back(vars);
    doc.xContactLists.pop_back(); // the list numbered 3 is deleted
    // Gives 4, not 3: the counter only moves up and does not reuse the number of the deleted list.
    EXPECT_EQ(doc.generateNewContactListUID(), 4);
    // The result is an index into xContactLists, and list 2 sits at index 1.
    EXPECT_EQ(doc.returnContactListArrayPosFromUID(2), 1);
    EXPECT_EQ(doc.returnContactListArrayPosFromUID(3), -1);
    EXPECT_EQ(doc.returnVariableListArrayPosFromUID(1), 0);
    EXPECT_EQ(doc.returnVariableListArrayPosFromUID(2), -1) << "an identifier only a contact list carries";
}
