/*
 * Tests the mail address parser and the message writer. The first tests check that MailAddress
 * accepts single mailboxes and lists, and that EmailMessage setters refuse malformed input by
 * throwing. The remaining tests build an EmailMessage through its setters and call Source, which
 * returns the raw bytes. ExpectWellFormed then checks those bytes line by line. ReadWithPython
 * writes them to a temporary file and runs a Python script that uses the email package to read
 * them. The script returns JSON with headers, leaf parts, structure and defects, and HeaderValue
 * and the tests compare that against what was set.
 */
#include "framework/Exceptions.h"
#include "framework/net/EmailMessage.h"
#include "framework/net/MailAddress.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// PrintTo is declared inside Qt's namespace so that gtest finds it by argument-dependent lookup.
// Failing QString comparisons then print as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using qv::EmailAttachment;
using qv::EmailMessage;
using qv::MailAddress;

namespace
{

// Each row gives an input, whether Parse must accept it, and the expected DisplayName, Address and
// HeaderForm. Accepted rows show several rules. A quoted name keeps its comma and an escaped
// quote. An encoded word in the input is decoded for DisplayName. A Latin-1 name is written back
// as an ISO-8859-1 encoded word. A non-ASCII domain stays Unicode in Address but becomes its xn--
// form in the header. Refused rows cover line breaks, a NUL, an unquoted space or comma, two
// addresses, unbalanced brackets, empty parts, a double dot, an underscore in the domain, and an
// empty string.
TEST(MailAddress, ParsesOneMailboxOrRefuses)
{
    const struct {
        QString in;
        bool ok;
        QString name;
        QString address;
        QByteArray header;
    } cases[] = {
        { QStringLiteral("a@b.example"), true, {}, QStringLiteral("a@b.example"), "a@b.example" },
        { QStringLiteral("  <a@b.example> "), true, {}, QStringLiteral("a@b.example"), "a@b.example" },
        { QStringLiteral("John Smith <j@x.example>"), true, QStringLiteral("John Smith"), QStringLiteral("j@x.example"),
            "John Smith <j@x.example>" },
        { QStringLiteral("\"Smith, John\" <j@x.example>"), true, QStringLiteral("Smith, John"),
            QStringLiteral("j@x.example"), "\"Smith, John\" <j@x.example>" },
        { QStringLiteral("\"Evil\\\" Name\" <e@x.example>"), true, QStringLiteral("Evil\" Name"),
            QStringLiteral("e@x.example"), "\"Evil\\\" Name\" <e@x.example>" },
        { QStringLiteral("=?ISO-8859-1?Q?J=FCrgen?= <j@x.example>"), true, QStringLiteral("J\u00fcrgen"),
            QStringLiteral("j@x.example"), "=?ISO-8859-1?Q?J=FCrgen?= <j@x.example>" },
        { QStringLiteral("\"J\u00fcrgen M\u00fcller\" <j@x.example>"), true, QStringLiteral("J\u00fcrgen M\u00fcller"),
            QStringLiteral("j@x.example"), "=?ISO-8859-1?Q?J=FCrgen_M=FCller?= <j@x.example>" },
        { QStringLiteral("a+tag@b.example"), true, {}, QStringLiteral("a+tag@b.example"), "a+tag@b.example" },
        { QStringLiteral("a@b\u00fccher.example"), true, {}, QStringLiteral("a@b\u00fccher.example"),
            "a@xn--bcher-kva.example" },
        { QStringLiteral("a@[192.0.2.1]"), true, {}, QStringLiteral("a@[192.0.2.1]"), "a@[192.0.2.1]" },
        { QStringLiteral("a@b.example\r\nBcc: x@y.example"), false, {}, {}, {} },
        { QStringLiteral("a@b.example\nBcc: x@y.example"), false, {}, {}, {} },
        { QString(QStringLiteral("a@b.example")) + QChar(0), false, {}, {}, {} },
        { QStringLiteral("a b@c.example"), false, {}, {}, {} },
        { QStringLiteral("a@b.example c@d.example"), false, {}, {}, {} },
        { QStringLiteral("<a@b.example> x"), false, {}, {}, {} },
        { QStringLiteral("<a@b.example><c@d.example>"), false, {}, {}, {} },
        { QStringLiteral("Smith, John <j@x.example>"), false, {}, {}, {} },
        { QStringLiteral("x <a@b.example"), false, {}, {}, {} },
        { QStringLiteral("no-at-sign"), false, {}, {}, {} },
        { QStringLiteral("@b.example"), false, {}, {}, {} },
        { QStringLiteral("a@"), false, {}, {}, {} },
        { QStringLiteral("a..b@c.example"), false, {}, {}, {} },
        { QStringLiteral("a@b_c.example"), false, {}, {}, {} },
        { QStringLiteral("a@b.example>"), false, {}, {}, {} },
        { QString(), false, {}, {}, {} },
    };
    for (const auto& c : cases) {
        QString error;
        const auto a = MailAddress::Parse(c.in, &error);
        // ASSERT rather than EXPECT, because the lines below dereference the optional and must not
        // run when acceptance differs. The input is streamed so that the failing row can be
        // identified.
        ASSERT_EQ(a.has_value(), c.ok) << c.in.toStdString();
        // For a refused input only a non-empty error text is required; the other fields of the row
        // are not looked at.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(a->DisplayName(), c.name);
        EXPECT_EQ(a->Address(), c.address);
        EXPECT_EQ(a->HeaderForm(), c.header);
    }
}

TEST(MailAddress, Lists)
{
    // The list is split only on commas outside quotes, so "X, Y" stays one display name and the
    // list has three entries.
    auto list = MailAddress::ParseList(QStringLiteral("a@b.example, \"X, Y\" <d@e.example>,f@g.example"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(1).DisplayName(), QStringLiteral("X, Y"));
    // An empty element, a trailing comma or a line break makes ParseList refuse the whole list,
    // not just one entry.
    for (const char* bad : { "a@b.example,,d@e.example", "a@b.example,", "a@b.example\r\nd@e.example" })
        EXPECT_FALSE(MailAddress::ParseList(QString::fromLatin1(bad))) << bad;
    // A non-ASCII local part cannot be written as a plain ASCII address, so NeedsUtf8 reports it.
    EXPECT_TRUE(MailAddress::Parse(QStringLiteral("\u00fc@x.example"))->NeedsUtf8());
}

// Each setter refuses bad input by throwing InvalidArgumentException. SetHeader checks the header
// name for line breaks. For Reply-To it also checks the value, which is an address.
TEST(EmailMessage, RefusesMalformedAddressesAndHeaderNames)
{
    EmailMessage m;
    EXPECT_THROW(m.FromAddress(QStringLiteral("a@b.example\r\nBcc: c@d.example")), qv::InvalidArgumentException);
    EXPECT_THROW(m.AddRecipient(QStringLiteral("two@x.example three@x.example")), qv::InvalidArgumentException);
    EXPECT_THROW(m.AddCCRecipient(QStringLiteral("x")), qv::InvalidArgumentException);
    EXPECT_THROW(
        m.Headers().SetHeader(QStringLiteral("X-Bad\r\nBcc"), QStringLiteral("v")), qv::InvalidArgumentException);
    EXPECT_THROW(m.Headers().SetHeader(QStringLiteral("Reply-To"), QStringLiteral("a@b.example\nBcc: c@d.example")),
        qv::InvalidArgumentException);
    // The thrown message must begin with "Malformed Address".
    try {
        m.AddRecipient(QStringLiteral("nope"));
    } catch (const qv::InvalidArgumentException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Malformed Address")));
    }
    // None of the refused calls stored anything, so the message still has no recipient, cannot be
    // sent, and has an empty To.
    EXPECT_FALSE(m.CanBeSent());
    EXPECT_TRUE(m.ToAddress().isEmpty());
}

// Header names match without regard to case. Setting "x-priority" replaces the value of the
// earlier "X-Priority" in place, so Count stays 2. The first spelling and its position are kept.
TEST(EmailMessage, SetHeaderReplacesInPlace)
{
    EmailMessage m;
    m.Headers().SetHeader(QStringLiteral("X-Priority"), QStringLiteral("1"));
    m.Headers().SetHeader(QStringLiteral("recipientArrayPos"), QStringLiteral("7"));
    m.Headers().SetHeader(QStringLiteral("x-priority"), QStringLiteral("5"));
    ASSERT_EQ(m.Headers().Count(), 2);
    EXPECT_EQ(m.Headers().Name(0), QStringLiteral("X-Priority"));
    EXPECT_EQ(m.Headers().Value(QStringLiteral("X-PRIORITY")), QStringLiteral("5"));
}

// Writes the message, lets python's email package read it, and returns what
// it read.
QJsonObject ReadWithPython(const QByteArray& source)
{
    qv::test::TempHome home;
    const QString path = home.File(QStringLiteral("m.eml"));
    qv::test::WriteAll(path, source);
    QByteArray out, err;
    // The script's JSON goes to stdout. A non-zero exit code is reported together with stderr.
    // After a failure, fromJson yields an empty object, so the callers' checks fail as well
    // instead of crashing.
    const int rc = qv::test::RunProgram(QStringLiteral("/usr/bin/python3"),
        { qv::test::SourceDir() + QStringLiteral("/framework/net/mail_to_json.py"), path }, &out, &err);
    EXPECT_EQ(rc, 0) << err.constData();
    return QJsonDocument::fromJson(out).object();
}

// The parsed "headers" field is an array of [name, value] pairs in source order. Names are
// compared without case. The value of the last match is returned. The optional count gives the
// number of matches, which the tests use to prove that a header is absent (count 0).
QString HeaderValue(const QJsonObject& parsed, const QString& name, int* count = nullptr)
{
    QString value;
    int n = 0;
    for (const QJsonValue& h : parsed[QStringLiteral("headers")].toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            value = h.toArray().at(1).toString();
            ++n;
        }
    if (count)
        *count = n;
    return value;
}

void ExpectWellFormed(const QByteArray& source)
{
    // Every byte must be 7-bit, so anything non-ASCII has to reach the source encoded.
    for (const char c : source)
        ASSERT_TRUE(static_cast<unsigned char>(c) < 128) << "8-bit byte in source";
    // The first blank line ends the headers. A position of 0 would mean there are no headers at
    // all.
    const qsizetype headerEnd = source.indexOf("\r\n\r\n");
    ASSERT_GT(headerEnd, 0);
    int lineNo = 0;
    // Splitting on LF leaves the CR at the end of each piece, so a piece without a trailing CR
    // reveals a bare LF. Size minus one is the line length without CRLF. For example, "Subject:
    // Hello\r" has size 15, which gives 14 against the 998 limit.
    for (const QByteArray& line : source.split('\n')) {
        ++lineNo;
        if (line.isEmpty())
            continue; // after the final CRLF
        EXPECT_TRUE(line.endsWith('\r')) << "bare LF on line " << lineNo;
        EXPECT_LE(line.size() - 1, 998);
    }
    // Header lines face a tighter limit of 76 characters, which forces long values to be folded.
    for (const QByteArray& line : source.left(headerEnd).split('\n'))
        EXPECT_LE(line.size() - 1, 76) << line.constData();
}

// One message layout per row. The name labels SCOPED_TRACE output. An empty plain or html means
// that body part is not set. withFiles adds two attachments.
struct Scenario {
    const char* name;
    QString subject;
    QString plain;
    QString html;
    bool withFiles;
};

TEST(EmailMessage, PythonReadsWhatWeWrite)
{
    // The 22-character pattern is repeated 100 times, giving a 2200-character line with no line
    // break. This is far over 998, so the writer has to encode or wrap the body to pass
    // ExpectWellFormed.
    const QString longLine = QStringLiteral("0123456789 abcdefghij ").repeated(100);
    // The first body has lines that are just ".", start with "." or start with "From ", and all of
    // them must read back unchanged. The third subject mixes the euro sign and an emoji, which are
    // outside Latin-1, and is repeated six times so it must span several folded header lines.
    const Scenario scenarios[] = {
        { "plain ascii", QStringLiteral("Hello"), QStringLiteral("Hi there,\n.\n.leading dot\nFrom here\n"), {},
            false },
        { "alternative latin1", QStringLiteral("Gr\u00fc\u00dfe, J\u00fcrgen"), QStringLiteral("Gr\u00fc\u00dfe\n"),
            QStringLiteral("<p>Gr\u00fc\u00dfe</p>\n"), false },
        { "alternative utf8 long", QStringLiteral("Price \u20ac and \U0001F600 ").repeated(6),
            longLine + QStringLiteral("\u20ac\n"), QStringLiteral("<p>") + longLine + QStringLiteral("</p>"), false },
        { "html only with files", QStringLiteral("Files"), {}, QStringLiteral("<p><img src=\"cid:MyPhoto.png\"></p>"),
            true },
        { "alternative with files", QStringLiteral("Files"), QStringLiteral("see files"),
            QStringLiteral("<p><img src=\"cid:MyPhoto.png\"></p>"), true },
    };
    QByteArray binary;
    // The value i * 7 % 256 runs 0, 7, 14, …, 252, then 3 at i = 37 (259 % 256). This gives 3000
    // bytes that include non-text values, for checking the base64 round trip.
    for (int i = 0; i < 3000; ++i)
        binary.append(static_cast<char>(i * 7 % 256));
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        EmailMessage m;
        // The sender has a non-ASCII display name. The Cc list includes a quoted name with a
        // comma. The Bcc address must not appear anywhere in the source.
        m.FromAddress(QStringLiteral("\"Sender \u00c4\" <sender@example.test>"));
        m.AddRecipient(QStringLiteral("Ann Example <ann@example.test>"));
        m.AddCCRecipient(QStringLiteral("c1@example.test, \"Doe, Jane\" <c2@example.test>"));
        m.AddBCCRecipient(QStringLiteral("hidden@example.test"));
        m.Subject(s.subject);
        // A custom header with a mixed-case name must come back with its name and value unchanged.
        m.Headers().SetHeader(QStringLiteral("recipientArrayPos"), QStringLiteral("12"));
        m.Headers().SetHeader(QStringLiteral("Organization"), QStringLiteral("Caf\u00e9 & Co"));
        m.Headers().SetHeader(QStringLiteral("Reply-To"), QStringLiteral("reply@example.test"));
        m.BodyPlainText(s.plain);
        m.BodyHTML(s.html);
        if (s.withFiles) {
            EmailAttachment photo;
            // A file name with a space. Its content ID matches the cid: reference in the HTML, and
            // it is expected back with inline disposition.
            photo.Name = QStringLiteral("My Photo.png");
            photo.Data = binary;
            photo.SetContentID(QStringLiteral("MyPhoto.png"));
            m.Attachments().push_back(photo);
            EmailAttachment doc;
            // A non-ASCII name with quotes and thirty repeats of a word, far longer than a header
            // line. It must be split in the source yet read back equal to Name.
            doc.Name = QStringLiteral("R\u00e9sum\u00e9 \"final\" ") + QStringLiteral("\u00e9t\u00e9 ").repeated(30)
                + QStringLiteral(".bin");
            doc.Data = binary.left(10);
            // The content ID holds CR, LF, a colon and a space. These are expected to be dropped,
            // giving <ResumeX-Evil1>, and no X-Evil header may appear.
            doc.SetContentID(QStringLiteral("Resume\r\nX-Evil: 1"));
            m.Attachments().push_back(doc);
        }
        const QByteArray source = m.Source();
        // Two calls must give identical bytes, so anything generated for the source, such as Date
        // or Message-ID, is kept between calls.
        EXPECT_EQ(source, m.Source()) << "Source must be stable";
        ExpectWellFormed(source);
        EXPECT_FALSE(source.contains("hidden@"));
        const QJsonObject p = ReadWithPython(source);
        EXPECT_TRUE(p[QStringLiteral("defects")].toArray().isEmpty())
            << QJsonDocument(p[QStringLiteral("defects")].toArray()).toJson().constData();
        EXPECT_EQ(HeaderValue(p, QStringLiteral("Subject")), s.subject);
        // Python hands back the decoded display name without quotes, because nothing in it needs
        // quoting.
        EXPECT_EQ(HeaderValue(p, QStringLiteral("From")), QStringLiteral("Sender \u00c4 <sender@example.test>"));
        EXPECT_EQ(HeaderValue(p, QStringLiteral("To")), QStringLiteral("Ann Example <ann@example.test>"));
        EXPECT_EQ(
            HeaderValue(p, QStringLiteral("Cc")), QStringLiteral("c1@example.test, \"Doe, Jane\" <c2@example.test>"));
        EXPECT_EQ(HeaderValue(p, QStringLiteral("recipientArrayPos")), QStringLiteral("12"));
        EXPECT_EQ(HeaderValue(p, QStringLiteral("Organization")), QStringLiteral("Caf\u00e9 & Co"));
        EXPECT_EQ(HeaderValue(p, QStringLiteral("Reply-To")), QStringLiteral("reply@example.test"));
        EXPECT_FALSE(HeaderValue(p, QStringLiteral("Date")).isEmpty());
        EXPECT_FALSE(HeaderValue(p, QStringLiteral("Message-ID")).isEmpty());

        const QJsonArray parts = p[QStringLiteral("parts")].toArray();
        QStringList texts, types;
        // Types are taken from every leaf part in order. Texts are taken only from text/ parts, so
        // attachments add types but no texts.
        for (const QJsonValue& v : parts) {
            types << v[QStringLiteral("type")].toString();
            if (v[QStringLiteral("type")].toString().startsWith(QStringLiteral("text/")))
                texts << v[QStringLiteral("text")].toString();
        }
        QStringList wantTexts, wantTypes;
        auto crlf = [](QString t) { return t.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); };
        if (!s.plain.isEmpty()) {
            wantTypes << QStringLiteral("text/plain");
            wantTexts << crlf(s.plain);
        }
        if (!s.html.isEmpty()) {
            wantTypes << QStringLiteral("text/html");
            wantTexts << crlf(s.html);
        }
        if (s.withFiles)
            wantTypes << QStringLiteral("application/octet-stream") << QStringLiteral("application/octet-stream");
        EXPECT_EQ(types, wantTypes);
        ASSERT_EQ(texts.size(), wantTexts.size());
        // Both sides are normalized to LF, so only the text itself is compared and not how lines
        // end.
        for (int i = 0; i < texts.size(); ++i) {
            QString got = texts[i];
            got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QString want = wantTexts[i];
            want.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            EXPECT_EQ(got, want);
        }
        const QJsonArray structure = p[QStringLiteral("structure")].toArray();
        if (!s.plain.isEmpty() && !s.html.isEmpty()) {
            EXPECT_TRUE(structure.contains(QStringLiteral("multipart/alternative")));
        }
        // Attachments come last and in push_back order, so the photo is second-to-last and the
        // document is last. Both are expected inside multipart/related and multipart/mixed.
        if (s.withFiles) {
            const QJsonObject photo = parts[parts.size() - 2].toObject();
            const QJsonObject doc = parts[parts.size() - 1].toObject();
            EXPECT_TRUE(structure.contains(QStringLiteral("multipart/related")));
            EXPECT_TRUE(structure.contains(QStringLiteral("multipart/mixed")));
            EXPECT_EQ(photo[QStringLiteral("cid")].toString(), QStringLiteral("<MyPhoto.png>"));
            EXPECT_EQ(photo[QStringLiteral("filename")].toString(), QStringLiteral("My Photo.png"));
            EXPECT_EQ(photo[QStringLiteral("disposition")].toString(), QStringLiteral("inline"));
            EXPECT_EQ(QByteArray::fromBase64(photo[QStringLiteral("base64")].toString().toLatin1()), binary);
            EXPECT_EQ(doc[QStringLiteral("filename")].toString(), m.Attachments().back().Name);
            EXPECT_EQ(doc[QStringLiteral("cid")].toString(), QStringLiteral("<ResumeX-Evil:1>").remove(u':'));
            EXPECT_EQ(doc[QStringLiteral("disposition")].toString(), QStringLiteral("attachment"));
            EXPECT_EQ(QByteArray::fromBase64(doc[QStringLiteral("base64")].toString().toLatin1()), binary.left(10));
            int evil = 0;
            HeaderValue(p, QStringLiteral("X-Evil"), &evil);
            EXPECT_EQ(evil, 0);
        }
    }
}

