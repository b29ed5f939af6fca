/*
 * Runs the web import page of the import window against a local HTTPS test server and checks the
 * result. Each test gets a fresh UUID: its canned replies go in a folder of that name, one body
 * file and one ".headers" file per service function. The subscription service URL ends in that
 * same name, so the requests it logs can be told apart from other tests' requests. A test writes
 * its replies with Reply, opens the page with OpenPage and clicks its button. It then waits for
 * the window to close or for a message, and checks the list's contacts through Rows and the logged
 * requests through Requests. TearDown clears the preferences that SetUp set, so no later test
 * inherits this test's URL or certificates.
 */
#include "ImportTestSupport.h"

#include "framework/addressbook/ABPerson.h"
#include "framework/net/HTTPSocketVRX.h"
#include "settings/Preferences.h"
#include "transfer/gui/ccImportWeb.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUuid>

using namespace qv;
using namespace qv::test;

// Gives Google Test a readable form of QString for failed expectations: the text converted to
// std::string and put in double quotes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace
{

// The subscription web service of one test: the test server's TLS port
// answering each function ("gs", "gu", "du") with a canned reply.
class WebImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A new UUID each run keeps both the canned folder and the logged request path unique to
        // this test, even though the request log file is shared.
        name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The folder's name matches the path segment UseService appends, so the files written by
        // Reply are the ones served for this test's URL.
        folder = QDir(FixtureValue("http", "canned_dir")).filePath(name);
        QDir().mkpath(folder);
        UseService(FixtureValue("http", "tls_base_url"));
        // The fixture's CA certificate lets the TLS base URL pass verification; the untrusted case
        // in the third test shows what happens without a matching CA.
        Preferences::SetSubscribeServiceCACertificates(FixtureValue("ca", "ca_cert"));
        editor.list->UniqueWebID = QStringLiteral("news-letter");
        // The secret holds '&', a space and '=' so the form checks prove it is encoded in the POST
        // body and decodes back whole as "lp".
        editor.list->WebIDSecret = QStringLiteral("p&ss word=1");
        editor.show();
    }
    void TearDown() override
    {
        // Closing every window also deletes the editor allocated with new below, before the
        // preferences are reset.
        CloseAllWindows();
        Preferences::SetSubscribeServiceURL(QString());
        Preferences::SetSubscribeServiceCACertificates(QString());
    }

    // The service at one of the test server's addresses.
    void UseService(const QString& baseUrl)
    {
        // The base URL, then "/forms/", then the test's UUID; requests then arrive at
        // "/forms/<uuid>/appfunctions.php", the path Requests filters on.
        Preferences::SetSubscribeServiceURL(baseUrl + QStringLiteral("/forms/") + name);
    }

    // The reply to function f: its body and, when given, its Content-Type.
    void Reply(const QString& f, const QByteArray& body, const QString& contentType = QString(), int status = 200)
    {
        // The body file takes the function's name, for example "gs".
        WriteAll(QDir(folder).filePath(f), body);
        // The headers file starts with the status line; with status 404 and type "text/xml" it
        // reads "404\nContent-Type: text/xml\n", and with no type only the status line.
        QByteArray headers = QByteArray::number(status) + "\n";
        if (!contentType.isEmpty())
            headers += "Content-Type: " + contentType.toUtf8() + "\n";
        WriteAll(QDir(folder).filePath(f + QStringLiteral(".headers")), headers);
    }

    // Opens the import window on the editor and switches to the web page with toolbar button 3.
    ccImportWeb* OpenPage()
    {
        wndImport* w = OpenImport(editor);
        ClickToolbarButton(w, 3);
        // Kept in a QPointer, so window.isNull() turns true once the window deletes itself after a
        // successful import.
        window = w;
        return w->myImportWeb();
    }

    // The requests this test's service received, as python's parse_qs reads
    // their forms: each {"scheme", "method", "form": {key: [values]}, "agent"}.
    QJsonArray Requests()
    {
        // Reads the request log as JSON lines and keeps only entries for this test's
        // appfunctions.php. strict_parsing makes a malformed body raise, which gives a nonzero
        // exit code. keep_blank_values keeps empty fields, so each form value is the list parse_qs
        // builds, such as {"f": ["gs"]}.
        const char* script
            = "import json, sys, urllib.parse\n"
              "out = []\n"
              "for line in open(sys.argv[1], encoding='utf-8'):\n"
              "    e = json.loads(line)\n"
              "    if e['path'] != sys.argv[2]:\n"
              "        continue\n"
              "    out.append({'scheme': e['scheme'], 'method': e['method'],\n"
              "        'form': urllib.parse.parse_qs(e['body'], keep_blank_values=True, strict_parsing=True),\n"
              "        'agent': [v for k, v in e['headers'] if k.lower() == 'user-agent']})\n"
              "print(json.dumps(out))\n";
        QByteArray out;
        QByteArray err;
        const int rc = RunProgram(QStringLiteral("python3"),
            { QStringLiteral("-c"), QString::fromLatin1(script), FixtureValue("http", "request_log"),
                QStringLiteral("/forms/%1/appfunctions.php").arg(name) },
            &out, &err);
        // On a failed run the script's stderr is shown with the failure.
        EXPECT_EQ(rc, 0) << err.constData();
        // Output that is not a JSON array yields an empty QJsonArray, so the callers' size checks
        // fail instead of crashing.
        return QJsonDocument::fromJson(out).array();
    }
    // The first "f" value of each logged request, in log order; for example a full run gives
    // {"gs", "gu", "du"}.
    QStringList Functions()
    {
        QStringList functions;
        for (const QJsonValue& r : Requests())
            functions << r.toObject()["form"].toObject()["f"].toArray().at(0).toString();
        return functions;
    }

    QStringList Rows()
    {
        QStringList rows;
        for (const QVBContactRef& c : editor.list->MyContacts()) {
            QStringList cells { c->FirstName(), c->LastName(), c->EMailAddress(), c->Status() };
            for (int i = 0; i < 3; ++i)
                cells << c->CustomFieldValue(i);
            rows << cells.join(u'|');
        }
        return rows;
    }

    // A contact that exists before the import, with an ID from the list's own generator so it
    // matches how the list numbers contacts.
    void AddContact(const QString& address, const QString& status = QStringLiteral("OK"))
    {
        auto c = QVBContact::Create();
        c->SetEMailAddress(address);
        c->SetStatus(status);
        c->SetUniqueID(editor.list->generateNewContactUID());
        editor.list->MyContacts().Append(c);
    }

    TempHome home;
    MessageRecorder messages;
    // Deleted with the other windows at the end.
    TestListEditor& editor = *new TestListEditor;
    QString name;
    QString folder;
    // Set by OpenPage; becomes null when the import window is deleted.
    QPointer<wndImport> window;
};

} // namespace

