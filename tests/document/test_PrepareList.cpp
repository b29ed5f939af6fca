/*
 * Checks how PrepareList turns a list reference such as "Local:name" or "Global:name" into a
 * contact list. When asked to mark, it also flags contacts to skip because of range, address,
 * status or filter, and it reports the outcome through messages. Each test fills a MailingDocument
 * and the global list store, calls PrepareList, then reads the ignore marks and the messages
 * captured by MessageRecorder. The List and Marks helpers build lists from rows and render a
 * list's marks as a string. TearDown empties the global store so lists from one test cannot be
 * resolved in another.
 */
#include "../support/TestSupport.h"
#include "document/PrepareList.h"
#include "settings/modGlobals.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
namespace g = qv::modGlobals;

namespace
{

// One contact to build: its e-mail address, its status and its last name, all as UTF-8 text.
struct Row {
    const char* address;
    const char* status;
    const char* last;
};

// Contacts are appended in row order, so row k becomes contact k of the list, which the expected
// mark strings rely on.
ContactListRef List(const QString& name, std::initializer_list<Row> rows)
{
    auto list = ContactList::Create();
    list->Name = name;
    for (const Row& r : rows) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QString::fromUtf8(r.address));
        c->SetStatus(QString::fromUtf8(r.status));
        c->SetLastName(QString::fromUtf8(r.last));
        list->MyContacts().Append(c);
    }
    return list;
}

// Renders one character per contact in list order, 'x' for ignored during mail and '.' for mailed,
// so "x." means the first contact is skipped and the second is sent.
QString Marks(const ContactList& list)
{
    QString s;
    for (const QVBContactRef& c : list.MyContacts())
        s += c->IgnoreDuringMail() ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

class PrepareListTest : public ::testing::Test
{
protected:
    // The global list store outlives the fixture, so without this a "Global:" reference could find
    // a list left by an earlier test.
    void TearDown() override { g::GlobalContactLists.clear(); }
    // The document is a fixture member, so each test starts with fresh lists, range, status and
    // filter.
    MailingDocument doc;
    MessageRecorder messages;
};

} // namespace