TEST(EmailMessage, LineBreaksInAnyHeaderValueCreateNoHeader)
{
    // Each value tries to begin a header of its own. The forms are CRLF, LF, a bare CR, a NUL
    // before CRLF, a non-ASCII character before CRLF (which forces the encoded-word path), and an
    // empty line that would end the headers early.
    const QString injections[] = {
        QStringLiteral("v\r\nX-Injected: 1"),
        QStringLiteral("v\nX-Injected: 1"),
        QStringLiteral("v\rX-Injected: 1"),
        QString(QStringLiteral("v")) + QChar(0) + QStringLiteral("\r\nX-Injected: 1"),
        QStringLiteral("\u00fc\r\nX-Injected: 1"),
        QStringLiteral("v\r\n\r\nX-Injected: 1"),
    };
    for (const QString& v : injections) {
        EmailMessage m;
        m.FromAddress(QStringLiteral("s@example.test"));
        m.AddRecipient(QStringLiteral("r@example.test"));
        m.Subject(v);
        m.Headers().SetHeader(QStringLiteral("X-Custom"), v);
        m.Headers().SetHeader(QStringLiteral("Organization"), v);
        // Date is set to the value as well. Only the absence of X-Injected is checked for it, not
        // what Date reads back as.
        m.Headers().SetHeader(QStringLiteral("Date"), v);
        m.BodyPlainText(QStringLiteral("body"));
        const QByteArray source = m.Source();
        ExpectWellFormed(source);
        const QJsonObject p = ReadWithPython(source);
        int injected = 0;
        HeaderValue(p, QStringLiteral("X-Injected"), &injected);
        EXPECT_EQ(injected, 0) << source.constData();
        // CRLF pairs are replaced first so that each pair counts as one space. Then any lone CR,
        // LF or NUL becomes a space. For example, "v\0\r\nX-Injected: 1" becomes "v  X-Injected:
        // 1" with two spaces.
        QString want = v;
        want.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(u'\r', u' ')
            .replace(u'\n', u' ')
            .replace(QChar(0), u' ');
        EXPECT_EQ(HeaderValue(p, QStringLiteral("Subject")), want);
        EXPECT_EQ(HeaderValue(p, QStringLiteral("X-Custom")), want);
        // A single text part with "body\r\n" proves the empty line did not end the headers early
        // and push text into the body.
        ASSERT_EQ(p[QStringLiteral("parts")].toArray().size(), 1);
        EXPECT_EQ(
            p[QStringLiteral("parts")].toArray().at(0)[QStringLiteral("text")].toString(), QStringLiteral("body\r\n"));
    }
}

