// Classifying received messages by the bounce and unsubscribe rules, and
// finding the address a message concerns.
#include "mailbox/MessageCandidate.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qv
{
namespace
{

// The HTML and enriched bodies default to empty, so most cases give only a subject, a sender and a
// plain body.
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

// Classifies the message against the given rule lists instead of the program's loaded ones and
// returns only the resulting type.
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
    // The members home and messages are built before SetUp runs, so the settings load from the
    // fresh temporary home and give the default rules.
    void SetUp() override
    {
        modGlobals::ResetForTests();
        modGlobals::LoadProgramSettings();
    }
    // Resetting again clears the global rule lists, so tests outside this fixture start empty.
    void TearDown() override { modGlobals::ResetForTests(); }
    test::TempHome home;
    test::MessageRecorder messages;
};

TEST_F(DefaultRules, ClassifiesWithTheProgramsRules)
{
    // A fresh settings file gives six bounce rules and six unsubscribe rules. The cases below rely
    // on exactly those.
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
        // With no arguments, CheckStatus uses the global rule lists loaded in SetUp.
        candidate.CheckStatus();
        EXPECT_EQ(candidate.Type, c.type);
        // The address found plays no part in the result.
        candidate.MatchEMail = QStringLiteral("someone@example.com");
        // Classifying a second time after MatchEMail is set must give the same type.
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
    // A rule pairs a text with a location. Both are compared without regard to letter case.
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
    // Rules with empty text never match, even though an empty string occurs in every text.
    EXPECT_EQ(TypeOf(m, { { "", "Subject" }, { "", "Message" } }, { { "", "Sender" } }), MessageCandidate::kUnknown);
    // The first list is tried first, in order.
    EXPECT_EQ(TypeOf(m, { { "nothing", "Subject" }, { "plain", "Message" } }, { { "words", "Subject" } }),
        MessageCandidate::kBounce);
    // With no bounce rule matching, the unsubscribe list decides.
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
    // For bounces the search order is the plain body, then HTML, then enriched, and the sender
    // only when none of these holds an address.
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

// Where the address starts and ends, the digit groups before labels, word
// boundaries of ASCII letters, digits and "_" only.
TEST(MessageCandidate, FirstAddressInFindsTheFirstWholeAddress)
{
    struct Case {
        const char* text;
        const char* address;
    };
    // Each case gives a text and the first address expected in it, or empty when there is none.
    const Case cases[] = {
        { "", "" },
        { "no address here", "" },
        { "mail jo@example.com now", "jo@example.com" },
        { "first a@x.org then b@y.org", "a@x.org" },
        { "..-jo.x@example.com", "jo.x@example.com" }, // starts at the first word character
        { "-.-@example.com", "" }, // a run without one
        { "a@b@example.com", "b@example.com" },
        { "a@example", "" }, // no label ending in "."
        { "a@example.com.", "a@example.com" },
        { "a@example.co-", "a@example.co" },
        { "a@ex.com-x", "a@ex.com-x" },
        { "a@ex.com2", "" },
        { "a@ex.com2.org", "a@ex.com2.org" },
        { "a@ex.c_m", "" },
        { "a@x.y.z9.w", "a@x.y.z9.w" },
        { "a@x.y.z9", "a@x.y" }, // the last label that ends at a boundary
        { "user@10.0.0.1 failed", "user@10.0.0.1" },
        { "user@192.168.1.7", "" },
        { "user@10.0.0.123x", "" },
        { "user@250.250.250.250.com", "user@250.250.250.250" },
        { "user@1.2.3.4a.org", "user@1.2.3.4a.org" },
        { "\u00e9jo@example.com", "jo@example.com" }, // "é" is no word character here
        { "jo@example.com\u00e9", "jo@example.com" },
        { "<jo@example.com>", "jo@example.com" },
        { "x\xF0\x9F\x98\x80jo@example.com", "jo@example.com" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageCandidate::FirstAddressIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.address));
    }
    // A lone surrogate (text that is not valid UTF-16) hides nothing.
    QString broken = QStringLiteral("x jo@example.com");
    // The 'x' is replaced with a lone low surrogate, which is not valid UTF-16.
    broken[0] = QChar(0xDC00);
    EXPECT_EQ(MessageCandidate::FirstAddressIn(broken), QStringLiteral("jo@example.com"));
}

// The search gives what the address pattern gives, on many short texts made
// of the characters that matter.
TEST(MessageCandidate, FirstAddressInAgreesWithThePattern)
{
    // The reference pattern. FirstAddressIn must return exactly its first match on every generated
    // text.
    const QRegularExpression pattern(QStringLiteral(
        R"(\b([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))\b)"));
    // The alphabet mixes digits inside and outside 0–5, word and non-word characters and a
    // non-ASCII letter. "@" and "." are listed twice so that address-like texts come up often.
    const QString alphabet = QStringLiteral("aZ0125_7.-@@.. \u00e9");
    // A fixed seed makes every run produce the same texts, so a failure can be repeated.
    QRandomGenerator random(20261214);
    int found = 0;
    for (int n = 0; n < 200000; ++n) {
        QString text;
        const int length = random.bounded(1, 24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.bounded(static_cast<int>(alphabet.size()))];
        const QRegularExpressionMatch match = pattern.match(text);
        const QString expected = match.hasMatch() ? match.captured(0) : QString();
        found += !expected.isEmpty();
        // ASSERT stops at the first disagreement instead of reporting thousands of them.
        ASSERT_EQ(MessageCandidate::FirstAddressIn(text), expected) << text.toStdString();
    }
    // Requiring many texts with an address keeps the agreement from resting only on texts that
    // have none.
    EXPECT_GT(found, 2000);
}

// A failed address after a long run of address characters (a separator line,
// a long token): the address is found, where a regular expression engine
// gives up with an error that reads as "no address" and the sender is taken.
TEST(MessageCandidate, LongRunsBeforeTheAddressHideNothing)
{
    // Both run lengths are checked, and the longer one is far beyond what a backtracking regular
    // expression handles.
    for (const qsizetype run : { 30000, 1000000 }) {
        SCOPED_TRACE(run);
        for (const QString& piece : { QStringLiteral("-"), QStringLiteral("a"), QStringLiteral("a.") }) {
            const QString text
                = piece.repeated(run / piece.size()) + QStringLiteral(" <failed.reader@example.test>: unknown user");
            EXPECT_EQ(MessageCandidate::FirstAddressIn(text), QStringLiteral("failed.reader@example.test"));
            // The same run joined to the address is its local part.
            const QString joined = QString(run, QLatin1Char('b')) + QStringLiteral("@example.test");
            // When the run is joined to "@example.test", the whole run becomes the local part: run
            // letters plus the 13 characters of "@example.test".
            EXPECT_EQ(MessageCandidate::FirstAddressIn(joined).size(), run + 13);
        }
        const ReceivedMessage m = Message("Undelivered Mail Returned to Sender", "MAILER-DAEMON@mx.example.net",
            (QByteArray("a.").repeated(run / 2) + "\n<failed.reader@example.test>: unknown user").constData());
        EXPECT_EQ(MessageCandidate::MatchAddressFor(m, MessageCandidate::kBounce),
            QStringLiteral("failed.reader@example.test"));
    }
}

// A message that says it was sent automatically (RFC 3834) is never an
// unsubscribe request, whatever words it quotes; delivery reports stay
// bounces; "no" and a missing or empty field change nothing.
TEST_F(DefaultRules, AutomaticMessagesAreNeverUnsubscribeRequests)
{
    struct Case {
        const char* autoSubmitted; // nullptr: no such field
        const char* from;
        int32_t type;
        bool setAside;
    };
    // Values starting with "auto-" set the message aside as automatic. A "no" value, with any
    // case, leading space or comment, or an empty or missing field, leaves it an unsubscribe
    // request.
    const Case cases[] = {
        { "auto-replied", "sam@example.test", MessageCandidate::kUnknown, true },
        { "auto-generated", "sam@example.test", MessageCandidate::kUnknown, true },
        { "Auto-Replied; owner-email=\"sam@example.test\"", "sam@example.test", MessageCandidate::kUnknown, true },
        { "auto-notified (vacation)", "sam@example.test", MessageCandidate::kUnknown, true },
        { "no", "sam@example.test", MessageCandidate::kUnsubscribe, false },
        { " NO (sent by a person)", "sam@example.test", MessageCandidate::kUnsubscribe, false },
        { "(comment) no", "sam@example.test", MessageCandidate::kUnsubscribe, false },
        { "", "sam@example.test", MessageCandidate::kUnsubscribe, false },
        { nullptr, "sam@example.test", MessageCandidate::kUnsubscribe, false },
        { "auto-replied", "MAILER-DAEMON@mx.example.net", MessageCandidate::kBounce, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoSubmitted ? c.autoSubmitted : "(none)");
        // The subject and body contain words the default unsubscribe rules match, so only the
        // Auto-Submitted field decides the outcome.
        ReceivedMessage m = Message("Automatic reply: Monthly news", c.from,
            "I am away until Monday. Mail sent to this address while I am away is deleted.");
        if (c.autoSubmitted)
            m.Headers.append({ QStringLiteral("Auto-Submitted"), QString::fromUtf8(c.autoSubmitted) });
        MessageCandidate candidate;
        candidate.SourceEMail = std::make_shared<ReceivedMessage>(m);
        candidate.CheckStatus();
        EXPECT_EQ(candidate.Type, c.type);
        EXPECT_EQ(candidate.AutomaticNotUnsubscribe, c.setAside);
    }
    // The real delivery report of a mail server says "auto-replied" and
    // quotes "delete": a bounce.
    const ReceivedMessage report
        = ReceivedMessage::Parse(test::ReadAll(test::SourceDir() + "/framework/net/mail/postfix-bounce.eml"));
    // A real server report carries the automatic marking, yet it must still classify as a bounce
    // under the default rules.
    ASSERT_TRUE(MessageCandidate::SentAutomatically(report));
    EXPECT_EQ(
        TypeOf(report, modGlobals::MailboxBounceMatches, modGlobals::MailboxUnsubMatches), MessageCandidate::kBounce);
}

} // namespace
} // namespace qv
