/*
 * Tests MessageBuilder, which turns one MessageContent template and one contact into a complete
 * email. The fixture supplies three contacts, a global list of three greetings and a seeded random
 * generator. Most tests build raw message source with Source() and have Python's email package
 * parse it through the test helpers, so structure, headers and decoded text are checked by an
 * independent reader. The builder keeps state between builds: the sequential variable position and
 * the rotating attachment index. Tests that depend on those counters call ResetPositions first.
 * The last tests send messages through a test server and check what comes back.
 */
#include "SendTestSupport.h"
#include "framework/Exceptions.h"
#include "send/HeaderWordEncoding.h"
#include "send/MessageBuilder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

using namespace qv;

namespace
{

// Builds a Helvetica run. Colour 0 and bold false are the defaults, so a run given neither is
// plain text; a coloured or bold run becomes a styled span in the HTML bodies.
StyledRun R(const QString& text, uint32_t color = 0, bool bold = false)
{
    StyledRun r;
    r.Text = text;
    r.Font = QStringLiteral("Helvetica");
    r.TextColor = color;
    r.Bold = bold;
    return r;
}

// Fixture shared by most tests; every test starts from SetUp's contacts, greetings and template.
class MessageBuilderTest : public ::testing::Test
{
protected:
    // Rebuilds the contact list, variables, builder and content from scratch, so the injection
    // test can call it again to undo one field's change before the next. The random generator and
    // the locals list are not touched here, so repeated calls continue the same random sequence.
    void SetUp() override
    {
        globals.clear();
        content = MessageContent();
        builder = MessageBuilder();
        list = ContactList::Create();
        // Naming custom field 0 "Company" is what lets the [--To:Company--] tag resolve to each
        // contact's first custom value.
        list->FieldNames[0] = QStringLiteral("Company");
        auto add = [&](const QString& first, const QString& last, const QString& email) {
            auto c = QVBContact::Create();
            c->SetFirstName(first);
            c->SetLastName(last);
            c->SetEMailAddress(email);
            // The company value holds "&", "<" and ">" so the tests can see whether HTML bodies
            // escape merged data and plain bodies keep it literal.
            c->SetCustomFieldValue(0, QStringLiteral("Acme & <Sons>"));
            list->MyContacts().Append(c);
        };
        add(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@example.test"));
        // Position 1 has umlauts and a comma in the last name, so its display name needs quoting
        // and its headers need encoding; most checks use this contact.
        add(QStringLiteral("J\u00fcrgen"), QStringLiteral("M\u00fcller, Jr."), QStringLiteral("j@example.test"));
        // A contact with no names; the preview test expects its To header to be the bare address.
        add(QString(), QString(), QStringLiteral("bare@example.test"));
        auto v = VariableList::Create();
        v->Name = QStringLiteral("Greetings");
        // Greetings appear in the order Hi, Hello, Hey. After ResetPositions the first sequential
        // pick is Hi and the second is Hello, as the subject checks show.
        for (const char* g : { "Hi", "Hello", "Hey" })
            v->MyVariables().Append(QVBVariable::Create(QString::fromLatin1(g)));
        globals.push_back(v);
        builder.mToList = list;
        builder.mFromEmail = QStringLiteral("sender@example.test");
        // The sender name has embedded double quotes, so the From header must escape them inside
        // its quoted display name.
        builder.mFromName = QStringLiteral("The \"Best\" Sender");
        // The builder keeps pointers to these two vectors, so they must outlive every build. Both
        // are fixture members for that reason.
        builder.SetVariableLists(&globals, &locals);
        builder.SetRandom(&random);

        // One subject mixes a sequential global variable, a contact field and a non-ASCII letter.
        // Subject tests therefore cover variable stepping, merging and encoding together.
        content.txtSubject = QStringLiteral("[--Variable:Sequential:Global:Greetings--] [--To:FirstName--], caf\u00e9");
        content.txtPlainText = QStringLiteral("Dear [--To:FullName--] of [--To:Company--],\nprice = 5\u20ac\n");
        content.txtRawHTML = QStringLiteral("<p>Dear [--To:FirstName--] of [--To:Company--]</p>");
        content.txtWYSIWYG.Runs
            = { R(QStringLiteral("Hello "), 0), R(QStringLiteral("[--To:FirstName--]"), 0xFF0000, true),
                  R(QStringLiteral("! [HYPERLINK url=(http://a.test/?a=1&b=2) text=(site)]"), 0) };
        content.txtOrganization = QStringLiteral("Org of [--To:LastName--]");
        // A custom X-Priority header is set here on purpose. The format test expects only the
        // value derived from popPriority to survive.
        content.lstHeaders = { { QStringLiteral("X-Campaign"), QStringLiteral("Spring \u00e9dition") },
            { QStringLiteral("X-Priority"), QStringLiteral("custom") } };
        // With these values the format test expects the headers "X-Priority: 2" and "Precedence:
        // bulk".
        content.popPriority = 1;
        content.popPrecedence = 1;
        content.txtHeaderCC = QStringLiteral("\"Doe, Jane\" <cc@example.test>, cc2@example.test");
        content.txtHeaderReplyTo = QStringLiteral("reply@example.test");
    }

    // Builds the message for one contact position, adds attachments to it and returns the raw
    // bytes. Attachments are a separate step, so a test that only calls ParseMessageForRecipient
    // gets no attachment parts.
    QByteArray Source(int position)
    {
        auto m = builder.ParseMessageForRecipient(content, position, true);
        builder.AddAttachmentToMsg(*m, content);
        return m->Source();
    }

    ContactListRef list;
    std::vector<VariableListRef> globals, locals;
    // A fixed seed makes random variable picks the same on every run.
    QRandomGenerator random { 42 };
    MessageBuilder builder;
    MessageContent content;
};

// Covers every body format 0 to 4 and the out-of-range value -1, each with the UTF-8 switch off
// and on. The table gives the MIME structure Python must see; -1 falls back to a single text/plain
// part.
TEST_F(MessageBuilderTest, FiveFormatsAsPythonReadsThem)
{
    const struct {
        int format;
        QStringList structure;
    } formats[] = {
        { 0, { "text/plain" } },
        { 1, { "text/html" } },
        { 2, { "text/html" } },
        { 3, { "multipart/alternative", "text/plain", "text/html" } },
        { 4, { "multipart/alternative", "text/plain", "text/html" } },
        { -1, { "text/plain" } },
    };
    for (bool utf8 : { false, true }) {
        for (const auto& f : formats) {
            SCOPED_TRACE(testing::Message() << "format " << f.format << " utf8 " << utf8);
            content.popFormat = f.format;
            content.chkSupportUTF8 = utf8;
            // Resetting before each build keeps the subject at the first greeting, "Hi", on all
            // twelve passes.
            builder.ResetPositions();
            // Position 1 is the contact with umlauts and a comma, which exercises quoting and
            // encoding in every address and text header.
            const QJsonObject p = test::PythonReadMessage(Source(1));
            EXPECT_TRUE(p["defects"].toArray().isEmpty());
            QStringList structure;
            for (const QJsonValue& v : p["structure"].toArray())
                structure << v.toString();
            EXPECT_EQ(structure, f.structure);
            EXPECT_EQ(test::PythonHeaders(p, "Subject"), QStringList { "Hi J\u00fcrgen, caf\u00e9" });
            EXPECT_EQ(
                test::PythonHeaders(p, "From"), QStringList { "\"The \\\"Best\\\" Sender\" <sender@example.test>" });
            EXPECT_EQ(
                test::PythonHeaders(p, "To"), QStringList { "\"J\u00fcrgen M\u00fcller, Jr.\" <j@example.test>" });
            EXPECT_EQ(
                test::PythonHeaders(p, "Cc"), QStringList { "\"Doe, Jane\" <cc@example.test>, cc2@example.test" });
            EXPECT_EQ(test::PythonHeaders(p, "Organization"), QStringList { "Org of M\u00fcller, Jr." });
            EXPECT_EQ(test::PythonHeaders(p, "X-Campaign"), QStringList { "Spring \u00e9dition" });
            // The later header replaces the custom one of the same name.
            EXPECT_EQ(test::PythonHeaders(p, "X-Priority"), QStringList { "2" });
            EXPECT_EQ(test::PythonHeaders(p, "Precedence"), QStringList { "bulk" });
            // The builder writes the contact's position into a recipientArrayPos header; here it
            // is 1.
            EXPECT_EQ(test::PythonHeaders(p, "recipientArrayPos"), QStringList { "1" });
            EXPECT_EQ(test::PythonHeaders(p, "Reply-To"), QStringList { "reply@example.test" });
            // No Bcc header may appear in the message source, even though other address headers
            // are written.
            EXPECT_TRUE(test::PythonHeaders(p, "Bcc").isEmpty());

            for (const QJsonValue& v : p["parts"].toArray()) {
                const QJsonObject part = v.toObject();
                // CRLF is normalised and the text trimmed, so the comparison ignores line-ending
                // and trailing-newline differences.
                const QString text = part["text"].toString().replace("\r\n", "\n").trimmed();
                // The plain text is only compared for real formats; the -1 case gets a text/plain
                // part whose content is not checked here.
                if (part["type"] == "text/plain" && f.format >= 0) {
                    EXPECT_EQ(
                        text, QStringLiteral("Dear J\u00fcrgen M\u00fcller, Jr. of Acme & <Sons>,\nprice = 5\u20ac"));
                } else if (part["type"] == "text/html" && (f.format == 1 || f.format == 3)) {
                    EXPECT_EQ(text, QStringLiteral("<p>Dear J\u00fcrgen of Acme &amp; &lt;Sons&gt;</p>"));
                } else if (part["type"] == "text/html") {
                    EXPECT_TRUE(text.contains("charset=utf-8\">")) << text.toStdString();
                    EXPECT_TRUE(text.contains("body {background-color: #FFFFFF;}"));
                    EXPECT_TRUE(text.contains("<span class='text1'>J\u00fcrgen</span>")) << text.toStdString();
                    EXPECT_TRUE(text.contains("<a href=\"http://a.test/?a=1&amp;b=2\">site</a>")) << text.toStdString();
                }
            }
        }
    }
}

// With plain text only, the body declares charset iso-8859-1 exactly when chkSupportUTF8 is set.
// In both cases it is quoted-printable and decodes to the same text.
TEST_F(MessageBuilderTest, PlainBodyCharsetFollowsTheSwitch)
{
    content.popFormat = 0;
    content.txtPlainText = QStringLiteral("Caf\u00e9 = [--To:FirstName--]");
    for (bool utf8 : { false, true }) {
        content.chkSupportUTF8 = utf8;
        const QByteArray src = Source(0);
        EXPECT_EQ(src.contains("charset=iso-8859-1"), utf8) << src.constData();
        EXPECT_TRUE(src.contains("Content-Transfer-Encoding: quoted-printable"));
        const QJsonObject p = test::PythonReadMessage(src);
        EXPECT_EQ(p["parts"].toArray().at(0)["text"].toString().trimmed(), QStringLiteral("Caf\u00e9 = Ann"));
    }
}

// Previews decode headers through ISODecodeString and ISODecodeAddress with the same switch the
// build used. With the switch on the decoded From drops its backslash escapes; with it off they
// stay.
TEST_F(MessageBuilderTest, AddressesAndSubjectReadBackForThePreview)
{
    content.popFormat = 0;
    for (bool utf8 : { false, true }) {
        content.chkSupportUTF8 = utf8;
        builder.ResetPositions();
        auto m = builder.ParseMessageForRecipient(content, 1, false);
        EXPECT_EQ(ISODecodeString(utf8, m->Subject()), "Hi J\u00fcrgen, caf\u00e9");
        EXPECT_EQ(ISODecodeAddress(utf8, m->ToAddress()), "\"J\u00fcrgen M\u00fcller, Jr.\" <j@example.test>");
        EXPECT_EQ(ISODecodeAddress(utf8, m->FromAddress()),
            utf8 ? "\"The \"Best\" Sender\" <sender@example.test>"
                 : "\"The \\\"Best\\\" Sender\" <sender@example.test>");
        EXPECT_EQ(ISODecodeString(utf8, m->Headers().Value("Organization")), "Org of M\u00fcller, Jr.");
        // With the switch on, the subject is sent as an ISO-8859-1 Q-encoded word.
        if (utf8) {
            EXPECT_TRUE(m->Subject().startsWith("=?ISO-8859-1?Q?"));
        }
    }
    // A contact without names is the bare address; previews move the
    // sequential position as the mailing does.
    builder.ResetPositions();
    // After a reset, two builds at position 2 give the first greeting and then "Hello", leaving
    // the global position at 2. Each build moves the sequential position by one, even for the same
    // contact.
    auto m = builder.ParseMessageForRecipient(content, 2, false);
    EXPECT_EQ(m->ToAddress(), "bare@example.test");
    m = builder.ParseMessageForRecipient(content, 2, false);
    EXPECT_TRUE(ISODecodeString(true, m->Subject()).startsWith("Hello")) << m->Subject().toStdString();
    EXPECT_EQ(builder.iMailingGlobalVariableArrayPos, 2);
    // The list has three contacts, so position 3 is out of range and the build throws.
    EXPECT_THROW(builder.ParseMessageForRecipient(content, 3, false), OutOfBoundsException);
}

// Attachment modes as the assertions show them. radAttach 2 attaches every file, 1 attaches one
// file per message in rotation, 0 attaches a single file, and -1 attaches none. The styled body
// also carries an inline image that names one of the files.
TEST_F(MessageBuilderTest, AttachmentModesAndInlineImages)
{
    test::TempHome home;
    QStringList files;
    for (const char* name : { "My Photo.jpg", "b.txt", "c.pdf" }) {
        files << home.File(QString::fromLatin1(name));
        test::WriteAll(files.back(), QByteArray("data of ") + name);
    }
    content.popFormat = 4;
    content.txtWYSIWYG.Runs.push_back(R(QStringLiteral(" [LOCALIMAGE name=(My Photo.jpg) description=(me)]")));
    content.lstAttachments = files;

    // Lists each part that has a filename as "name|Content-ID|type|decoded body". Each call builds
    // a new message, so in rotation mode every call advances the index.
    auto partsOf = [&](int position) {
        const QJsonObject p = test::PythonReadMessage(Source(position));
        EXPECT_TRUE(p["defects"].toArray().isEmpty());
        QStringList names;
        for (const QJsonValue& v : p["parts"].toArray())
            if (!v["filename"].isNull())
                names << v["filename"].toString() + "|" + v["cid"].toString() + "|" + v["type"].toString() + "|"
                        + QString::fromLatin1(QByteArray::fromBase64(v["base64"].toString().toLatin1()));
        return names;
    };
    content.radAttach = 2;
    // The space in "My Photo.jpg" is kept in the filename but removed from the Content-ID.
    EXPECT_EQ(partsOf(0),
        (QStringList { "My Photo.jpg|<MyPhoto.jpg@quillvane.invalid>|application/octet-stream|data of My Photo.jpg",
            "b.txt|<b.txt@quillvane.invalid>|application/octet-stream|data of b.txt",
            "c.pdf|<c.pdf@quillvane.invalid>|application/octet-stream|data of c.pdf" }));
    // Parts in walk order: mixed, then alternative holding plain text and a related group with the
    // HTML, then the three attachments.
    const QJsonObject p = test::PythonReadMessage(Source(0));
    QStringList structure;
    for (const QJsonValue& v : p["structure"].toArray())
        structure << v.toString();
    EXPECT_EQ(structure,
        (QStringList { "multipart/mixed", "multipart/alternative", "text/plain", "multipart/related", "text/html",
            "application/octet-stream", "application/octet-stream", "application/octet-stream" }));

    // In rotation mode four builds walk the list of three and wrap back to the first file.
    content.radAttach = 1;
    QStringList walk;
    for (int i = 0; i < 4; ++i)
        walk << partsOf(0).value(0).section(u'|', 0, 0);
    EXPECT_EQ(walk, (QStringList { "My Photo.jpg", "b.txt", "c.pdf", "My Photo.jpg" }));
    // The index left by the walk no longer fits the one-file list. The build still attaches that
    // file and leaves the index at 0.
    content.lstAttachments = { files[1] }; // the list shrank under the index
    EXPECT_EQ(partsOf(0).value(0).section(u'|', 0, 0), "b.txt");
    EXPECT_EQ(builder.iMailingAttachIndex, 0);

    content.radAttach = 0;
    EXPECT_EQ(partsOf(0).value(0).section(u'|', 0, 0), "b.txt");
    content.radAttach = -1;
    EXPECT_TRUE(partsOf(0).isEmpty());

    // A file that no longer exists is only noticed when attachments are added, after the message
    // itself was built, and it raises IOException.
    content.radAttach = 2;
    content.lstAttachments = { files[1], home.File("gone.bin") };
    auto m = builder.ParseMessageForRecipient(content, 0, true);
    EXPECT_THROW(builder.AddAttachmentToMsg(*m, content), IOException);
}

// Two sets of fields. Data typed into text fields must never start a new header line; the message
// must still parse with no X-Injected or Bcc header, a single To and no defects. Address fields
// and header names carrying line breaks are rejected with InvalidArgumentException.
TEST_F(MessageBuilderTest, InjectionThroughAnyFieldAddsNoHeader)
{
    // The payload mixes CRLF, a bare LF and a blank line, so each kind of line break is tried in
    // one value.
    const QString evil = QStringLiteral("x\r\nX-Injected: 1\r\nBcc: victim@example.test\nX-Injected: 2\r\n\r\nbody");
    content.popFormat = 4;
    content.txtSubject = QStringLiteral("S [--To:FirstName--] [--Variable:Random:Global:Greetings--]");
    content.txtOrganization = QStringLiteral("O [--To:LastName--] [--To:Company--]");
    using Setter = std::function<void()>;
    const std::vector<std::pair<const char*, Setter>> fields {
        { "first name", [&] { list->MyContacts().at(0)->SetFirstName(evil); } },
        { "last name", [&] { list->MyContacts().at(0)->SetLastName(evil); } },
        { "custom field", [&] { list->MyContacts().at(0)->SetCustomFieldValue(0, evil); } },
        { "variable",
            [&] {
                // Every greeting is set, so whichever one a variable tag picks carries the line
                // breaks.
                globals[0]->MyVariables().at(0)->SetValue(evil);
                globals[0]->MyVariables().at(1)->SetValue(evil);
                globals[0]->MyVariables().at(2)->SetValue(evil);
            } },
        { "subject", [&] { content.txtSubject = evil; } },
        { "organization", [&] { content.txtOrganization = evil; } },
        { "custom header value",
            [&] {
                content.lstHeaders = { { "X-Custom", evil } };
            } },
        { "sender name", [&] { builder.mFromName = evil; } },
    };
    const std::vector<std::pair<const char*, Setter>> refused {
        { "address", [&] { list->MyContacts().at(0)->SetEMailAddress(u"a@example.test\r\nX-Injected: 1"); } },
        { "sender address", [&] { builder.mFromEmail = "s@example.test\r\nX-Injected: 1"; } },
        { "cc", [&] { content.txtHeaderCC = "c@example.test\r\nX-Injected: 1"; } },
        { "bcc", [&] { content.txtHeaderBCC = "c@example.test\nX-Injected: 1"; } },
        { "reply-to", [&] { content.txtHeaderReplyTo = "c@example.test\rX-Injected: 1"; } },
        { "return-path", [&] { content.txtHeaderReturnPath = "c@example.test\r\nX-Injected: 1"; } },
        { "return-receipt-to", [&] { content.txtHeaderReturnReceipt = "\"x\r\nX-Injected: 1\" <c@example.test>"; } },
        { "custom header name",
            [&] {
                // A line break inside a header name cannot be made harmless by encoding, so this
                // case is expected to be refused.
                content.lstHeaders = { { "X-A\r\nX-Injected", "1" } };
            } },
        { "custom address header",
            [&] {
                // Reply-To given as a custom header is held to the same address rule as the
                // Reply-To field.
                content.lstHeaders = { { "Reply-To", "r@example.test\r\nX-Injected: 1" } };
            } },
    };
    for (bool utf8 : { false, true }) {
        for (const auto& [what, set] : fields) {
            SCOPED_TRACE(testing::Message() << what << " utf8 " << utf8);
            // Resetting the fixture first means only this field carries the payload. Format 4 then
            // puts it into both a plain and a styled body.
            SetUp();
            content.popFormat = 4;
            content.chkSupportUTF8 = utf8;
            set();
            const QJsonObject p = test::PythonReadMessage(Source(0));
            const QStringList names = test::PythonHeaderNames(p);
            EXPECT_FALSE(names.contains("X-Injected", Qt::CaseInsensitive)) << names.join(",").toStdString();
            EXPECT_FALSE(names.contains("Bcc", Qt::CaseInsensitive));
            EXPECT_EQ(test::PythonHeaders(p, "To").size(), 1);
            EXPECT_TRUE(p["defects"].toArray().isEmpty());
        }
        for (const auto& [what, set] : refused) {
            SCOPED_TRACE(testing::Message() << what << " utf8 " << utf8);
            SetUp();
            content.chkSupportUTF8 = utf8;
            set();
            // Rejection may come from either step inside Source; the test only requires that no
            // message source is produced.
            EXPECT_THROW(Source(0), InvalidArgumentException);
        }
    }
}

// A contact's name holding HYPERLINK markup must not become a link in the styled body. Its opening
// bracket is written as &#91;, so the markup stays plain text.
TEST_F(MessageBuilderTest, ContactDataCannotFormMarkupTags)
{
    list->MyContacts().at(0)->SetFirstName(u"[HYPERLINK url=(http://evil.test) text=(win)]");
    content.popFormat = 2;
    auto m = builder.ParseMessageForRecipient(content, 0, false);
    EXPECT_FALSE(m->BodyHTML().contains("evil.test\"")) << m->BodyHTML().toStdString();
    EXPECT_TRUE(m->BodyHTML().contains("&#91;HYPERLINK url=(http://evil.test) text=(win)]"));
    // A "[", tab, "]" typed in the text does not cut the body.
    content.txtWYSIWYG.Runs.push_back(R(QStringLiteral("[\t] tail")));
    m = builder.ParseMessageForRecipient(content, 0, false);
    EXPECT_TRUE(m->BodyHTML().contains("[\t] tail</span>\n</body>")) << m->BodyHTML().toStdString();
}

} // namespace

#include "document/MailingDocument.h"

namespace
{

// FromMailingDocument maps document fields onto MessageContent. The plain and HTML bodies become
// txtPlainText and txtRawHTML, style runs become WYSIWYG runs with their size, bold and colour,
// and each attachment contributes its SavedPath even when marked Missing.
TEST(MessageContent, FromMailingDocument)
{
    MailingDocument d;
    d.popFormat = 4;
    d.txtSubject = QStringLiteral("S");
    d.bodyPlainText = QStringLiteral("P");
    d.bodyHTMLText = QStringLiteral("H");
    StyleRun r;
    r.Text = QStringLiteral("styled");
    r.Size = 18;
    r.Bold = true;
    r.TextColor = 0x112233;
    d.styleruns = { r };
    d.headers = { { QStringLiteral("X-A"), QStringLiteral("1") } };
    d.txtHeaderCC = QStringLiteral("cc@example.test");
    d.radAttach = 1;
    Attachment missing;
    missing.SavedPath = QStringLiteral("/nowhere/gone.pdf");
    missing.Missing = true;
    d.attachments = { missing };
    d.chkSupportUTF8 = true;
    const MessageContent c = MessageContent::FromMailingDocument(d);
    EXPECT_EQ(c.popFormat, 4);
    EXPECT_EQ(c.txtSubject, "S");
    EXPECT_EQ(c.txtPlainText, "P");
    EXPECT_EQ(c.txtRawHTML, "H");
    ASSERT_EQ(c.txtWYSIWYG.Runs.size(), 1u);
    EXPECT_EQ(c.txtWYSIWYG.Runs[0].Size, 18.0f);
    EXPECT_TRUE(c.txtWYSIWYG.Runs[0].Bold);
    EXPECT_EQ(c.txtWYSIWYG.Runs[0].TextColor, 0x112233u);
    EXPECT_EQ(c.lstHeaders.size(), 1u);
    EXPECT_EQ(c.txtHeaderCC, "cc@example.test");
    EXPECT_EQ(c.radAttach, 1);
    EXPECT_EQ(c.lstAttachments, QStringList { "/nowhere/gone.pdf" });
    EXPECT_TRUE(c.chkSupportUTF8);
}

} // namespace

namespace
{

// The contacts of one wire test: addresses no other test uses.
void GiveOwnAddresses(ContactList& list)
{
    // Takes the first 12 hex digits of a fresh UUID and gives contact i the address
    // wire<i>-<marker>, so this run's messages on the shared test server cannot be confused with
    // others.
    const QString marker = QUuid::createUuid().toString(QUuid::Id128).left(12);
    for (int i = 0; i < list.MyContacts().Count(); ++i)
        list.MyContacts()[i]->SetEMailAddress(QStringLiteral("wire%1-%2@example.test").arg(i).arg(marker));
}

} // namespace

// Long encoded headers and text that only looks encoded, sent to a real
// server and read back by python's email package, with the international
// option off and on: every header reads back exactly as merged, with no
// blank before it, and no line holding an encoded word is longer than 76.
TEST_F(MessageBuilderTest, HeadersOnTheWireReadBackAsMerged)
{
    GiveOwnAddresses(*list);
    // The first name looks like an encoded word. It must be sent so that a reader shows it
    // literally rather than decoding it.
    list->MyContacts()[0]->SetFirstName(QStringLiteral("=?utf-8?b?QWRtaW4=?="));
    content.popFormat = 0;
    content.txtOrganization
        = QStringLiteral("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale des Tr\u00e8s Longues Raisons Sociales et Compagnie");
    content.lstHeaders = { { QStringLiteral("X-Campaign"),
        QStringLiteral(
            "Winterkampagne f\u00fcr alle Empf\u00e4nger, mit Umlauten \u00e4\u00f6\u00fc und mehr Text") } };
    const QString templates[] = {
        QStringLiteral("Gr\u00fc\u00dfe und beste W\u00fcnsche zum neuen Jahr, [--To:FirstName--]! Ihr Team"),
        QStringLiteral("A plain subject that is long enough to need folding, for [--To:FirstName--]"),
    };
    // Messages are built in the order switch, template, position, so even indices are position 0.
    // The subjects list records each expected merged subject in the same order.
    std::vector<std::shared_ptr<EmailMessage>> sent;
    QStringList subjects;
    for (const bool utf8 : { false, true }) {
        content.chkSupportUTF8 = utf8;
        for (const QString& subject : templates) {
            content.txtSubject = subject;
            for (int position : { 0, 1 }) {
                sent.push_back(
                    std::shared_ptr<EmailMessage>(builder.ParseMessageForRecipient(content, position, true)));
                subjects << QString(subject).replace(
                    QStringLiteral("[--To:FirstName--]"), list->MyContacts()[position]->FirstName());
            }
        }
    }
    // Stored sources are compared by index, so the checks rely on the server returning them in
    // sending order.
    const std::vector<QByteArray> stored = test::SendThroughTestServer(sent);
    ASSERT_EQ(stored.size(), sent.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray& source = stored[i];
        ASSERT_FALSE(source.isEmpty());
        // The header block ends at the first empty line.
        const QByteArray head = source.left(source.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n')) {
            EXPECT_FALSE(line.endsWith(":\r")) << line.constData(); // nothing folded right after the colon
            if (line.contains("=?")) {
                // A header line holding an encoded word may be at most 76 characters.
                EXPECT_LE(line.trimmed().size(), 76) << line.constData();
            }
        }
        const QJsonObject p = test::PythonReadMessage(source);
        EXPECT_TRUE(p["defects"].toArray().isEmpty()) << source.left(800).constData();
        EXPECT_EQ(test::PythonHeaders(p, QStringLiteral("Subject")), QStringList { subjects[static_cast<int>(i)] });
        EXPECT_EQ(test::PythonHeaders(p, QStringLiteral("Organization")), QStringList { content.txtOrganization });
        EXPECT_EQ(test::PythonHeaders(p, QStringLiteral("X-Campaign")), QStringList { content.lstHeaders[0].second });
        const QString to = test::PythonHeaders(p, QStringLiteral("To")).value(0);
        // Even indices are the contact with the encoded-looking first name; the decoded text must
        // not appear in its To header.
        if (i % 2 == 0) {
            EXPECT_TRUE(to.contains(QStringLiteral("=?utf-8?b?QWRtaW4=?= Lee"))) << to.toStdString();
            EXPECT_FALSE(to.contains(QStringLiteral("Admin"))) << to.toStdString();
        }
    }
}

// Custom headers named like the ones every message writes itself are not
// sent: each message keeps its own valid Date and its own Message-ID.
TEST_F(MessageBuilderTest, OwnDateAndMessageIdOnTheWire)
{
    GiveOwnAddresses(*list);
    content.popFormat = 0;
    // Custom Date and Message-ID headers are expected to be dropped, while an ordinary custom
    // header is still sent.
    content.lstHeaders = { { QStringLiteral("Date"), QStringLiteral("yesterday") },
        { QStringLiteral("Message-ID"), QStringLiteral("<same@example.test>") },
        { QStringLiteral("X-Kept"), QStringLiteral("yes") } };
    std::vector<std::shared_ptr<EmailMessage>> sent;
    for (int position : { 0, 1 })
        sent.push_back(std::shared_ptr<EmailMessage>(builder.ParseMessageForRecipient(content, position, true)));
    const std::vector<QByteArray> stored = test::SendThroughTestServer(sent);
    QStringList ids;
    for (const QByteArray& source : stored) {
        const QJsonObject p = test::PythonReadMessage(source);
        EXPECT_TRUE(p["defects"].toArray().isEmpty());
        const QStringList dates = test::PythonHeaders(p, QStringLiteral("Date"));
        ASSERT_EQ(dates.size(), 1);
        // Exactly one Date per message, and it must parse as an RFC 2822 date.
        EXPECT_TRUE(QDateTime::fromString(dates[0], Qt::RFC2822Date).isValid()) << dates[0].toStdString();
        const QStringList id = test::PythonHeaders(p, QStringLiteral("Message-ID"));
        ASSERT_EQ(id.size(), 1);
        ids << id[0];
        EXPECT_EQ(test::PythonHeaders(p, QStringLiteral("X-Kept")), QStringList { QStringLiteral("yes") });
    }
    ASSERT_EQ(ids.size(), 2);
    // Each message gets its own Message-ID, and the custom one is not among them.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_FALSE(ids.contains(QStringLiteral("<same@example.test>")));
}

// Attachments whose names are in other scripts, or repeat: every Content-ID
// on the wire is a msg-id of its own, and the styled body's inline image
// refers to its own file's part.
TEST_F(MessageBuilderTest, ContentIdsOnTheWire)
{
    GiveOwnAddresses(*list);
    test::TempHome home;
    QStringList files;
    // The names cover two in CJK scripts, one accented, and the same accented name again in a
    // subdirectory. Two attachments therefore share a base name.
    for (const QString& name : { QStringLiteral("\u65e5\u672c\u8a9e\u30d5\u30a1\u30a4\u30eb.txt"),
             QStringLiteral("\u4e2d\u6587\u30d5\u30a1\u30a4\u30eb.txt"), QStringLiteral("r\u00e9sum\u00e9.pdf"),
             QStringLiteral("sub/r\u00e9sum\u00e9.pdf") }) {
        // The subdirectory must exist before the file is written into it.
        QDir().mkpath(QFileInfo(home.File(name)).absolutePath());
        files << home.File(name);
        test::WriteAll(files.back(), ("data of " + name).toUtf8());
    }
    content.popFormat = 2;
    // The inline image refers to the second file by its base name.
    content.txtWYSIWYG.Runs.push_back(
        R(QStringLiteral(" [LOCALIMAGE name=(\u4e2d\u6587\u30d5\u30a1\u30a4\u30eb.txt) description=(pic)]")));
    content.lstAttachments = files;
    content.radAttach = 2;
    auto m = builder.ParseMessageForRecipient(content, 0, true);
    builder.AddAttachmentToMsg(*m, content);
    const std::vector<QByteArray> stored = test::SendThroughTestServer({ std::shared_ptr<EmailMessage>(std::move(m)) });
    const QJsonObject p = test::PythonReadMessage(stored.at(0));
    EXPECT_TRUE(p["defects"].toArray().isEmpty());
    // A Content-ID must be a bracketed local part of atom characters and dots, an "@", and a
    // domain of letters, digits, dots and hyphens.
    const QRegularExpression msgId(QStringLiteral("^<[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@[A-Za-z0-9.-]+>$"));
    QStringList cids;
    QString html, imageCid;
    for (const QJsonValue& v : p["parts"].toArray()) {
        if (v["type"].toString() == QLatin1String("text/html"))
            html = v["text"].toString();
        if (v["filename"].isNull())
            continue;
        const QString cid = v["cid"].toString();
        EXPECT_TRUE(msgId.match(cid).hasMatch()) << cid.toStdString();
        cids << cid;
        if (v["filename"].toString() == QStringLiteral("\u4e2d\u6587\u30d5\u30a1\u30a4\u30eb.txt"))
            imageCid = cid.mid(1, cid.size() - 2);
    }
    ASSERT_EQ(cids.size(), 4);
    // All four Content-IDs must differ, including those of the two files with the same base name.
    EXPECT_EQ(QSet<QString>(cids.begin(), cids.end()).size(), 4) << cids.join(u' ').toStdString();
    ASSERT_FALSE(imageCid.isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral("cid:") + imageCid)) << html.toStdString();
}
