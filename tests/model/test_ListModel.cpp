#include "framework/TextCompare.h"
#include "model/ContactList.h"
#include "model/VariableList.h"
#include "support/CaseTexts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace qv;

namespace
{

QVBContactRef MakeContact(ContactList& list, const QString& email)
{
    auto c = QVBContact::Create();
    c->SetEMailAddress(email);
    c->SetUniqueID(list.generateNewContactUID());
    return c;
}

int ScanEMail(const ContactList& list, const QString& email)
{
    for (int i = 0; i < list.MyContacts().Count(); ++i)
        if (TextEquals(list.MyContacts()[i]->EMailAddressView(), email))
            return i;
    return -1;
}

// The positions whose address an earlier contact has, by a plain scan.
std::vector<int> ScanRepeats(const ContactList& list)
{
    std::vector<int> repeats;
    for (int i = 0; i < list.MyContacts().Count(); ++i)
        if (ScanEMail(list, list.MyContacts()[i]->EMailAddress()) != i)
            repeats.push_back(i);
    return repeats;
}

// Pairs of different addresses whose hashes agree in the low 32 bits, the
// bits the address index keeps: found among many, as the hash gives them.
std::vector<std::pair<QString, QString>> HashBitsCollisions()
{
    std::vector<std::pair<uint32_t, int>> bits;
    constexpr int kTries = 300000;
    bits.reserve(kTries);
    auto address = [](int i) { return QStringLiteral("c%1@x.org").arg(i); };
    for (int i = 0; i < kTries; ++i)
        bits.emplace_back(static_cast<uint32_t>(TextKeyHash(address(i))), i);
    std::sort(bits.begin(), bits.end());
    std::vector<std::pair<QString, QString>> pairs;
    for (size_t k = 1; k < bits.size(); ++k)
        if (bits[k].first == bits[k - 1].first)
            pairs.emplace_back(address(bits[k - 1].second), address(bits[k].second));
    return pairs;
}

// Room that makes a list's address index as large as that of a list of
// several hundred thousand contacts (in large pages), whatever the list
// holds.
constexpr int kRoomOfAHugeList = 300000;

} // namespace

TEST(ListModel, ContactNameRules)
{
    struct Case {
        const char16_t* first;
        const char16_t* last;
        const char16_t* expected;
    } cases[] = {
        { u"", u"", u"unnamed contact" },
        { u"Ann", u"", u"Ann" },
        { u"", u"Lee", u"Lee" },
        { u"Ann", u"Lee", u"Ann Lee" },
        { u" ", u"", u" " },
        { u"Zoë", u"Ødegård", u"Zoë Ødegård" },
    };
    for (const Case& c : cases) {
        QVBContact contact;
        contact.SetFirstName(QStringView(c.first));
        contact.SetLastName(QStringView(c.last));
        EXPECT_EQ(contact.GetContactName(), QString::fromUtf16(c.expected));
    }
}

TEST(ListModel, NewContactAndFields)
{
    QVBContact c;
    EXPECT_EQ(c.UniqueID(), 0);
    EXPECT_FALSE(c.IgnoreDuringMail());
    ASSERT_TRUE(c.dateSubscribed().has_value());
    EXPECT_LE(std::abs(c.dateSubscribed()->TotalSeconds() - Date::Now().TotalSeconds()), 2.0);
    EXPECT_EQ(c.CustomFieldValues().size(), 12);
    for (int i = 0; i < 12; ++i)
        c.SetCustomFieldValue(i, QStringLiteral("v%1").arg(i));
    c.SetCustomFieldValue(12, u"ignored");
    c.SetCustomFieldValue(-1, u"ignored");
    c.SetCustomFieldValue(5, u"");
    c.SetEMailAddress(u"a@b.c");
    c.SetStatus(u"OK");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c.CustomFieldValue(i), i == 5 ? QString() : QStringLiteral("v%1").arg(i));
    EXPECT_EQ(c.CustomFieldValue(12), QString());
    EXPECT_EQ(c.EMailAddress(), QStringLiteral("a@b.c"));
    EXPECT_EQ(c.Status(), QStringLiteral("OK"));
    c.SetDateSubscribed(std::nullopt);
    EXPECT_FALSE(c.dateSubscribed().has_value());
}

