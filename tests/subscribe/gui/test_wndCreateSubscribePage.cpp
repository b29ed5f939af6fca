// The subscription page publisher opened from a contact list editor, talking
// to a canned subscription web service on the test HTTP server over TLS.
#include "../../lists/ListEditorTestSupport.h"
#include "../../support/UserInput.h"
#include "framework/net/HTTPSocketVRX.h"
#include "lists/wndContactListEditor.h"
#include "settings/Preferences.h"
#include "settings/ProgramSettings.h"
#include "subscribe/SubscribeService.h"
#include "subscribe/gui/InstallSubscribePage.h"
#include "subscribe/gui/wndCreateSubscribePage.h"
#include "support/DesktopOpenerStandIn.h"
#include "ui/base/ListEditorHost.h"
#include "ui/controls/LinkText.h"
#include "ui/controls/MegaListPopup.h"
#include "ui/controls/MegaListbox.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "util/mServer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>

namespace qv::test
{
namespace
{

// One request the service received.
struct Request {
    // The form fields of the request body, in the order sent, after URL decoding.
    QList<QPair<QString, QString>> fields;
    // Header name and value pairs as the test HTTP server logged them.
    QList<QPair<QString, QString>> headers;
    // Gives the value of the first field with this key, or the text "<absent>" when no field has
    // it, so a field sent with an empty value can be told apart from one never sent.
    QString Field(const QString& key) const
    {
        for (const auto& [k, v] : fields)
            if (k == key)
                return v;
        return QStringLiteral("<absent>");
    }
    // True when the key was sent at all, even with an empty value.
    bool Has(const QString& key) const { return Field(key) != QStringLiteral("<absent>"); }
};

// The service's reply to the short-name check: code 0 means the short name is free.
const QString kCheckFree
    = QStringLiteral("<response><success>TRUE</success><message>ok</message><code>0</code></response>");
// The same check reply with code 1, which the window shows as the short name being taken.
const QString kCheckTaken
    = QStringLiteral("<response><success>TRUE</success><message>taken</message><code>1</code></response>");
// The least reply that counts as success, used for create, change and custom field calls.
const QString kDone = QStringLiteral("<response><success>TRUE</success></response>");

class PublisherTest : public ListEditorTest
{
protected:
    // Every test gets its own service path under the shared test HTTP server, so canned replies
    // and logged requests of one test never mix with another's.
    void SetUp() override
    {
        ListEditorTest::SetUp();
        // Program settings are loaded before the subscribe page is installed and before the
        // subscription preferences are set below.
        modGlobals::LoadProgramSettings();
        InstallSubscribePage();
        // The process id keeps parallel test processes apart; the static serial keeps tests within
        // one process apart.
        static int serial = 0;
        service_ = QStringLiteral("publisher-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        QDir().mkpath(Canned());
        // The service URL points at the TLS side of the test server, and its CA certificate is
        // supplied so the server's certificate can be verified.
        Preferences::SetSubscribeServiceURL(
            FixtureValue("http", "tls_base_url") + QStringLiteral("/forms/") + service_);
        Preferences::SetSubscribeServiceCACertificates(FixtureValue("ca", "ca_cert"));
    }
    void TearDown() override
    {
        // The popup hook is static, so a hook left from a failed PickType must not reach the next
        // test.
        MegaListPopup::SetShownHook(nullptr);
        ResetListEditorWindowOpeners();
        ListEditorTest::TearDown();
        // The preference store is cleared after the base teardown, which runs with the store still
        // in place.
        Preferences::SetStore(nullptr);
    }

    // The folder the test server serves this test's canned replies from, one file per service
    // function.
    QString Canned() const { return FixtureValue("http", "canned_dir") + QStringLiteral("/") + service_; }
    // The reply of the service's function f, with an HTTP status.
    void Reply(const QString& f, const QString& body, int status = 200)
    {
        // The reply body goes in a file named after the function, for example "le" for the
        // short-name check.
        WriteAll(Canned() + QStringLiteral("/") + f, body.toUtf8());
        const QString headers = Canned() + QStringLiteral("/") + f + QStringLiteral(".headers");
        // For status 200 the headers file is removed so a failure status written earlier in the
        // same test no longer applies; for example the 500 set for "c" is replaced when "c" later
        // gets a 200 reply.
        if (status == 200)
            QFile::remove(headers);
        else
            WriteAll(headers, QByteArray::number(status) + "\nContent-Type: text/xml\n");
    }

    // The requests made to this test's service, in order.
    std::vector<Request> Requests() const
    {
        std::vector<Request> requests;
        // The server logs one JSON object per line for every request it gets, from every test, so
        // entries are kept only when their path holds this test's service name.
        const QList<QByteArray> lines = ReadAll(FixtureValue("http", "request_log")).split('\n');
        for (const QByteArray& line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.value("path").toString().contains(service_))
                continue;
            Request r;
            // The request body is logged as Base64 and decoded back to the form-encoded text that
            // was sent.
            const QByteArray body = QByteArray::fromBase64(o.value("body_base64").toString().toLatin1());
            // QUrlQuery does not treat '+' as a space, so pluses are turned into spaces first, as
            // form encoding needs; the copy is needed because body is const and replace works in
            // place.
            QUrlQuery query(QString::fromLatin1(QByteArray(body).replace('+', ' ')));
            r.fields = query.queryItems(QUrl::FullyDecoded);
            for (const QJsonValue& h : o.value("headers").toArray())
                r.headers.append({ h.toArray().at(0).toString(), h.toArray().at(1).toString() });
            requests.push_back(r);
        }
        return requests;
    }
    // Each request's "f" field, the service function it called, so a test can check the order of
    // calls.
    QStringList Functions() const
    {
        QStringList fs;
        for (const Request& r : Requests())
            fs << r.Field("f");
        return fs;
    }

