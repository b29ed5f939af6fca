// The mailbox checker over a contact list editor: its settings page, its
// rule lists, and real checks of mailboxes on the dovecot test server.
#include "../lists/ListEditorTestSupport.h"
#include "framework/net/POP3SecureSocket.h"
#include "lists/wndContactListEditor.h"
#include "mailbox/InstallMailboxChecker.h"
#include "mailbox/wndMailboxViewer.h"
#include "model/ContactListSnapshot.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "support/PortTypings.h"
#include "ui/base/ListEditorHost.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace qv::test
{
namespace
{

const QString kDisconnected = QStringLiteral("\n\nYou will now be disconnected.");

QList<QSslCertificate> TestCA() { return QSslCertificate::fromPath(FixtureValue("ca", "ca_cert")); }

QString UniqueUser(const char* name)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

// A mailbox of the test's own on the dovecot fixture; message i is number
// i + 1.
void MakeMailbox(const QString& user, const std::vector<QByteArray>& messages)
{
    const QString home = FixtureValue("pop3", "home_root") + "/" + user;
    const QString maildir = home + "/Maildir";
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QDir(maildir).removeRecursively();
    for (const QString& d : { home, maildir, maildir + "/new", maildir + "/cur", maildir + "/tmp" }) {
        QDir().mkpath(d);
        QFile::setPermissions(d, all);
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        const QString path = QStringLiteral("%1/new/%2.m%3.localhost").arg(maildir).arg(1800000000 + i).arg(i);
        WriteAll(path, messages[i]);
        QFile::setPermissions(path, all & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    }
}

QByteArray Crlf(const QByteArray& text)
{
    QByteArray bytes = text;
    bytes.replace("\n", "\r\n");
    return bytes;
}

// The number of messages a fresh session lists.
int CountMessages(const QString& user)
{
    POP3SecureSocket s;
    s.Address = FixtureValue("pop3", "host");
    s.Port = FixtureValue("pop3", "tls_port").toInt();
    s.Secure = true;
    s.username = user;
    s.password = FixtureValue("pop3", "password");
    s.AddCACertificates(TestCA());
    int count = -1;
    bool ended = false;
    QObject::connect(&s, &POP3SecureSocket::LoginSuccessful, [&] { s.ListMessages(); });
    QObject::connect(&s, &POP3SecureSocket::ListReceived, [&](const QString& data) {
        count = static_cast<int>(data.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size()) - 2;
        s.DisconnectFromServer();
    });
    QObject::connect(&s, &POP3SecureSocket::ServerError, [&](int, const QString&, int) { ended = true; });
    QObject::connect(&s, &POP3SecureSocket::Disconnected, [&] { ended = true; });
    s.Connect();
    RunUntil([&] { return ended; }, 120000);
    return count;
}

class MailboxViewerTest : public ListEditorTest
{
protected:
    void SetUp() override
    {
        ListEditorTest::SetUp();
        modGlobals::LoadProgramSettings();
        InstallMailboxChecker();
        wndMailboxViewer::ResetPlainTextConfirmations();
        wndMailboxViewer::ConfirmPlainTextLogin() = [this](const QString& server) {
            plainAsked << server;
            return plainAnswer;
        };
    }
    void TearDown() override
    {
        wndMailboxViewer::ConfirmPlainTextLogin() = nullptr;
        ResetListEditorWindowOpeners();
        ListEditorTest::TearDown();
    }

    // A document with the local list "Readers" of these addresses (one
    // contact each, in order) and its editor.
    wndContactListEditor* OpenEditor(const QStringList& addresses)
    {
        doc = Open();
        ContactListRef l = ContactList::Create();
        l->Name = QStringLiteral("Readers");
        l->UniqueID = doc->generateNewContactListUID();
        for (const QString& a : addresses) {
            QVBContactRef c = QVBContact::Create();
            c->SetUniqueID(l->generateNewContactUID());
            c->SetEMailAddress(a);
            c->SetStatus(u"OK");
            l->MyContacts().Append(c);
        }
        doc->xContactLists().push_back(l);
        doc->reloadLocalLists();
        doc->lstLocalLists->SetListIndex(0);
        doc->SetWindowModifiedVRX(false);
        return EditSelectedList<wndContactListEditor>();
    }

    // The checker the editor opens through the installed opener.
    wndMailboxViewer* OpenChecker(wndContactListEditor* editor)
    {
        if (!OpenMailboxChecker(*editor))
            return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<wndMailboxViewer*>(w); v && v->wParent == editor && !v->bClosedForSure)
                return v;
        for (QObject* o : editor->children())
            if (auto* v = qobject_cast<wndMailboxViewer*>(o); v && !v->bClosedForSure)
                return v;
        return nullptr;
    }

    // Fills the account fields as the user types them.
    static void Account(wndMailboxViewer* w, const QString& user, const QString& password, bool secure = true)
    {
        auto type = [](TextFieldUndo* f, const QString& text) {
            f->selectAll();
            QTest::keyClick(f, Qt::Key_Delete);
            QTest::keyClicks(f, text);
        };
        type(w->txtUsername(), user);
        type(w->txtPassword(), password);
        type(w->txtServer(), FixtureValue("pop3", "host"));
        type(w->txtPort(), FixtureValue("pop3", secure ? "tls_port" : "port"));
        w->popSSLMode()->setCurrentIndex(secure ? 4 : 0);
    }

    // A checker over the editor for the test's own mailbox user on the
    // dovecot fixture, over TLS.
    wndMailboxViewer* CheckerForMailbox(wndContactListEditor* editor, const QString& user)
    {
        wndMailboxViewer* w = editor ? OpenChecker(editor) : nullptr;
        if (w) {
            w->sktPOP3()->AddCACertificates(TestCA());
            Account(w, user, FixtureValue("pop3", "password"));
        }
        return w;
    }

    // The statuses of the editor's working list, in order.
    static QStringList Statuses(const wndContactListEditor* editor)
    {
        const RecordArray<QVBContact>& contacts = editor->TempContactList->MyContacts();
        QStringList statuses;
        for (int i = 0; i < contacts.Count(); ++i)
            statuses << contacts[i]->StatusView().toString();
        return statuses;
    }

    // A checker over the three contacts first@, second@ and third@example.test
    // for a test server of its own on port (in the clear), removing bounces.
    wndMailboxViewer* CheckerForServer(quint16 port)
    {
        wndContactListEditor* editor = OpenEditor({ QStringLiteral("first@example.test"),
            QStringLiteral("second@example.test"), QStringLiteral("third@example.test") });
        wndMailboxViewer* w = editor ? OpenChecker(editor) : nullptr;
        if (!w)
            return nullptr;
        Account(w, QStringLiteral("user"), QStringLiteral("secret"), false);
        w->txtPort()->setText(QString::number(port));
        if (!w->chkRemoveBounceMsgs()->isChecked())
            QTest::mouseClick(w->chkRemoveBounceMsgs(), Qt::LeftButton);
        return w;
    }

    // Presses Check and waits until the window is idle again.
    bool RunCheck(wndMailboxViewer* w)
    {
        QTest::mouseClick(w->btnCheck(), Qt::LeftButton);
        return RunUntil([w] { return w->btnCheck()->isEnabled() && w->tabMailboxViewer()->isEnabled(); }, 180000);
    }

    static QStringList Row(ListBoxStriped* list, int row)
    {
        QStringList cells;
        for (int c = 0; c < list->ColumnCount(); ++c)
            cells << list->Cell(row, c);
        return cells;
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest& m : messages.Messages())
            texts << m.message;
        return texts;
    }

    QStringList plainAsked;
    bool plainAnswer = true;
};

TEST_F(MailboxViewerTest, OpensOverItsEditorWithTheDesignedLayout)
{
    wndContactListEditor* editor = OpenEditor({ QStringLiteral("a@example.com") });
    ASSERT_NE(editor, nullptr);
    wndMailboxViewer* w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Mailbox Checker for Readers"));
    EXPECT_EQ(w->wParent, editor);
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->centralWidget()->minimumSize(), QSize(415, 400));
    QTabWidget* tabs = w->tabMailboxViewer();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("POP3 Settings"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Matching"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Mailbox Viewer"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(w->arwBusy()->isVisible());
    EXPECT_FALSE(w->lblStatus()->isVisible());
    EXPECT_FALSE(w->cvsBounceMatchDelete()->isEnabled());
    EXPECT_FALSE(w->cvsUnsubMatchDelete()->isEnabled());
    EXPECT_FALSE(w->txtRawMessage()->isEnabled());
    EXPECT_TRUE(w->txtRawMessage()->isReadOnly());
    EXPECT_FALSE(w->txtRawMessage()->acceptRichText());
    EXPECT_EQ(w->txtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->btnCancel()->text(), QStringLiteral("Done"));
    EXPECT_TRUE(w->btnCheck()->isDefault());
    QStringList rows;
    for (int i = 0; i < w->popSSLMode()->count(); ++i)
        rows << w->popSSLMode()->itemText(i);
    EXPECT_EQ(rows,
        QStringList({ "No encryption", "Security Socket Layer (v2)", "SSLv3 with SSLv2 compatibility",
            "Security Socket Layer (v3)", "Transport Layer Security (v1)" }));
    EXPECT_EQ(w->lblInfo(1)->text(), QStringLiteral("Username:"));
    EXPECT_EQ(w->lstMessages()->Heading(3), QStringLiteral("Matched E-Mail"));
    // The defaults of a fresh settings file: 110, flag on, remove off.
    EXPECT_EQ(w->txtPort()->text(), QStringLiteral("110"));
    EXPECT_TRUE(w->chkFlagBouncedRecipsInList()->isChecked());
    EXPECT_FALSE(w->chkRemoveBounceMsgs()->isChecked());
    EXPECT_FALSE(w->chkRemoveBounceOnlyIfExist()->isEnabled());
    EXPECT_EQ(w->lstMatchBounce()->RowCount(), 6);
    EXPECT_EQ(w->lstMatchUnsubscribe()->RowCount(), 6);

    // Growing the window stretches the fields and the tabs and moves the
    // buttons; the port field and the rule lists stay.
    const QRect user = w->txtUsername()->geometry();
    const QRect port = w->txtPort()->geometry();
    const QRect check = w->btnCheck()->geometry();
    const QRect rules = w->lstMatchBounce()->geometry();
    w->resize(w->width() + 100, w->height() + 50);
    ASSERT_TRUE(RunUntil([&] { return w->btnCheck()->geometry() != check; }));
    EXPECT_EQ(w->txtUsername()->geometry().width(), user.width() + 100);
    EXPECT_EQ(w->txtPort()->geometry(), port);
    EXPECT_EQ(w->btnCheck()->geometry().topLeft(), check.topLeft() + QPoint(100, 50));
    EXPECT_EQ(w->lstMatchBounce()->geometry(), rules);

    // Escape presses Done; closing the editor closes its checker first.
    QPointer<wndMailboxViewer> second = OpenChecker(editor);
    ASSERT_TRUE(second);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->bClosedForSure);
    editor->close();
    EXPECT_TRUE(!second || second->bClosedForSure);
}