TEST_F(WebImportTest, ImportsSubscribersMarksUnsubscribedThenDeletesAndCloses)
{
    AddContact(QStringLiteral("dup@example.com"));
    AddContact(QStringLiteral("gone@example.com"));
    AddContact(QString()); // an address-less contact is never marked
    // Subscribers: Latin-1 without a declared charset, entities encoded
    // twice, each user's own element order, one name unknown, custom fields
    // in document order.
    Reply(QStringLiteral("gs"),
        "<?xml version=\"1.0\"?>\n<reply><LISTID>news-letter</LISTID><subscribed>1</subscribed><users>"
        "<user><FirstName>Ren\xe9</FirstName><Nickname>x</Nickname><LastName>O&amp;amp;Neil</LastName>"
        "<email>rene@example.com</email><cfield1>a</cfield1></user>"
        "<user><cfield5>five</cfield5><EMAIL>eve@example.com</EMAIL><cfield2>two</cfield2>"
        "<firstname>Caf&amp;eacute;\r\nBcc: x@evil.example</firstname><LastName/></user>"
        "<user><email>DUP@example.com</email><dateSubscribed>2020-05-04 10:00:00</dateSubscribed></user>"
        "</users></reply>",
        QStringLiteral("text/xml"));
    // Unsubscribed users: UTF-8 as the Content-Type says, no "subscribed".
    Reply(QStringLiteral("gu"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><reply><listid>news-letter</listid><users>"
        "<user><email>gone@example.com</email><FirstName>J\xc3\xb6rg</FirstName></user>"
        "<user><email></email></user></users></reply>",
        QStringLiteral("text/xml; charset=UTF-8"));
    // The delete reply; the window closes only after this succeeds.
    Reply(QStringLiteral("du"), "<reply><deleted>3</deleted></reply>", QStringLiteral("text/xml"));

    ccImportWeb* page = OpenPage();
    EXPECT_EQ(window->windowTitle(), "Web Import");
    // A fresh page shows no progress, runs no timer and has an empty log.
    EXPECT_FALSE(page->progWEBImport()->isVisible());
    EXPECT_FALSE(page->Timer1()->isActive());
    EXPECT_TRUE(page->TextArea1()->toPlainText().isEmpty());
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    // A complete gs, gu, du run ends with the window closing itself.
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));

    // The existing contacts keep their order and come first, with "gone" marked Unsubscribe;
    // imported users are appended. Nickname is dropped. "O&amp;amp;Neil" is decoded twice into
    // "O&Neil". The CRLF in a first name becomes a space. cfield5 and cfield2 fill the first and
    // second custom slots in document order. The duplicate is appended with the status "Duplicate
    // E-Mail" rather than replacing the existing contact.
    EXPECT_EQ(Rows(),
        QStringList({ "||dup@example.com|OK|||", "||gone@example.com|Unsubscribe|||", "|||OK|||",
            QStringLiteral("René|O&Neil|rene@example.com|Imported|a||"),
            QStringLiteral("Café Bcc: x@evil.example||eve@example.com|Imported|five|two|"),
            "||DUP@example.com|Duplicate E-Mail|||" }));
    // Index 5 is the duplicate row, which still keeps the dateSubscribed value from its reply.
    EXPECT_EQ(editor.list->MyContacts().at(5)->dateSubscribed()->Year(), 2020);
    EXPECT_TRUE(editor.isWindowModified());
    EXPECT_TRUE(messages.Messages().empty());

    // gs, gu, du in this order, over https, each with the list's name and
    // password and the program's agent.
    const QJsonArray requests = Requests();
    ASSERT_EQ(requests.size(), 3);
    const char* functions[] = { "gs", "gu", "du" };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = requests.at(i).toObject();
        const QJsonObject form = r["form"].toObject();
        EXPECT_EQ(r["scheme"].toString(), "https");
        EXPECT_EQ(r["method"].toString(), "POST");
        // QJsonObject orders keys, so this proves the form holds exactly f, l and lp and no other
        // field.
        EXPECT_EQ(form.keys(), QStringList({ "f", "l", "lp" }));
        EXPECT_EQ(form["f"].toArray(), QJsonArray({ QLatin1String(functions[i]) }));
        EXPECT_EQ(form["l"].toArray(), QJsonArray({ "news-letter" }));
        EXPECT_EQ(form["lp"].toArray(), QJsonArray({ "p&ss word=1" }));
        // The same fixed agent string is sent with every one of the three requests.
        EXPECT_EQ(r["agent"].toArray(),
            QJsonArray({ "User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:12.0) Gecko/20100101 Firefox/21.0" }));
    }
}

