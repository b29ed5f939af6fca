/*
 * Checks that ReceivedMessage::Parse turns raw retrieved mail into decoded fields: Subject, sender
 * name and address, the plain, HTML and enriched bodies, headers, raw bytes and delivery-report
 * parts. Each table case is written with LF line ends, converted by Crlf, parsed, and its bodies
 * compared through Norm. One test sends the same bytes to python3's email package through
 * qv::test::RunProgram and compares field by field. Other tests cover header unfolding and lookup,
 * encoded words, display-name forms, RawSource, two delivery reports, and malformed input that
 * must still parse. FirstAddress pulls the first address out of a parsed message so the report
 * tests can check which address a reader would find.
 */
#include "framework/net/ReceivedMessage.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using qv::ReceivedMessage;

namespace
{

// Messages arrive from a POP3 server with CR LF line ends.
QByteArray Crlf(const char* text)
{
    // Every LF is replaced, so a source that already had CR LF would come out with CR CR LF. For
    // example, "a\nb\n" becomes "a\r\nb\r\n".
    QByteArray bytes(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Bodies compared without regard to the line-end style and trailing line ends.
QString Norm(QString text)
{
    // CR LF is folded first so that the loop below only has to strip LF. For example, "x\r\n\r\n"
    // becomes "x\n\n" and then "x". Leading line ends and trailing spaces are kept.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The address pattern the mailbox checker runs over the bodies, in order.
QString FirstAddress(const ReceivedMessage& m)
{
    // The pattern is static, so it is compiled once for all calls. Because of the \b anchors,
    // captured(0) is the address without the angle brackets or punctuation around it.
    static const QRegularExpression pattern(QStringLiteral(
        R"(\b([a-zA-Z0-9_\-\.])+@(([0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5]\.[0-2]?[0-5]?[0-5])|((([a-zA-Z0-9\-])+\.)+([a-zA-Z\-])+))\b)"));
    // The order decides which address wins: plain body, then HTML, then enriched, and the sender
    // only last. In ReadsPostfixBounce this yields the failed recipient from the body rather than
    // the MAILER-DAEMON sender.
    for (const QString* text : { &m.BodyPlainText, &m.BodyHTML, &m.BodyEnriched, &m.FromAddress }) {
        const auto match = pattern.match(*text);
        if (match.hasMatch())
            return match.captured(0);
    }
    // Returns an empty QString when none of the four texts holds a match.
    return {};
}

// One golden message with the decoded fields it must give. An empty expectation means the field
// must come out empty.
struct Case {
    // Used both as the SCOPED_TRACE label and as the key in the skip set of
    // AgreesWithPythonsEmailPackage, so renaming a case means editing that set too.
    const char* name;
    const char* source; // LF line ends; sent as CR LF
    const char* subject;
    const char* fromAddress;
    const char* plain;
    const char* html;
    const char* enriched;
};

// Byte escapes in the sources are the message's own 8-bit octets; the
// expectations are UTF-8.
const Case kCases[] = {
    { "plain ASCII", "From: Jane Roe <jane@example.org>\nSubject: Hello\n\nJust text.\n", "Hello", "jane@example.org",
        "Just text.", "", "" },
    { "quoted-printable UTF-8 with Q-encoded subject",
        "From: =?UTF-8?Q?J=C3=BCrgen?= <juergen@example.de>\n"
        "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=\n"
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: quoted-printable\n\n"
        "Sch=C3=B6ne Gr=C3=BC=C3=9Fe, bitte abmelden: unsubscribe me=\n now.\n",
        "Grüße aus Köln", "juergen@example.de", "Schöne Grüße, bitte abmelden: unsubscribe me now.", "", "" },
    { "base64 UTF-8 with B-encoded subject",
        "From: a@example.com\nSubject: =?utf-8?B?0J/RgNC40LLQtdGC?= =?utf-8?B?INC80LjRgA==?=\n"
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=\"utf-8\"\nContent-Transfer-Encoding: base64\n\n"
        "0KPQtNCw0LvQuNGC0LUg0LzQtdC90Y8sINC/0L7QttCw0LvRg9C50YHRgtCwLg==\n",
        "Привет мир", "a@example.com", "Удалите меня, пожалуйста.", "", "" },
    { "Latin-1 8-bit body and Q-encoded Latin-1 subject",
        "From: \"M\xFCller, Hans\" <hans@example.de>\nSubject: =?ISO-8859-1?Q?Abmeldung_f=FCr_M=FCller?=\n"
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: 8bit\n\n"
        "Bitte l\xF6schen Sie mich: hans@example.de\n",
        "Abmeldung für Müller", "hans@example.de", "Bitte löschen Sie mich: hans@example.de", "", "" },
    { "windows-1252 quoted-printable",
        "From: x@example.com\nSubject: quotes\nContent-Type: text/plain; charset=windows-1252\n"
        "Content-Transfer-Encoding: quoted-printable\n\n=93quoted=94 =80 5\n",
        "quotes", "x@example.com", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC 5", "", "" },
    { "multipart/alternative with Latin-1 HTML and an attachment",
        "From: News <news@example.com>\nSubject: Offer\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"outer\"\n\npreamble\n--outer\n"
        "Content-Type: multipart/alternative; boundary=inner\n\n--inner\n"
        "Content-Type: text/plain; charset=us-ascii\n\nPlain part.\n--inner\n"
        "Content-Type: text/html; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
        "<p>Caf=E9 &amp; more</p>\n--inner--\n--outer\n"
        "Content-Type: text/plain; name=notes.txt\nContent-Disposition: attachment; filename=notes.txt\n\n"
        "attached text, not a body\n--outer--\n",
        "Offer", "news@example.com", "Plain part.", "<p>Café &amp; more</p>", "" },
    { "text/enriched", "From: e@example.com\nSubject: rich\nContent-Type: text/enriched\n\n<bold>remove</bold> me\n",
        "rich", "e@example.com", "", "", "<bold>remove</bold> me" },
    { "undeclared 8-bit UTF-8 and Latin-1 in headers and body",
        "From: z@example.com\nSubject: Gr\xC3\xBC\xC3\x9F\x65\n\nl\xF6schen\n", "Grüße", "z@example.com", "löschen", "",
        "" },
    { "unknown charset falls back",
        "From: u@example.com\nSubject: odd\nContent-Type: text/plain; charset=x-no-such\n\nok\n", "odd",
        "u@example.com", "ok", "", "" },
    { "sender without domain", "From: MAILER-DAEMON (Mail Delivery Subsystem)\nSubject: failure notice\n\nSorry.\n",
        "failure notice", "MAILER-DAEMON", "Sorry.", "", "" },
    { "no headers at all", "\njust a body\n", "", "", "just a body", "", "" },
    { "damaged base64 keeps what decodes",
        "From: b@example.com\nSubject: damaged\nContent-Type: text/plain\nContent-Transfer-Encoding: base64\n\n"
        "aGVsbG8g!!!d29y\n",
        "damaged", "b@example.com", "hello wor", "", "" },
};

TEST(ReceivedMessage, ParsesFieldsOfGoldenMessages)
{
    // Every table case is checked, and SCOPED_TRACE names the case that failed.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The converted bytes are kept so that RawBytes can be compared with exactly what was
        // parsed, CR LF included.
        const QByteArray source = Crlf(c.source);
        const ReceivedMessage m = ReceivedMessage::Parse(source);
        // The expectations are UTF-8 literals, so fromUtf8 is required; reading them as Latin-1
        // would turn "Grüße" into mojibake.
        EXPECT_EQ(m.Subject, QString::fromUtf8(c.subject));
        EXPECT_EQ(m.FromAddress, QString::fromUtf8(c.fromAddress));
        // Only the bodies go through Norm; Subject and FromAddress must match exactly.
        EXPECT_EQ(Norm(m.BodyPlainText), QString::fromUtf8(c.plain));
        EXPECT_EQ(Norm(m.BodyHTML), QString::fromUtf8(c.html));
        EXPECT_EQ(Norm(m.BodyEnriched), QString::fromUtf8(c.enriched));
        EXPECT_EQ(m.RawBytes, source);
        // No table case is a report, not even the multipart/mixed one, so the flag must stay false
        // throughout.
        EXPECT_FALSE(m.IsDeliveryReport);
    }
}

// python3's email package reads the same messages to the same fields. (The
// cases it reads differently on purpose are left out: undeclared 8-bit text,
// unknown charsets and damaged base64, where we guess and it escapes.)
TEST(ReceivedMessage, AgreesWithPythonsEmailPackage)
{
    // One message per input line, base64; one JSON object per output line.
    static const char* kScript = R"(
import sys, json, base64, email, email.policy
for line in sys.stdin:
    m = email.message_from_bytes(base64.b64decode(line), policy=email.policy.default)
    def body(kind):
        b = m.get_body(preferencelist=(kind,))
        return b.get_content() if b is not None else ''
    frm = m['From']
    addr = frm.addresses[0].addr_spec if frm is not None and frm.addresses else ''
    print(json.dumps({'subject': str(m['Subject'] or ''), 'from': addr, 'plain': body('plain'), 'html': body('html')}))
)";
    // An entry must equal a Case::name exactly. A renamed case silently falls out of this set and
    // into the checked list.
    const QSet<QString> skipped
        = { "undeclared 8-bit UTF-8 and Latin-1 in headers and body", "unknown charset falls back",
              "damaged base64 keeps what decodes", "no headers at all", "sender without domain", "text/enriched" };
    std::vector<const Case*> checked;
    QByteArray input;
    for (const Case& c : kCases) {
        if (!skipped.contains(QString::fromUtf8(c.name))) {
            checked.push_back(&c);
            // Each source becomes one base64 line, so its CR LF and 8-bit bytes survive the
            // script's line-by-line reading of stdin. The order of checked matches the order of
            // the output lines.
            input += Crlf(c.source).toBase64() + "\n";
        }
    }
    QByteArray out, err;
    // A non-zero exit, including a missing python3, stops the test and prints stderr. The call is
    // given 60000 ms.
    ASSERT_EQ(qv::test::RunProgram("python3", { "-c", kScript }, &out, &err, 60000, input), 0) << err.toStdString();
    // trimmed drops the final newline, so split yields exactly one entry per printed JSON object.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    // The loop below pairs lines with cases by index; this check keeps that pairing valid.
    ASSERT_EQ(lines.size(), qsizetype(checked.size()));
    for (size_t i = 0; i < checked.size(); ++i) {
        SCOPED_TRACE(checked[i]->name);
        const QJsonObject py = QJsonDocument::fromJson(lines[qsizetype(i)]).object();
        // The same Crlf bytes that were given to the script are parsed here.
        const ReceivedMessage m = ReceivedMessage::Parse(Crlf(checked[i]->source));
        EXPECT_EQ(m.Subject, py["subject"].toString());
        EXPECT_EQ(m.FromAddress, py["from"].toString());
        // Both sides go through Norm, because line-end style and trailing newlines differ between
        // the two readers.
        EXPECT_EQ(Norm(m.BodyPlainText), Norm(py["plain"].toString()));
        EXPECT_EQ(Norm(m.BodyHTML), Norm(py["html"].toString()));
    }
    // Of the 12 table cases, 6 are skipped, which leaves 6 checked. The check fails if the skip
    // set grows until fewer than 5 remain.
    EXPECT_GE(checked.size(), 5u);
}

TEST(ReceivedMessage, HeadersAreUnfoldedDecodedAndInOrder)
{
    // The Received header is folded; after Crlf its continuation is CR LF TAB.
    const ReceivedMessage m = ReceivedMessage::Parse(Crlf(
        "Received: from a\n\tby b\nX-Note: =?utf-8?q?caf=C3=A9?=\nx-note: second\nFrom: Ann <ann@example.com>\n\nx\n"));
    // X-Note and x-note are kept as two entries: names differing only in case are not merged.
    ASSERT_EQ(m.Headers.size(), 4);
    EXPECT_EQ(m.Headers[0].first, QStringLiteral("Received"));
    // Unfolding drops the CR LF but keeps the tab, which gives "from a\tby b".
    EXPECT_EQ(m.Headers[0].second, QStringLiteral("from a\tby b"));
    // The lookup ignores letter case, returns the first of the two matching headers, and returns
    // it decoded.
    EXPECT_EQ(m.Header(QStringLiteral("x-NOTE")), QStringLiteral("café"));
    EXPECT_EQ(m.FromName, QStringLiteral("Ann"));
    // A header that is absent reads as an empty string.
    EXPECT_TRUE(m.Header(QStringLiteral("Missing")).isEmpty());
}

// Encoded words as real mail writes them, read the same way in the Subject,
// the From display name and every header value.
TEST(ReceivedMessage, EncodedWordsAreDecodedWhole)
{
    const struct {
        const char* header;
        const char* text; // UTF-8
    } cases[] = {
        // Padding inside a run of words of one charset.
        { "=?utf-8?B?YWI=?= =?utf-8?B?Y2Q=?=", "abcd" },
        { "=?UTF-8?B?w4RuZGVydW5nOg==?= =?UTF-8?B?IHVuc3Vic2NyaWJl?=", "Änderung: unsubscribe" },
        { "=?utf-8?B?YQ==?= =?utf-8?B?Yg==?= =?utf-8?B?Yw==?=", "abc" },
        { "=?utf-8?B?YWI=Y2Q=?=", "abcd" },
        // No padding on the last word.
        { "=?utf-8?B?YWJjZA?=", "abcd" },
        // A character split across words; a stateful charset across words.
        { "=?utf-8?B?R3LD?= =?utf-8?B?vMOfZSBhdXMgS8O2bG4=?=", "Grüße aus Köln" },
        { "=?iso-2022-jp?B?GyRCJUYlOSVI?= =?iso-2022-jp?B?N29MPiRHJDkbKEI=?=", "テスト件名です" },
        // Q: "_" is a space, in any letter case of the encoding.
        { "=?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?=", "Grüße aus Köln" },
        { "=?iso-8859-1?q?a_b?=  =?ISO-8859-1?Q?_c?=", "a b c" },
        // Different charsets side by side: each converted on its own, the
        // space between them still dropped.
        { "=?ISO-8859-1?Q?K=F6ln?= =?UTF-8?B?w7w=?=", "Kölnü" },
        // Text between words stays, and so does what is no encoded word.
        { "Fwd =?utf-8?Q?a?= und =?utf-8?Q?b?= !", "Fwd a und b !" },
        { "50% =?utf-8?X?abc?= =? ?= =?", "50% =?utf-8?X?abc?= =? ?= =?" },
        { "=?utf-8*de?Q?Stra=C3=9Fe?=", "Straße" },
        { "=?x-no-such-charset?Q?plain?=", "plain" },
        { "=?windows-1252?Q?=93quoted=94?=", "“quoted”" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // Built with CR LF directly, not through Crlf. The same value goes into the From display
        // name, Subject and X-Test, so one decoder is exercised in three places.
        const QByteArray source = QByteArray("From: ") + c.header + " <from@example.test>\r\nSubject: " + c.header
            + "\r\nX-Test: " + c.header + "\r\n\r\nbody\r\n";
        const ReceivedMessage m = ReceivedMessage::Parse(source);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(m.Subject, text);
        EXPECT_EQ(m.FromName, text);
        // The address in angle brackets must come through untouched, whatever encoded words
        // precede it.
        EXPECT_EQ(m.FromAddress, QStringLiteral("from@example.test"));
        EXPECT_EQ(m.Header(QStringLiteral("X-Test")), text);
    }
}

// Display names in the forms mail carries them: quoted (with encoded words
// inside, as some mailers write them), with a comment, or none at all.
TEST(ReceivedMessage, FromDisplayNameForms)
{
    const struct {
        const char* from;
        const char* name;
        const char* address;
    } cases[] = {
        { "\"=?utf-8?B?w4RuZGVydW5n?=\" <a@example.test>", "Änderung", "a@example.test" },
        { "\"Roe, Jane \\\"JR\\\"\" <jane@example.test>", "Roe, Jane \"JR\"", "jane@example.test" },
        { "=?utf-8?Q?J=C3=BCrgen?= (work) <j@example.test>", "Jürgen", "j@example.test" },
        { "plain@example.test", "", "plain@example.test" },
        { "=?utf-8?Q?a=0D=0Ab?= <c@example.test>", "a  b", "c@example.test" },
        // The old form: the name in a comment after the address.
        { "bob@example.test (=?utf-8?b?SsM=?= =?utf-8?b?vHJnZW4gTcO8bGxlcg==?=)", "Jürgen Müller", "bob@example.test" },
        { "bob@example.test (=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=)", "日本語", "bob@example.test" },
        { "bob@example.test (Smith, Bob)", "Smith, Bob", "bob@example.test" },
        { "bob@example.test (Bob (the builder) Smith)", "Bob (the builder) Smith", "bob@example.test" },
        { "bob@example.test (Bob \\) Smith)", "Bob ) Smith", "bob@example.test" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // The message carries only a From header and a body.
        const ReceivedMessage m = ReceivedMessage::Parse(QByteArray("From: ") + c.from + "\r\n\r\nbody\r\n");
        // For example, "=?utf-8?Q?a=0D=0Ab?=" must give "a  b": the decoded CR and LF each come
        // out as one space.
        EXPECT_EQ(m.FromName, QString::fromUtf8(c.name));
        EXPECT_EQ(m.FromAddress, QString::fromUtf8(c.address));
    }
}

TEST(ReceivedMessage, RawSourceIsTextOfTheRetrievedBytes)
{
    // Valid UTF-8 bytes C3 A9 are read as UTF-8.
    EXPECT_EQ(ReceivedMessage::Parse("Subject: \xC3\xA9\r\n\r\nx\r\n").RawSource(),
        QStringLiteral("Subject: é\r\n\r\nx\r\n"));
    // The lone byte E9 is not valid UTF-8, yet it still reads as é, so invalid UTF-8 is read one
    // byte per character.
    EXPECT_EQ(
        ReceivedMessage::Parse("Subject: \xE9\r\n\r\nx\r\n").RawSource(), QStringLiteral("Subject: é\r\n\r\nx\r\n"));
}

TEST(ReceivedMessage, ReadsPostfixBounce)
{
    // Produced by postfix 3.7 for a message to an unknown local user.
    const QByteArray source = qv::test::ReadAll(qv::test::SourceDir() + "/framework/net/mail/postfix-bounce.eml");
    // Stops the test when the fixture file is missing or empty, rather than failing every check
    // below.
    ASSERT_FALSE(source.isEmpty());
    const ReceivedMessage m = ReceivedMessage::Parse(source);
    EXPECT_TRUE(m.IsDeliveryReport);
    EXPECT_EQ(m.Subject, QStringLiteral("Undelivered Mail Returned to Sender"));
    EXPECT_EQ(m.FromAddress, QStringLiteral("MAILER-DAEMON@example.test"));
    EXPECT_EQ(m.FromName, QStringLiteral("Mail Delivery System"));
    EXPECT_TRUE(m.BodyPlainText.startsWith(QStringLiteral("This is the mail system at host mail.example.test.")));
    EXPECT_TRUE(m.BodyPlainText.contains(QStringLiteral("<jane.roe@example.test>: unknown user: \"jane.roe\"")));
    EXPECT_TRUE(m.DeliveryStatus.contains(QStringLiteral("Final-Recipient: rfc822; jane.roe@example.test")));
    EXPECT_TRUE(m.DeliveryStatus.contains(QStringLiteral("Status: 5.1.1")));
    // The delivery-status text is also part of the plain body.
    EXPECT_TRUE(m.BodyPlainText.contains(m.DeliveryStatus));
    EXPECT_TRUE(m.ReturnedMessage.contains(QStringLiteral("Subject: Monthly news")));
    EXPECT_TRUE(m.ReturnedMessage.contains(QStringLiteral("Hello Jane, here is the news.")));
    // The returned message is not a body of the report.
    EXPECT_FALSE(m.BodyPlainText.contains(QStringLiteral("Hello Jane")));
    // The body is searched before the sender, so the failed recipient is found rather than
    // MAILER-DAEMON.
    EXPECT_EQ(FirstAddress(m), QStringLiteral("jane.roe@example.test"));
}

TEST(ReceivedMessage, ReadsReportWithReturnedHeadersOnly)
{
    // RFC 3464 report with RET=HDRS and a base64 readable part that names no
    // address: the failed recipient comes from the delivery-status part.
    const ReceivedMessage m = ReceivedMessage::Parse(
        Crlf("From: postmaster@relay.example.net\nSubject: Delivery Status Notification (Failure)\nMIME-Version: 1.0\n"
             "Content-Type: multipart/report; report-type=delivery-status; boundary=\"b1\"\n\n--b1\n"
             "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
             "RGVsaXZlcnkgZmFpbGVkIHBlcm1hbmVudGx5Lg==\n--b1\nContent-Type: message/delivery-status\n\n"
             "Reporting-MTA: dns; relay.example.net\n\nFinal-Recipient: rfc822; old.user@example.com\nAction: failed\n"
             "Status: 5.1.1\n\n--b1\nContent-Type: text/rfc822-headers\n\nFrom: list@example.org\nSubject: Issue 12\n"
             "--b1--\n"));
    EXPECT_TRUE(m.IsDeliveryReport);
    EXPECT_TRUE(m.BodyPlainText.startsWith(QStringLiteral("Delivery failed permanently.")));
    EXPECT_TRUE(m.ReturnedMessage.contains(QStringLiteral("Subject: Issue 12")));
    // The readable part holds no address, and HTML and enriched are empty. The match must
    // therefore come from the delivery-status text inside BodyPlainText, ahead of the postmaster
    // sender.
    EXPECT_EQ(FirstAddress(m), QStringLiteral("old.user@example.com"));
}

TEST(ReceivedMessage, HostileStructuresDoNotCrash)
{
    // Thousands of nested multiparts: read flat under the top-level headers.
    QByteArray deep = "From: d@example.com\r\nSubject: deep\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
    // Opens 4999 more levels, each part declaring boundary b(i) inside b(i-1), and no boundary is
    // ever closed.
    for (int i = 1; i < 5000; ++i)
        deep += "--b" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b"
            + QByteArray::number(i) + "\r\n\r\n";
    ReceivedMessage m = ReceivedMessage::Parse(deep);
    EXPECT_EQ(m.Subject, QStringLiteral("deep"));
    EXPECT_EQ(m.FromAddress, QStringLiteral("d@example.com"));
    // The nesting is not followed: the whole body stays plain text, starting at the first
    // delimiter line.
    EXPECT_TRUE(m.BodyPlainText.startsWith(QStringLiteral("--b0")));

    // Empty input, NUL and 0xFF 0xFE bytes, 100000 colons, an empty boundary, and 300000 bytes
    // with no line end.
    const QByteArray garbage[] = { QByteArray(), QByteArray("\0\0\xff\xfe", 4), QByteArray(100000, ':'),
        QByteArray("Content-Type: multipart/mixed; boundary=\"\"\r\n\r\n--\r\n--\r\n"), QByteArray(300000, 'x') };
    for (const QByteArray& g : garbage) {
        m = ReceivedMessage::Parse(g);
        // Only the raw bytes are checked; getting here at all shows Parse returned.
        EXPECT_EQ(m.RawBytes, g);
    }
}

} // namespace