TEST_F(MailboxViewerTest, SettingsAreWrittenThroughAsTheUserEditsThem)
{
    modGlobals::MailBoxRemoveBounceMsgs = true;
    modGlobals::MailBoxRemoveUnsubMsgs = false;
    modGlobals::MailBoxEncryption = QStringLiteral("TRANSPORT layer security (v1)");
    modGlobals::MailBoxServer = QStringLiteral("pop.example.com");
    wndContactListEditor* editor = OpenEditor({});
    wndMailboxViewer* w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    // Filling the page wrote nothing back.
    EXPECT_EQ(modGlobals::MailBoxEncryption, QStringLiteral("TRANSPORT layer security (v1)"));
    EXPECT_EQ(w->popSSLMode()->currentIndex(), 4);
    EXPECT_TRUE(w->chkRemoveBounceOnlyIfExist()->isEnabled());
    EXPECT_FALSE(w->chkRemoveUnsubsOnlyIfExist()->isEnabled());
    EXPECT_EQ(w->txtServer()->text(), QStringLiteral("pop.example.com"));

    // The port takes what every port field takes, and is stored as the user
    // types: a text that names no port keeps the last one.
    TextFieldUndo* port = w->txtPort();
    port->selectAll();
    QTest::keyClick(port, Qt::Key_Delete);
    EXPECT_EQ(modGlobals::MailBoxPort, 110); // an empty field is no port
    std::vector<int> seen;
    for (const char* key : { "9", "x", "9", "5" }) {
        QTest::keyClicks(port, QString::fromLatin1(key));
        seen.push_back(modGlobals::MailBoxPort);
    }
    EXPECT_EQ(seen, std::vector<int>({ 9, 9, 99, 995 }));
    int stored = modGlobals::MailBoxPort;
    for (const PortTyping& p : PortTypings()) {
        port->selectAll();
        QTest::keyClick(port, Qt::Key_Delete);
        QTest::keyClicks(port, QString::fromLatin1(p.typed));
        EXPECT_EQ(port->text(), QString::fromLatin1(p.shown)) << p.typed;
        stored = p.port != 0 ? p.port : stored;
        EXPECT_EQ(modGlobals::MailBoxPort, stored) << p.typed;
    }

    QTest::keyClicks(w->txtUsername(), QStringLiteral("jo"));
    EXPECT_EQ(modGlobals::MailBoxUsername, QStringLiteral("jo"));
    QTest::keyClicks(w->txtPassword(), QStringLiteral("s3"));
    EXPECT_EQ(modGlobals::MailBoxPassword, QStringLiteral("s3"));
    QTest::mouseClick(w->chkRemoveUnsubMsgs(), Qt::LeftButton);
    EXPECT_TRUE(modGlobals::MailBoxRemoveUnsubMsgs);
    EXPECT_TRUE(w->chkRemoveUnsubsOnlyIfExist()->isEnabled());
    QTest::mouseClick(w->chkFlagUnsubRecipientsInList(), Qt::LeftButton);
    EXPECT_FALSE(modGlobals::MailBoxFlagUnsubRecips);
    w->popSSLMode()->setCurrentIndex(0);
    EXPECT_EQ(modGlobals::MailBoxEncryption, QStringLiteral("No encryption"));

    // A check does not start on a text that names no port.
    Account(w, QStringLiteral("nobody"), QStringLiteral("x"));
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("0"));
    messages.Clear();
    QTest::mouseClick(w->btnCheck(), Qt::LeftButton);
    EXPECT_TRUE(w->btnCheck()->isEnabled());
    EXPECT_EQ(MessageTexts(), QStringList({ "The port must be a number from 1 to 65535." }));
}