    // A document with the local list "Readers" (field names Name, Company,
    // an empty one, then "untitled 4" ...) and its editor.
    wndContactListEditor* OpenEditor(const QString& shortName = {}, const QString& password = {})
    {
        // Opens a document and adds one list with twelve field names, where index 2 is emptied to
        // check that empty names still get a row.
        doc = Open();
        list = ContactList::Create();
        list->Name = QStringLiteral("Readers");
        list->UniqueID = doc->generateNewContactListUID();
        for (int i = 0; i < 12; ++i)
            list->FieldNames[static_cast<size_t>(i)] = QStringLiteral("untitled %1").arg(i + 1);
        list->FieldNames[0] = QStringLiteral("Name");
        list->FieldNames[1] = QStringLiteral("Company");
        list->FieldNames[2] = QString();
        // A non-empty short name and password make the list look already registered with the
        // service, which the publisher then loads instead of treating as new.
        list->UniqueWebID = shortName;
        list->WebIDSecret = password;
        doc->xContactLists().push_back(list);
        doc->reloadLocalLists();
        // The list is selected and the document marked unchanged, so a later modified flag can
        // only come from the publisher's result.
        doc->lstLocalLists->SetListIndex(0);
        doc->SetWindowModifiedVRX(false);
        wndContactListEditor* editor = EditSelectedList<wndContactListEditor>();
        // The editor works on a copy of the list; the publisher is given that copy, and it is
        // written back into the document only through the editor.
        working = editor ? editor->TempContactList : nullptr;
        return editor;
    }

    // The publisher the editor opens for its list.
    wndCreateSubscribePage* OpenPublisher(wndContactListEditor* editor)
    {
        // A false answer means the editor did not open the publisher, and the test gets null.
        if (!OpenSubscribePage(*editor))
            return nullptr;
        wndCreateSubscribePage* w = wndCreateSubscribePage::OpenInstance();
        if (w) {
            // The window is made active and waited for, up to five seconds, so the key clicks that
            // follow go to it.
            QApplication::setActiveWindow(w);
            RunUntil([w] { return w->isActiveWindow(); }, 5000);
        }
        return w;
    }

    // A service that finds every short name free and takes every list, and
    // the publisher for an unregistered list.
    wndCreateSubscribePage* OpenOnAServiceThatAcceptsEverything()
    {
        // Canned replies for check, create and custom fields must be in place before the publisher
        // opens, as opening may already talk to the service.
        Reply("le", kCheckFree);
        Reply("c", kDone);
        Reply("cf", kDone);
        wndContactListEditor* editor = OpenEditor();
        return editor ? OpenPublisher(editor) : nullptr;
    }

    // The progress wheel shows only while a request is running, so a hidden wheel means the window
    // has finished with the service.
    static bool Idle(wndCreateSubscribePage* w) { return !w->PWStatus()->isVisible(); }

    // Types into a field as the user does, then leaves it with Tab.
    static void Type(QWidget* field, const QString& text)
    {
        // Selecting all and pressing Delete empties the field first, so an empty text leaves the
        // field empty, and the closing Tab makes the field lose focus, which runs its leave
        // handlers such as trimming and short-name filling.
        field->setFocus();
        if (auto* f = qobject_cast<QLineEdit*>(field))
            f->selectAll();
        else if (auto* a = qobject_cast<QTextEdit*>(field))
            a->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    void FillDetails(wndCreateSubscribePage* w, const QString& name, const QString& shortName)
    {
        // The owner fields are on the second tab, which is made current so they can take focus,
        // and the first tab is current again at the end.
        w->TabPanel1()->setCurrentIndex(0);
        Type(w->txtListName(), name);
        // A null short name leaves the field untouched, so the window derives it from the list
        // name when that field is left.
        if (!shortName.isNull())
            Type(w->txtListShortName(), shortName);
        // Leading and trailing blanks and an '&' in the password, markup in the description, and
        // '&' in the URL, so the tests can check trimming and the escaping of each field sent.
        Type(w->txtListSecret(), QStringLiteral("  Pass word&1 "));
        Type(w->txtListDescription(), QStringLiteral("All about <b>us</b> & them"));
        w->TabPanel1()->setCurrentIndex(1);
        Type(w->txtListOwner(), QStringLiteral("Owner Ltd"));
        Type(w->txtListEmail(), QStringLiteral("owner@example.test"));
        Type(w->txtSiteName(), QStringLiteral("Example"));
        Type(w->txtSiteURL(), QStringLiteral("https://example.test/?a=1&b=2"));
        w->TabPanel1()->setCurrentIndex(0);
    }

    // Answers the "updated" dialog once it shows: OK, or Visit Subscribe Page.
    void AnswerUpdated(bool visit)
    {
        // The "updated" box is modal, so the click that opens it does not return until the box
        // closes; a parentless timer polling every 10 ms answers it from inside its event loop and
        // deletes itself after the first answer.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, visit] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Other modal widgets, such as error message boxes, are skipped by checking the object
            // name.
            if (!box || !box->isVisible() || box->objectName() != QStringLiteral("SubscribePageUpdated"))
                return;
            timer->stop();
            timer->deleteLater();
            // The box's text and informative text are recorded joined by '|', so a test can check
            // both at once.
            updatedShown << box->text() + QStringLiteral("|") + box->informativeText();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == (visit ? QStringLiteral("Visit Subscribe Page...") : QStringLiteral("OK")))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        timer->start();
    }

    // Picks option (by its position) from the type menu of a row.
    void PickType(wndCreateSubscribePage* w, int row, int option)
    {
        // The Custom Fields tab is made current, and the hook, set before the click because the
        // menu runs while the click is handled, picks the option or, for -1, closes the menu
        // without a choice.
        w->TabPanel1()->setCurrentIndex(3);
        MegaListbox* l = w->LSTCustomFields();
        MegaListPopup::SetShownHook([option](MegaListPopup* menu) {
            if (option >= 0)
                menu->actions().at(option)->trigger();
            menu->close();
        });
        // Column 2 of a row is the type cell; a click at its centre opens the type menu.
        const QRect r = l->visualRect(l->Model()->index(row, 2));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        // The hook is cleared straight away so later menus in the same test are left to the user.
        MegaListPopup::SetShownHook(nullptr);
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        // The texts of all message boxes recorded since the last Clear, in order.
        for (const MessageBoxRequest& m : messages.Messages())
            texts << m.message;
        return texts;
    }