TEST_F(PrepareListTest, EverySkipRuleMarksExactlyItsContacts)
{
    auto list = List(QStringLiteral("Main: list"),
        {
            { "before@x.com", "OK", "Smith" }, // 1: before the range
            { "ok@x.com", "OK", "Smith" }, // 2: mailed
            { "no-at.x.com", "Unsubscribe", "Smith" }, // 3: malformed, wins over Unsubscribe
            { "cr@x.com\r\nBcc: y@z", "OK", "Smith" }, // 4: malformed (line break)
            { "sp ace@x.com", "OK", "Smith" }, // 5: malformed (white space)
            { "", "OK", "Smith" }, // 6: malformed (empty)
            { "unsub@x.com", "unsubscribe", "Smith" }, // 7: unsubscribed
            { "jones@x.com", "OK", "Jones" }, // 8: rejected by the filter
            { "sent@x.com", "Sent Successfully", "Smith" }, // 9: wrong status
            { "ok2@x.com", "ok", "SMITH" }, // 10: mailed (status case ignored)
            { "after@x.com", "OK", "Smith" }, // 11: after the range
        });
    // Contact 2 starts out marked, and the expected '.' at position 2 shows that marking clears
    // earlier marks instead of only adding new ones.
    list->MyContacts()[1]->SetIgnoreDuringMail(true); // an old mark goes
    // Contact 11 gets a status no rule touches, to show that contacts outside the range keep their
    // status.
    list->MyContacts()[10]->SetStatus(QStringLiteral("keep"));
    doc.xContactLists.push_back(list);
    doc.txtFirstRecipient = QStringLiteral("2");
    // With first "2" and final "10.5", contacts 2 to 10 fall inside the range and contact 11 does
    // not.
    doc.txtFinalRecip = QStringLiteral("10.5");
    doc.chkEndOfList = false;
    doc.cmbRequiredStatus = QStringLiteral("OK");
    auto smiths = std::make_shared<filterCompare>();
    smiths->filterName = QStringLiteral("Smiths");
    smiths->addFilter({ QStringLiteral("Last Name"), QStringLiteral("smith"), filterCompare::kIsEqualTo });
    doc.filters.push_back(smiths);
    doc.selectedFilter = QStringLiteral("Smiths");

    ContactListRef resolved;
    // Success must overwrite this with an empty panel name, which the checks below require.
    QString panel = QStringLiteral("untouched");
    // Unsubscribed contact 7 has status "unsubscribe": it fails the required
    // status "OK" first; either way it is skipped.
    ASSERT_TRUE(
        PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("local:Main: list"), resolved, true, &panel));
    EXPECT_EQ(resolved, list) << "the stored list itself";
    EXPECT_EQ(panel, QString());
    // Only contacts 2 and 10 are mailed; 9 of the 11 are marked, which matches the count in the
    // report.
    EXPECT_EQ(Marks(*list), QStringLiteral("x.xxxxxxx.x"));
    for (int i : { 2, 3, 4, 5 })
        EXPECT_EQ(list->MyContacts()[i]->Status(), QStringLiteral("Malformed Address")) << i;
    EXPECT_EQ(list->MyContacts()[10]->Status(), QStringLiteral("keep")) << "outside the range nothing changes";
    ASSERT_EQ(messages.Messages().size(), 1u);
    // Only the start of the report is fixed, so the wording that follows it may change without
    // breaking this check.
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(QStringLiteral("9 of 11 recipients will be skipped.")));

    // Resolving only changes nothing and reports nothing.
    messages.Clear();
    for (const QVBContactRef& c : list->MyContacts())
        c->SetIgnoreDuringMail(false);
    ContactListRef again;
    // The list type and the name match regardless of case, and the colon inside the name "Main:
    // list" does not break the match.
    ASSERT_TRUE(PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("Local:main: LIST"), again, false));
    EXPECT_EQ(again, list);
    EXPECT_EQ(Marks(*list), QStringLiteral("..........."));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PrepareListTest, StatusRulesAndTheSingularReport)
{
    auto list = List(QStringLiteral("L"),
        { { "a@x.com", "Unsubscribe", "" }, { "b@x.com", "Protocol Error: 554 no", "" },
            { "c@x.com", "Protocol Error", "" }, { "d@x.com", "OK", "" } });
    // "Global:L" resolves through the global store, not the document's own lists.
    g::GlobalContactLists.push_back(list);
    ContactListRef resolved;
    const struct {
        const char* required;
        const char* marks;
    } cases[] = {
        { "(Any Status)", "x..." },
        { "", "x..." },
        { "Unsubscribe", ".xxx" },
        { "Protocol Error ", "x..x" },
        { "protocol error: 554 NO", "x.xx" },
    };
    // The marks are rewritten on every pass, so each case sees only its own required status. An
    // empty or "(Any Status)" requirement skips just the unsubscribed contact, and requiring
    // "Unsubscribe" mails that contact alone.
    for (const auto& c : cases) {
        doc.cmbRequiredStatus = QString::fromUtf8(c.required);
        ASSERT_TRUE(PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("Global:L"), resolved, true))
            << c.required;
        EXPECT_EQ(Marks(*list), QString::fromUtf8(c.marks)) << c.required;
    }

    // The sender's statuses carry details after the listed status: a listed
    // status selects them, a typed one only itself.
    auto failures = List(QStringLiteral("F"),
        { { "a@x.com", "Connection Error: Lost Connection", "" }, { "b@x.com", "Send Error: Mailbox Unavailable", "" },
            { "c@x.com", "Send/Relay Denied: 530 no (530)", "" },
            { "d@x.com", "Timeout: No Reply From the Server", "" }, { "e@x.com", "Send Errors", "" },
            { "f@x.com", "Connection Error", "" }, { "g@x.com", "Sent Successfully", "" } });
    g::GlobalContactLists.push_back(failures);
    // A status listed alone selects every contact whose status begins with it followed by details
    // after a colon, so "Send Error" does not select "Send Errors". A status typed with its
    // details selects only that exact text.
    const struct {
        const char* required;
        const char* marks;
    } detailed[] = {
        { "Connection Error", ".xxxx.x" },
        { "connection error", ".xxxx.x" },
        { "Send Error", "x.xxxxx" },
        { "Send/Relay Denied", "xx.xxxx" },
        { "Timeout", "xxx.xxx" },
        { "Sent Successfully", "xxxxxx." },
        { "Send Error: Mailbox Unavailable", "x.xxxxx" },
    };
    for (const auto& c : detailed) {
        doc.cmbRequiredStatus = QString::fromUtf8(c.required);
        ASSERT_TRUE(PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("Global:F"), resolved, true))
            << c.required;
        EXPECT_EQ(Marks(*failures), QString::fromUtf8(c.marks)) << c.required;
    }

    // One skipped contact of 250.
    auto big = ContactList::Create();
    big->Name = QStringLiteral("Big");
    for (int i = 0; i < 250; ++i) {
        auto c = QVBContact::Create();
        // The 250 contacts have no status set, and only contact 8 (index 7) has an address without
        // an at sign.
        c->SetEMailAddress(i == 7 ? QStringLiteral("broken") : QStringLiteral("u%1@x.com").arg(i));
        big->MyContacts().Append(c);
    }
    g::GlobalContactLists.push_back(big);
    // Any status is required here, so the broken address is the only reason a contact is skipped.
    doc.cmbRequiredStatus = MailingDocument::AnyStatus();
    messages.Clear();
    ASSERT_TRUE(PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("Global:big"), resolved, true));
    ASSERT_EQ(messages.Messages().size(), 1u);
    // A single skipped contact gets the singular wording and the address it found to be invalid.
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(
        QStringLiteral("One receipt of 250 in the recipient list will be skipped.\n\nIts e-mail address")));
}

