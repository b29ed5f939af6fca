/*
 * Tests how MailingDocument saves to and loads from its XML file. Dump flattens every saved value
 * into one text, so two documents compare as strings. The fixture points SecretStore at a keyring
 * bus taken from the fixtures and sets the program's SMTP account in modGlobals, then restores it
 * at teardown. Full fills a document with awkward text, and DumpInChild loads a file in a new
 * process of this same test program. The tests cover element order, defaults for missing or bad
 * values, renaming of repeated filter names, moving passwords to the keyring, damaged files,
 * failed saves and keyring round trips.
 */
#include "../support/TestSupport.h"
#include "document/MailingDocument.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
namespace g = qv::modGlobals;

namespace
{

// Holds XML-special characters, a CDATA end marker, percent signs, a sequence that looks like a
// percent escape, both kinds of line break, non-ASCII letters and an emoji. An encoding that
// decodes twice or loses a character shows up as a difference after loading.
const QString kNasty = QStringLiteral("A&B <\"x\"> 'y' ]]> 100% %41\r\nZoë – 日本語 😀\nend");

// Every value of a document as one text, to compare two documents.
QString Dump(const MailingDocument& d)
{
    QStringList out;
    // Each value becomes one "name=value" line, so a failing comparison shows which field differs.
    auto add = [&](const char* name, const QString& value) { out << QString::fromLatin1(name) + "=" + value; };
    auto flag = [](bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); };
    add("format", QString::number(d.popFormat));
    add("subject", d.txtSubject);
    add("fromEmail", d.txtFromEmail);
    add("fromName", d.txtFromName);
    add("plain", d.bodyPlainText);
    add("html", d.bodyHTMLText);
    for (const StyleRun& r : d.styleruns)
        add("run",
            r.Text + "|" + flag(r.Bold) + flag(r.Italic) + flag(r.Underline) + "|" + r.Font + "|"
                + QString::number(r.Size) + "|" + QString::number(r.TextColor));
    add("back", QString::number(d.WYSIWYGBackColor));
    add("org", d.txtOrganization);
    add("priority", QString::number(d.popPriority));
    add("precedence", QString::number(d.popPrecedence));
    add("rotate", flag(d.chkRotateSequentially));
    add("from", d.txtHeaderFrom);
    add("to", d.txtHeaderTo);
    add("cc", d.txtHeaderCC);
    add("bcc", d.txtHeaderBCC);
    add("returnPath", d.txtHeaderReturnPath);
    add("receipt", d.txtHeaderReturnReceipt);
    add("replyTo", d.txtHeaderReplyTo);
    add("attach", QString::number(d.radAttach));
    for (const Attachment& a : d.attachments)
        add("attachment", a.SavedPath + "|" + flag(a.Missing));
    for (const CustomHeader& h : d.headers)
        add("header", h.name + "|" + h.value);
    add("ssl", d.popSSLMode);
    add("server", d.cmbSMTPServer);
    add("port", d.txtSMTPPort);
    add("user", d.txtSMTPUsername);
    // The password is included so that the child process must have read it back from the keyring,
    // since the file does not hold it.
    add("password", d.txtSMTPPassword);
    add("status", d.cmbRequiredStatus);
    add("endOfList", flag(d.chkEndOfList));
    add("final", d.txtFinalRecip);
    add("first", d.txtFirstRecipient);
    add("queue", d.txtQueueSize);
    add("limit", d.txtSendLimit);
    add("lastSent", d.lblLastSent);
    add("utf8", flag(d.chkSupportUTF8));
    // Each filter is followed by its criteria, so a criterion that moved to another filter changes
    // the text.
    for (const filterCompareRef& f : d.filters) {
        add("filter", f->filterName + "|" + flag(f->isAnd));
        for (int i = 0; i < f->Count(); ++i)
            add("criterion",
                f->Item(i).FieldName + "|" + f->Item(i).FieldValue + "|" + QString::number(f->Item(i).compareType));
    }
    add("selectedFilter", d.selectedFilter);
    // Web ID, web password and field names are part of each list line, and each contact follows
    // its list.
    for (const ContactListRef& l : d.xContactLists) {
        add("contactList",
            l->Name + "|" + l->UniqueWebID + "|" + l->WebIDSecret + "|"
                + QStringList(l->FieldNames.begin(), l->FieldNames.end()).join("|"));
        for (const QVBContactRef& c : l->MyContacts())
            add("contact",
                c->EMailAddress() + "|" + c->FirstName() + "|" + c->LastName() + "|" + c->Status() + "|"
                    + c->CustomFieldValues().join("|"));
    }
    for (const VariableListRef& l : d.xVariableLists) {
        add("variableList", l->Name);
        for (const auto& v : l->MyVariables())
            add("variable", v->Value());
    }
    return out.join(QLatin1Char('\n'));
}

class MailingDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SecretStore talks to the keyring over the D-Bus session bus, so the address must be set
        // before the store is reset. Without it the test stops here.
        const QString bus = FixtureValue(QStringLiteral("keyring"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_FALSE(bus.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
        SecretStore::Instance().ResetForTests();
        // New documents take this account from the program, and WritesTheSetupInItsOrder expects
        // the server and port 2525 set here.
        g::mSMTPServer = QStringLiteral("global.example");
        g::mSMTPPort = 2525;
        g::mSMTPUsername = QStringLiteral("global-user");
        g::mSMTPPassword = QString();
    }
    void TearDown() override
    {
        // Puts the program-wide values back so that tests run later in this process see the
        // defaults.
        g::mSMTPServer.clear();
        g::mSMTPPort = 25;
        g::mSMTPUsername.clear();
    }

    // A document with something awkward in every text.
    MailingDocument Full(const QString& attachmentPath)
    {
        MailingDocument d;
        d.popFormat = 3;
        d.txtSubject = QStringLiteral("Subject ") + kNasty;
        d.txtFromEmail = QStringLiteral("me@example.com");
        d.txtFromName = QStringLiteral("Me ") + kNasty;
        d.bodyPlainText = QStringLiteral("Plain ") + kNasty;
        d.bodyHTMLText = QStringLiteral("<html><body bgcolor='#FFFFFF'><p class=\"x\">é &amp; ") + kNasty
            + QStringLiteral("</p></body></html>");
        d.styleruns = {
            { QStringLiteral("Bold é "), true, QStringLiteral("Helvetica"), false, 18, 0xFF0000, false },
            { kNasty, false, QStringLiteral("Times & <Roman>"), true, 12, 0x00FF00, true },
            { QStringLiteral("last"), false, QString(), false, 14, 0, false },
        };
        d.WYSIWYGBackColor = 0x102030;
        d.txtOrganization = kNasty;
        d.popPriority = 4;
        d.popPrecedence = 2;
        d.chkRotateSequentially = true;
        d.txtHeaderFrom = QStringLiteral("Global:Senders & co");
        // The list name itself holds a colon, and only the first colon separates the kind from the
        // name.
        d.txtHeaderTo = QStringLiteral("Local:Zeta: customers");
        d.txtHeaderCC = QStringLiteral("cc@example.com");
        d.txtHeaderBCC = kNasty;
        d.txtHeaderReturnPath = QStringLiteral("rp@example.com");
        d.txtHeaderReturnReceipt = QStringLiteral("rr@example.com");
        d.txtHeaderReplyTo = QStringLiteral("reply@example.com");
        d.radAttach = 1;
        d.attachments.push_back({ FolderItem(attachmentPath), attachmentPath, false });
        // A nil file with Missing set stands for an attachment that was gone, and its path must
        // still be saved.
        d.attachments.push_back({ FolderItem(), QStringLiteral("/nonexistent/gone é.pdf"), true });
        // An empty header value must survive saving even though sending would refuse it.
        d.headers = { { QStringLiteral("X-Campaign"), kNasty }, { QStringLiteral("X-Empty"), QString() } };
        d.popSSLMode = QStringLiteral("Transport Layer Security (v1)");
        d.cmbSMTPServer = QStringLiteral("smtp.example.com");
        d.txtSMTPPort = QStringLiteral("587");
        d.txtSMTPUsername = QStringLiteral("user é");
        d.txtSMTPPassword = QStringLiteral("s3cret & <pw>");
        d.cmbRequiredStatus = QStringLiteral("OK");
        d.chkEndOfList = false;
        // Kept as typed text, blanks and letters included, to show that the field is not turned
        // into a number on save.
        d.txtFinalRecip = QStringLiteral(" 12 x");
        d.txtFirstRecipient = QStringLiteral("3");
        d.txtQueueSize = QString(); // all at once
        d.txtSendLimit = QStringLiteral("100");
        d.lblLastSent = kNasty;
        d.chkSupportUTF8 = true;

        auto f1 = std::make_shared<filterCompare>();
        f1->filterName = QStringLiteral("A&B <\"x\">\né");
        f1->isAnd = true;
        f1->addFilter({ QStringLiteral("Last Name"), kNasty, 2 });
        f1->addFilter({ QStringLiteral("Date Subscribed"), QStringLiteral("7"), 9 });
        auto f2 = std::make_shared<filterCompare>();
        // A filter named "0" and selected by that name checks that a name which looks like a
        // number reloads as the same filter.
        f2->filterName = QStringLiteral("0");
        d.filters = { f1, f2 };
        d.selectedFilter = QStringLiteral("0");

        // Two local contact lists, added out of name order, and a variable list.
        for (const QString& name : { QStringLiteral("Zeta: customers"), QStringLiteral("alpha & <b>") }) {
            auto list = ContactList::Create();
            list->Name = name;
            // Only the second list has a web ID and a web password, so the empty case is saved
            // too.
            list->UniqueWebID = name == QStringLiteral("alpha & <b>") ? QStringLiteral("alpha-web") : QString();
            list->WebIDSecret = list->UniqueWebID.isEmpty() ? QString() : QStringLiteral("web pw é");
            list->FieldNames[0] = kNasty;
            for (int i = 0; i < 3; ++i) {
                auto c = QVBContact::Create();
                c->SetEMailAddress(QStringLiteral("c%1@example.com").arg(i));
                c->SetFirstName(kNasty);
                c->SetStatus(QStringLiteral("OK"));
                c->SetCustomFieldValue(0, kNasty);
                list->MyContacts().Append(c);
            }
            list->UniqueID = d.generateNewContactListUID();
            d.xContactLists.push_back(list);
        }
        auto vars = VariableList::Create();
        vars->Name = QStringLiteral("Greetings");
        vars->MyVariables().Append(QVBVariable::Create(kNasty));
        vars->MyVariables().Append(QVBVariable::Create(QStringLiteral("Hi")));
        vars->UniqueID = d.generateNewVariableListUID();
        d.xVariableLists.push_back(vars);
        return d;
    }

    // Loads path in a fresh process of this test program and returns what it
    // read.
    QString DumpInChild(const QString& path)
    {
        // The child gets the file to read and the file to write through environment variables, and
        // runs only the DumpFile test.
        const QString out = home.File(QStringLiteral("child-dump.txt"));
        qputenv("QV_DOC_DUMP_FROM", path.toUtf8());
        qputenv("QV_DOC_DUMP_TO", out.toUtf8());
        QByteArray err;
        const int rc = RunProgram(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=MailingDocumentChild.DumpFile") }, nullptr, &err);
        // Cleared again so that DumpFile, when it runs in this process, skips.
        qunsetenv("QV_DOC_DUMP_FROM");
        qunsetenv("QV_DOC_DUMP_TO");
        EXPECT_EQ(rc, 0) << err.constData();
        return QString::fromUtf8(ReadAll(out));
    }

    TempHome home;
    MessageRecorder messages;
};

} // namespace

// Run by DumpInChild in a separate process.
TEST(MailingDocumentChild, DumpFile)
{
    // The empty variable means the test runs as part of the normal suite, and it then does
    // nothing.
    const QString from = qEnvironmentVariable("QV_DOC_DUMP_FROM");
    if (from.isEmpty())
        GTEST_SKIP() << "runs only as the child of a round-trip test";
    MailingDocument d;
    ASSERT_TRUE(d.LoadSettings(FolderItem(from), true));
    WriteAll(qEnvironmentVariable("QV_DOC_DUMP_TO"), Dump(d).toUtf8());
}

// Saves a full document, checks the file, then loads it in a new process and in this one.
TEST_F(MailingDocumentTest, RoundTripInAFreshProcess)
{
    const QString attachment = home.File(QStringLiteral("report é.txt"));
    WriteAll(attachment, "attached");
    MailingDocument original = Full(attachment);
    FolderItem file(home.File(QStringLiteral("mailing é.qvb")));
    ASSERT_TRUE(original.SaveDocument(file));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(original.File().NativePath(), file.NativePath());
    // The saved file must not be readable by group or others.
    EXPECT_EQ(QFile(file.NativePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    QByteArray err;
    // xmllint with --noout only parses, so a zero exit code means well-formed XML.
    ASSERT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), file.NativePath() }, nullptr, &err), 0)
        << err.constData();
    const QByteArray bytes = ReadAll(file.NativePath());
    EXPECT_FALSE(bytes.contains("s3cret")) << "the SMTP password stays out of the file";
    // The web password would appear percent-encoded, as "web%20pw", if it had been written.
    EXPECT_FALSE(bytes.contains("web%20pw")) << "so does a local list's web password";

    // What a fresh process reads is what was saved; the passwords come back
    // from the keyring. Lists are in name order, as the window lists them.
    MailingDocument expected = Full(attachment);
    // The loaded order puts "alpha & <b>" before "Zeta: customers" even though 'Z' comes before
    // 'a' in character codes.
    std::swap(expected.xContactLists[0], expected.xContactLists[1]);
    EXPECT_EQ(DumpInChild(file.NativePath()), Dump(expected));

    // And in this process: identifiers are new at every load.
    MailingDocument again;
    // Uses up identifier 1 so that the loaded lists must take 2 and 3, and not the identifiers
    // they had when saved.
    again.generateNewContactListUID();
    ASSERT_TRUE(again.LoadSettings(file));
    ASSERT_EQ(again.xContactLists.size(), 2u);
    EXPECT_EQ(again.xContactLists[0]->UniqueID, 2);
    EXPECT_EQ(again.xContactLists[1]->UniqueID, 3);
    EXPECT_EQ(again.SelectedFilter(), again.filters[1]) << "a filter named 0 reloads as itself";
    ASSERT_EQ(again.attachments.size(), 2u);
    EXPECT_FALSE(again.attachments[0].Missing);
    EXPECT_TRUE(again.attachments[1].Missing);
    // The missing attachment is reported, not dropped.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("gone é.pdf")));
}