    // This test's service name, part of its URL, its canned-reply folder and its log filter.
    QString service_;
    ContactListRef list;
    // The editor's working copy, the list the publisher is given.
    ContactListRef working;
    // One entry per "updated" box that was answered, as text and informative text joined by '|'.
    QStringList updatedShown;
    // The browser: what it was asked to open.
    DesktopOpenerStandIn desktop_ { 0 };
};

TEST_F(PublisherTest, OpensForAnUnregisteredListWithTheDesignedLayoutAndSendsNothing)
{
    // An unregistered list: nothing is loaded, so no canned reply is needed, and the check at the
    // end proves nothing was sent.
    wndContactListEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Create Subscribe Page"));
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    // The content area has one fixed size of 673 by 478, with equal minimum and maximum so it
    // cannot be resized.
    EXPECT_EQ(w->centralWidget()->size(), QSize(673, 478));
    EXPECT_EQ(w->centralWidget()->minimumSize(), w->centralWidget()->maximumSize());
    // The editor's button opens the one publisher only.
    EXPECT_TRUE(OpenSubscribePage(*editor));
    EXPECT_EQ(wndCreateSubscribePage::OpenInstance(), w);

    QTabWidget* tabs = w->TabPanel1();
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    EXPECT_EQ(captions, QStringList({ "List Details", "Owner Details", "Messages", "Custom Fields", "Links" }));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_EQ(w->PBPublish()->text(), QStringLiteral("Publish"));
    EXPECT_TRUE(w->PBPublish()->isDefault());
    EXPECT_EQ(w->PBCancel()->text(), QStringLiteral("Close"));
    // Retrieving details needs a registered list, so it is off here while the availability check
    // is on.
    EXPECT_FALSE(w->BBRetrieveDetails()->isEnabled());
    EXPECT_TRUE(w->BBCheckAvailability()->isEnabled());
    EXPECT_FALSE(w->txtListIDAvailable()->isVisible());
    EXPECT_EQ(w->txtListIDAvailable()->text(), QStringLiteral("unchecked"));
    EXPECT_FALSE(w->PWStatus()->isVisible());
    EXPECT_FALSE(w->txtStatus()->isVisible());
    EXPECT_EQ(w->txtSubscribeLink()->text(), QStringLiteral("http://"));
    EXPECT_TRUE(w->txtSubscribeLink()->sURL().isEmpty());
    EXPECT_TRUE(w->txtHTMLSnippet()->toPlainText().isEmpty());
    EXPECT_TRUE(w->txtHTMLSnippet()->isReadOnly());
    // The list's own name is not copied.
    EXPECT_TRUE(w->txtListName()->text().isEmpty());
    EXPECT_TRUE(w->txtWelcomeMessage()->toPlainText().startsWith(QStringLiteral("Thank you for subscribing")));
    EXPECT_EQ(w->txtListName()->maxLength(), 200);
    EXPECT_EQ(w->txtListShortName()->maxLength(), 150);
    EXPECT_EQ(w->txtListOwner()->maxLength(), 150);
    EXPECT_EQ(w->txtListEmail()->maxLength(), 200);
    EXPECT_EQ(w->txtListSecret()->maxLength(), 50);

    // One row per field name, in order, empty names included.
    MegaListbox* l = w->LSTCustomFields();
    // Twelve rows, one per field name, each starting with type "Text" and both tick columns
    // cleared.
    ASSERT_EQ(l->ListCount(), 12);
    EXPECT_EQ(l->Heading(1), QStringLiteral("Field Name"));
    EXPECT_EQ(l->Heading(3), QStringLiteral("Default Value"));
    EXPECT_EQ(l->Cell(0, 1), QStringLiteral("Name"));
    EXPECT_EQ(l->Cell(2, 1), QString());
    EXPECT_EQ(l->Cell(11, 1), QStringLiteral("untitled 12"));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(l->Cell(i, 2), QStringLiteral("Text"));
        EXPECT_FALSE(l->CellCheck(i, 0));
        EXPECT_FALSE(l->CellCheck(i, 4));
    }

    // The password is hidden; the eye shows it and hides it again.
    EXPECT_EQ(w->txtListSecret()->echoMode(), QLineEdit::Password);
    // The eye is the tool button inside the password field whose action is the window's
    // show-secret action.
    QToolButton* eye = nullptr;
    for (QToolButton* b : w->txtListSecret()->findChildren<QToolButton*>())
        if (b->defaultAction() == w->ShowSecretAction())
            eye = b;
    ASSERT_NE(eye, nullptr);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(w->txtListSecret()->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(w->txtListSecret()->echoMode(), QLineEdit::Password);

    // Leaving the list name fills an empty short name; the password is only
    // trimmed.
    Type(w->txtListName(), QStringLiteral("My List 2"));
    // Leaving the list name fills the empty short name: "My List 2" becomes "my-list-2",
    // lowercased with blanks as dashes; once filled, another list name leaves it as it is.
    EXPECT_EQ(w->txtListShortName()->text(), QStringLiteral("my-list-2"));
    Type(w->txtListName(), QStringLiteral("Other"));
    EXPECT_EQ(w->txtListShortName()->text(), QStringLiteral("my-list-2"));
    Type(w->txtListShortName(), QStringLiteral("Spring_Sale.2"));
    // A typed short name keeps only lowercase letters and digits: "Spring_Sale.2" becomes
    // "springsale2".
    EXPECT_EQ(w->txtListShortName()->text(), QStringLiteral("springsale2"));
    Type(w->txtListSecret(), QStringLiteral("  Mixed Case!pw "));
    // The password is trimmed only; case and inner blanks stay, so "  Mixed Case!pw " becomes
    // "Mixed Case!pw".
    EXPECT_EQ(w->txtListSecret()->text(), QStringLiteral("Mixed Case!pw"));

    // A blank short name on Check is refused before anything is sent.
    // (Blanks would become dashes; an emptied field stays empty.)
    Type(w->txtListShortName(), QString());
    // The check is refused on the client with one message; no status text is set and the service
    // log stays empty.
    QTest::mouseClick(w->BBCheckAvailability(), Qt::LeftButton);
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Please enter a short list name.\n\nPlease enter a short list name before creating a subscribe "
                      "page." }));
    EXPECT_TRUE(w->pStatus().isEmpty());
    EXPECT_TRUE(Requests().empty());

    // Escape closes the window without a question.
    QPointer<wndCreateSubscribePage> guard(w);
    // Escape may delete the window at once, so the guard is allowed to be null; otherwise the
    // window must be marked closed for sure, and the list is still unregistered.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(!guard || guard->bClosedForSure);
    EXPECT_TRUE(working->UniqueWebID.isEmpty());
}