TEST_F(WebImportTest, WrongSecretCodeImportsNothingAndSendsNoDelete)
{
    AddContact(QStringLiteral("ann@example.com"));
    // An uppercase ERROR element from "gs" stops the sequence, so neither "gu" nor "du" is ever
    // requested.
    Reply(QStringLiteral("gs"), "<reply><ERROR>wrongsecretcode</ERROR></reply>", QStringLiteral("text/xml"));
    Reply(QStringLiteral("gu"), "<reply><listid/><users/></reply>", QStringLiteral("text/xml"));
    Reply(QStringLiteral("du"), "<reply/>", QStringLiteral("text/xml"));
    ccImportWeb* page = OpenPage();
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }));
    EXPECT_EQ(messages.Messages()[0].message,
        "An error occurred while trying to load your subscriber data.\n\nYour list password does not match the code "
        "set for the specified List Short Name. Please set the correct list password by going to the Subscribe Page "
        "dialog within your Contact List manager.\n\n");
    EXPECT_FALSE(page->Timer1()->isActive());
    // The failed load leaves the import status at 0, the list untouched and the window open.
    EXPECT_EQ(page->importStatus(), 0);
    EXPECT_EQ(Functions(), QStringList({ "gs" }));
    EXPECT_EQ(editor.list->MyContacts().size(), 1);
    EXPECT_FALSE(window.isNull());

    // Another error, with the database's detail.
    messages.Clear();
    // A lowercase error element works as well; the mysqlerror detail is appended after a blank
    // line.
    Reply(QStringLiteral("gs"), "<reply><error>No such list</error><mysqlerror>table gone</mysqlerror></reply>",
        QStringLiteral("text/xml"));
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }));
    EXPECT_EQ(messages.Messages()[0].message,
        "An error occurred while trying to load your subscriber data.\n\nNo such list\n\ntable gone");
    // The log keeps every request of this test, so the second click adds just one more "gs".
    EXPECT_EQ(Functions(), QStringList({ "gs", "gs" }));
}