// LoadSettings with a nil file and true gives a new document, whose written XML is checked for
// element order and defaults.
TEST_F(MailingDocumentTest, WritesTheSetupInItsOrder)
{
    MailingDocument d;
    ASSERT_TRUE(d.LoadSettings(FolderItem(), true));
    pugi::xml_document xml;
    d.WriteToXML(xml);
    QStringList names;
    // Only the children of "setup" are listed here, and their order is compared with the fixed
    // order below.
    for (const pugi::xml_node n : xml.document_element().child("setup").children())
        names << QString::fromLatin1(n.name());
    const QStringList expected = QStringLiteral(
        "bodyHTMLText bodyPlainText styleruns WYSIWYGBackColor sendAsPlain sendAsWYSIWYG sendAsHTML txtOrganization "
        "txtFromEmail txtFromName txtSubject popPriority popPrecedence chkRotateSequentially txtHeaderFrom "
        "txtHeaderTo txtHeaderCC txtHeaderBCC txtHeaderReturnPath txtHeaderReturnReceipt txtHeaderReplyTo "
        "popSSLMode radAttach cmbSMTPServer txtSMTPPort txtSMTPUsername txtSMTPPassword cmbRequiredStatus "
        "chkEndOfList txtFinalRecip txtFirstRecipient txtQueueSize txtSendLimit lblLastSent chkSupportUTF8 "
        "selectedFilter")
                                     .split(QLatin1Char(' '));
    EXPECT_EQ(names, expected);
    QStringList rootNames;
    for (const pugi::xml_node n : xml.document_element().children())
        rootNames << QString::fromLatin1(n.name());
    EXPECT_EQ(rootNames.join(' '), QStringLiteral("setup headers recipient-lists variable-lists filter-lists"));

    // A new document: format row 0, "Attach all", the program's SMTP account,
    // "Normal" priority, so its mail goes out without an X-Priority header.
    EXPECT_EQ(d.popFormat, 0);
    EXPECT_EQ(d.popPriority, 2);
    // Priority row 2 is written as the number "2".
    EXPECT_STREQ(xml.document_element().child("setup").child("popPriority").text().get(), "2");
    EXPECT_EQ(d.radAttach, 2);
    EXPECT_EQ(d.cmbSMTPServer, QStringLiteral("global.example"));
    EXPECT_EQ(d.txtSMTPPort, QStringLiteral("2525"));
    EXPECT_EQ(d.selectedFilter, QStringLiteral("No Filter Selected"));
    EXPECT_STREQ(xml.document_element().child("setup").child("radAttach").text().get(), "2");
    // Flags are written as the words "True" and "False".
    EXPECT_STREQ(xml.document_element().child("setup").child("chkEndOfList").text().get(), "True");
}