TEST_F(PublisherTest, PublishingANewListChecksCreatesSendsTheFieldsAndStoresItsIdentity)
{
    wndCreateSubscribePage* w = OpenOnAServiceThatAcceptsEverything();
    ASSERT_NE(w, nullptr);
    // The list name holds '&', an apostrophe and angle brackets, to check how the create call
    // escapes it.
    FillDetails(w, QStringLiteral("Tom & Jerry's <News>"), QStringLiteral("abc"));
    w->TabPanel1()->setCurrentIndex(2);
    Type(w->txtWelcomeMessage(), QStringLiteral("Welcome & \"hello\""));
    // Company becomes a check box, ticked; untitled 4 a menu.
    PickType(w, 1, 2);
    EXPECT_EQ(w->LSTCustomFields()->Cell(1, 2), QStringLiteral("checkbox"));
    EXPECT_EQ(w->LSTCustomFields()->CellType(1, 3), 2);
    w->LSTCustomFields()->SetCellCheck(1, 3, true);
    PickType(w, 3, 3);
    EXPECT_EQ(w->LSTCustomFields()->Cell(3, 3), QStringLiteral("Option 1|Option 2|Option 3"));
    // The tick columns 0 and 4 of row 0 show up as req0 and show0 in the custom fields call.
    w->LSTCustomFields()->SetCellCheck(0, 0, true);
    w->LSTCustomFields()->SetCellCheck(0, 4, true);

    AnswerUpdated(true);
    QTest::mouseClick(w->PBPublish(), Qt::LeftButton);
    // Visit was chosen, so the run waits for the browser opener to be asked, all its answers
    // given, and the window idle, for up to a minute.
    ASSERT_TRUE(
        RunUntil([&] { return !desktop_.Opened().isEmpty() && DesktopOpenerStandIn::AllAnswered() && Idle(w); }, 60000))
        << MessageTexts().join("\n").toStdString();
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("\n").toStdString();

    const std::vector<Request> requests = Requests();
    // A new list calls check ("le"), then create ("c"), then custom fields ("cf"), in that order.
    ASSERT_EQ(Functions(), QStringList({ "le", "c", "cf" }));
    EXPECT_EQ(requests[0].Field("l"), "abc");
    const Request& c = requests[1];
    EXPECT_EQ(c.Field("l"), "abc");
    // The create call sends its texts HTML-escaped: &, ', <, >, and " become entities, and the
    // password is trimmed before escaping.
    EXPECT_EQ(c.Field("ln"), "Tom &amp; Jerry&#39;s &lt;News&gt;");
    EXPECT_EQ(c.Field("lp"), "Pass word&amp;1");
    EXPECT_EQ(c.Field("ld"), "All about &lt;b&gt;us&lt;/b&gt; &amp; them");
    EXPECT_EQ(c.Field("lo"), "Owner Ltd");
    EXPECT_EQ(c.Field("le"), "owner@example.test");
    EXPECT_EQ(c.Field("wn"), "Example");
    EXPECT_EQ(c.Field("su"), "https://example.test/?a=1&amp;b=2");
    EXPECT_EQ(c.Field("wm"), "Welcome &amp; &quot;hello&quot;");
    const Request& cf = requests[2];
    EXPECT_EQ(cf.Field("l"), "abc");
    // The custom fields call sends the same password unescaped, unlike the create call.
    EXPECT_EQ(cf.Field("lp"), "Pass word&1");
    // Three other fields, then six per field row for all twelve rows, in the order field, type,
    // value, req, show, sort.
    ASSERT_EQ(cf.fields.size(), 3 + 12 * 6);
    QStringList order;
    for (int i = 3; i < 9; ++i)
        order << cf.fields[i].first;
    EXPECT_EQ(order, QStringList({ "field0", "type0", "value0", "req0", "show0", "sort0" }));
    EXPECT_EQ(cf.Field("field0"), "Name");
    EXPECT_EQ(cf.Field("show0"), "1");
    EXPECT_EQ(cf.Field("req0"), "1");
    // The menu shows "Text", but the service is sent the lowercase type name.
    EXPECT_EQ(cf.Field("type0"), "text");
    EXPECT_EQ(cf.Field("type1"), "checkbox");
    EXPECT_EQ(cf.Field("value1"), "TRUE");
    EXPECT_EQ(cf.Field("field2"), "");
    EXPECT_EQ(cf.Field("value3"), "Option 1|Option 2|Option 3");
    EXPECT_EQ(cf.Field("type3"), "popupmenu");
    // The sort value is the row index, so the last of the twelve rows sends "11".
    EXPECT_EQ(cf.Field("sort11"), "11");
    // One User-Agent, naming the program.
    int agents = 0;
    // Exactly one User-Agent header on the create request, and its value names the program.
    for (const auto& [name, value] : requests[1].headers)
        if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) {
            ++agents;
            EXPECT_TRUE(value.startsWith("Quillvane")) << value.toStdString();
        }
    EXPECT_EQ(agents, 1);

    // The service has the list: it is registered here, and stored.
    EXPECT_EQ(updatedShown,
        QStringList({ "Your subscription page has been updated.|You can now include your updated subscription page on "
                      "your website." }));
    const QString base = FixtureValue("http", "tls_base_url") + QStringLiteral("/forms/") + service_;
    // Visit opens the signup page without a trailing slash, while the link shown below ends with
    // one.
    EXPECT_EQ(desktop_.Opened(), QStringList({ base + "/signup/abc" }));
    // Once the list is created its short name is locked and cannot be checked again.
    EXPECT_FALSE(w->txtListShortName()->isEnabled());
    EXPECT_FALSE(w->BBCheckAvailability()->isEnabled());
    EXPECT_EQ(w->txtListIDAvailable()->text(), QStringLiteral("Available"));
    EXPECT_EQ(w->txtSubscribeLink()->text(), base + "/signup/abc/");
    EXPECT_EQ(w->txtSubscribeLink()->sURL(), base + "/signup/abc/");
    EXPECT_EQ(w->txtUnsubscribeLink()->text(), base + "/unsubscribe.php?l=abc");
    // The embed snippet puts the subscribe link in an IFRAME of 600 by 475 and, for browsers
    // without frames, in a plain link.
    EXPECT_EQ(w->txtHTMLSnippet()->toPlainText(),
        "<IFRAME SRC=\"" + base
            + "/signup/abc/\" WIDTH=\"600\" HEIGHT=\"475\" FRAMEBORDER=\"0\" MARGINWIDTH=\"0\" "
              "MARGINHEIGHT=\"0\" SCROLLING=\"no\">   <a href=\""
            + base + "/signup/abc/\">Click here to subscribe</a></IFRAME>");
    // The working copy takes the short name and the trimmed, unescaped password.
    EXPECT_EQ(working->UniqueWebID, QStringLiteral("abc"));
    EXPECT_EQ(working->WebIDSecret, QStringLiteral("Pass word&1"));
    // The editor wrote its working copy back into the document.
    ContactListRef stored = doc->xContactLists().front();
    EXPECT_EQ(stored->UniqueWebID, QStringLiteral("abc"));
    EXPECT_EQ(stored->WebIDSecret, QStringLiteral("Pass word&1"));
    // The document is marked modified, which OpenEditor had cleared before, so the stored identity
    // came from the publisher.
    EXPECT_TRUE(doc->GetWindowModifiedVRX());

    // Saved with its document, the list keeps its short name in the file;
    // its password never goes there.
    const QString path = home.File(QStringLiteral("published.qvb"));
    // The saved file must hold the short name but neither the raw nor the URL-encoded password.
    ASSERT_TRUE(doc->SaveDocument(FolderItem(path)));
    const QByteArray saved = ReadAll(path);
    EXPECT_TRUE(saved.contains("<mWebID>abc</mWebID>"));
    EXPECT_FALSE(saved.contains("Pass word")) << "the password in the file";
    EXPECT_FALSE(saved.contains("Pass%20word")) << "the password in the file";
}