TEST_F(WebImportTest, BadRepliesAndConnectionsAreReportedAndStopTheSequence)
{
    ccImportWeb* page = OpenPage();
    // Each case swaps in another "gs" reply. Only the message's start is compared because a detail
    // may follow; the "not XML" text, for example, ends at the blank line.
    const struct {
        const char* what;
        QByteArray body;
        int status;
        QString message;
    } cases[] = {
        { "not found", "nothing here", 404,
            QStringLiteral("An error occured while trying to connect to the server.\n\nThe page could not be found. "
                           "HTTP Error: 404") },
        { "not XML", "<reply><listid>", 200,
            QStringLiteral("An error occurred while parsing your subscriber data.\n\n") },
        { "no users", "<reply><listid>x</listid></reply>", 200,
            QStringLiteral(
                "An error occurred while parsing your subscriber data.\n\nThe reply holds no list of users.") },
        { "unknown kind", "<reply><hello/></reply>", 200,
            QStringLiteral(
                "An error occurred while parsing your subscriber data.\n\nThe reply is of an unknown kind.") },
    };
    // Counts the "gs" requests so far; each failing case must add exactly one and never reach
    // "gu".
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        Reply(QStringLiteral("gs"), c.body, QStringLiteral("text/xml"), c.status);
        QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }));
        EXPECT_TRUE(messages.Messages()[0].message.startsWith(c.message))
            << messages.Messages()[0].message.toStdString();
        EXPECT_FALSE(page->Timer1()->isActive());
        EXPECT_EQ(Functions().size(), ++sent);
    }

    // A server whose certificate is not trusted: no request reaches it.
    messages.Clear();
    // The TLS handshake fails against the untrusted certificate, so the logged request count stays
    // at sent.
    UseService(FixtureValue("http", "untrusted_base_url"));
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }));
    EXPECT_TRUE(
        messages.Messages()[0].message.startsWith("An error occured while trying to connect to the server.\n\n"));
    EXPECT_EQ(Functions().size(), sent);

    // Plain http never carries the password; a list without a subscription
    // page sends nothing either.
    messages.Clear();
    UseService(FixtureValue("http", "base_url"));
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    // The message is already present right after the click, with no waiting, so plain http is
    // refused before any connection is made.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith("The subscription service cannot be reached safely."));
    messages.Clear();
    // With the short list name cleared, the click is refused synchronously in the same way.
    page->ShortListName.clear();
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith("This contact list has no subscription page."));
    EXPECT_EQ(Functions().size(), sent);
    EXPECT_FALSE(window.isNull());
}

TEST_F(WebImportTest, AStoppedImportSendsNoDelete)
{
    // 40000 users make the import run long enough to observe isImporting and to click Stop midway.
    QByteArray users;
    for (int i = 0; i < 40000; ++i)
        users += "<user><email>u" + QByteArray::number(i) + "@example.com</email></user>";
    Reply(QStringLiteral("gs"), "<reply><listid/><subscribed>yes</subscribed><users>" + users + "</users></reply>",
        QStringLiteral("text/xml"));
    Reply(QStringLiteral("gu"), "<reply><listid/><users/></reply>", QStringLiteral("text/xml"));
    Reply(QStringLiteral("du"), "<reply/>", QStringLiteral("text/xml"));
    ccImportWeb* page = OpenPage();
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    // Waits until the import has started to add contacts; the Cancel button then reads "Stop" and
    // the progress bar shows.
    ASSERT_TRUE(RunUntil([&] { return window->isImporting; }));
    EXPECT_EQ(page->btnCancel()->text(), "Stop");
    EXPECT_TRUE(page->progWEBImport()->isVisible());
    // Update Mailing List during the import: a message, nothing sent.
    page->PushButton1()->setEnabled(true);
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        "You are currently importing from another source.\n\nPlease wait until your other importing sessions has "
        "completed.");
    // Stop ends the import before all users are added.
    QTest::mouseClick(page->btnCancel(), Qt::LeftButton); // Stop
    ASSERT_TRUE(RunUntil([&] { return !window->isImporting; }));
    // The import's end sent nothing more: no "gu", no "du".
    EXPECT_EQ(Functions(), QStringList({ "gs" }));
    EXPECT_LT(editor.list->MyContacts().size(), 40000);
    EXPECT_EQ(page->importStatus(), 0);
    EXPECT_FALSE(window.isNull());
    // The button's label goes back to "Cancel" and the window stays open.
    EXPECT_EQ(page->btnCancel()->text(), "Cancel");
}