// A stored media type is written only when it is type/subtype alone;
// anything else (parameters, quotes, line breaks) becomes octet-stream.
TEST(EmailMessage, AttachmentTypesCarryNoParametersOfTheirOwn)
{
    // The stored type is what MIMEType holds; the written type is what Python must read for the
    // attachment part.
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        { "image/png", "image/png" },
        { "image/svg+xml", "image/svg+xml" },
        { "text/html; name=evil.exe", "application/octet-stream" },
        { "text/html;name=evil.exe", "application/octet-stream" },
        { "text/html\"x", "application/octet-stream" },
        { "a/b/c", "application/octet-stream" },
        { "/png", "application/octet-stream" },
        { "image/", "application/octet-stream" },
        { "", "application/octet-stream" },
        { "text/plain\r\nX-Injected: 1", "application/octet-stream" },
    };
    for (const auto& c : cases) {
        EmailMessage m;
        m.FromAddress(QStringLiteral("s@example.test"));
        m.AddRecipient(QStringLiteral("r@example.test"));
        m.BodyPlainText(QStringLiteral("body"));
        EmailAttachment a;
        a.Name = QStringLiteral("file.bin");
        a.MIMEType = QString::fromLatin1(c.stored);
        a.Data = "data";
        m.Attachments().push_back(a);
        const QByteArray source = m.Source();
        ExpectWellFormed(source);
        const QJsonObject p = ReadWithPython(source);
        const QJsonArray parts = p[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2) << c.stored;
        EXPECT_EQ(parts.at(1)[QStringLiteral("type")].toString(), QString::fromLatin1(c.written)) << c.stored;
        // The filename is unaffected by a refused type.
        EXPECT_EQ(parts.at(1)[QStringLiteral("filename")].toString(), QStringLiteral("file.bin")) << c.stored;
        // The parameter and the header text must be absent from the whole source, not just from
        // Content-Type.
        EXPECT_FALSE(source.contains("evil.exe")) << c.stored;
        EXPECT_FALSE(source.contains("X-Injected")) << c.stored;
    }
}