TEST_F(PrepareListTest, FailuresExplainAndStop)
{
    // Two lists have the same name apart from case. "Local:TWIN" resolves to the empty one added
    // first, so that report names emptiness.
    doc.xContactLists.push_back(List(QStringLiteral("Twin"), {}));
    doc.xContactLists.push_back(List(QStringLiteral("twin"), { { "a@x.com", "OK", "" } }));
    doc.xContactLists.push_back(List(QStringLiteral("Local partners"), { { "a@x.com", "OK", "" } }));
    g::GlobalContactLists.push_back(List(QStringLiteral("Empty"), {}));
    g::GlobalContactLists.push_back(List(QStringLiteral("One"), { { "a@x.com", "OK", "" } }));
    // Each case pairs a reference with the exact explanation and the panel the user is sent to. An
    // empty panel name means no panel is suggested.
    const struct {
        const char* reference;
        bool mark;
        const char* explanation;
        const char* panel;
    } cases[] = {
        { "", true, "The recipients list was not specifed under the Compose panel.", "TBCompose" },
        { "<no list selected>", false, "The recipients list was not specifed under the Compose panel.", "TBCompose" },
        { "Local partners", false, "Unknown list type: Local partners. Please choose a new one.", "TBCompose" },
        { "Remote:One", false, "Unknown list type: Remote. Please choose a new one.", "TBCompose" },
        { "Local:Nobody", false,
            "The Contacts list could not be found. Please choose a new one from under the Compose Panel.",
            "TBCompose" },
        { "Local:TWIN", false, "The Contacts list is empty.", "" },
        { "Global:Nobody", false, "The Contacts list could not be found. Please choose a new one.", "TBCompose" },
        { "Global:Empty", false, "The Contacts list is empty. Please add contacts to this list first.",
            "TBListManager" },
    };
    for (const auto& c : cases) {
        messages.Clear();
        // resolved starts out non-null so the checks can show that a failure leaves it as it was.
        ContactListRef resolved = doc.xContactLists[2];
        QString panel;
        EXPECT_FALSE(
            PrepareList(doc, QStringLiteral("Contacts"), QString::fromUtf8(c.reference), resolved, c.mark, &panel))
            << c.reference;
        // Every failure reports exactly one message, which always begins with the
        // validation-failed heading.
        EXPECT_EQ(resolved, doc.xContactLists[2]) << "left as it was";
        ASSERT_EQ(messages.Messages().size(), 1u) << c.reference;
        EXPECT_EQ(messages.Messages()[0].message,
            QStringLiteral("Validation of this e-mail campaign failed.\n\n") + QString::fromUtf8(c.explanation));
        EXPECT_EQ(panel, QString::fromUtf8(c.panel)) << c.reference;
    }

    // A filter that accepts nobody leaves nobody to mail; the marks stay.
    auto nobody = std::make_shared<filterCompare>();
    nobody->filterName = QStringLiteral("Nobody");
    doc.filters.push_back(nobody);
    // The filter name matches regardless of case. A filter with no conditions accepts no contact.
    doc.selectedFilter = QStringLiteral("nobody");
    messages.Clear();
    ContactListRef resolved;
    EXPECT_FALSE(PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("Global:One"), resolved, true));
    // Because nobody is left to mail, the reference is not resolved even though the list was
    // found.
    EXPECT_EQ(resolved, nullptr);
    // The mark set before the failure stays, as the comment above says.
    EXPECT_EQ(Marks(*g::GlobalContactLists[1]), QStringLiteral("x"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(
        QStringLiteral("The 'Contacts' list contained no users with valid e-mail addresses.")));
    // As does a first position past the end.
    doc.selectedFilter = MailingDocument::NoFilterSelected();
    // The list "One" has a single contact, so a first position of 5 leaves no one in range and the
    // call fails.
    doc.txtFirstRecipient = QStringLiteral("5");
    EXPECT_FALSE(PrepareList(doc, QStringLiteral("Contacts"), QStringLiteral("Global:One"), resolved, true));
}