// Saves and reloads the format rows 0 to 4, together with an unreadable port and the no-button
// attach value.
TEST_F(MailingDocumentTest, FormatRowsAndPortsComeBack)
{
    FolderItem file(home.File(QStringLiteral("f.qvb")));
    for (int row = 0; row < 5; ++row) {
        MailingDocument d;
        d.popFormat = row;
        // "abc" is not a number and comes back as "0", while a real port comes back unchanged.
        d.txtSMTPPort = row == 0 ? QStringLiteral("abc") : QStringLiteral("587");
        // -1 stands for no attach button selected and reads back as 2, while 0 reads back as 0.
        d.radAttach = row == 1 ? -1 : 0;
        ASSERT_TRUE(d.SaveDocument(file));
        MailingDocument back;
        ASSERT_TRUE(back.LoadSettings(file));
        EXPECT_EQ(back.popFormat, row);
        EXPECT_EQ(back.txtSMTPPort, row == 0 ? QStringLiteral("0") : QStringLiteral("587"));
        EXPECT_EQ(back.radAttach, row == 1 ? 2 : 0) << "no button on reads as Attach all";
    }
}

TEST_F(MailingDocumentTest, ForeignDocumentTakesTheDefaults)
{
    // Written by another tool: a comment before the root, missing and empty
    // elements, values out of range, a filter element of another name.
    const QString path = home.File(QStringLiteral("python.qvb"));
    // The script writes the XML with Python's ElementTree, so the file is not shaped by this
    // program's own writer.
    const QString script = QStringLiteral(R"PY(
import sys, xml.etree.ElementTree as ET
root = ET.Element('qvb-document')
s = ET.SubElement(root, 'setup')
def add(parent, name, text=None):
    e = ET.SubElement(parent, name)
    e.text = text
    return e
add(s, 'sendAsPlain', 'False'); add(s, 'sendAsWYSIWYG', 'yes'); add(s, 'sendAsHTML', 'True')
add(s, 'txtSubject', 'Hello%20%C3%A9%26')
add(s, 'popPriority', '9'); add(s, 'popPrecedence', '3')
add(s, 'txtQueueSize'); add(s, 'txtHeaderTo'); add(s, 'cmbRequiredStatus', '')
add(s, 'radAttach', '5'); add(s, 'popSSLMode', 'transport%20layer%20security%20(v1)')
add(s, 'selectedFilter', '5')
add(s, 'txtSMTPPassword', '')
runs = add(s, 'styleruns')
r = add(runs, 'run'); add(r, 'text', 'only%20text')
add(runs, 'notarun')
h = add(root, 'headers'); hh = add(h, 'header'); add(hh, 'name', 'X-Only-Name')
fl = add(root, 'filter-lists'); f = add(fl, 'anything'); fs = add(f, 'filter-setup'); add(fs, 'mName', '5%20star')
with open(sys.argv[1], 'wb') as out:
    out.write(b'<?xml version="1.0" encoding="UTF-8"?>\n<!-- written by python -->\n')
    out.write(ET.tostring(root, encoding='utf-8'))
)PY");
    QByteArray err;
    // With -c, sys.argv[1] inside the script is the path given after the script text.
    ASSERT_EQ(RunProgram(QStringLiteral("python3"), { QStringLiteral("-c"), script, path }, nullptr, &err), 0)
        << err.constData();

    MailingDocument d;
    ASSERT_TRUE(d.LoadSettings(FolderItem(path)));
    EXPECT_TRUE(messages.Messages().empty());
    // Row 2 is read from sendAsPlain being False, and the text of the HTML flag does not change
    // it.
    EXPECT_EQ(d.popFormat, 2) << "styled without plain, whatever the HTML flag";
    // Values are percent-decoded: "%C3%A9" is the UTF-8 of é and "%26" is &.
    EXPECT_EQ(d.txtSubject, QStringLiteral("Hello é&"));
    // Priority 9 is out of range and falls back to row 0, while precedence 3 is kept.
    EXPECT_EQ(d.popPriority, 0) << "out of range: row 0";
    EXPECT_EQ(d.popPrecedence, 3);
    EXPECT_EQ(d.txtQueueSize, QString()) << "empty stays empty: all at once";
    EXPECT_EQ(d.cmbRequiredStatus, QString());
    // Elements missing from the file take their defaults: start at 1, no send limit, and mail to
    // the end of the list.
    EXPECT_EQ(d.txtFirstRecipient, QStringLiteral("1"));
    EXPECT_EQ(d.txtSendLimit, QStringLiteral("0"));
    EXPECT_TRUE(d.chkEndOfList);
    EXPECT_EQ(d.txtHeaderTo, QStringLiteral("<no list selected>"));
    // Attach value 5 is out of range and reads as 2.
    EXPECT_EQ(d.radAttach, 2);
    // The SSL mode is matched without regard to letter case and is stored with the spelling of the
    // known entry.
    EXPECT_EQ(d.popSSLMode, QStringLiteral("Transport Layer Security (v1)"));
    EXPECT_EQ(d.cmbSMTPServer, QString()) << "a read document does not take the program's account";
    EXPECT_EQ(d.txtSMTPPort, QStringLiteral("25"));
    EXPECT_EQ(d.WYSIWYGBackColor, 0xFFFFFFu);
    // The element named "notarun" is skipped, and the run that holds only text gets size 14 and
    // colour 0.
    ASSERT_EQ(d.styleruns.size(), 1u);
    EXPECT_EQ(d.styleruns[0].Text, QStringLiteral("only text"));
    EXPECT_EQ(d.styleruns[0].Size, 14);
    EXPECT_EQ(d.styleruns[0].TextColor, 0u);
    ASSERT_EQ(d.headers.size(), 1u);
    EXPECT_EQ(d.headers[0], (CustomHeader { QStringLiteral("X-Only-Name"), QString() }));
    ASSERT_EQ(d.filters.size(), 1u);
    // The filter is read from under an element of any name, and its mName is decoded.
    EXPECT_EQ(d.filters[0]->filterName, QStringLiteral("5 star"));
    // The selection "5" matches no filter name, so the document has none selected.
    EXPECT_EQ(d.selectedFilter, QStringLiteral("No Filter Selected")) << "5 is not 5 star";
    // The flag is false once loading is done.
    EXPECT_FALSE(d.assigningValues);
}

