// Classifying received messages by the bounce and unsubscribe rules, and
// finding the address a message concerns.
#include "mailbox/MessageCandidate.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace qv
{
namespace
{

ReceivedMessage Message(
    const char* subject, const char* from, const char* plain, const char* html = "", const char* enriched = "")
{
    ReceivedMessage m;
    m.Subject = QString::fromUtf8(subject);
    m.FromAddress = QString::fromUtf8(from);
    m.BodyPlainText = QString::fromUtf8(plain);
    m.BodyHTML = QString::fromUtf8(html);
    m.BodyEnriched = QString::fromUtf8(enriched);
    return m;
}

int32_t TypeOf(
    const ReceivedMessage& m, const std::vector<MailboxMatch>& bounce, const std::vector<MailboxMatch>& unsub)
{
    MessageCandidate c;
    c.SourceEMail = std::make_shared<ReceivedMessage>(m);
    c.CheckStatus(bounce, unsub);
    return c.Type;
}

// The rules a fresh settings file gives.
struct DefaultRules : ::testing::Test {
    void SetUp() override
    {
        modGlobals::ResetForTests();
        modGlobals::LoadProgramSettings();
    }
    void TearDown() override { modGlobals::ResetForTests(); }
    test::TempHome home;
    test::MessageRecorder messages;
};

TEST_F(DefaultRules, ClassifiesWithTheProgramsRules)
{
    ASSERT_EQ(modGlobals::MailboxBounceMatches.size(), 6u);
    ASSERT_EQ(modGlobals::MailboxUnsubMatches.size(), 6u);
    struct Case {
        const char* name;
        ReceivedMessage message;
        int32_t type;
    };
    const Case cases[] = {
        { "sender in lower case, anywhere in the address", Message("Hello", "mailer-daemon@mx.example.net", "x"),
            MessageCandidate::kBounce },
        { "postmaster sender", Message("Note", "Postmaster@example.org", ""), MessageCandidate::kBounce },
        { "error ending a longer word", Message("TransportError report", "a@example.com", ""),
            MessageCandidate::kBounce },
        { "bounce and unsubscribe at once is a bounce",
            Message("Delivery failure", "a@example.com", "please unsubscribe me"), MessageCandidate::kBounce },
        { "unsubscribe in the subject", Message("Please UNSUBSCRIBE", "jo@example.com", ""),
            MessageCandidate::kUnsubscribe },
        { "a longer word beginning with remove in the body", Message("Hi", "jo@example.com", "removed please"),
            MessageCandidate::kUnsubscribe },
        { "the HTML body is searched", Message("Hi", "jo@example.com", "", "<p>Delete me</p>"),
            MessageCandidate::kUnsubscribe },
        { "the enriched body is searched", Message("Hi", "jo@example.com", "", "", "<b>remove</b>"),
            MessageCandidate::kUnsubscribe },
        { "neither", Message("Lunch?", "jo@example.com", "See you at noon."), MessageCandidate::kUnknown },
        { "an empty message matches only sender rules", Message("", "jo@example.com", ""), MessageCandidate::kUnknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageCandidate candidate;
        candidate.SourceEMail = std::make_shared<ReceivedMessage>(c.message);
        candidate.CheckStatus();
        EXPECT_EQ(candidate.Type, c.type);
        // The address found plays no part in the result.
        candidate.MatchEMail = QStringLiteral("someone@example.com");
        candidate.CheckStatus();
        EXPECT_EQ(candidate.Type, c.type);
    }
}

TEST(MessageCandidate, RuleLocationsAndEmptyRules)
{
    const ReceivedMessage m = Message("Subject words", "sender@example.com", "plain words", "<p>html</p>", "rich");
    struct Case {
        const char* name;
        MailboxMatch rule;
        bool matches;
    };
    const Case cases[] = {
        { "subject, location in other letter case", { "WORDS", "sUbJeCt" }, true },
        { "sender, location in other letter case", { "SENDER@", "SENDER" }, true },
        { "subject rule does not look at the body", { "plain", "Subject" }, false },
        { "sender rule does not look at the subject", { "Subject", "Sender" }, false },
        { "Message searches the bodies", { "html", "Message" }, true },
        { "an empty location searches the bodies", { "rich", "" }, true },
        { "another location searches the bodies", { "plain", "Anywhere" }, true },
        { "an empty text matches nothing (subject)", { "", "Subject" }, false },
        { "an empty text matches nothing (sender)", { "", "Sender" }, false },
        { "an empty text matches nothing (bodies)", { "", "Message" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageCandidate::RuleMatches(c.rule, m), c.matches);
    }
    // Empty lists: every message is neither. A blank rule never makes every
    // message a bounce.
    EXPECT_EQ(TypeOf(m, {}, {}), MessageCandidate::kUnknown);
    EXPECT_EQ(TypeOf(m, { { "", "Subject" }, { "", "Message" } }, { { "", "Sender" } }), MessageCandidate::kUnknown);
    // The first list is tried first, in order.
    EXPECT_EQ(TypeOf(m, { { "nothing", "Subject" }, { "plain", "Message" } }, { { "words", "Subject" } }),
        MessageCandidate::kBounce);
    EXPECT_EQ(TypeOf(m, { { "nothing", "Subject" } }, { { "words", "Subject" } }), MessageCandidate::kUnsubscribe);
}

TEST(MessageCandidate, FindsTheAddressTheMessageConcerns)
{
    struct Case {
        const char* name;
        ReceivedMessage message;
        int32_t type;
        const char* address;
    };
    const Case cases[] = {
        { "plain body before HTML", Message("", "f@example.com", "to plain@example.com", "html@example.com"),
            MessageCandidate::kBounce, "plain@example.com" },
        { "HTML when the plain body has none", Message("", "f@example.com", "none here", "<a>html@example.com</a>"),
            MessageCandidate::kBounce, "html@example.com" },
        { "enriched next", Message("", "f@example.com", "", "", "<b>rich@example.com</b>"), MessageCandidate::kBounce,
            "rich@example.com" },
        { "the sender last", Message("", "MAILER-DAEMON@mx.example.net", "no address"), MessageCandidate::kBounce,
            "MAILER-DAEMON@mx.example.net" },
        { "none at all", Message("", "MAILER-DAEMON", "no address"), MessageCandidate::kBounce, "" },
        { "a numeric domain within the groups", Message("", "", "user@10.0.0.1 failed"), MessageCandidate::kBounce,
            "user@10.0.0.1" },
        { "a numeric domain outside them is not an address", Message("", "", "user@192.168.1.7 failed"),
            MessageCandidate::kBounce, "" },
        // A reply quotes the mailing: the requester is the sender.
        { "unsubscribe request: the sender first",
            Message("Re: News", "Jo.Reader@example.com", "unsubscribe\n> news@list.example.org wrote:"),
            MessageCandidate::kUnsubscribe, "Jo.Reader@example.com" },
        { "unsubscribe request without a sender address", Message("Re: News", "", "remove jo@example.com"),
            MessageCandidate::kUnsubscribe, "jo@example.com" },
        // A service's notification from an automated sender names the person
        // in its body.
        { "unsubscribe notification from a no-reply sender",
            Message("Someone unsubscribed", "forms-receipts-noreply@cloud.example",
                "Kim.Lee@example.org unsubscribed from news@list.example.org", "<p>Kim.Lee@example.org</p>"),
            MessageCandidate::kUnsubscribe, "Kim.Lee@example.org" },
        { "unsubscribe notification from do-not-reply, address only in the HTML body",
            Message("Unsubscribe", "Do-Not-Reply@mail.cloud.example", "An unsubscribe request arrived.",
                "<td>ana@example.net</td>"),
            MessageCandidate::kUnsubscribe, "ana@example.net" },
        { "an automated sender with no address in the bodies is still the answer",
            Message("Unsubscribe", "no-reply@cloud.example", "A request arrived."), MessageCandidate::kUnsubscribe,
            "no-reply@cloud.example" },
        { "a person whose name holds 'reply' is a person", Message("Re: News", "replyguy@example.com", "stop"),
            MessageCandidate::kUnsubscribe, "replyguy@example.com" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageCandidate::MatchAddressFor(c.message, c.type), QString::fromUtf8(c.address));
    }
}

} // namespace
} // namespace qv