// The program's own statuses are shared texts: a status written into one
// contact never shows in another, a copy or the contact's other texts, and
// the text set is kept exactly (letter case, other texts, empty).
TEST(ListModel, StatusesStayPerContact)
{
    auto a = QVBContact::Create();
    auto b = QVBContact::Create();
    QVBContact::Texts t;
    t.EMailAddress = u"a@x.org";
    t.FirstName = u"Ann";
    t.Status = u"Duplicate E-Mail";
    t.CustomFieldValues[0] = u"Oslo";
    a->SetTexts(t);
    b->SetStatus(u"Duplicate E-Mail");
    const QStringView viewOfB = b->StatusView();
    const QVBContactRef copy = a->duplicateMe();

    a->SetStatus(u"Bounced");
    EXPECT_EQ(a->Status(), QStringLiteral("Bounced"));
    EXPECT_EQ(b->Status(), QStringLiteral("Duplicate E-Mail"));
    EXPECT_EQ(viewOfB, u"Duplicate E-Mail");
    EXPECT_EQ(copy->Status(), QStringLiteral("Duplicate E-Mail"));
    // The other texts are untouched by a status change, and the reverse.
    EXPECT_EQ(a->EMailAddress(), QStringLiteral("a@x.org"));
    EXPECT_EQ(a->FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(a->CustomFieldValue(0), QStringLiteral("Oslo"));
    a->SetFirstName(u"Anna");
    EXPECT_EQ(a->Status(), QStringLiteral("Bounced"));

    struct Case {
        const char16_t* status;
    } cases[] = { { u"duplicate e-mail" }, { u"Send Error: 550 no such user" }, { u"OK " }, { u"" }, { u"OK" },
        { u"Sent Successfully" } };
    for (const Case& c : cases) {
        const QString status = QString::fromUtf16(c.status);
        a->SetStatus(status);
        EXPECT_EQ(a->Status(), status);
        EXPECT_EQ(a->StatusView(), status);
        EXPECT_EQ(b->Status(), QStringLiteral("Duplicate E-Mail"));
    }
    // A status of the contact's own is its own copy: changing the text it
    // came from changes nothing.
    QString own = QStringLiteral("Send Error: 421");
    copy->SetStatus(own);
    own[0] = u'X';
    EXPECT_EQ(copy->Status(), QStringLiteral("Send Error: 421"));
    EXPECT_EQ(b->Status(), QStringLiteral("Duplicate E-Mail"));
}

TEST(ListModel, LookupsFollowFirstMatchIgnoringCase)
{
    ContactList list;
    for (const char* e : { "a@x.org", "B@X.org", "b@x.ORG", "", "straße@x.org" })
        list.MyContacts().Append(MakeContact(list, QString::fromUtf8(e)));
    struct Case {
        const char* query;
        int expected;
    } cases[] = { { "A@X.ORG", 0 }, { "b@x.org", 1 }, { "", 3 }, { "STRASSE@x.org", -1 }, { "STRAßE@X.ORG", 4 },
        { "a@x.org ", -1 } };
    for (const Case& c : cases) {
        const QString q = QString::fromUtf8(c.query);
        EXPECT_EQ(list.returnContactArrayPosFromEMail(q), c.expected) << c.query;
        EXPECT_EQ(list.HasContact(q, u"EMailAddress"), c.expected >= 0);
        EXPECT_EQ(list.HasContact(q, u"FirstName"), c.expected >= 0); // the field name is not looked at
        const QVBContactRef found = list.GetContactByEmail(q);
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, list.MyContacts()[c.expected]);
    }
    // The record handed out is the list's own.
    list.GetContactByEmail(u"B@x.org")->SetStatus(u"Imported");
    EXPECT_EQ(list.MyContacts()[1]->Status(), QStringLiteral("Imported"));
    EXPECT_EQ(list.returnContactArrayPosFromUniqueID(3), 2);
    EXPECT_EQ(list.returnContactArrayPosFromUniqueID(-1), -1);
}

TEST(ListModel, EmptyListsAnswerMissing)
{
    ContactList contacts;
    VariableList variables;
    EXPECT_EQ(contacts.returnContactArrayPosFromEMail(u""), -1);
    EXPECT_EQ(contacts.returnContactArrayPosFromUniqueID(0), -1);
    EXPECT_FALSE(contacts.HasContact(u"", u""));
    EXPECT_EQ(contacts.GetContactByEmail(u"x"), nullptr);
    EXPECT_EQ(variables.returnVariableArrayPosFromUniqueID(-1), -1);
    EXPECT_THROW(contacts.MyContacts().at(0), OutOfBoundsException);
    EXPECT_THROW(contacts.MyContacts().Append(nullptr), NilObjectException);
}