TEST_F(PublisherTest, AFailedCreationIsNotReportedAsSuccessAndSavesNothing)
{
    Reply("le", kCheckFree);
    // Create answers with HTTP 500, so the custom fields call must never follow.
    Reply("c", QStringLiteral("<html>oops</html>"), 500);
    Reply("cf", kDone);
    wndContactListEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    FillDetails(w, QStringLiteral("Failing"), QStringLiteral("abc"));
    QTest::mouseClick(w->PBPublish(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    EXPECT_EQ(Functions(), QStringList({ "le", "c" }));
    // The user sees the connect error followed by the same error text the status line shows.
    const QString error = mServer::ErrorText(500);
    EXPECT_EQ(MessageTexts(),
        QStringList({ "An error occured while trying to connect to the server to get your mailing list details.\n\n"
            + error }));
    EXPECT_EQ(w->txtStatus()->text(), error);
    EXPECT_TRUE(updatedShown.isEmpty());
    // Nothing is stored anywhere on failure, and the short name stays editable for another try.
    EXPECT_TRUE(working->UniqueWebID.isEmpty());
    EXPECT_TRUE(working->WebIDSecret.isEmpty());
    EXPECT_TRUE(doc->xContactLists().front()->UniqueWebID.isEmpty());
    EXPECT_TRUE(w->txtListShortName()->isEnabled());
    EXPECT_EQ(w->txtSubscribeLink()->text(), QStringLiteral("http://"));

    // The same with the service's failure marker in a 200 reply.
    messages.Clear();
    // Reply replaces the 500 with a 200 whose success marker is false, which must also count as
    // failure, but with its own message.
    Reply("c", QStringLiteral("<response><success>false</success></response>"));
    QTest::mouseClick(w->PBPublish(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Your list could not be published.\n\nPlease make sure your list password is set correctly for "
                      "your List Short Name." }));
    // Each Publish runs the availability check again before creating: le, c, then le, c.
    EXPECT_EQ(Functions(), QStringList({ "le", "c", "le", "c" }));
    // After this failure the user may retrieve the list's details, as the short name might already
    // belong to them.
    EXPECT_TRUE(w->BBRetrieveDetails()->isEnabled());
    EXPECT_TRUE(working->UniqueWebID.isEmpty());

    // A required detail left empty stops the creation after the check.
    messages.Clear();
    w->TabPanel1()->setCurrentIndex(0);
    // The owner and the welcome message are emptied, so creation stops after the check ("le") and
    // before "c", giving five calls in all.
    Type(w->txtListOwner(), QString());
    w->TabPanel1()->setCurrentIndex(2);
    Type(w->txtWelcomeMessage(), QString());
    w->TabPanel1()->setCurrentIndex(0);
    QTest::mouseClick(w->PBPublish(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Please enter all required details.\n\nSome required details have not been entered so a "
                      "subscribe page could not be created." }));
    // The Owner Details tab, index 1, is made current, as it holds a required field that is empty.
    EXPECT_EQ(w->TabPanel1()->currentIndex(), 1);
    EXPECT_EQ(Functions().size(), 5);
    EXPECT_TRUE(working->UniqueWebID.isEmpty());

    // Taken: the user is told and may retrieve the list's details instead.
    messages.Clear();
    // Check now answers code 1, so the short name is reported taken and the availability label
    // shows it.
    Reply("le", kCheckTaken);
    QTest::mouseClick(w->BBCheckAvailability(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(MessageTexts()[0].startsWith("Your List Short Name is NOT Available."));
    EXPECT_EQ(w->txtListIDAvailable()->text(), QStringLiteral("Not Available"));
    EXPECT_FALSE(w->txtListIDAvailable()->isHidden());
}

TEST_F(PublisherTest, ReopeningARegisteredListLoadsItsDetailsOnceAndPublishesAChange)
{
    // The list name comes double-escaped; after the XML parse and one more decoding by the window
    // it reads "Tom & Jerry", and custom fields are matched to rows by name regardless of case,
    // "company" to the "Company" row.
    Reply("gd",
        QStringLiteral("<result><listDetails><id>4</id><listName>Tom &amp;amp; Jerry</listName>"
                       "<description>About us</description><listsecret>pw-2</listsecret>"
                       "<websiteURL>https://example.test/</websiteURL><listOwner>Owner</listOwner>"
                       "<ownerEmail>o@example.test</ownerEmail><websiteName>Ex</websiteName>"
                       "<welcomeMessage>Hi there</welcomeMessage></listDetails><customFields>"
                       "<field><fieldName>company</fieldName><doShow>1</doShow><required>1</required>"
                       "<values>TRUE</values><fieldType>checkbox</fieldType></field>"
                       "<field><fieldName>Name</fieldName><doShow>0</doShow><values>Your name</values>"
                       "<fieldType>text</fieldType></field></customFields></result>"));
    Reply("ml", kDone);
    Reply("cf", kDone);
    // The list carries a short name and password, so the publisher treats it as registered.
    wndContactListEditor* editor = OpenEditor(QStringLiteral("abc"), QStringLiteral("pw-1"));
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    // At once: the stored identity, locked, links set, the details asked for.
    EXPECT_EQ(w->txtListShortName()->text(), QStringLiteral("abc"));
    EXPECT_EQ(w->txtListSecret()->text(), QStringLiteral("pw-1"));
    EXPECT_FALSE(w->txtListShortName()->isEnabled());
    EXPECT_FALSE(w->BBCheckAvailability()->isEnabled());
    EXPECT_FALSE(w->TabPanel1()->isEnabled());
    EXPECT_FALSE(w->PBPublish()->isEnabled());
    EXPECT_TRUE(w->txtSubscribeLink()->text().endsWith("/signup/abc/"));
    EXPECT_EQ(w->pStatus(), QStringLiteral("Getting List Details"));
    EXPECT_TRUE(w->PWStatus()->isVisible());

    // The tabs come back on when the load finishes; no message may appear, and only "gd" was sent,
    // with the stored short name and password.
    ASSERT_TRUE(RunUntil([&] { return w->TabPanel1()->isEnabled() && Idle(w); }, 60000));
    EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join("\n").toStdString();
    std::vector<Request> requests = Requests();
    ASSERT_EQ(Functions(), QStringList({ "gd" }));
    EXPECT_EQ(requests[0].Field("l"), "abc");
    EXPECT_EQ(requests[0].Field("lp"), "pw-1");
    EXPECT_TRUE(w->PBPublish()->isEnabled());
    EXPECT_EQ(w->txtListName()->text(), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(w->txtListDescription()->toPlainText(), QStringLiteral("About us"));
    // The password field now shows the service's "pw-2", but the working copy keeps "pw-1" until a
    // publish succeeds.
    EXPECT_EQ(w->txtListSecret()->text(), QStringLiteral("pw-2"));
    EXPECT_EQ(w->txtWelcomeMessage()->toPlainText(), QStringLiteral("Hi there"));
    MegaListbox* l = w->LSTCustomFields();
    EXPECT_TRUE(l->CellCheck(1, 0));
    EXPECT_TRUE(l->CellCheck(1, 4));
    EXPECT_EQ(l->Cell(1, 2), QStringLiteral("checkbox"));
    EXPECT_EQ(l->Cell(1, 3), QStringLiteral("TRUE"));
    // The "TRUE" value of a checkbox row shows as a ticked value cell.
    EXPECT_TRUE(l->CellCheck(1, 3));
    EXPECT_EQ(l->Cell(0, 3), QStringLiteral("Your name"));
    EXPECT_FALSE(l->CellCheck(0, 0));
    // The identity that was in the fields is what the list keeps.
    EXPECT_EQ(working->UniqueWebID, QStringLiteral("abc"));
    EXPECT_EQ(working->WebIDSecret, QStringLiteral("pw-1"));

    // Publish now sends a change, never a short-name check.
    AnswerUpdated(false);
    Type(w->txtListOwner(), QStringLiteral("New Owner"));
    w->TabPanel1()->setCurrentIndex(2);
    Type(w->txtWelcomeMessage(), QString());
    QTest::mouseClick(w->PBPublish(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return updatedShown.size() == 1 && Idle(w); }, 60000));
    requests = Requests();
    ASSERT_EQ(Functions(), QStringList({ "gd", "ml", "cf" }));
    EXPECT_EQ(requests[1].Field("l"), "abc");
    EXPECT_EQ(requests[1].Field("lo"), "New Owner");
    EXPECT_EQ(requests[1].Field("lp"), "pw-2");
    EXPECT_FALSE(requests[1].Has("wm"));
    // The value is sent as the text the service gave, not from the cell's tick.
    EXPECT_EQ(requests[2].Field("value1"), "TRUE"); // text in an editable cell, as the service sent it
    // OK was chosen, so once the browser opener is answered nothing has been opened.
    ASSERT_TRUE(RunUntil(DesktopOpenerStandIn::AllAnswered));
    EXPECT_TRUE(desktop_.Opened().isEmpty());
    // After the change is published, the working copy takes the password that was in the field.
    EXPECT_EQ(working->WebIDSecret, QStringLiteral("pw-2"));
}

TEST_F(PublisherTest, AFailedOpeningLoadLeavesTheWindowUsableButPublishOff)
{
    // The load fails with the service's wrong-password error, which gets its own message.
    Reply("gd", QStringLiteral("<result><error>WrongSecretCode</error></result>"));
    wndContactListEditor* editor = OpenEditor(QStringLiteral("abc"), QStringLiteral("wrong"));
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    EXPECT_TRUE(MessageTexts()[0].startsWith("Could not retrieve list details.\n\nCould not retrieve list details "
                                             "because your list password does not match"));
    // After a failed load the user can edit and retry the retrieve, but Publish stays off, since
    // no details were loaded.
    EXPECT_TRUE(w->TabPanel1()->isEnabled());
    EXPECT_TRUE(w->BBRetrieveDetails()->isEnabled());
    EXPECT_FALSE(w->PBPublish()->isEnabled());

    // A server that cannot be trusted is an error, never a reply.
    messages.Clear();
    // A server whose certificate the configured CA does not vouch for: the request fails as a
    // connection error instead of giving a reply.
    Preferences::SetSubscribeServiceURL(FixtureValue("http", "untrusted_base_url"));
    Type(w->txtListSecret(), QStringLiteral("right"));
    QTest::mouseClick(w->BBRetrieveDetails(), Qt::LeftButton);
    // Retrieve is off while its request runs.
    EXPECT_FALSE(w->BBRetrieveDetails()->isEnabled());
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    EXPECT_TRUE(MessageTexts()[0].startsWith("An error occured while trying to connect to the server"));
    EXPECT_TRUE(w->txtStatus()->isVisible());
    EXPECT_FALSE(w->PBPublish()->isEnabled());
    // The typed password was not stored, as no load succeeded.
    EXPECT_EQ(working->WebIDSecret, QStringLiteral("wrong"));

    // Nor is a password ever sent to a service without TLS.
    messages.Clear();
    // A plain http URL is refused before any request is made, so the message appears at once
    // without waiting and the log gains no entry.
    Preferences::SetSubscribeServiceURL(FixtureValue("http", "base_url"));
    const size_t before = Requests().size();
    QTest::mouseClick(w->BBRetrieveDetails(), Qt::LeftButton);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(MessageTexts()[0].startsWith("The subscription service cannot be reached safely."));
    EXPECT_EQ(Requests().size(), before);
}

TEST_F(PublisherTest, AHostileShortNameFromAFileIsNeverUsed)
{
    // A stored short name with markup and quotes: the window ignores it, leaves the short name
    // empty and editable, and sends no load request.
    wndContactListEditor* editor = OpenEditor(QStringLiteral("x\"><script>alert(1)</script>"), QStringLiteral("pw"));
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->txtListShortName()->isEnabled());
    EXPECT_TRUE(w->txtListShortName()->text().isEmpty());
    EXPECT_TRUE(w->TabPanel1()->isEnabled());
    EXPECT_TRUE(w->pStatus().isEmpty());
    EXPECT_TRUE(w->txtHTMLSnippet()->toPlainText().isEmpty());
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PublisherTest, AListNameWithMarkupGivesASnippetHtmlParsersReadBack)
{
    wndCreateSubscribePage* w = OpenOnAServiceThatAcceptsEverything();
    ASSERT_NE(w, nullptr);
    const QString name = QStringLiteral("News <script>alert(\"x\")</script> & 'quotes' \"here\"");
    // The short name comes from the list name.
    FillDetails(w, name, QString());
    AnswerUpdated(false);
    QTest::mouseClick(w->PBPublish(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return updatedShown.size() == 1 && Idle(w); }, 60000))
        << MessageTexts().join("\n").toStdString();
    const QString shortName = w->txtListShortName()->text();
    // Lowercased, characters other than letters, digits and blanks dropped, and blanks turned to
    // dashes; " & " leaves two blanks, which give "--".
    EXPECT_EQ(shortName, QStringLiteral("news-scriptalertxscript--quotes-here"));

    // python's html.parser finds one IFRAME and one link, both to the
    // subscribe link, the link's text, and nothing else; the list name sent
    // reads back as typed.
    const std::vector<Request> requests = Requests();
    // The three calls of a new list: check, create, custom fields.
    ASSERT_EQ(requests.size(), 3u);
    // The python program reads the snippet and the create call's list name as JSON on its standard
    // input and prints the start tags, the non-blank texts, and the unescaped list name.
    const QByteArray script = R"(
import html, json, sys
from html.parser import HTMLParser
data = json.load(sys.stdin)
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags, self.texts = [], []
    def handle_starttag(self, tag, attrs):
        self.tags.append([tag, dict(attrs)])
    def handle_data(self, d):
        if d.strip():
            self.texts.append(d)
p = P()
p.feed(data["snippet"])
p.close()
print(json.dumps({"tags": p.tags, "texts": p.texts, "ln": html.unescape(data["ln"])}))
)";
    QJsonObject in;
    in["snippet"] = w->txtHTMLSnippet()->toPlainText();
    in["ln"] = requests[1].Field("ln");
    QByteArray out;
    QByteArray err;
    // python3 runs with a 60-second limit and the JSON on its standard input; its error output is
    // shown if it fails.
    ASSERT_EQ(RunProgram("/usr/bin/python3", { "-c", QString::fromUtf8(script) }, &out, &err, 60000,
                  QJsonDocument(in).toJson()),
        0)
        << err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    const QString link = w->txtSubscribeLink()->text();
    const QJsonArray tags = result["tags"].toArray();
    // Only the IFRAME and the link start tags, both pointing at the subscribe link, so none of the
    // list name's markup got into the snippet.
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0].toArray()[0].toString(), "iframe");
    EXPECT_EQ(tags[0].toArray()[1].toObject()["src"].toString(), link);
    EXPECT_EQ(tags[0].toArray()[1].toObject()["scrolling"].toString(), "no");
    EXPECT_EQ(tags[1].toArray()[0].toString(), "a");
    EXPECT_EQ(tags[1].toArray()[1].toObject()["href"].toString(), link);
    EXPECT_EQ(result["texts"].toArray(), QJsonArray({ "Click here to subscribe" }));
    // The escaped list name sent to the service unescapes to exactly what was typed.
    EXPECT_EQ(result["ln"].toString(), name);
}

