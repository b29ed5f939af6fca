/*
 * Tests CheckBeforeMailing, the check run on a MailingDocument before it is sent. Passing builds a
 * document that clears every check, and each table case breaks one field of it. For each failure
 * the test expects a false result, a null list and exactly one recorded message starting with the
 * given text. The MailingCheckHooks callbacks let the tests record the progress texts through
 * Stage and report open list editors through ListEditorOpen and LocalListEditorOpen. A last test
 * feeds the Reply-To forms that must pass.
 */
#include "../support/TestSupport.h"
#include "document/CheckBeforeMailing.h"
#include "settings/modGlobals.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;
using namespace qv::test;

namespace
{

// A document that passes every check: ten contacts, positions 1 to 10.
MailingDocument Passing(const QString& attachment)
{
    // Each case needs a fresh copy of this document, so it is built by value on every call and
    // shares nothing with the previous case.
    MailingDocument d;
    auto list = ContactList::Create();
    list->Name = QStringLiteral("Ten");
    for (int i = 0; i < 10; ++i) {
        auto c = QVBContact::Create();
        c->SetEMailAddress(QStringLiteral("u%1@example.com").arg(i));
        list->MyContacts().Append(c);
    }
    // The identifier comes from the document's own counter, which gives 1 for the first list of a
    // new document.
    list->UniqueID = d.generateNewContactListUID();
    d.xContactLists.push_back(list);
    // "Local:" names a list of this document by its name, so the stop-recipient check counts the
    // ten contacts added above.
    d.txtHeaderTo = QStringLiteral("Local:Ten");
    d.txtFromEmail = QStringLiteral("me@example.com");
    d.txtFromName = QStringLiteral("Me");
    d.cmbSMTPServer = QStringLiteral("smtp.example.com");
    d.txtSMTPPort = QStringLiteral("587");
    d.headers = { { QStringLiteral("X-Campaign"), QStringLiteral("spring") } };
    // An attachment entry holds the file, the path as saved and a Missing flag. The attachment
    // check wants an existing regular file, so callers write the file before calling this.
    d.attachments.push_back({ FolderItem(attachment), attachment, false });
    return d;
}

} // namespace