TEST(ListModel, IdentifiersOnlyGrowAndTravelWithCopies)
{
    ContactList list;
    VariableList vars;
    EXPECT_EQ(list.generateNewContactUID(), 1);
    EXPECT_EQ(list.generateNewContactUID(), 2);
    EXPECT_EQ(vars.generateNewVariableUID(), 1);
    list.MyContacts().Append(MakeContact(list, QStringLiteral("x@y.z"))); // id 3
    list.MyContacts().Remove(0);
    EXPECT_EQ(list.generateNewContactUID(), 4); // never reused

    auto copy = list.duplicateMe();
    EXPECT_EQ(copy->generateNewContactUID(), list.generateNewContactUID());

    // A negative identifier is found when a record carries it.
    auto odd = QVBContact::Create();
    odd->SetUniqueID(-1);
    list.MyContacts().Append(odd);
    EXPECT_EQ(list.returnContactArrayPosFromUniqueID(-1), 0);
}

TEST(ListModel, CopiesAreIndependent)
{
    ContactList list;
    list.Name = QStringLiteral("Customers");
    list.UniqueID = 7;
    list.UniqueWebID = QStringLiteral("cust");
    list.WebIDSecret = QStringLiteral("s3cret");
    list.FieldNames[3] = QStringLiteral("City");
    auto dated = MakeContact(list, QStringLiteral("a@b.c"));
    dated->SetCustomFieldValue(3, u"Oslo");
    dated->SetIgnoreDuringMail(true);
    dated->SetAddressBookUID(u"AB-1");
    auto undated = MakeContact(list, QStringLiteral("d@e.f"));
    undated->SetDateSubscribed(std::nullopt);
    list.MyContacts().Append(dated);
    list.MyContacts().Append(undated);

    auto copy = list.duplicateMe();
    ASSERT_EQ(copy->MyContacts().Count(), 2);
    EXPECT_EQ(copy->Name, list.Name);
    EXPECT_EQ(copy->UniqueID, 7);
    EXPECT_EQ(copy->UniqueWebID, list.UniqueWebID);
    EXPECT_EQ(copy->WebIDSecret, list.WebIDSecret);
    EXPECT_EQ(copy->FieldNames, list.FieldNames);
    EXPECT_EQ(copy->MasterItemCount(), list.MasterItemCount());
    for (int i = 0; i < 2; ++i) {
        const auto& a = list.MyContacts()[i];
        const auto& b = copy->MyContacts()[i];
        EXPECT_NE(a, b);
        EXPECT_EQ(a->UniqueID(), b->UniqueID());
        EXPECT_EQ(a->EMailAddress(), b->EMailAddress());
        EXPECT_EQ(a->CustomFieldValues(), b->CustomFieldValues());
        EXPECT_EQ(a->dateSubscribed(), b->dateSubscribed());
        EXPECT_EQ(a->IgnoreDuringMail(), b->IgnoreDuringMail());
        EXPECT_EQ(a->AddressBookUID(), b->AddressBookUID());
    }
    EXPECT_FALSE(copy->MyContacts()[1]->dateSubscribed().has_value());

    copy->MyContacts()[0]->SetStatus(u"Bounced");
    copy->MyContacts()[0]->SetCustomFieldValue(3, u"Bergen");
    copy->MyContacts()[0]->SetDateSubscribed(Date::FromTotalSeconds(5));
    copy->MyContacts()[0]->SetEMailAddress(u"changed@b.c");
    copy->FieldNames[3] = QStringLiteral("Town");
    EXPECT_EQ(list.MyContacts()[0]->Status(), QString());
    EXPECT_EQ(list.MyContacts()[0]->CustomFieldValue(3), QStringLiteral("Oslo"));
    EXPECT_NE(list.MyContacts()[0]->dateSubscribed()->TotalSeconds(), 5);
    EXPECT_EQ(list.FieldNames[3], QStringLiteral("City"));
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"a@b.c"), 0);
    EXPECT_EQ(copy->returnContactArrayPosFromEMail(u"a@b.c"), -1);

    VariableList vars;
    auto v = QVBVariable::Create(QStringLiteral("hello"));
    v->SetUniqueID(vars.generateNewVariableUID());
    vars.MyVariables().Append(v);
    auto vcopy = vars.duplicateMe();
    vcopy->MyVariables()[0]->SetValue(QStringLiteral("changed"));
    EXPECT_EQ(vars.MyVariables()[0]->Value(), QStringLiteral("hello"));
    EXPECT_EQ(vcopy->MyVariables()[0]->UniqueID(), 1);
}