// Filters are chosen and mailed by name: a document whose filters repeat a
// name (letter case ignored) opens with a name of its own for each later
// one, its choice still on the filter it named, and the user told.
TEST_F(MailingDocumentTest, RepeatedFilterNamesAreMadeUnique)
{
    // "a free name is taken": "a" repeats "A" when letter case is ignored, and "a (2)" would clash
    // with "A (2)", so it becomes "a (3)". The selected "A (2)" is still the filter at index 1.
    const struct {
        const char* what;
        QStringList names;
        QString selected;
        QStringList expected;
        int chosen; // index of the selected filter, -1 none
    } cases[] = {
        { "same name", { "Walkers", "Walkers" }, "Walkers", { "Walkers", "Walkers (2)" }, 0 },
        { "letter case only", { "Gold", "gold" }, "gold", { "Gold", "gold (2)" }, 1 },
        { "a free name is taken", { "A", "A (2)", "a" }, "A (2)", { "A", "A (2)", "a (3)" }, 1 },
        { "three alike", { "B", "B", "B" }, "No Filter Selected", { "B", "B (2)", "B (3)" }, -1 },
        { "all different", { "X", "Y" }, "Y", { "X", "Y" }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailingDocument d;
        for (const QString& name : c.names) {
            auto f = std::make_shared<filterCompare>();
            f->filterName = name;
            d.filters.push_back(f);
        }
        d.selectedFilter = c.selected;
        FolderItem file(home.File(QStringLiteral("filters.qvb")));
        ASSERT_TRUE(d.SaveDocument(file));
        // Cleared after the save so that only messages from the load are counted.
        messages.Clear();
        MailingDocument again;
        ASSERT_TRUE(again.LoadSettings(file));
        QStringList names;
        for (const filterCompareRef& f : again.filters)
            names << f->filterName;
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(
            again.SelectedFilter(), c.chosen >= 0 ? again.filters[static_cast<size_t>(c.chosen)] : filterCompareRef());
        // Exactly one message when any name changed, however many filters were renamed.
        EXPECT_EQ(messages.Messages().size(), c.names == c.expected ? 0u : 1u);
        if (c.names != c.expected) {
            EXPECT_TRUE(messages.Messages()[0].message.startsWith(
                QStringLiteral("Some filters of \"filters.qvb\" had the name of another filter.")));
        }
    }
}

// Loads a file with clear-text passwords, moves them to the keyring, and saves them out of the
// file.
TEST_F(MailingDocumentTest, OldPasswordsMoveToTheKeyring)
{
    const QString path = home.File(QStringLiteral("old.qvb"));
    // Values in the file are percent-encoded, so "clear%20pw" is the password "clear pw".
    WriteAll(path,
        "<qvb-document><setup><cmbSMTPServer>old.example</cmbSMTPServer><txtSMTPPort>465</txtSMTPPort>"
        "<txtSMTPUsername>bob</txtSMTPUsername><txtSMTPPassword>clear%20pw</txtSMTPPassword></setup>"
        "<recipient-lists><recipient-list><list-setup><mName>L</mName><mWebID>old-web</mWebID>"
        "<mWebIDS>web%20secret</mWebIDS></list-setup></recipient-list></recipient-lists></qvb-document>");
    MailingDocument d;
    ASSERT_TRUE(d.LoadSettings(FolderItem(path)));
    EXPECT_EQ(d.txtSMTPPassword, QStringLiteral("clear pw"));
    // The SMTP password is stored under a key made from server, port and user name.
    EXPECT_EQ(SecretStore::Instance().Read(SecretStore::SMTPKey("old.example", 465, "bob")),
        std::optional<QString>(QStringLiteral("clear pw")));
    // Web passwords share one keyring item for the documents' lists, a text of keys and values in
    // which WebListKey of the web ID picks this one.
    EXPECT_EQ(
        SecretStore::SecretsFromText(SecretStore::Instance().Read(SecretStore::DocumentListsKey()).value_or(QString()))
            .value(SecretStore::WebListKey("old-web")),
        QStringLiteral("web secret"));

    FolderItem file(path);
    ASSERT_TRUE(d.SaveDocument(file));
    const QByteArray saved = ReadAll(path);
    EXPECT_FALSE(saved.contains("clear"));
    EXPECT_FALSE(saved.contains("web%20secret"));
    // After the save the password element is still present but empty.
    EXPECT_TRUE(saved.contains("<txtSMTPPassword />") || saved.contains("<txtSMTPPassword></txtSMTPPassword>"));

    // A changed password replaces the stored one at the next save.
    d.txtSMTPPassword = QStringLiteral("new pw");
    ASSERT_TRUE(d.SaveDocument(file));
    MailingDocument back;
    ASSERT_TRUE(back.LoadSettings(file));
    EXPECT_EQ(back.txtSMTPPassword, QStringLiteral("new pw"));
    EXPECT_EQ(back.xContactLists.at(0)->WebIDSecret, QStringLiteral("web secret"));
    // Removes this test's secrets from the keyring: the SMTP entry directly, and the web password
    // by saving with it cleared.
    SecretStore::Instance().Remove(SecretStore::SMTPKey("old.example", 465, "bob"));
    back.xContactLists.at(0)->WebIDSecret.clear();
    ASSERT_TRUE(back.SaveDocument(file));
}

// A file that cannot be read must leave the document as it was and must not be overwritten by a
// plain save.
TEST_F(MailingDocumentTest, DamagedDocumentIsReportedAndNeverOverwritten)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "not XML", "<qvb-document><setup><txtSubject>cut off" },
        { "empty", "" },
        { "binary", QByteArray("\x00\x01\x02PK\x03\x04", 8) },
    };
    for (const auto& c : cases) {
        messages.Clear();
        const QString path = home.File(QStringLiteral("damaged.qvb"));
        WriteAll(path, c.bytes);
        MailingDocument d;
        d.txtSubject = QStringLiteral("kept");
        // Set beforehand so the test can show that a failed load leaves the flag false.
        d.assigningValues = false;
        EXPECT_FALSE(d.LoadSettings(FolderItem(path))) << c.what;
        EXPECT_EQ(d.LastLoadOutcome(), XMLFileOutcome::Failed);
        EXPECT_EQ(d.txtSubject, QStringLiteral("kept")) << "nothing the document held is lost";
        EXPECT_FALSE(d.assigningValues);
        ASSERT_EQ(messages.Messages().size(), 1u) << c.what;
        EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("could not be opened")));

        FolderItem file(path);
        // Saving over the file whose load failed is refused with a second message, and the
        // document keeps no file.
        EXPECT_FALSE(d.SaveDocument(file)) << c.what;
        EXPECT_EQ(ReadAll(path), c.bytes) << "the damaged file is left byte for byte";
        EXPECT_EQ(messages.Messages().size(), 2u);
        EXPECT_TRUE(d.File().IsNil());

        // Chosen deliberately in a save dialog, it is replaced.
        EXPECT_TRUE(d.SaveDocument(file, MailingDocument::SaveMode::SaveAs));
        MailingDocument back;
        ASSERT_TRUE(back.LoadSettings(file));
        EXPECT_EQ(back.txtSubject, QStringLiteral("kept"));
    }
}