TEST_F(PublisherTest, KeyboardOrderReturnAndTheTypeMenu)
{
    wndCreateSubscribePage* w = OpenOnAServiceThatAcceptsEverything();
    ASSERT_NE(w, nullptr);
    // Tab walks the List Details page's fields; the small buttons are skipped.
    w->txtListName()->setFocus();
    QStringList order;
    // Four Tab presses from the list name reach the description, skipping the eye and other small
    // buttons.
    for (int i = 0; i < 4; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({ "txtListName", "txtListShortName", "txtListSecret", "txtListDescription" }));

    // The type menu: dismissed, nothing changes; checkbox and back to text
    // make the value cell a check box and then editable text again, keeping
    // its text; a menu keeps a value already there.
    MegaListbox* l = w->LSTCustomFields();
    // Text is put in the value cell to show which type changes keep it.
    l->SetCell(0, 3, QStringLiteral("kept"));
    // A dismissed menu leaves the type as "Text"; option 2 turns the value cell into a check box
    // (type 2), and option 0 brings back editable text (type 3) with the text "kept" intact.
    PickType(w, 0, -1);
    EXPECT_EQ(l->Cell(0, 2), QStringLiteral("Text"));
    PickType(w, 0, 2);
    EXPECT_EQ(l->CellType(0, 3), 2);
    PickType(w, 0, 0);
    EXPECT_EQ(l->Cell(0, 2), QStringLiteral("text"));
    EXPECT_EQ(l->CellType(0, 3), 3);
    EXPECT_EQ(l->Cell(0, 3), QStringLiteral("kept"));
    // Option 3, a menu, keeps the value already there instead of putting in its default options.
    PickType(w, 0, 3);
    EXPECT_EQ(l->Cell(0, 3), QStringLiteral("kept"));
    // A heading click never sorts.
    const QString first = l->Cell(0, 1);
    // The click lands five pixels into the Field Name heading; the first row must stay where it
    // was.
    QTest::mouseClick(l->header()->viewport(), Qt::LeftButton, {},
        QPoint(l->header()->sectionViewportPosition(1) + 5, l->header()->height() / 2));
    EXPECT_EQ(l->Cell(0, 1), first);

    // Return presses Publish: with everything filled, the list is published.
    FillDetails(w, QStringLiteral("Keyboard List"), QStringLiteral("kbd"));
    AnswerUpdated(false);
    w->txtListName()->setFocus();
    // Return in a text field activates Publish, the default button, which runs the full check,
    // create and custom fields sequence.
    QTest::keyClick(w->txtListName(), Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return updatedShown.size() == 1 && Idle(w); }, 60000))
        << MessageTexts().join("\n").toStdString();
    EXPECT_EQ(Functions(), QStringList({ "le", "c", "cf" }));
    EXPECT_EQ(working->UniqueWebID, QStringLiteral("kbd"));
}