// Seeded random edits through every path that changes the array or a key;
// after each step every lookup must equal a plain scan.
TEST(ListModel, IndexesMatchScanThroughRandomEdits)
{
    std::mt19937 rng(20261213);
    ContactList list;
    const QString pool[] = { QStringLiteral("a@x"), QStringLiteral("A@X"), QStringLiteral("b@x"),
        QStringLiteral("ÄÖ@x"), QStringLiteral("äö@X"), QString(), QStringLiteral("c@x") };
    auto pick = [&] { return pool[rng() % std::size(pool)]; };
    ContactList other;
    std::vector<QVBContactRef> outside; // contacts held by callers after removal
    // The addresses as they stood at the last version seen.
    RecordArray<QVBContact>::EMailVersion version = list.MyContacts().EMailsVersion();
    QStringList versioned;
    for (int step = 0; step < 1500; ++step) {
        auto& arr = list.MyContacts();
        const int n = arr.Count();
        switch (rng() % 10) {
        case 0:
        case 1:
            arr.Append(MakeContact(list, pick()));
            break;
        case 2:
            arr.Insert(n == 0 ? 0 : static_cast<int>(rng() % (n + 1)), MakeContact(list, pick()));
            break;
        case 3:
            if (n > 0) {
                const int i = static_cast<int>(rng() % n);
                outside.push_back(arr[i]);
                arr.Remove(i);
            }
            break;
        case 4:
            if (n > 0)
                arr.Replace(static_cast<int>(rng() % n), MakeContact(list, pick()));
            break;
        case 5:
            if (n > 0) // a caller changes the address of a contact it got from the list
                arr[static_cast<int>(rng() % n)]->SetEMailAddress(pick());
            break;
        case 6:
            if (n > 0) // or reuses an identifier
                arr[static_cast<int>(rng() % n)]->SetUniqueID(static_cast<int32_t>(rng() % 5));
            break;
        case 7:
            if (!outside.empty()) // a removed contact changes: no list cares
                outside.back()->SetEMailAddress(pick());
            break;
        case 8:
            if (n > 0) // another list comes to hold the same contact
                other.MyContacts().Append(arr[static_cast<int>(rng() % n)]);
            break;
        case 9:
            if (other.MyContacts().Count() > 0) { // and changes it, or drops it
                const int i = static_cast<int>(rng() % other.MyContacts().Count());
                if (rng() % 2)
                    other.MyContacts()[i]->SetEMailAddress(pick());
                else
                    other.MyContacts().Remove(i);
            }
            break;
        }
        ASSERT_TRUE(list.MyContacts().checkInvariants()) << "step " << step;
        ASSERT_TRUE(other.MyContacts().checkInvariants()) << "step " << step;
        for (const QString& q : pool)
            ASSERT_EQ(list.returnContactArrayPosFromEMail(q), ScanEMail(list, q)) << "step " << step;
        // The first match tells whether a later contact has the address too.
        for (const QString& q : pool) {
            bool more = true;
            const int first = list.MyContacts().IndexOfEMail(q, more);
            bool later = false;
            for (int i = first + 1; first >= 0 && i < list.MyContacts().Count(); ++i)
                later = later || TextEquals(list.MyContacts()[i]->EMailAddressView(), q);
            ASSERT_EQ(more, later) << "step " << step << " " << q.toStdString();
        }
        // An unchanged address version means every address is as it was.
        QStringList addresses;
        for (int i = 0; i < list.MyContacts().Count(); ++i)
            addresses << list.MyContacts()[i]->EMailAddress();
        if (list.MyContacts().EMailsVersion() == version) {
            ASSERT_EQ(addresses, versioned) << "step " << step;
        }
        version = list.MyContacts().EMailsVersion();
        versioned = addresses;
        // The contacts whose address an earlier one has, through the index
        // (rebuilt on the way or not), as a scan finds them.
        if (step % 7 == 0) {
            std::vector<int> repeats;
            for (int i = 0; i < list.MyContacts().Count(); ++i)
                if (ScanEMail(list, list.MyContacts()[i]->EMailAddress()) != i)
                    repeats.push_back(i);
            ASSERT_EQ(list.MyContacts().RepeatedEMails(), repeats) << "step " << step;
        }
    }
}