TEST_F(MailboxViewerTest, RuleListsAreEditedAndWrittenBackByDone)
{
    modGlobals::MailboxBounceMatches = { { "MAILER-DAEMON", "Sender" }, { "failure", "" }, { "odd", "Elsewhere" } };
    modGlobals::MailboxUnsubMatches = { { "remove", "Subject" } };
    wndContactListEditor* editor = OpenEditor({});
    wndMailboxViewer* w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    w->tabMailboxViewer()->setCurrentIndex(1);
    ListBoxStriped* bounce = w->lstMatchBounce();
    ASSERT_TRUE(RunUntil([&] { return bounce->isVisible(); }));
    ASSERT_EQ(bounce->RowCount(), 3);
    EXPECT_EQ(bounce->Cell(1, 1), QString()); // shown as "Message", stored empty

    // A click on a location cell opens the location menu at the cell; the
    // empty location has "Message" checked, another text none.
    auto clickLocation = [&](int row, const QString& choose) {
        QStringList checked;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->isChecked())
                    checked << a->text();
            if (choose.isEmpty()) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            for (QAction* a : menu->actions())
                if (a->text() == choose)
                    menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        bounce->Model()->Flush();
        const QRect cell = bounce->visualRect(bounce->Model()->index(row, 1));
        QTest::mouseClick(bounce->viewport(), Qt::LeftButton, {}, cell.center());
        return checked;
    };
    EXPECT_EQ(clickLocation(1, QString()), QStringList({ "Message" }));
    EXPECT_EQ(bounce->Cell(1, 1), QString()); // dismissed: unchanged
    EXPECT_EQ(bounce->ListIndex(), -1); // a location click selects nothing
    EXPECT_EQ(clickLocation(2, QStringLiteral("Subject")), QStringList());
    EXPECT_EQ(bounce->Cell(2, 1), QStringLiteral("Subject"));

    // Delete with no selection removes nothing; the add button appends a
    // rule in "Message" and opens its text for typing.
    bounce->setFocus();
    QTest::keyClick(bounce, Qt::Key_Delete);
    EXPECT_EQ(bounce->RowCount(), 3);
    QTest::mouseClick(w->cvsBounceMatchAdd(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(bounce->RowCount(), 4);
    EXPECT_EQ(bounce->Cell(3, 1), QStringLiteral("Message"));
    EXPECT_EQ(bounce->ListIndex(), 3);
    EXPECT_TRUE(w->cvsBounceMatchDelete()->isEnabled());
    ASSERT_TRUE(bounce->IsEditing());
    QLineEdit* cellEditor = nullptr;
    for (QLineEdit* e : bounce->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            cellEditor = e;
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClicks(cellEditor, QStringLiteral("Undeliverable"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    // The delegate stores the text once the key's event has been handled.
    EXPECT_TRUE(RunUntil([&] { return !bounce->IsEditing(); }));
    EXPECT_EQ(bounce->Cell(3, 0), QStringLiteral("Undeliverable"));

    // Selecting the first rule and pressing Backspace removes it.
    bounce->SetListIndex(0);
    bounce->setFocus();
    QTest::keyClick(bounce, Qt::Key_Backspace);
    EXPECT_EQ(bounce->RowCount(), 3);
    // Every unsubscribe rule deleted with the remove button.
    ListBoxStriped* unsub = w->lstMatchUnsubscribe();
    unsub->SetListIndex(0);
    EXPECT_TRUE(w->cvsUnsubMatchDelete()->isEnabled());
    QTest::mouseClick(w->cvsUnsubMatchDelete(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(unsub->RowCount(), 0);
    EXPECT_FALSE(w->cvsUnsubMatchDelete()->isEnabled());

    // Nothing reaches the rules before Done.
    EXPECT_EQ(modGlobals::MailboxBounceMatches.size(), 3u);
    QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
    const std::vector<MailboxMatch> expected { { "failure", "" }, { "odd", "Subject" },
        { "Undeliverable", "Message" } };
    EXPECT_EQ(modGlobals::MailboxBounceMatches, expected);
    EXPECT_TRUE(modGlobals::MailboxUnsubMatches.empty());
    // The rules are the program's, not the list's: the editor has nothing
    // to save.
    EXPECT_FALSE(editor->GetWindowModifiedVRX());

    // The rules are in the settings file at the next start.
    ASSERT_TRUE(modGlobals::SaveProgramSettings());
    modGlobals::ResetForTests();
    modGlobals::LoadProgramSettings();
    EXPECT_EQ(modGlobals::MailboxBounceMatches, expected);
    EXPECT_TRUE(modGlobals::MailboxUnsubMatches.empty());

    // Edits closed without Done change nothing.
    wndMailboxViewer* again = OpenChecker(editor);
    ASSERT_NE(again, nullptr);
    again->lstMatchBounce()->SetListIndex(0);
    again->bounceMatchDelete();
    again->close();
    EXPECT_EQ(modGlobals::MailboxBounceMatches, expected);
}

TEST_F(MailboxViewerTest, CheckFlagsDeletesAndLogsOut)
{
    const QString user = UniqueUser("check");
    const QByteArray bounce = ReadAll(SourceDir() + "/framework/net/mail/postfix-bounce.eml");
    ASSERT_FALSE(bounce.isEmpty());
    MakeMailbox(user,
        { Crlf("From: Ann Other <ann@example.test>\nSubject: Lunch on Friday\n\nSee you there.\n"), bounce,
            Crlf("From: Sam Reader <sam.reader@example.test>\nSubject: Re: Monthly news\n\nPlease unsubscribe "
                 "me.\n\n> From: Newsletter <root@example.test>\n> Hello Sam, here is the news.\n"),
            Crlf("From: Bob <bob@example.test>\nSubject: Question\nContent-Type: text/html\n\n<p>Where is "
                 "<b>it</b>?</p>\n"),
            Crlf("From: Cy <cy@example.test>\nSubject: Thanks\n\nThanks for the news.\n") });

    // Jane twice (both are flagged), Sam once, a stranger.
    wndContactListEditor* editor
        = OpenEditor({ QStringLiteral("Jane.Roe@example.test"), QStringLiteral("sam.reader@example.test"),
            QStringLiteral("other@example.test"), QStringLiteral("jane.roe@example.test") });
    wndMailboxViewer* w = CheckerForMailbox(editor, user);
    ASSERT_NE(w, nullptr);
    for (QCheckBox* box : { w->chkRemoveBounceMsgs(), w->chkRemoveUnsubMsgs() })
        QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(w->chkRemoveBounceOnlyIfExist()->isChecked());
    ASSERT_TRUE(w->chkFlagBouncedRecipsInList()->isChecked());

    ASSERT_TRUE(RunCheck(w));
    EXPECT_TRUE(plainAsked.isEmpty()); // TLS: nothing to confirm
    // The check ends with what it found, marked and deleted.
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Checked 5 messages: 1 bounce, 1 unsubscribe request and 3 others.\n\nMarked 2 contacts "
                      "\"Bounced\" and 1 contact \"Unsubscribe\".\n\n2 message(s) deleted." }));
    EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("Idle. Disconnected."));
    EXPECT_FALSE(w->lblStatus()->isVisible());
    // Five rows arrived in order; the two deleted ones are gone from the list.
    ListBoxStriped* rows = w->lstMessages();
    ASSERT_EQ(rows->RowCount(), 3);
    EXPECT_EQ(Row(rows, 0), QStringList({ "1", "Unknown", "Lunch on Friday", "ann@example.test" }));
    EXPECT_EQ(Row(rows, 1), QStringList({ "4", "Unknown", "Question", "bob@example.test" }));
    EXPECT_EQ(Row(rows, 2), QStringList({ "5", "Unknown", "Thanks", "cy@example.test" }));

    // Every contact with the bounced address is "Bounced", the requester
    // "Unsubscribe", in the working list and in the editor's rows.
    EXPECT_EQ(Statuses(editor), QStringList({ "Bounced", "Unsubscribe", "OK", "Bounced" }));
    EXPECT_EQ(editor->lstContacts()->Cell(0, wndContactListEditor::ColStatus), QStringLiteral("Bounced"));
    EXPECT_EQ(editor->lstContacts()->Cell(1, wndContactListEditor::ColStatus), QStringLiteral("Unsubscribe"));
    // The statuses are kept with the document's list at once, as the
    // sender keeps its statuses; the document is marked modified, the
    // editor has nothing more of them to save.
    EXPECT_FALSE(editor->GetWindowModifiedVRX());
    const ContactListRef stored = doc->xContactLists().front();
    EXPECT_EQ(stored->MyContacts()[0]->StatusView().toString(), QStringLiteral("Bounced"));
    EXPECT_EQ(stored->MyContacts()[1]->StatusView().toString(), QStringLiteral("Unsubscribe"));
    EXPECT_EQ(stored->MyContacts()[2]->StatusView().toString(), QStringLiteral("OK"));
    EXPECT_TRUE(doc->GetWindowModifiedVRX());

    // A second session finds the three that were kept.
    EXPECT_EQ(CountMessages(user), 3);

    // Selecting a row shows its source as plain text; clearing empties it.
    rows->SetListIndex(1);
    EXPECT_TRUE(w->txtRawMessage()->isEnabled());
    EXPECT_TRUE(w->txtRawMessage()->toPlainText().contains(QStringLiteral("<p>Where is <b>it</b>?</p>")));
    rows->SetListIndex(-1);
    EXPECT_FALSE(w->txtRawMessage()->isEnabled());
    EXPECT_TRUE(w->txtRawMessage()->toPlainText().isEmpty());

    // A check with both remove options off deletes nothing; the bounce's
    // only-if keeps a message whose address is not in the list.
    MakeMailbox(user,
        { Crlf("From: MAILER-DAEMON@mx.example.net\nSubject: failure notice\n\nnot.listed@example.test: no such "
               "user\n"),
            Crlf("From: nobody.here@example.test\nSubject: remove me\n\nremove\n") });
    QTest::mouseClick(w->chkRemoveUnsubMsgs(), Qt::LeftButton);
    messages.Clear();
    ASSERT_TRUE(RunCheck(w));
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Checked 2 messages: 1 bounce, 1 unsubscribe request and 0 others.\n\nMarked no contacts." }));
    ASSERT_EQ(rows->RowCount(), 2);
    EXPECT_EQ(Row(rows, 0), QStringList({ "1", "Bounce", "failure notice", "not.listed@example.test" }));
    EXPECT_EQ(Row(rows, 1), QStringList({ "2", "Unsubscribe", "remove me", "nobody.here@example.test" }));
    EXPECT_EQ(CountMessages(user), 2);
}

// An out-of-office reply quoting the mailing's "deleted" is not taken as an
// unsubscribe request; a bounce whose text holds a long run of address
// characters before the failed address still names that address (not the
// mailer's); the summary says what was marked and what was set aside.
TEST_F(MailboxViewerTest, AutomaticRepliesAreSetAsideAndLongBouncesNameTheFailedAddress)
{
    const QString user = UniqueUser("automatic");
    const QByteArray longReport
        = (QByteArray("x.").repeated(15000) + "\n<jane.roe@example.test>: unknown user\n").toBase64();
    QByteArray wrapped;
    for (qsizetype at = 0; at < longReport.size(); at += 76)
        wrapped += longReport.mid(at, 76) + "\n";
    MakeMailbox(user,
        { Crlf("From: Sam Reader <sam.reader@example.test>\nSubject: Automatic reply: Monthly news\n"
               "Auto-Submitted: auto-replied\n\nI am out of the office until Monday. Messages sent to this "
               "address meanwhile are deleted.\n"),
            Crlf("From: Mail Delivery System <MAILER-DAEMON@mx.example.net>\nSubject: Undelivered Mail Returned "
                 "to Sender\nContent-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: base64\n\n"
                + wrapped),
            Crlf("From: Other <other@example.test>\nSubject: Please remove me\n\nThanks.\n") });
    wndContactListEditor* editor = OpenEditor({ QStringLiteral("jane.roe@example.test"),
        QStringLiteral("sam.reader@example.test"), QStringLiteral("other@example.test") });
    wndMailboxViewer* w = CheckerForMailbox(editor, user);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunCheck(w));

    ListBoxStriped* rows = w->lstMessages();
    ASSERT_EQ(rows->RowCount(), 3);
    EXPECT_EQ(
        Row(rows, 0), QStringList({ "1", "Unknown", "Automatic reply: Monthly news", "sam.reader@example.test" }));
    EXPECT_EQ(
        Row(rows, 1), QStringList({ "2", "Bounce", "Undelivered Mail Returned to Sender", "jane.roe@example.test" }));
    EXPECT_EQ(Row(rows, 2), QStringList({ "3", "Unsubscribe", "Please remove me", "other@example.test" }));
    EXPECT_EQ(Statuses(editor), QStringList({ "Bounced", "OK", "Unsubscribe" }));
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Checked 3 messages: 1 bounce, 1 unsubscribe request and 1 other.\n\nMarked 1 contact "
                      "\"Bounced\" and 1 contact \"Unsubscribe\".\n\n1 message was sent automatically (such as an "
                      "out-of-office reply) and not taken as an unsubscribe request, though an unsubscribe rule "
                      "matched." }));
}

