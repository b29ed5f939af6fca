// Mailings started from the document window as the user starts them (Send
// Now, then Send All in the sender), read back from the test SMTP servers:
// what the author sees and chooses is what is sent, and a password goes to
// its own account's server only.
#include "../send/gui/SenderTestSupport.h"
#include "ComposeTestSupport.h"
#include "compose/ccSendMail.h"
#include "compose/wndSetTextSize.h"
#include "filters/gui/EnhancedPopup.h"
#include "framework/net/ReceivedMessage.h"
#include "settings/SecretStore.h"
#include "support/UserInput.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace qv;
using namespace qv::test;

namespace
{

class Mailing : public ComposeTest
{
protected:
    void SetUp() override
    {
        const QString bus = FixtureValue(QStringLiteral("keyring"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_FALSE(bus.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
        SecretStore::Instance().ResetForTests();
        ComposeTest::SetUp();
        marker = NewMarker();
    }

    // A document that mails its local list "Walkers" through the test
    // server: one contact per first name, addressed "<name>-<marker>@…".
    MailingDocument Document(const QStringList& firstNames)
    {
        MailingDocument d;
        d.popFormat = 0;
        d.txtSubject = QStringLiteral("Walk on Sunday");
        d.bodyPlainText = QStringLiteral("Dear [--To:FirstName--],\nsee you there.\n");
        d.txtFromEmail = QStringLiteral("club@example.test");
        d.txtFromName = QStringLiteral("Riverside Walking Club");
        d.cmbSMTPServer = QStringLiteral("localhost");
        d.txtSMTPPort = SmtpValue("notls_port");
        d.popSSLMode = QStringLiteral("No encryption");
        d.txtQueueSize = QStringLiteral("0");
        d.txtSendLimit = QStringLiteral("0");
        d.txtFirstRecipient = QStringLiteral("1");
        d.chkEndOfList = true;
        ContactListRef list = ContactList::Create();
        list->Name = QStringLiteral("Walkers");
        for (const QString& name : firstNames) {
            QVBContactRef c = QVBContact::Create();
            c->SetFirstName(name);
            c->SetEMailAddress(name.toLower() + QLatin1Char('-') + marker + QStringLiteral("@example.test"));
            c->SetStatus(QStringLiteral("OK"));
            list->MyContacts().Append(c);
        }
        list->UniqueID = d.generateNewContactListUID();
        d.xContactLists.push_back(list);
        d.txtHeaderTo = QStringLiteral("Local:Walkers");
        return d;
    }

    wndMain* OpenSaved(MailingDocument& d, const QString& name)
    {
        FolderItem file(home.File(name));
        EXPECT_TRUE(d.SaveDocument(file));
        return Open(file);
    }

    // Send Now, then Send All in the sender that opens; true once the
    // mailing has ended and the sender closed.
    bool SendAll(wndMain* w)
    {
        if (!Choose(QStringLiteral("MessageSendNow")))
            return false;
        QPointer<wndSendProgress> sender = qobject_cast<wndSendProgress*>(w->SenderWindow());
        if (!sender)
            return false;
        sender->btnSendAll()->click();
        return RunUntil([&] { return sender.isNull(); }, 120000);
    }

    // The first names the stored messages of this test were sent to.
    QStringList MailedNames() const
    {
        QStringList names;
        for (const Stored& s : StoredFor(marker))
            for (const QString& to : s.envelope.value(QStringLiteral("rcpt_tos")).toVariant().toStringList())
                names << to.section(QLatin1Char('-'), 0, 0);
        names.sort();
        return names;
    }

    QString marker;
};

// One AUTH attempt a test server saw: on which port, with which user name
// and password.
struct AuthAttempt {
    int port = 0;
    QString login;
    QString password;
    friend bool operator==(const AuthAttempt&, const AuthAttempt&) = default;
};

std::ostream& operator<<(std::ostream& out, const AuthAttempt& a)
{
    return out << a.port << " " << a.login.toStdString() << " \"" << a.password.toStdString() << "\"";
}

// The AUTH attempts of user names holding marker, in the order the servers
// saw them.
std::vector<AuthAttempt> AuthAttemptsOf(const QString& marker)
{
    std::vector<AuthAttempt> attempts;
    QFile log(SmtpValue("auth_log"));
    if (!log.open(QIODevice::ReadOnly))
        return attempts;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString login = o.value(QStringLiteral("login")).toString();
        if (login.contains(marker))
            attempts.push_back(
                { o.value(QStringLiteral("port")).toInt(), login, o.value(QStringLiteral("password")).toString() });
    }
    return attempts;
}

// Replaces the text of field as the user does: select all, delete, type.
void TypeOver(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

filterCompareRef FirstNameFilter(const QString& filterName, const QString& firstName)
{
    auto f = std::make_shared<filterCompare>();
    f->filterName = filterName;
    f->addFilter({ QStringLiteral("First Name"), firstName, filterCompare::kIsEqualTo });
    return f;
}

// The heights of the runs of rows of image that hold ink (dark pixels), top
// to bottom: one per line of text.
std::vector<int> InkLineHeights(const QImage& image)
{
    std::vector<int> heights;
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink) {
            ++run;
        } else if (run > 0) {
            heights.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        heights.push_back(run);
    return heights;
}

} // namespace

// Styled text, one line without a size of its own and one set to 24 with
// the Set Text Size sheet: the HTML part the server received, shown at the
// editor's resolution, draws each line as tall as the editor drew it.
TEST_F(Mailing, StyledTextArrivesAtTheSizeTheEditorShowed)
{
    MailingDocument d = Document({ QStringLiteral("Ann") });
    d.popFormat = 2;
    wndMain* w = OpenSaved(d, QStringLiteral("styled.qvb"));
    ClickThroughWindow(w->txtWYSIWYG->viewport(), QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return w->xFocusControl == w->txtWYSIWYG; }));
    QTest::keyClicks(w->txtWYSIWYG, QStringLiteral("Hello"));
    QTest::keyClick(w->txtWYSIWYG, Qt::Key_Return);
    QTest::keyClicks(w->txtWYSIWYG, QStringLiteral("Hill"));
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w->txtWYSIWYG, Qt::Key_Left, Qt::ShiftModifier);
    w->FormatTextSize();
    auto* sheet = qobject_cast<wndSetTextSize*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    sheet->txtSize->setText(QStringLiteral("24"));
    sheet->btnSet->click();