// A change of a contact's address or identifier keeps its own list's indexes
// true in place, and leaves other lists' indexes alone: no rebuild, whatever
// the loop (change one, look one up) does.
TEST(ListModel, KeyChangesKeepIndexesWithoutRebuilds)
{
    ContactList a, b;
    for (int i = 0; i < 2000; ++i) {
        a.MyContacts().Append(MakeContact(a, QStringLiteral("a%1@x").arg(i)));
        b.MyContacts().Append(MakeContact(b, QStringLiteral("b%1@x").arg(i)));
    }
    a.MyContacts().Append(MakeContact(a, QStringLiteral("DUP@x"))); // 2000
    a.MyContacts().Append(MakeContact(a, QStringLiteral("dup@X"))); // 2001
    ASSERT_EQ(a.returnContactArrayPosFromEMail(u"a5@x"), 5);
    ASSERT_EQ(a.returnContactArrayPosFromUniqueID(7), 6);
    ASSERT_EQ(b.returnContactArrayPosFromEMail(u"b5@x"), 5);
    const int aBuilt = a.MyContacts().RebuildCount();
    const int bBuilt = b.MyContacts().RebuildCount();

    for (int i = 0; i < 2000; ++i) {
        b.MyContacts()[i]->SetEMailAddress(QStringLiteral("moved%1@x").arg(i));
        a.MyContacts()[i]->SetEMailAddress(QStringLiteral("new%1@x").arg(i));
        ASSERT_EQ(a.returnContactArrayPosFromEMail(QStringLiteral("NEW%1@x").arg(i)), i);
        ASSERT_EQ(a.returnContactArrayPosFromEMail(QStringLiteral("a%1@x").arg(i)), -1);
        ASSERT_EQ(b.returnContactArrayPosFromEMail(QStringLiteral("moved%1@x").arg(i)), i);
    }
    // An address taken over by an earlier contact, and an identifier reused.
    a.MyContacts()[10]->SetEMailAddress(u"new20@x");
    EXPECT_EQ(a.returnContactArrayPosFromEMail(u"new20@x"), 10);
    a.MyContacts()[10]->SetEMailAddress(u"ten@x");
    a.MyContacts()[3]->SetUniqueID(999999);
    EXPECT_EQ(a.returnContactArrayPosFromUniqueID(999999), 3);
    EXPECT_EQ(a.returnContactArrayPosFromUniqueID(4), -1);
    EXPECT_EQ(a.MyContacts().RebuildCount(), aBuilt);
    EXPECT_EQ(b.MyContacts().RebuildCount(), bBuilt);
    // new20@x had two holders: taking the first out needs a scan, once.
    EXPECT_EQ(a.returnContactArrayPosFromEMail(u"new20@x"), 20);
    EXPECT_TRUE(a.MyContacts().checkInvariants());
    EXPECT_TRUE(b.MyContacts().checkInvariants());
    // A contact of a that b comes to hold as well: its changes make both
    // lists check again, and they still answer right.
    b.MyContacts().Append(a.MyContacts()[0]);
    a.MyContacts()[0]->SetEMailAddress(u"shared@x");
    EXPECT_EQ(a.returnContactArrayPosFromEMail(u"shared@x"), 0);
    EXPECT_EQ(b.returnContactArrayPosFromEMail(u"shared@x"), 2000);
    EXPECT_TRUE(a.MyContacts().checkInvariants());
    EXPECT_TRUE(b.MyContacts().checkInvariants());

    VariableList va, vb;
    for (int i = 0; i < 100; ++i) {
        auto v = QVBVariable::Create(QStringLiteral("v"));
        v->SetUniqueID(i + 1);
        va.MyVariables().Append(v);
        vb.MyVariables().Append(v->duplicateMe());
    }
    ASSERT_EQ(va.MyVariables().IndexOfUniqueID(50), 49);
    ASSERT_EQ(vb.MyVariables().IndexOfUniqueID(50), 49);
    const int vaBuilt = va.MyVariables().RebuildCount();
    const int vbBuilt = vb.MyVariables().RebuildCount();
    for (int i = 0; i < 100; ++i) {
        vb.MyVariables()[i]->SetUniqueID(1000 + i);
        ASSERT_EQ(vb.MyVariables().IndexOfUniqueID(1000 + i), i);
        ASSERT_EQ(va.MyVariables().IndexOfUniqueID(i + 1), i);
    }
    EXPECT_EQ(va.MyVariables().RebuildCount(), vaBuilt);
    EXPECT_EQ(vb.MyVariables().RebuildCount(), vbBuilt);
}