// Every case starts from Passing and changes one thing, so the message seen belongs to that one
// check and to no earlier one.
TEST(CheckBeforeMailing, EachFailingCheckTellsAndStops)
{
    TempHome home;
    const QString attachment = home.File(QStringLiteral("a.txt"));
    WriteAll(attachment, "x");
    const QString pipe = home.File(QStringLiteral("pipe"));
    // A named pipe with owner read and write gives a path that exists but is no regular file. The
    // test stops if the pipe cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Each case pairs a description with a change and the start of the expected message. Only a
    // prefix is compared, so the rest of a message may name the offending value.
    const struct {
        const char* what;
        std::function<void(MailingDocument&)> change;
        const char* message;
    } cases[] = {
        { "blank in a header name", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("X Campaign"); },
            "Cannot send this message as the headers are invalid!\n\nHeader names" },
        { "colon in a header name", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("X-Campaign:"); },
            "Cannot send this message as the headers are invalid!\n\nHeader names" },
        { "non-ASCII header name", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("X-Ça"); },
            "Cannot send this message as the headers are invalid!\n\nHeader names" },
        { "header name of 77 characters",
            [](MailingDocument& d) { d.headers[0].name = QStringLiteral("X-") + QString(75, u'n'); },
            "Cannot send this message as the headers are invalid!\n\nHeader names must not be longer than 76" },
        { "custom Date", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("date"); },
            "Cannot send this message as the headers are invalid!\n\nThe header \"date\" is written by Quillvane" },
        { "custom Message-ID", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("Message-ID"); },
            "Cannot send this message as the headers are invalid!\n\nThe header \"Message-ID\" is written" },
        { "custom MIME-Version", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("MIME-Version"); },
            "Cannot send this message as the headers are invalid!\n\nThe header \"MIME-Version\" is written" },
        { "custom Content-Language", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("Content-Language"); },
            "Cannot send this message as the headers are invalid!\n\nThe header \"Content-Language\" is written" },
        { "custom To", [](MailingDocument& d) { d.headers[0].name = QStringLiteral("To"); },
            "Cannot send this message as the headers are invalid!\n\nThe header \"To\" is written" },
        { "empty header value", [](MailingDocument& d) { d.headers[0].value.clear(); },
            "Cannot send this message as the headers are invalid!\n\nHeader values" },
        { "line break in a header value",
            [](MailingDocument& d) { d.headers[0].value = QStringLiteral("a\r\nBcc: evil@example.com"); },
            "Cannot send this message as the headers are invalid!\n\nHeader values" },
        { "start at 0", [](MailingDocument& d) { d.txtFirstRecipient = QStringLiteral("abc"); },
            "Cannot send this e-mail as the list was told to start mailing at recipient 0!" },
        { "no stop",
            [](MailingDocument& d) {
                // With end-of-list off, a stop number is required, and leaving it empty is what
                // fails.
                d.chkEndOfList = false;
                d.txtFinalRecip.clear();
            },
            "Cannot send this e-mail as the list not told at which receipient to stop mailing!" },
        { "stop before start",
            [](MailingDocument& d) {
                // Start 5 and stop 4: the stop comes before the start.
                d.chkEndOfList = false;
                d.txtFirstRecipient = QStringLiteral("5");
                d.txtFinalRecip = QStringLiteral("4");
            },
            "Cannot send this e-mail as the list was told to end mailing at a recipient number before it began!" },
        { "no list", [](MailingDocument& d) { d.txtHeaderTo = MailingDocument::NoListSelected(); },
            "Validation of this e-mail campaign failed." },
        { "list too short",
            [](MailingDocument& d) {
                // Stop at 11 while Passing holds only 10 contacts, so the count of the list itself
                // is checked.
                d.chkEndOfList = false;
                d.txtFinalRecip = QStringLiteral("11");
            },
            "Cannot send this e-mail as the list was told to stop mailing at recipient 11, but there are only 10 in "
            "this list!" },
        { "no From", [](MailingDocument& d) { d.txtFromEmail.clear(); }, "No From Email address specified." },
        { "From with a blank", [](MailingDocument& d) { d.txtFromEmail = QStringLiteral("me@localhost x"); },
            "Invalid From Email address specified." },
        { "two From addresses", [](MailingDocument& d) { d.txtFromEmail = QStringLiteral("a@b.com, c@d.com"); },
            "Invalid From Email address specified." },
        { "Reply-To with a line break",
            [](MailingDocument& d) { d.txtHeaderReplyTo = QStringLiteral("r@x.com\r\nBcc: y@z.com"); },
            "Invalid Reply-To address specified." },
        { "Reply-To with two addresses",
            [](MailingDocument& d) { d.txtHeaderReplyTo = QStringLiteral("a@b.com, \"C\" <c@d.com>"); },
            "Invalid Reply-To address specified." },
        { "Reply-To with a name and no address",
            [](MailingDocument& d) { d.txtHeaderReplyTo = QStringLiteral("Mr. Big Shot"); },
            "Invalid Reply-To address specified." },
        { "attachment is a pipe", [&pipe](MailingDocument& d) { d.attachments[0].File = FolderItem(pipe); },
            "Attachment is not a regular file!\n\nThe attachment \"" },
        { "attachment is a device",
            [](MailingDocument& d) { d.attachments[0].File = FolderItem(QStringLiteral("/dev/zero")); },
            "Attachment is not a regular file!\n\nThe attachment \"/dev/zero\" is not a regular file: it is a "
            "folder, a device or a pipe" },
        { "attachment is a folder", [&home](MailingDocument& d) { d.attachments[0].File = FolderItem(home.Path()); },
            "Attachment is not a regular file!" },
        { "attachment gone",
            [](MailingDocument& d) { d.attachments[0].File = FolderItem(QStringLiteral("/nonexistent/x")); },
            "Attachment File not found!" },
        { "no server", [](MailingDocument& d) { d.cmbSMTPServer.clear(); }, "SMTP Server not specified!" },
        { "port 00", [](MailingDocument& d) { d.txtSMTPPort = QStringLiteral("00"); },
            "SMTP Server Port not specified!" },
        { "port too big", [](MailingDocument& d) { d.txtSMTPPort = QStringLiteral("70000"); },
            "SMTP Server Port not specified!" },
    };
    // A new MessageRecorder for each case means the one-message count covers that case alone.
    for (const auto& c : cases) {
        MessageRecorder messages;
        MailingDocument d = Passing(attachment);
        c.change(d);
        QStringList stages;
        MailingCheckHooks hooks;
        // Stage is called with each progress text and finally with an empty string, and this
        // collects them in order.
        hooks.Stage = [&](const QString& s) { stages << s; };
        const MailingCheck r = CheckBeforeMailing(d, hooks);
        EXPECT_FALSE(r.passed) << c.what;
        EXPECT_EQ(r.list, nullptr) << c.what;
        // Exactly one message: the check stops at its first failure instead of piling up reports.
        ASSERT_EQ(messages.Messages().size(), 1u) << c.what;
        EXPECT_TRUE(messages.Messages()[0].message.startsWith(QString::fromUtf8(c.message)))
            << c.what << ": " << messages.Messages()[0].message.toStdString();
        // Some failures come before any stage is shown. When one was shown, the last call must be
        // the empty string that closes the wait window.
        if (!stages.isEmpty()) {
            EXPECT_EQ(stages.last(), QString()) << c.what << ": the wait window closes";
        }
        // Only the three cases whose description contains "From" expect focus on the From field.
        // The Reply-To and header cases must leave it false.
        EXPECT_EQ(r.focusFromEmail, QByteArray(c.what).contains("From")) << c.what;
    }
}