    // What the editor shows, without caret or selection.
    QTextCursor end = w->txtWYSIWYG->textCursor();
    end.clearSelection();
    w->txtWYSIWYG->setTextCursor(end);
    w->txtSubject->setFocus();
    ASSERT_TRUE(RunUntil([&] { return !w->txtWYSIWYG->hasFocus(); }));
    const std::vector<int> shown = InkLineHeights(w->txtWYSIWYG->viewport()->grab().toImage());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GT(shown[1], shown[0]);

    ASSERT_TRUE(SendAll(w)) << (messages.Messages().empty() ? "" : messages.Messages().back().message.toStdString());
    const std::vector<Stored> stored = StoredFor(marker);
    ASSERT_EQ(stored.size(), 1u);
    const QString html = ReceivedMessage::Parse(stored[0].source).BodyHTML;
    ASSERT_FALSE(html.isEmpty());

    // The reader's default font is the editor's family; sizes come from the
    // message.
    QTextBrowser reader;
    QFont family = w->txtWYSIWYG->font();
    family.setPixelSize(50);
    reader.setFont(family);
    reader.resize(w->txtWYSIWYG->size());
    reader.setHtml(html);
    reader.show();
    ASSERT_EQ(reader.logicalDpiY(), w->txtWYSIWYG->logicalDpiY());
    const std::vector<int> received = InkLineHeights(reader.viewport()->grab().toImage());
    ASSERT_EQ(received.size(), 2u) << html.toStdString();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(received[i], shown[i], 1) << "line " << i << "\n" << html.toStdString();
}