// A list large enough that its address index lies in large pages: the
// repeated addresses (in other letter case) and lookups are found as for a
// small list, through a rebuild and through the built index, and flagging
// them sets each repeat's status alone.
TEST(ListModel, LargeListIndexFindsRepeats)
{
    constexpr int kCount = 140000;
    ContactList list;
    list.MyContacts().Reserve(kCount);
    std::vector<int> expected;
    for (int i = 0; i < kCount; ++i) {
        const bool repeat = i % 10 == 9;
        if (repeat)
            expected.push_back(i);
        list.MyContacts().Append(MakeContact(list,
            repeat ? QStringLiteral("USER%1@X.org").arg(i / 2 - (i / 2) % 10) : QStringLiteral("user%1@x.org").arg(i)));
    }
    EXPECT_EQ(list.MyContacts().RepeatedEMails(), expected); // rebuilds the index (4 MB)
    EXPECT_EQ(list.MyContacts().RepeatedEMails(), expected); // through the built index
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"User131070@X.ORG"), 131070);
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"user131079@x.org"), -1); // a repeat's own number
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"user139990@x.org"), 139990);

    const ContactListRef copy = list.duplicateMe();
    copy->MyContacts().Reserve(kRoomOfAHugeList); // its index is sized for a huge list
    int flagged = 0;
    std::vector<int> order;
    copy->MyContacts().ForEachRepeatedEMail([&](int i) {
        order.push_back(i);
        copy->MyContacts()[i]->SetStatus(u"Duplicate E-Mail");
        ++flagged;
    });
    EXPECT_EQ(order, expected);
    EXPECT_EQ(copy->returnContactArrayPosFromEMail(u"User131070@X.ORG"), 131070);
    int shown = 0;
    copy->MyContacts().ForEach([&](const QVBContactRef& c) { shown += c->StatusView() == u"Duplicate E-Mail"; });
    EXPECT_EQ(shown, flagged);
    EXPECT_EQ(copy->MyContacts()[9]->Status(), QStringLiteral("Duplicate E-Mail"));
    EXPECT_EQ(copy->MyContacts()[8]->Status(), QString());
    EXPECT_EQ(list.MyContacts()[9]->Status(), QString());
}

TEST(ListModel, KeyHashAgreesWithTextEquality)
{
    // Letters whose case forms differ in size or plane must still hash alike.
    const char16_t* pairs[][2] = { { u"ǅ", u"ǆ" }, { u"Σ", u"ς" }, { u"K", u"\u212A" }, { u"𐐀", u"𐐨" }, { u"ß", u"ẞ" },
        { u"İ", u"i" }, { u"ΐ", u"ΐ" }, { u"Ａ", u"ａ" } };
    int equalPairs = 0;
    for (const auto& p : pairs) {
        const QStringView a(p[0]), b(p[1]);
        if (TextEquals(a, b)) {
            ++equalPairs;
            EXPECT_EQ(TextKeyHash(a), TextKeyHash(b)) << a.toString().toStdString();
        }
    }
    EXPECT_GE(equalPairs, 4);
    EXPECT_EQ(TextKeyHash(u"MiXeD@Example.ORG"), TextKeyHash(u"mixed@example.org"));
}

// A contact keeps its address's hash, the one the index looks it up by,
// through every way its address is set, copied or changed while listed.
TEST(ListModel, ContactKeepsItsAddressHash)
{
    auto kept = [](const QVBContact& c) { return c.EMailKeyHash() == uint32_t(TextKeyHash(c.EMailAddressView())); };
    RecordArena arena; // outlives the list holding its contact
    ContactList list;
    auto fresh = QVBContact::Create();
    EXPECT_TRUE(kept(*fresh));
    QVBContact::Texts t;
    const QString a = QStringLiteral("J\u00DCRGEN@Example.DE");
    t.EMailAddress = a;
    auto imported = QVBContact::CreateIn(arena);
    imported->SetTexts(t, &arena);
    EXPECT_TRUE(kept(*imported));
    EXPECT_EQ(imported->EMailKeyHash(), uint32_t(TextKeyHash(u"j\u00FCrgen@example.de")));
    list.MyContacts().Append(imported);
    ASSERT_EQ(list.returnContactArrayPosFromEMail(u"j\u00FCrgen@example.de"), 0);
    imported->SetEMailAddress(u"other@example.org"); // listed: its index entry moves
    EXPECT_TRUE(kept(*imported));
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"OTHER@example.org"), 0);
    EXPECT_EQ(list.returnContactArrayPosFromEMail(a), -1);
    t.EMailAddress = QStringView();
    imported->SetTexts(t);
    EXPECT_TRUE(kept(*imported));
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u""), 0);
    imported->SetEMailAddress(a);
    const QVBContactRef copy = imported->duplicateMe();
    EXPECT_TRUE(kept(*copy));
    EXPECT_EQ(copy->EMailKeyHash(), imported->EMailKeyHash());
    EXPECT_TRUE(list.MyContacts().checkInvariants());
}

