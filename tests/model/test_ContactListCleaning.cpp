// The list editor's cleaning commands on a whole list, without a window.
#include "model/ContactListCleaning.h"

#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace
{

// Each row gives one contact's first name, last name and address as UTF-8 literals.
struct Row {
    const char* first;
    const char* last;
    const char* email;
};

// Makes one contact per row, each with status "OK" and a unique ID from the list, so a test can
// see which statuses a cleaning command changed.
std::unique_ptr<ContactList> MakeList(std::initializer_list<Row> rows)
{
    auto made = std::make_unique<ContactList>();
    ContactList& list = *made;
    for (const Row& r : rows) {
        auto c = QVBContact::Create();
        c->SetFirstName(QString::fromUtf8(r.first));
        c->SetLastName(QString::fromUtf8(r.last));
        c->SetEMailAddress(QString::fromUtf8(r.email));
        c->SetStatus(u"OK");
        c->SetUniqueID(list.generateNewContactUID());
        list.MyContacts().Append(c);
    }
    return made;
}

QStringList Statuses(const ContactList& list)
{
    QStringList s;
    for (const QVBContactRef& c : list.MyContacts())
        s << c->Status();
    return s;
}

} // namespace

TEST(ContactListCleaning, RemovesBlanksAndLineBreaksButNotTabsFromAddresses)
{
    const auto made = MakeList({
        { "A", "", " a@Example.com\r\n" },
        { "B", "", "b@example.com" },
        { "C", "", "" },
        { "D", "", "t\tab@example.com" },
        { "E", "", "x y@z.c" },
    });
    ContactList& list = *made;
    // A NUL character inside B's address is also removed, so the first pass counts three changed
    // contacts (A, B and E), while the tab in D stays.
    list.MyContacts()[1]->SetEMailAddress(QStringLiteral("b@ex") + QChar(0) + QStringLiteral("ample.com"));
    EXPECT_EQ(ContactListCleaning::RemoveWhitespaceFromEMails(list), 3);
    const auto& c = list.MyContacts();
    EXPECT_EQ(c[0]->EMailAddress(), QStringLiteral("a@Example.com"));
    EXPECT_EQ(c[1]->EMailAddress(), QStringLiteral("b@example.com"));
    EXPECT_EQ(c[2]->EMailAddress(), QString());
    EXPECT_EQ(c[3]->EMailAddress(), QStringLiteral("t\tab@example.com"));
    EXPECT_EQ(c[4]->EMailAddress(), QStringLiteral("xy@z.c"));
    // The address index follows: the cleaned address is found.
    bool more = false;
    EXPECT_EQ(c.IndexOfEMail(QStringLiteral("xy@z.c"), more), 4);
    EXPECT_EQ(ContactListCleaning::RemoveWhitespaceFromEMails(list), 0) << "nothing left to clean";
}

TEST(ContactListCleaning, FlagsEveryLaterDuplicateAndKeepsTheFirst)
{
    const auto made = MakeList({
        { "Ann", "", "ann@Example.com" },
        { "ann", "", "ANN@example.com" },
        { "Bo", "", "bo@example.com" },
        { "", "", "" },
        { "Unnamed", "Contact", "" },
        { "unnamed", "contact", "ann@example.com" },
        { "Bo", "", "other@example.com" },
    });
    ContactList& list = *made;
    // By address, case is ignored and names do not matter: rows 1 and 5 repeat row 0, and row 4's
    // empty address repeats row 3's, giving 3 while the second "Bo" stays.
    EXPECT_EQ(ContactListCleaning::FlagDuplicates(list, false), 3);
    EXPECT_EQ(Statuses(list),
        QStringList({ "OK", "Duplicate E-Mail", "OK", "OK", "Duplicate E-Mail", "Duplicate E-Mail", "OK" }));

    const auto madeNamed = MakeList({
        { "Ann", "", "1@x.y" },
        { "ANN", "", "2@x.y" },
        { "Bo", "", "3@x.y" },
        { "Unnamed", "Contact", "4@x.y" },
        { "unnamed", "contact", "5@x.y" },
        { "bo", "", "6@x.y" },
    });
    ContactList& named = *madeNamed;
    // By name, case is ignored: ANN and bo are flagged, but the second "Unnamed Contact" is not,
    // so only 2 are flagged.
    EXPECT_EQ(ContactListCleaning::FlagDuplicates(named, true), 2);
    EXPECT_EQ(Statuses(named), QStringList({ "OK", "Duplicate Name", "OK", "OK", "OK", "Duplicate Name" }));
}

TEST(ContactListCleaning, FlagsTheAddressesTheCheckCallsMalformed)
{
    const auto made = MakeList({
        { "A", "", "good@x.y" },
        { "B", "", "bad" },
        { "C", "", "" },
    });
    ContactList& list = *made;
    QStringList asked;
    // The check is asked once per contact in list order, the empty address included; a true answer
    // marks that contact malformed, so "bad" and the empty address give a count of 2.
    const int count = ContactListCleaning::FlagMalformedAddresses(list, [&](QStringView address) {
        asked << address.toString();
        return !address.contains(u'@');
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(asked, QStringList({ "good@x.y", "bad", "" }));
    EXPECT_EQ(Statuses(list), QStringList({ "OK", "Malformed Address", "Malformed Address" }));
}