// A password belongs to its server, port and user. The document's account
// is alice on server A; the keyring also holds alice's password for server
// B, whose account the user's mail program offers in the server box. After
// each change of the account on the Send Mail page, typed or chosen, a
// mailing gives the server the password kept for the account now named, or
// none: server B never gets A's, nor A B's. Saving then keeps each
// account's password under its own account.
TEST_F(Mailing, EachServerGetsOnlyThePasswordOfItsOwnAccount)
{
    const QString portA = SmtpValue("notls_port");
    const QString portB = SmtpValue("port");
    const QString host = SmtpValue("host");
    const QString alice = QStringLiteral("alice-") + marker;
    const QString bob = QStringLiteral("bob-") + marker;
    const QString secretA = QStringLiteral("secretA-") + marker;
    const QString secretB = QStringLiteral("secretB-") + marker;
    SecretStore& store = SecretStore::Instance();
    const QString keyA = SecretStore::SMTPKey(host, portA.toInt(), alice);
    const QString keyB = SecretStore::SMTPKey(host, portB.toInt(), alice);
    ASSERT_TRUE(store.Write(keyB, secretB));
    const QString tb = home.Path() + QStringLiteral("/.thunderbird");
    QDir().mkpath(tb + QStringLiteral("/p.default"));
    WriteAll(tb + QStringLiteral("/profiles.ini"), "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n");
    WriteAll(tb + QStringLiteral("/p.default/prefs.js"),
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"" + host.toUtf8()
            + "\");\n"
              "user_pref(\"mail.smtpserver.smtp1.port\", "
            + portB.toUtf8()
            + ");\n"
              "user_pref(\"mail.smtpserver.smtp1.username\", \""
            + alice.toUtf8()
            + "\");\n"
              "user_pref(\"mail.smtpservers\", \"smtp1\");\n");

    MailingDocument d = Document({ QStringLiteral("Ann") });
    d.cmbSMTPServer = host;
    d.txtSMTPPort = portA;
    d.txtSMTPUsername = alice;
    d.txtSMTPPassword = secretA;
    wndMain* w = OpenSaved(d, QStringLiteral("account.qvb"));
    w->ToolbarHandleClick(QStringLiteral("TBSendMail"));
    ccSendMail* page = w->mySendMail;
    ASSERT_EQ(page->cmbSMTPServer()->count(), 1);
    EXPECT_EQ(page->txtSMTPPassword()->text(), secretA);

    struct Step {
        const char* change;
        std::function<void()> edit;
        AuthAttempt received;
    };
    const Step steps[] = {
        { "as opened", [] {}, { portA.toInt(), alice, secretA } },
        { "B's port typed", [&] { TypeOver(page->txtSMTPPort(), portB); }, { portB.toInt(), alice, secretB } },
        { "A's port typed again", [&] { TypeOver(page->txtSMTPPort(), portA); }, { portA.toInt(), alice, secretA } },
        { "another user typed", [&] { TypeOver(page->txtSMTPUsername(), bob); }, { portA.toInt(), bob, QString() } },
        { "another server name typed, the user typed again",
            [&] {
                TypeOver(page->cmbSMTPServer()->lineEdit(), QStringLiteral("localhost"));
                TypeOver(page->txtSMTPUsername(), alice);
            },
            { portA.toInt(), alice, QString() } },
        { "a password typed, then B's account chosen",
            [&] {
                TypeOver(page->txtSMTPPassword(), QStringLiteral("typed-") + marker);
                ASSERT_TRUE(ChooseComboRow(page->cmbSMTPServer(), 0));
            },
            { portB.toInt(), alice, secretB } },
    };
    // The question before a password goes out unencrypted comes once per
    // server, port and user.
    QSet<QString> asked;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.edit();
        const size_t before = AuthAttemptsOf(marker).size();
        const QString account
            = page->cmbSMTPServer()->currentText() + page->txtSMTPPort()->text() + page->txtSMTPUsername()->text();
        if (!asked.contains(account)) {
            asked.insert(account);
            WhenModalShows<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); },
                [](QMessageBox* box) { return box->text().contains(QStringLiteral("is not encrypted")); });
        }
        // The document window is active again once the last sender closed.
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(Choose(QStringLiteral("MessageSendNow")));
        QPointer<wndSendProgress> sender = qobject_cast<wndSendProgress*>(w->SenderWindow());
        ASSERT_TRUE(sender);
        sender->btnSendAll()->click();
        // The server refuses these logins: the mailing stops there.
        ASSERT_TRUE(RunUntil([&] {
            return AuthAttemptsOf(marker).size() > before && sender->btnSendAll()->isEnabled()
                && !sender->btnCancel()->text().contains(QStringLiteral("Stop"));
        }));
        const std::vector<AuthAttempt> attempts = AuthAttemptsOf(marker);
        ASSERT_EQ(attempts.size(), before + 1);
        EXPECT_EQ(attempts.back(), step.received);
        sender->btnCancel()->click();
        ASSERT_TRUE(RunUntil([&] { return sender.isNull(); }));
    }

    // Saved with B's account chosen: each account keeps its own password.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(Choose(QStringLiteral("FileSave")));
    store.ResetForTests();
    EXPECT_EQ(store.Read(keyA), std::optional<QString>(secretA));
    EXPECT_EQ(store.Read(keyB), std::optional<QString>(secretB));
    const QByteArray file = ReadAll(home.File(QStringLiteral("account.qvb")));
    for (const QString& secret : { secretA, secretB })
        EXPECT_FALSE(file.contains(secret.toUtf8()));
    store.Remove(keyA);
    store.Remove(keyB);
}