TEST_F(MailboxViewerTest, RefusedLoginsAndServersGiveTheirMessages)
{
    wndContactListEditor* editor = OpenEditor({ QStringLiteral("a@example.com") });
    wndMailboxViewer* w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    w->sktPOP3()->AddCACertificates(TestCA());

    // A wrong password.
    Account(w, UniqueUser("refused"), QStringLiteral("wrong password"));
    ASSERT_TRUE(RunCheck(w));
    EXPECT_EQ(MessageTexts(), QStringList({ "The password you entered was incorrect." + kDisconnected }));
    EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("Idle. Disconnected."));

    // A user name the server does not know: dovecot, like most servers,
    // refuses it only at PASS.
    messages.Clear();
    Account(w, QStringLiteral("no such user"), FixtureValue("pop3", "password"));
    ASSERT_TRUE(RunCheck(w));
    EXPECT_EQ(MessageTexts(), QStringList({ "The password you entered was incorrect." + kDisconnected }));

    // A server that refuses the user name itself (USER answered -ERR).
    QTcpServer refuser;
    ASSERT_TRUE(refuser.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&refuser, &QTcpServer::newConnection, [&] {
        QTcpSocket* c = refuser.nextPendingConnection();
        c->write("+OK ready\r\n");
        QObject::connect(c, &QTcpSocket::readyRead, [c, &received] {
            const QByteArray data = c->readAll();
            received += data;
            if (data.startsWith("USER"))
                c->write("-ERR unknown user\r\n");
            else if (data.startsWith("QUIT")) {
                c->write("+OK bye\r\n");
                c->disconnectFromHost();
            }
        });
    });
    messages.Clear();
    Account(w, QStringLiteral("ghost"), QStringLiteral("secret"), false);
    w->txtPort()->setText(QString::number(refuser.serverPort()));
    ASSERT_TRUE(RunCheck(w));
    EXPECT_EQ(plainAsked, QStringList({ "127.0.0.1" }));
    EXPECT_EQ(MessageTexts(), QStringList({ "The Username you entered was incorrect." + kDisconnected }));
    EXPECT_FALSE(received.contains("PASS"));

    // The password goes over a plain connection only once the user agreed
    // for that server: refused, nothing is sent at all.
    wndMailboxViewer::ResetPlainTextConfirmations();
    plainAnswer = false;
    received.clear();
    messages.Clear();
    QTest::mouseClick(w->btnCheck(), Qt::LeftButton);
    EXPECT_TRUE(w->btnCheck()->isEnabled());
    EXPECT_EQ(plainAsked.size(), 2);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty());

    // An untrusted certificate is refused before anything is sent: the
    // checker trusts the system's CAs, not the test CA, in a new window.
    w->close();
    wndMailboxViewer* fresh = OpenChecker(editor);
    ASSERT_NE(fresh, nullptr);
    Account(fresh, UniqueUser("untrusted"), FixtureValue("pop3", "password"));
    messages.Clear();
    ASSERT_TRUE(RunCheck(fresh));
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts().front().startsWith(QStringLiteral("SecureConnectionError (Code 112)")))
        << MessageTexts().front().toStdString();
    EXPECT_TRUE(MessageTexts().front().endsWith(kDisconnected));
    EXPECT_EQ(fresh->lstMessages()->RowCount(), 0);

    // An empty mailbox.
    const QString user = UniqueUser("emptybox");
    MakeMailbox(user, {});
    fresh->sktPOP3()->AddCACertificates(TestCA());
    Account(fresh, user, FixtureValue("pop3", "password"));
    messages.Clear();
    ASSERT_TRUE(RunCheck(fresh));
    EXPECT_EQ(MessageTexts(), QStringList({ "No messages in inbox." }));

    // Server or port empty: a beep, no connection.
    fresh->txtServer()->clear();
    QTest::mouseClick(fresh->btnCheck(), Qt::LeftButton);
    EXPECT_FALSE(fresh->lblStatus()->isVisible());
}