TEST_F(WebImportTest, AFailedDeleteKeepsTheWindowOpen)
{
    // Empty user lists let the sequence reach "du" quickly.
    Reply(
        QStringLiteral("gs"), "<reply><listid/><subscribed>1</subscribed><users/></reply>", QStringLiteral("text/xml"));
    Reply(
        QStringLiteral("gu"), "<reply><listid/><subscribed>0</subscribed><users/></reply>", QStringLiteral("text/xml"));
    // The delete step's error is reported with its detail.
    Reply(QStringLiteral("du"), "<reply><error>Database busy</error></reply>", QStringLiteral("text/xml"));
    ccImportWeb* page = OpenPage();
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty(); }));
    EXPECT_EQ(messages.Messages()[0].message,
        "An error occurred while trying to delete the downloaded users from the web.\n\nDatabase busy\n\n");
    EXPECT_EQ(Functions(), QStringList({ "gs", "gu", "du" }));
    // The close timer is not started after a failed delete, so the window stays open.
    EXPECT_FALSE(page->TMRCloseWin()->isActive());
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(editor.list->MyContacts().isEmpty());
}

TEST_F(WebImportTest, ValuesLongerThanAFieldAreCutAndTheUserIsTold)
{
    // A 1 MB first name, a custom field of '&' alone, a sane last name.
    const QByteArray huge(1024 * 1024, 'n');
    // 300000 '&' characters, each escaped as "&amp;" in the reply, decode back into 300000
    // characters.
    const QByteArray ampersands(300000, '&');
    Reply(QStringLiteral("gs"),
        "<reply><listid/><subscribed>1</subscribed><users><user><FirstName>" + huge
            + "</FirstName><LastName>Lee</LastName><email>big@example.com</email><cfield1>"
            + QByteArray(ampersands).replace("&", "&amp;") + "</cfield1></user></users></reply>",
        QStringLiteral("text/xml"));
    Reply(QStringLiteral("gu"), "<reply><listid/><users/></reply>", QStringLiteral("text/xml"));
    Reply(QStringLiteral("du"), "<reply><deleted>1</deleted></reply>", QStringLiteral("text/xml"));
    ccImportWeb* page = OpenPage();
    QTest::mouseClick(page->PushButton1(), Qt::LeftButton);
    // Cutting values does not stop the import: the sequence completes and the window closes.
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));

    ASSERT_EQ(messages.Messages().size(), 1u);
    // Two values exceed the limit: the first name and cfield1. The single summary message reports
    // the count and the 4096-character limit.
    EXPECT_EQ(messages.Messages()[0].message,
        "2 values of your subscriber data were longer than a contact's field holds and were cut to 4096 "
        "characters.");
    ASSERT_EQ(editor.list->MyContacts().size(), 1);
    const QVBContactRef& c = editor.list->MyContacts().at(0);
    // The first name is cut to exactly kMaximumFieldCharacters, and the last name, which fits, is
    // kept whole.
    EXPECT_EQ(c->FirstName(), QString(kMaximumFieldCharacters, u'n'));
    EXPECT_EQ(c->LastName(), "Lee");
    EXPECT_EQ(c->CustomFieldValue(0), QString(kMaximumFieldCharacters, u'&'));
    EXPECT_EQ(Functions(), QStringList({ "gs", "gu", "du" }));
}