// A nil target fails without a message. The three failing saves below leave the file, the
// document's path and the folder unchanged.
TEST_F(MailingDocumentTest, FailedOrNilSavesChangeNothing)
{
    MailingDocument d;
    FolderItem nil;
    EXPECT_FALSE(d.SaveDocument(nil));
    EXPECT_TRUE(messages.Messages().empty());

    QDir(home.Path()).mkpath(QStringLiteral("docs"));
    FolderItem good(home.File(QStringLiteral("docs/good.qvb")));
    ASSERT_TRUE(d.SaveDocument(good));
    const QByteArray before = ReadAll(good.NativePath());
    // The folder listing, hidden entries included, taken before the failing saves so that a
    // temporary file left behind would show.
    const QStringList listing = QDir(home.File(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::Hidden);
    // Saves that fail in the document's own folder: into a folder that does
    // not exist there, under a name no file system takes, and over a folder
    // of that name. Each fails and is told; the old file, the document's
    // file and the folder stay as they were (no temporary file is left).
    QDir(home.Path()).mkpath(QStringLiteral("docs/taken.qvb"));
    const QStringList withFolder = QDir(home.File(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::Hidden);
    // A folder that does not exist, a name of 300 characters, which is longer than common file
    // systems take, and a path where a folder already stands.
    const QString failing[] = {
        home.File(QStringLiteral("docs/no such folder/good.qvb")),
        home.File(QStringLiteral("docs/") + QString(300, u'x') + QStringLiteral(".qvb")),
        home.File(QStringLiteral("docs/taken.qvb")),
    };
    for (const QString& path : failing) {
        messages.Clear();
        d.txtSubject = QStringLiteral("changed");
        FolderItem target(path);
        EXPECT_FALSE(d.SaveDocument(target)) << path.toStdString();
        // The document still names the last file it saved, not the target that failed.
        EXPECT_EQ(d.File().NativePath(), good.NativePath());
        EXPECT_FALSE(messages.Messages().empty());
        EXPECT_EQ(ReadAll(good.NativePath()), before);
        EXPECT_EQ(QDir(home.File(QStringLiteral("docs"))).entryList(QDir::AllEntries | QDir::Hidden), withFolder);
    }
    EXPECT_TRUE(QFileInfo(home.File(QStringLiteral("docs/taken.qvb"))).isDir());
    // The only new entry in the folder is the "taken.qvb" folder made by the test.
    EXPECT_EQ(listing.size() + 1, withFolder.size());
}

// A document with many web lists: their passwords are written to the keyring
// in one round trip when it is saved, and read in one when it is opened,
// not one per list.
TEST_F(MailingDocumentTest, ManyListPasswordsInOneKeyringRoundTrip)
{
    // Random per run, so the keys from this run can be told apart from any others left in the
    // keyring.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    MailingDocument d;
    constexpr int kLists = 300;
    for (int i = 0; i < kLists; ++i) {
        auto list = ContactList::Create();
        list->Name = QStringLiteral("web %1").arg(i);
        list->UniqueWebID = QStringLiteral("web-%1-%2").arg(tag).arg(i);
        list->WebIDSecret = QStringLiteral("secret %1").arg(i);
        list->UniqueID = d.generateNewContactListUID();
        d.xContactLists.push_back(list);
    }
    const QString path = home.File(QStringLiteral("many.qvb"));
    SecretStore& store = SecretStore::Instance();
    int trips = store.RoundTrips();
    FolderItem file(path);
    ASSERT_TRUE(d.SaveDocument(file));
    // The one item of the documents' lists is read first (nothing in this
    // run has yet), then written.
    EXPECT_LE(store.RoundTrips() - trips, 2);
    EXPECT_TRUE(store.KeyringReachable());
    EXPECT_FALSE(ReadAll(path).contains("secret 1"));

    // Opened again in a fresh run: one round trip brings every password.
    store.ResetForTests();
    trips = store.RoundTrips();
    MailingDocument back;
    ASSERT_TRUE(back.LoadSettings(file));
    EXPECT_EQ(store.RoundTrips() - trips, 1);
    EXPECT_TRUE(store.KeyringReachable());
    ASSERT_EQ(back.xContactLists.size(), static_cast<size_t>(kLists));
    ASSERT_EQ(back.xContactLists[0]->UniqueWebID.isEmpty(), false);
    for (const ContactListRef& list : back.xContactLists)
        EXPECT_EQ(list->WebIDSecret, QStringLiteral("secret ") + list->Name.mid(4)) << list->Name.toStdString();

    // Cleared passwords leave the keyring at the next save, in one round
    // trip again.
    for (const ContactListRef& list : back.xContactLists)
        list->WebIDSecret.clear();
    trips = store.RoundTrips();
    ASSERT_TRUE(back.SaveDocument(file));
    EXPECT_LE(store.RoundTrips() - trips, 1);
    // After the save no key from this run is left in the shared item.
    const QHash<QString, QString> left
        = SecretStore::SecretsFromText(store.Read(SecretStore::DocumentListsKey()).value_or(QString()));
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        EXPECT_FALSE(it.key().contains(tag)) << it.key().toStdString();
}