// A server of the test's own that takes commands pipelined: LIST gives
// three bounces (of first@, second@ and third@example.test); reply(line)
// answers each RETR and DELE line, empty for none. Records every line.
class PipeliningServer
{
public:
    explicit PipeliningServer(std::function<QByteArray(const QByteArray&, QTcpSocket*)> reply)
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this, reply] {
            QTcpSocket* c = server.nextPendingConnection();
            c->write("+OK ready\r\n");
            QObject::connect(c, &QTcpSocket::readyRead, [this, c, reply] {
                while (c->canReadLine()) {
                    const QByteArray line = c->readLine().trimmed();
                    lines << QString::fromLatin1(line);
                    if (line.startsWith("USER") || line.startsWith("PASS"))
                        c->write("+OK\r\n");
                    else if (line == "CAPA")
                        c->write("+OK\r\nUSER\r\nPIPELINING\r\n.\r\n");
                    else if (line == "LIST")
                        c->write("+OK\r\n1 300\r\n2 300\r\n3 300\r\n.\r\n");
                    else if (line == "QUIT") {
                        c->write("+OK bye\r\n");
                        c->disconnectFromHost();
                    } else
                        c->write(reply(line, c));
                }
            });
        });
        server.listen(QHostAddress::LocalHost);
    }
    static QByteArray Bounce(const QByteArray& line)
    {
        static const char* who[] = { "first", "second", "third" };
        const int n = line.mid(5).toInt();
        return QByteArray("+OK\r\nFrom: MAILER-DAEMON@mx.example.net\r\nSubject: failure notice\r\n\r\n")
            + who[(n - 1) % 3] + "@example.test: no such user\r\n.\r\n";
    }
    QTcpServer server;
    QStringList lines;
};