// Two filters of one name in a document written elsewhere: each gets a name
// of its own when the document opens, and the one chosen and counted is the
// one mailed.
TEST_F(Mailing, TheFilterCountedIsTheFilterMailed)
{
    MailingDocument d = Document({ QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Bob"),
        QStringLiteral("Cy"), QStringLiteral("Bob") });
    d.filters = { FirstNameFilter(QStringLiteral("Walkers"), QStringLiteral("Ann")),
        FirstNameFilter(QStringLiteral("Walkers"), QStringLiteral("Bob")) };
    d.selectedFilter = QStringLiteral("Walkers");
    wndMain* w = OpenSaved(d, QStringLiteral("filters.qvb"));
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_TRUE(messages.Messages().back().message.contains(QStringLiteral("\"Walkers\" is now \"Walkers (2)\"")))
        << messages.Messages().back().message.toStdString();
    messages.Clear();

    // The user picks the second filter with the keys and reads its count.
    w->ToolbarHandleClick(QStringLiteral("TBSendMail"));
    EnhancedPopup* filters = w->mySendMail->popFilters();
    EXPECT_EQ(filters->currentText(), QStringLiteral("Walkers"));
    filters->setFocus();
    QTest::keyClick(filters, Qt::Key_Down);
    ASSERT_EQ(filters->currentText(), QStringLiteral("Walkers (2)"));
    ASSERT_TRUE(RunUntil([&] { return w->mySendMail->txtFilterCount()->text().endsWith(QStringLiteral("filter.")); }));
    EXPECT_EQ(w->mySendMail->txtFilterCount()->text(), QStringLiteral("3 of 5 contacts match this filter."));

    ASSERT_TRUE(SendAll(w)) << (messages.Messages().empty() ? "" : messages.Messages().back().message.toStdString());
    EXPECT_EQ(MailedNames(), (QStringList { QStringLiteral("bob"), QStringLiteral("bob"), QStringLiteral("bob") }));

    // Saved and opened again, the choice is still that filter.
    QApplication::setActiveWindow(w);
    saveAs = FolderItem(home.File(QStringLiteral("filters-again.qvb")));
    ASSERT_TRUE(Choose(QStringLiteral("FileSaveAs")));
    messages.Clear();
    wndMain* again = Open(saveAs);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(again->mySendMail->popFilters()->currentText(), QStringLiteral("Walkers (2)"));
    EXPECT_EQ(again->Document().SelectedFilter()->filterName, QStringLiteral("Walkers (2)"));
}