// A display name with a word longer than a header line may be (contact data
// from outside) still gives lines within the limits, and reads back whole.
TEST(EmailMessage, OverlongDisplayNamesAreFolded)
{
    // The first name is one 1200-character word with no place to fold. The second has a
    // 1000-character word between ordinary words and quotes.
    const QString names[] = {
        QString(1200, u'x'),
        QStringLiteral("Ann ") + QString(1000, u'y') + QStringLiteral(" \"Quoted\" Doe"),
    };
    for (const QString& name : names) {
        EmailMessage m;
        // Quotes are escaped as backslash-quote so that the name fits inside the quoted display
        // name.
        QString quoted = name;
        quoted.replace(u'"', QStringLiteral("\\\""));
        m.FromAddress(QStringLiteral("\"%1\" <s@example.test>").arg(quoted));
        m.AddRecipient(QStringLiteral("\"%1\" <r@example.test>").arg(quoted));
        m.BodyPlainText(QStringLiteral("body"));
        const QByteArray source = m.Source();
        ExpectWellFormed(source);
        const QJsonObject p = ReadWithPython(source);
        EXPECT_TRUE(p[QStringLiteral("defects")].toArray().isEmpty()) << source.constData();
        // Python keeps the white space between encoded words of a phrase,
        // which RFC 2047 §6.2 says to drop: compare without white space.
        QString bare = name;
        // Spaces, quotes and backslashes are removed from both sides. What remains of the name
        // must then appear within the header Python reads.
        bare.remove(u' ').remove(u'"');
        for (const char* field : { "From", "To" }) {
            QString value = HeaderValue(p, QString::fromLatin1(field));
            value.remove(u' ').remove(u'"').remove(u'\\');
            EXPECT_TRUE(value.contains(bare)) << field << ": " << value.toStdString();
        }
        // Unfolded, the field gives the name back exactly.
        QByteArray headers = source.left(source.indexOf("\r\n\r\n") + 2);
        // Unfolding joins each continuation line back onto the line it continues, keeping the
        // leading space.
        headers.replace("\r\n ", " ");
        // The leading CRLF keeps the search from matching "To: " inside another header. Adding 6
        // skips the six characters of "\r\nTo: ".
        const qsizetype start = headers.indexOf("\r\nTo: ") + 6;
        const QByteArray to = headers.mid(start, headers.indexOf("\r\n", start) - start);
        // Parse decodes the encoded words, so the unfolded field must give back the original name
        // exactly, spaces and quotes included.
        const auto parsed = MailAddress::Parse(QString::fromLatin1(to));
        ASSERT_TRUE(parsed.has_value()) << to.constData();
        EXPECT_EQ(parsed->DisplayName(), name);
    }
}

TEST(EmailMessage, LoadsAttachmentFromFile)
{
    qv::test::TempHome home;
    const QString path = home.File(QStringLiteral("pic one.png"));
    qv::test::WriteAll(path, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    EmailAttachment a;
    // Name becomes the bare file name, space included. Data is the 16 bytes written above.
    ASSERT_TRUE(a.LoadFromFile(path));
    EXPECT_EQ(a.Name, QStringLiteral("pic one.png"));
    EXPECT_EQ(a.MIMEType, QStringLiteral("image/png"));
    EXPECT_EQ(a.Data.size(), 16);
    EmailAttachment missing;
    QString error;
    // A missing file gives false and fills the optional error text.
    EXPECT_FALSE(missing.LoadFromFile(home.File(QStringLiteral("gone.bin")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