// A password belongs to its server, port and user: used with one server,
// it is not sent to another typed after it, nor to another user.
TEST_F(MailboxViewerTest, APasswordGoesOnlyToItsOwnAccount)
{
    const auto reply = [](const QByteArray& line, QTcpSocket*) {
        return line.startsWith("DELE") ? QByteArray("+OK deleted\r\n") : PipeliningServer::Bounce(line);
    };
    PipeliningServer first(reply);
    PipeliningServer second(reply);
    wndMailboxViewer* w = CheckerForServer(first.server.serverPort());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunCheck(w));
    EXPECT_TRUE(first.lines.contains(QStringLiteral("PASS secret"))) << first.lines.join(u' ').toStdString();

    const auto type = [](TextFieldUndo* f, const QString& text) {
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
    };
    type(w->txtPort(), QString::number(second.server.serverPort()));
    EXPECT_EQ(w->txtPassword()->text(), QString());
    ASSERT_TRUE(RunCheck(w));
    type(w->txtUsername(), QStringLiteral("another"));
    type(w->txtPort(), QString::number(first.server.serverPort()));
    ASSERT_TRUE(RunCheck(w));
    EXPECT_TRUE(second.lines.contains(QStringLiteral("USER user"))) << second.lines.join(u' ').toStdString();
    EXPECT_TRUE(first.lines.contains(QStringLiteral("USER another"))) << first.lines.join(u' ').toStdString();
    EXPECT_EQ(first.lines.filter(QStringLiteral("secret")), QStringList({ QStringLiteral("PASS secret") }));
    EXPECT_TRUE(second.lines.filter(QStringLiteral("secret")).isEmpty()) << second.lines.join(u' ').toStdString();
}

TEST_F(MailboxViewerTest, ConnectionLostHalfWayKeepsTheRestAndTheFlags)
{
    // Messages 1 and 2 arrive; the connection drops inside message 3.
    PipeliningServer server([](const QByteArray& line, QTcpSocket* c) {
        if (line == "RETR 3") {
            c->write("+OK\r\nFrom: MAILER-DAEMON@mx.example.net\r\nSubject: fail");
            c->flush();
            c->disconnectFromHost();
            return QByteArray();
        }
        return PipeliningServer::Bounce(line);
    });
    wndMailboxViewer* w = CheckerForServer(server.server.serverPort());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(RunCheck(w));
    // The three RETRs went out together; nothing was deleted or logged out.
    EXPECT_EQ(server.lines.mid(0, 7),
        QStringList({ "USER user", "PASS secret", "CAPA", "LIST", "RETR 1", "RETR 2", "RETR 3" }));
    EXPECT_FALSE(server.lines.join(u' ').contains(QStringLiteral("DELE")));
    EXPECT_EQ(MessageTexts(),
        QStringList({ "Checked 2 of 3 messages: 2 bounces, 0 unsubscribe requests and 0 others.\n\nMarked 2 "
                      "contacts \"Bounced\"." }));
    EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("Idle. Disconnected."));
    ASSERT_EQ(w->lstMessages()->RowCount(), 2);
    EXPECT_EQ(Row(w->lstMessages(), 1), QStringList({ "2", "Bounce", "failure notice", "second@example.test" }));
    // The flags set before the loss are kept with the document's list.
    const ContactListRef stored = doc->xContactLists().front();
    EXPECT_EQ(stored->MyContacts()[0]->StatusView().toString(), QStringLiteral("Bounced"));
    EXPECT_EQ(stored->MyContacts()[1]->StatusView().toString(), QStringLiteral("Bounced"));
    EXPECT_EQ(stored->MyContacts()[2]->StatusView().toString(), QStringLiteral("OK"));
}

TEST_F(MailboxViewerTest, AnErrorStopsTheCheckAndWhatWasSentAheadIsAccountedFor)
{
    // RETR 2 is refused: message 3, asked for with it, is not taken in, and
    // nothing is deleted. Then DELE 2 is refused while DELE 1 was sent
    // ahead of its reply: message 1 is deleted (QUIT commits it) and its row
    // goes; message 2 stays.
    for (const bool failRetr : { true, false }) {
        SCOPED_TRACE(failRetr ? "RETR refused" : "DELE refused");
        PipeliningServer server([failRetr](const QByteArray& line, QTcpSocket*) {
            if (line == (failRetr ? "RETR 2" : "DELE 2"))
                return QByteArray("-ERR not today\r\n");
            if (line.startsWith("DELE"))
                return QByteArray("+OK deleted\r\n");
            return PipeliningServer::Bounce(line);
        });
        wndMailboxViewer* w = CheckerForServer(server.server.serverPort());
        ASSERT_NE(w, nullptr);
        messages.Clear();
        ASSERT_TRUE(RunCheck(w));
        ListBoxStriped* rows = w->lstMessages();
        if (failRetr) {
            EXPECT_EQ(MessageTexts(),
                QStringList({ "Could not retrieve message." + kDisconnected,
                    "Checked 1 of 3 messages: 1 bounce, 0 unsubscribe requests and 0 others.\n\nMarked 1 contact "
                    "\"Bounced\"." }));
            ASSERT_EQ(rows->RowCount(), 1);
            EXPECT_EQ(rows->Cell(0, 0), QStringLiteral("1"));
            EXPECT_FALSE(server.lines.join(u' ').contains(QStringLiteral("DELE")));
        } else {
            EXPECT_EQ(MessageTexts(),
                QStringList({ "Could not delete message." + kDisconnected,
                    "Checked 3 messages: 3 bounces, 0 unsubscribe requests and 0 others.\n\nMarked 3 contacts "
                    "\"Bounced\".\n\n2 message(s) deleted." }));
            ASSERT_EQ(rows->RowCount(), 1);
            EXPECT_EQ(rows->Cell(0, 0), QStringLiteral("2"));
            EXPECT_EQ(server.lines.mid(7), QStringList({ "DELE 3", "DELE 2", "DELE 1", "QUIT" }));
        }
        EXPECT_EQ(server.lines.last(), QStringLiteral("QUIT"));
        EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("Idle. Disconnected."));
    }
}