// Checks what a passing document yields, the order of the progress stages, and the refusal while a
// list editor is open.
TEST(CheckBeforeMailing, PassingDocumentGoesToTheSender)
{
    TempHome home;
    const QString attachment = home.File(QStringLiteral("a.txt"));
    WriteAll(attachment, "x");
    MessageRecorder messages;
    MailingDocument d = Passing(attachment);
    // Called without hooks, the check still refuses a header name that holds a tab.
    d.headers.push_back({ QStringLiteral("X-Tab\tName"), QStringLiteral("v") });
    // A tab is no printable character: refused.
    EXPECT_FALSE(CheckBeforeMailing(d).passed);
    // Restores the passing document and empties the recorder, so the later count of messages
    // starts at zero.
    d.headers.pop_back();
    messages.Clear();

    QStringList stages;
    bool editorOpen = false;
    MailingCheckHooks hooks;
    hooks.Stage = [&](const QString& s) { stages << s; };
    // Reports an open editor only when the flag is set and the list asked about is the document's
    // recipient list.
    hooks.ListEditorOpen = [&](const ContactListRef& list) { return editorOpen && list == d.xContactLists[0]; };
    MailingCheck r = CheckBeforeMailing(d, hooks);
    ASSERT_TRUE(r.passed);
    // The result points at the very list the document holds, so comparing the shared pointers is
    // enough.
    EXPECT_EQ(r.list, d.xContactLists[0]) << "the stored list itself";
    EXPECT_EQ(r.fromEmail, QStringLiteral("me@example.com"));
    EXPECT_EQ(r.fromName, QStringLiteral("Me"));
    EXPECT_TRUE(messages.Messages().empty());
    // Three verifying stages in this order, then the empty string that closes the window.
    EXPECT_EQ(stages,
        (QStringList { QStringLiteral("Verifying integrity of the lists..."),
            QStringLiteral("Verifying integrity of the attachments..."),
            QStringLiteral("Verifying integrity of your SMTP settings..."), QString() }));

    // An editor of the recipient list, or of any local list, stops it.
    editorOpen = true;
    // An editor open on the recipient list stops the check.
    EXPECT_FALSE(CheckBeforeMailing(d, hooks).passed);
    // An editor open on any local list stops it too, even with the recipient list's own editor
    // closed.
    hooks.LocalListEditorOpen = [] { return true; };
    editorOpen = false;
    stages.clear();
    EXPECT_FALSE(CheckBeforeMailing(d, hooks).passed);
    // Both editor refusals happen before any stage, so no wait window opens.
    EXPECT_TRUE(stages.isEmpty()) << "stopped before the wait window";
    // Heading and text both speak of the list editor the user has open.
    ASSERT_EQ(messages.Messages().size(), 2u);
    for (const MessageBoxRequest& m : messages.Messages())
        EXPECT_EQ(m.message,
            QStringLiteral("Cannot send while a list editor is open!\n\nPlease close this document's list editors "
                           "before continuing."));

    // A global list's open editor is named: it belongs to no document.
    auto global = ContactList::Create();
    global->Name = QStringLiteral("Club Members");
    auto c = QVBContact::Create();
    c->SetEMailAddress(u"m@example.com");
    global->MyContacts().Append(c);
    modGlobals::GlobalContactLists.push_back(global);
    d.txtHeaderTo = QStringLiteral("Global:Club Members");
    // With the local hook cleared, only the editor of the global list can stop the check.
    hooks.LocalListEditorOpen = nullptr;
    hooks.ListEditorOpen = [&](const ContactListRef& list) { return list == global; };
    messages.Clear();
    EXPECT_FALSE(CheckBeforeMailing(d, hooks).passed);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("Cannot send while a list editor is open!\n\nPlease close the editor of the global list "
                       "\"Club Members\" before continuing."));
    // The global lists are shared program state, so they are emptied to keep them from leaking
    // into other tests.
    modGlobals::GlobalContactLists.clear();
}

// Reply-To may be an address alone, an address in angle brackets, or a name, quoted or not,
// followed by an address in brackets.
TEST(CheckBeforeMailing, AReplyToWrittenLikeTheExamplePasses)
{
    TempHome home;
    const QString attachment = home.File(QStringLiteral("a.txt"));
    WriteAll(attachment, "x");
    for (const char* replyTo : { "\"Mr. Big Shot\" <bigshot@example.com>", "Mr. Big Shot <bigshot@example.com>",
             "<bigshot@example.com>", "bigshot@example.com" }) {
        MessageRecorder messages;
        MailingDocument d = Passing(attachment);
        d.txtHeaderReplyTo = QString::fromUtf8(replyTo);
        EXPECT_TRUE(CheckBeforeMailing(d).passed) << replyTo;
        EXPECT_TRUE(messages.Messages().empty()) << replyTo;
    }
}