TEST_F(PublisherTest, AnUnreachableServiceIsReportedWithItsErrorText)
{
    wndContactListEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    // A host name that cannot be found.
    Preferences::SetSubscribeServiceURL(QStringLiteral("https://no-such-host.invalid"));
    Type(w->txtListShortName(), QStringLiteral("abc"));
    QTest::mouseClick(w->BBCheckAvailability(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    const QString text = mServer::ErrorText(HTTPSocketVRX::kNameResolutionError);
    EXPECT_EQ(MessageTexts(),
        QStringList(
            { "An error occured while trying to connect to the server to get your mailing list details.\n\n" + text }));
    EXPECT_EQ(w->txtStatus()->text(), text);
    EXPECT_TRUE(w->txtStatus()->isVisible());
    // The availability label stays hidden, as no answer was ever received.
    EXPECT_FALSE(w->txtListIDAvailable()->isVisible());
}

TEST_F(PublisherTest, AnOversizedReplyIsRefusedAndItsWholeErrorShown)
{
    // Far more than any reply of the service: refused as soon as its length
    // is known, and the error is readable to its end.
    Reply("le", QString(int(SubscribeService::kMaximumReplyBytes) + 1, QLatin1Char('x')));
    wndContactListEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    Type(w->txtListShortName(), QStringLiteral("abc"));
    QTest::mouseClick(w->BBCheckAvailability(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !messages.Messages().empty() && Idle(w); }, 60000));
    QLabel* status = w->txtStatus();
    EXPECT_TRUE(status->text().endsWith("The reply of localhost is too large.")) << status->text().toStdString();
    EXPECT_TRUE(MessageTexts()[0].endsWith(status->text())) << MessageTexts()[0].toStdString();
    EXPECT_TRUE(status->isVisible());
    // The long error wraps and is given its full height, inside the content area and clear of the
    // Close button.
    EXPECT_TRUE(status->wordWrap());
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
    EXPECT_TRUE(w->centralWidget()->rect().contains(status->geometry()));
    EXPECT_FALSE(status->geometry().intersects(w->PBCancel()->geometry()));
    EXPECT_FALSE(w->txtListIDAvailable()->isVisible());
}

TEST_F(PublisherTest, ARegisteredListIsNeverLoadedFromAServiceWithoutTLS)
{
    Reply("gd", QStringLiteral("<result><listDetails><listName>N</listName></listDetails></result>"));
    // The service URL uses plain http, so opening a registered list must not ask for its details.
    Preferences::SetSubscribeServiceURL(FixtureValue("http", "base_url") + QStringLiteral("/forms/") + service_);
    wndContactListEditor* editor = OpenEditor(QStringLiteral("abc"), QStringLiteral("pw"));
    ASSERT_NE(editor, nullptr);
    wndCreateSubscribePage* w = OpenPublisher(editor);
    ASSERT_NE(w, nullptr);
    // The refusal appears while the window opens, before any waiting, and the wheel never shows.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(MessageTexts()[0].startsWith("The subscription service cannot be reached safely."));
    EXPECT_TRUE(w->TabPanel1()->isEnabled());
    EXPECT_TRUE(w->BBRetrieveDetails()->isEnabled());
    EXPECT_FALSE(w->PBPublish()->isEnabled());
    EXPECT_FALSE(w->PWStatus()->isVisible());
    // Nothing reached the server, so the stored password was never sent.
    EXPECT_TRUE(Requests().empty());
}

} // namespace
} // namespace qv::test