// Every contact with a matched address is flagged, whatever its letter case
// and wherever it stands, also when the working list changes between two
// messages: an address edited into a repeat, a contact put first (every
// position moves), one removed, one appended. The editor's rows, which do
// not show those changes, get the statuses of the contacts they show.
TEST_F(MailboxViewerTest, EveryContactWithTheAddressIsFlaggedThroughEditsDuringTheCheck)
{
    PipeliningServer server([](const QByteArray& line, QTcpSocket*) {
        if (line.startsWith("DELE"))
            return QByteArray("+OK deleted\r\n");
        if (line == "RETR 2")
            return QByteArray("+OK\r\nFrom: Second@example.test\r\nSubject: unsubscribe\r\n\r\nplease\r\n.\r\n");
        return PipeliningServer::Bounce(line); // 1: first@, 3: third@
    });
    const QStringList addresses { QStringLiteral("First@Example.test"), QStringLiteral("x@example.test"),
        QStringLiteral("first@example.test"), QStringLiteral("firstx@example.test"),
        QStringLiteral("FIRST@EXAMPLE.TEST"), QStringLiteral("other@example.test") };
    wndContactListEditor* editor = OpenEditor(addresses);
    ASSERT_NE(editor, nullptr);
    wndMailboxViewer* w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    Account(w, QStringLiteral("user"), QStringLiteral("secret"), false);
    w->txtPort()->setText(QString::number(server.server.serverPort()));
    RecordArray<QVBContact>& contacts = editor->TempContactList->MyContacts();
    std::vector<int32_t> ids;
    for (int i = 0; i < contacts.Count(); ++i)
        ids.push_back(contacts[i]->UniqueID());
    auto newContact = [&](const QString& address) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(editor->TempContactList->generateNewContactUID());
        c->SetEMailAddress(address);
        c->SetStatus(u"OK");
        return c;
    };
    auto statuses = [&] {
        QStringList list;
        for (int i = 0; i < contacts.Count(); ++i)
            list << contacts[i]->StatusView().toString();
        return list;
    };
    QStringList afterFirst;
    // Runs after the checker took each message in.
    QObject::connect(w->sktPOP3(), &POP3SecureSocket::MessageReceived, w, [&](int32_t id) {
        if (id == 1) {
            afterFirst = statuses();
            contacts[1]->SetEMailAddress(u"Second@Example.test");
            contacts.Insert(0, newContact(QStringLiteral("SECOND@example.test")));
        } else if (id == 2) {
            contacts.Remove(1); // First@Example.test
            contacts[3]->SetEMailAddress(u"third@example.test"); // was firstx@
            contacts.Append(newContact(QStringLiteral("Third@Example.Test")));
        }
    });
    ASSERT_TRUE(RunCheck(w));
    EXPECT_EQ(afterFirst, QStringList({ "Bounced", "OK", "Bounced", "OK", "Bounced", "OK" }));
    QStringList now;
    for (int i = 0; i < contacts.Count(); ++i)
        now << contacts[i]->EMailAddress();
    ASSERT_EQ(now,
        QStringList({ "SECOND@example.test", "Second@Example.test", "first@example.test", "third@example.test",
            "FIRST@EXAMPLE.TEST", "other@example.test", "Third@Example.Test" }));
    EXPECT_EQ(
        statuses(), QStringList({ "Unsubscribe", "Unsubscribe", "Bounced", "Bounced", "Bounced", "OK", "Bounced" }));
    // The editor's rows are still the six it loaded.
    ListBoxStriped* rows = editor->lstContacts();
    ASSERT_EQ(rows->RowCount(), 6);
    const QStringList shown { "Bounced", "Unsubscribe", "Bounced", "Bounced", "Bounced", "OK" };
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(rows->CellTag(r, wndContactListEditor::ColNumber).toInt(), ids[static_cast<size_t>(r)]);
        EXPECT_EQ(rows->Cell(r, wndContactListEditor::ColStatus), shown[r]) << r;
    }
    // The stored list (its six contacts, unchanged by the edits) gets the
    // statuses of those of them still in the working list.
    const ContactListRef stored = doc->xContactLists().front();
    QStringList kept;
    for (int i = 0; i < stored->MyContacts().Count(); ++i)
        kept << stored->MyContacts()[i]->StatusView().toString();
    EXPECT_EQ(kept, shown);
}

// Done while a check of a large list runs, and the editor closed under a
// check that is still getting ready: the flags so far are kept, nothing more
// is taken in, and nothing runs on for a window that is gone.
TEST_F(MailboxViewerTest, DoneOrClosingTheEditorMidCheckIsSafe)
{
    PipeliningServer server([](const QByteArray& line, QTcpSocket*) {
        if (line.startsWith("DELE"))
            return QByteArray("+OK deleted\r\n");
        return PipeliningServer::Bounce(line);
    });
    QStringList addresses;
    for (int i = 0; i < 20000; ++i)
        addresses << QStringLiteral("reader%1@example.test").arg(i);
    addresses[5] = QStringLiteral("first@example.test");
    addresses[19000] = QStringLiteral("FIRST@example.test");
    addresses[7] = QStringLiteral("second@example.test");
    wndContactListEditor* editor = OpenEditor(addresses);
    ASSERT_NE(editor, nullptr);
    QPointer<wndMailboxViewer> w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    Account(w, QStringLiteral("user"), QStringLiteral("secret"), false);
    w->txtPort()->setText(QString::number(server.server.serverPort()));
    // Done as the first message has been taken in.
    QObject::connect(w->sktPOP3(), &POP3SecureSocket::MessageReceived, w, [&](int32_t id) {
        if (id == 1)
            QTest::mouseClick(w->btnCancel(), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnCheck(), Qt::LeftButton);
    // The window goes away (it deletes itself once closed).
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }, 120000));
    const ContactListRef stored = doc->xContactLists().front();
    EXPECT_EQ(stored->MyContacts()[5]->StatusView().toString(), QStringLiteral("Bounced"));
    EXPECT_EQ(stored->MyContacts()[19000]->StatusView().toString(), QStringLiteral("Bounced"));
    EXPECT_EQ(stored->MyContacts()[7]->StatusView().toString(), QStringLiteral("OK"));
    EXPECT_FALSE(server.lines.join(u' ').contains(QStringLiteral("DELE")));

    // Again, and the editor closes (taking the checker with it) right after
    // Check, while the checker is still getting ready.
    w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    Account(w, QStringLiteral("user"), QStringLiteral("secret"), false);
    w->txtPort()->setText(QString::number(server.server.serverPort()));
    QTest::mouseClick(w->btnCheck(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return w->lblStatus()->text() != QStringLiteral("Connecting..."); }, 120000));
    QPointer<wndContactListEditor> closing = editor;
    editor->setProperty("doNotSave", true);
    editor->close();
    ASSERT_TRUE(RunUntil([&] { return w.isNull() && closing.isNull(); }, 120000));
}