// A list keeps its contacts' address hashes in list order through appends,
// copies, inserts, removals, replacements and the address changes it can
// follow in place, so that its address index is rebuilt without reading a
// contact for its hash. After a change it cannot follow they are taken
// again by the next rebuild. Every state answers as a scan does.
TEST(ListModel, ListKeepsAddressHashesInOrder)
{
    ContactList list, other;
    auto& contacts = list.MyContacts();
    auto check = [&](bool kept, const char* step) {
        EXPECT_EQ(contacts.EMailHashesKept(), kept) << step;
        EXPECT_EQ(contacts.RepeatedEMails(), ScanRepeats(list)) << step;
        EXPECT_TRUE(contacts.checkInvariants()) << step;
        EXPECT_TRUE(contacts.EMailHashesKept()) << step << ", after the rebuild";
    };
    for (const char* a : { "a@x", "B@x", "b@X", "c@x" })
        contacts.Append(MakeContact(list, QString::fromLatin1(a)));
    check(true, "appended");
    EXPECT_TRUE(list.duplicateMe()->MyContacts().EMailHashesKept());
    contacts.Insert(1, MakeContact(list, QStringLiteral("c@X")));
    check(true, "inserted");
    contacts.Remove(0);
    check(true, "removed");
    contacts.Replace(2, MakeContact(list, QStringLiteral("A@X")));
    check(true, "replaced");
    const int built = contacts.RebuildCount();
    contacts[2]->SetEMailAddress(u"e@x"); // the only one with its address: followed in place
    check(true, "changed in place");
    EXPECT_EQ(contacts.RebuildCount(), built);
    contacts.Insert(0, MakeContact(list, QStringLiteral("d@x")));
    contacts[1]->SetEMailAddress(u"D@X"); // the index waits for a rebuild
    check(false, "changed before a rebuild");
    other.MyContacts().Append(contacts[2]); // a contact both lists hold
    other.MyContacts()[0]->SetEMailAddress(u"a@x");
    check(false, "changed through another list");
    EXPECT_FALSE(other.MyContacts().EMailHashesKept());
    EXPECT_TRUE(other.MyContacts().checkInvariants());
    contacts.Clear();
    check(true, "cleared");
}

// The hash is taken four units at a time, ASCII folded at once: texts that
// TextEquals calls equal (any letters, any positions) still hash equal.
TEST(ListModel, KeyHashAgreesWithTextEqualityEverywhere)
{
    int equalButDifferent = 0;
    for (const auto& group : test::CaseTextGroups(7))
        for (const QString& a : group)
            for (const QString& b : group)
                if (TextEquals(a, b)) {
                    ASSERT_EQ(TextKeyHash(a), TextKeyHash(b)) << a.toStdString() << " / " << b.toStdString();
                    equalButDifferent += a != b;
                }
    EXPECT_GT(equalButDifferent, 1000);
    // Different addresses rarely share the index's 32 bits: about as often
    // as random numbers would (some 10 pairs among 300,000).
    EXPECT_LT(HashBitsCollisions().size(), 40u);
}

// The repeated addresses a pass of the address index finds (whether it
// builds the index on the way or uses it built) are a plain scan's: on lists
// of every small size, of repeats next to their first holder and far from
// it, in other case and other letter forms, empty addresses, and addresses
// whose hashes share the bits the index keeps.
TEST(ListModel, RepeatedEMailsAnswerAsAScan)
{
    const auto collisions = HashBitsCollisions();
    ASSERT_FALSE(collisions.empty());
    std::vector<QString> pool;
    for (const auto& [a, b] : collisions) {
        pool.push_back(a);
        pool.push_back(b);
        pool.push_back(b.toUpper());
    }
    for (const auto& group : test::CaseTextGroups(11, 3, 3))
        for (const QString& text : group)
            pool.push_back(text + QStringLiteral("@Example.org"));
    pool.push_back(QString());
    pool.push_back(QStringLiteral("j\u00FCrgen@example.de"));
    pool.push_back(QStringLiteral("J\u00DCRGEN@EXAMPLE.DE"));

    std::mt19937 rng(20261214);
    for (const int size : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 47, 48, 49, 100, 1500 }) {
        for (int round = 0; round < 3; ++round) {
            ContactList list;
            // Draw from a part of the pool so that repeats come near and far.
            const size_t span = std::max<size_t>(1, std::min(pool.size(), size_t(rng() % (2 * size + 2) + 1)));
            const size_t from = rng() % (pool.size() - span + 1);
            for (int i = 0; i < size; ++i)
                list.MyContacts().Append(MakeContact(list, pool[from + rng() % span]));
            const std::vector<int> expected = ScanRepeats(list);
            const ContactListRef copy = list.duplicateMe();
            ASSERT_EQ(list.MyContacts().RepeatedEMails(), expected) << "size " << size; // builds the index
            ASSERT_EQ(list.MyContacts().RepeatedEMails(), expected) << "size " << size; // through the built index
            // Built in list order, in a small table and in one sized for a huge list.
            for (const bool huge : { false, true }) {
                const ContactListRef flaggedCopy = huge ? list.duplicateMe() : copy;
                if (huge)
                    flaggedCopy->MyContacts().Reserve(kRoomOfAHugeList);
                std::vector<int> flagged;
                flaggedCopy->MyContacts().ForEachRepeatedEMail([&](int i) {
                    flaggedCopy->MyContacts()[i]->SetStatus(u"Duplicate E-Mail");
                    flagged.push_back(i);
                });
                ASSERT_EQ(flagged, expected) << "size " << size << (huge ? " (huge)" : "");
                if (size <= 100) {
                    ASSERT_TRUE(flaggedCopy->MyContacts().checkInvariants());
                }
            }
            // In slices of any width (the first one building the index), the
            // bounds clamped to the list.
            const ContactListRef sliced = list.duplicateMe();
            std::vector<int> inSlices;
            for (int begin = -3; begin < size + 3;) {
                const int end = begin + 1 + static_cast<int>(rng() % 40);
                sliced->MyContacts().ForEachRepeatedEMail(begin, end, [&](int i) { inSlices.push_back(i); });
                begin = end;
            }
            ASSERT_EQ(inSlices, expected) << "size " << size;
        }
    }
}