TEST_F(MailboxViewerTest, ChecksOfAGlobalListAreSavedToTheSettingsFile)
{
    const QString user = UniqueUser("global");
    MakeMailbox(user, { Crlf("From: quit@example.test\nSubject: unsubscribe\n\nplease\n") });
    ContactListRef global = ContactList::Create();
    global->Name = QStringLiteral("Everyone");
    global->UniqueID = modGlobals::NextContactListID();
    QVBContactRef c = QVBContact::Create();
    c->SetUniqueID(global->generateNewContactUID());
    c->SetEMailAddress(u"quit@example.test");
    c->SetStatus(u"OK");
    global->MyContacts().Append(c);
    modGlobals::GlobalContactLists.push_back(global);
    modGlobals::OpenGlobalListEditor(true, global->UniqueID);
    wndContactListEditor* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<wndContactListEditor*>(w); e && e->IsGlobal())
            editor = e;
    ASSERT_NE(editor, nullptr);
    wndMailboxViewer* w = OpenChecker(editor);
    ASSERT_NE(w, nullptr);
    w->sktPOP3()->AddCACertificates(TestCA());
    Account(w, user, FixtureValue("pop3", "password"));
    ASSERT_TRUE(RunCheck(w));
    EXPECT_EQ(modGlobals::GlobalContactLists.front()->MyContacts()[0]->StatusView().toString(),
        QStringLiteral("Unsubscribe"));
    // The settings file holds the status already.
    modGlobals::ResetForTests();
    modGlobals::LoadProgramSettings();
    ASSERT_EQ(modGlobals::GlobalContactLists.size(), 1u);
    EXPECT_EQ(modGlobals::GlobalContactLists.front()->MyContacts()[0]->StatusView().toString(),
        QStringLiteral("Unsubscribe"));
}

// After a check of a global list, closing its editor with Ctrl+W asks to
// save only when the editor has changes of its own: the statuses the check
// set are in the stored list (and the settings file) already, and stay
// there whatever the answer. A check that flagged nothing lets go of the
// memory it made ready for the save that does not come.
TEST_F(MailboxViewerTest, ClosingTheEditorAfterACheckAsksOnlyAboutItsOwnChanges)
{
    struct Case {
        const char* name;
        bool flagged; // the mailbox's request matches a contact
        bool editedBefore; // a contact deleted in the editor before the check
    };
    const Case cases[] = {
        { "nothing flagged", false, false },
        { "flagged", true, false },
        { "flagged, with a deletion of the editor's own", true, true },
    };
    // The real question, answered Don't Save when it shows.
    ListEditorWindow::ResetQuestions();
    struct Answers {
        int asked = 0;
        bool waiting = false;
    };
    const auto answers = std::make_shared<Answers>();
    const auto answerDontSave = [answers] {
        answers->waiting = true;
        WhenModalShows<QMessageBox>(
            [answers](QMessageBox* box) {
                answers->waiting = false;
                ++answers->asked;
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(u'&') == QStringLiteral("Don't Save"))
                        QTest::mouseClick(b, Qt::LeftButton);
            },
            [](QMessageBox* box) {
                return box->text() == QStringLiteral("Do you want to save changes to this list before closing?");
            });
    };

    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString user = UniqueUser("close") + QString::number(++n);
        MakeMailbox(user, { Crlf("From: quit@example.test\nSubject: unsubscribe\n\nplease\n") });
        modGlobals::GlobalContactLists.clear();
        ContactListRef global = ContactList::Create();
        global->Name = QStringLiteral("Everyone");
        global->UniqueID = modGlobals::NextContactListID();
        for (const char* address : { "keep@example.test", k.flagged ? "quit@example.test" : "other@example.test" }) {
            QVBContactRef c = QVBContact::Create();
            c->SetUniqueID(global->generateNewContactUID());
            c->SetEMailAddress(QString::fromLatin1(address));
            c->SetStatus(u"OK");
            global->MyContacts().Append(c);
        }
        modGlobals::GlobalContactLists.push_back(global);
        ASSERT_TRUE(modGlobals::SaveProgramSettings());
        modGlobals::OpenGlobalListEditor(true, global->UniqueID);
        QPointer<wndContactListEditor> editor;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<wndContactListEditor*>(w); e && e->IsGlobal() && e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        ListBoxStriped* rows = editor->lstContacts();
        ASSERT_TRUE(RunUntil([&] { return rows->RowCount() == 2; }));
        if (k.editedBefore) {
            const QRect first = rows->visualRect(rows->Model()->index(0, 1));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first.center());
            WhenModalShows<QMessageBox>([](QMessageBox* box) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(u'&') == QStringLiteral("Delete"))
                        QTest::mouseClick(b, Qt::LeftButton);
            });
            QTest::keyClick(rows, Qt::Key_Backspace);
            ASSERT_EQ(rows->RowCount(), 1);
        }
        EXPECT_EQ(editor->GetWindowModifiedVRX(), k.editedBefore);

        ContactListSnapshot::WaitUntilPrepared();
        const size_t keptBefore = ContactListSnapshot::KeptBytes();
        wndMailboxViewer* w = CheckerForMailbox(editor, user);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(RunCheck(w));
        if (!k.flagged) {
            ContactListSnapshot::WaitUntilPrepared();
            EXPECT_EQ(ContactListSnapshot::KeptBytes(), keptBefore);
        }
        QTest::mouseClick(w->btnCancel(), Qt::LeftButton); // Done
        EXPECT_EQ(editor->GetWindowModifiedVRX(), k.editedBefore);

        if (!answers->waiting)
            answerDontSave();
        const int askedBefore = answers->asked;
        QApplication::setActiveWindow(editor);
        QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier); // File > Close
        ASSERT_TRUE(RunUntil([&] { return editor.isNull() || !editor->isVisible(); }));
        EXPECT_EQ(answers->asked - askedBefore, k.editedBefore ? 1 : 0);

        // The check's status is kept; the deletion the user did not save is not.
        const ContactList& stored = *modGlobals::GlobalContactLists.front();
        ASSERT_EQ(stored.MyContacts().Count(), 2);
        EXPECT_EQ(stored.MyContacts()[1]->StatusView().toString(),
            k.flagged ? QStringLiteral("Unsubscribe") : QStringLiteral("OK"));
        ASSERT_TRUE(modGlobals::FinishProgramSettingsWrites());
        modGlobals::ResetForTests();
        modGlobals::LoadProgramSettings();
        ASSERT_EQ(modGlobals::GlobalContactLists.size(), 1u);
        EXPECT_EQ(modGlobals::GlobalContactLists.front()->MyContacts()[1]->StatusView().toString(),
            k.flagged ? QStringLiteral("Unsubscribe") : QStringLiteral("OK"));
    }
}

} // namespace
} // namespace qv::test