// A contact can have its texts fetched ahead of reading them (a pass over
// a large list that reads them); without this such a pass still works,
// only slower, which no other test would notice.
static_assert(requires(const QVBContact& c) { c.PrefetchTexts(); });

// Making room in a list whose indexes are built moves them to their new
// size at once: no rebuild, and every lookup still answers as a scan does.
TEST(ListModel, ReserveKeepsBuiltIndexes)
{
    ContactList list;
    for (int i = 0; i < 3000; ++i)
        list.MyContacts().Append(MakeContact(list, QStringLiteral("c%1@x").arg(i % 2500)));
    ASSERT_EQ(list.returnContactArrayPosFromEMail(u"C7@X"), 7);
    ASSERT_EQ(list.returnContactArrayPosFromUniqueID(9), 8);
    const int built = list.MyContacts().RebuildCount();
    const size_t memory = list.MyContacts().MemoryBytes();
    list.MyContacts().Reserve(6000);
    EXPECT_GT(list.MyContacts().MemoryBytes(), memory);
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"c499@x"), 499);
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"c2600@x"), -1);
    for (int i = 3000; i < 6000; ++i)
        list.MyContacts().Append(MakeContact(list, QStringLiteral("c%1@x").arg(i)));
    EXPECT_EQ(list.returnContactArrayPosFromEMail(u"c5999@x"), 5999);
    EXPECT_EQ(list.returnContactArrayPosFromUniqueID(5000), 4999);
    EXPECT_EQ(list.MyContacts().RebuildCount(), built);
    EXPECT_TRUE(list.MyContacts().checkInvariants());
}

// A contact's status reads back exactly as set, whether it is one of the
// program's own statuses or any other text, through every way of setting it
// and through copies; the other texts stay.
TEST(ListModel, StatusesReadBackAsSet)
{
    const QString statuses[] = { "Imported", "Duplicate E-Mail", "Sent Successfully", "Unsubscribe", "OK", "Timeout",
        "imported", "Imported ", "Protocol Error ", "Send Error: 550 no such user", "", "Ünsubscribe", "x" };
    auto c = QVBContact::Create();
    c->SetEMailAddress(u"a@example.org");
    c->SetCustomFieldValue(3, u"three");
    for (const QString& status : statuses) {
        c->SetStatus(status);
        EXPECT_EQ(c->Status(), status);
        EXPECT_EQ(c->StatusView(), status);
        EXPECT_EQ(c->duplicateMe()->Status(), status);
        EXPECT_EQ(c->EMailAddressView(), u"a@example.org");
        EXPECT_EQ(c->CustomFieldValueView(3), u"three");

        auto d = QVBContact::Create();
        QVBContact::Texts texts;
        texts.EMailAddress = u"b@example.org";
        texts.Status = status;
        texts.CustomFieldValues[0] = u"zero";
        d->SetTexts(texts);
        EXPECT_EQ(d->StatusView(), status);
        d->SetStatus(u"Custom status");
        EXPECT_EQ(d->StatusView(), u"Custom status");
        d->SetTexts(texts);
        EXPECT_EQ(d->StatusView(), status);
        EXPECT_EQ(d->CustomFieldValueView(0), u"zero");
        EXPECT_EQ(d->EMailAddressView(), u"b@example.org");
    }
}
