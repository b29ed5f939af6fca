// The send-settings panel: its pages, the document's send settings there and
// back, the server choices, and the recipient filter with its count.
#include "compose/PanelHost.h"
#include "compose/SystemMailAccounts.h"
#include "compose/ccSendMail.h"
#include "document/MailingDocument.h"
#include "filters/filterCounter.h"
#include "filters/gui/EnhancedPopup.h"
#include "filters/gui/WNDFilterWindow.h"
#include "settings/SecretStore.h"
#include "support/PortTypings.h"
#include "support/TestSupport.h"
#include "support/UserInput.h"
#include "support/WindowTestSupport.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv;

namespace
{

// Extends the addressing host with a recipient list for the filter count and a counter of send
// requests. A default-constructed list stands for no recipient list.
struct Host : PanelHost {
    bool assigning = false;
    int marks = 0;
    int sends = 0;
    ContactListRef list;
    bool IsAssigningValues() const override { return assigning; }
    void MarkDocumentModified() override { ++marks; }
    ContactListRef RecipientList() override { return list; }
    void SendMessages() override { ++sends; }
};

// Builds count contacts, each with its own address. A contact is named "Match" when its index
// divides by everyNth and "Other" otherwise; for example, makeList(40, 4) gives 10 Match and 30
// Other.
ContactListRef makeList(int count, int everyNth)
{
    ContactListRef list = ContactList::Create();
    list->Name = QStringLiteral("Big");
    for (int i = 0; i < count; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetFirstName(i % everyNth == 0 ? QStringLiteral("Match") : QStringLiteral("Other"));
        c->SetEMailAddress(QStringLiteral("c%1@example.com").arg(i));
        list->MyContacts().Append(c);
    }
    return list;
}

// Builds a filter with the given name and one condition: the first name equals firstName.
filterCompareRef makeFilter(const QString& name, const QString& firstName)
{
    auto f = std::make_shared<filterCompare>();
    f->filterName = name;
    f->addFilter({ QStringLiteral("First Name"), firstName, filterCompare::kIsEqualTo });
    return f;
}

class SendMailTest : public ::testing::Test
{
protected:
    // The keyring is reached over the session bus named in the fixture, so that address must be
    // present. The store is reset so no state from an earlier test carries over.
    void SetUp() override
    {
        const QString bus = test::FixtureValue(QStringLiteral("keyring"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_FALSE(bus.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
        SecretStore::Instance().ResetForTests();
        panel = new ccSendMail();
        panel->wParent = &host;
        panel->resize(500, 541);
        panel->show();
    }
    void TearDown() override
    {
        delete panel;
        test::CloseAllWindows();
    }
    // Loads the way the window does, with assigning set, so loading alone records no edit.
    void load(const MailingDocument& d)
    {
        host.assigning = true;
        panel->LoadFromDocument(d);
        host.assigning = false;
    }
    QString countText() const { return panel->txtFilterCount()->text(); }

    test::MessageRecorder messages;
    Host host;
    // Accounts of this test's own in the shared keyring.
    const QString tag = QStringLiteral("sendmail%1").arg(::getpid());
    ccSendMail* panel = nullptr;
};

TEST_F(SendMailTest, ANewPanel)
{
    EXPECT_EQ(panel->tabSendMail()->currentIndex(), 0);
    EXPECT_EQ(panel->tabSendMail()->tabText(1), QStringLiteral("Filters && Limits"));
    EXPECT_TRUE(panel->chkEndOfList()->isChecked());
    EXPECT_FALSE(panel->txtFinalRecip()->isEnabled());
    EXPECT_FALSE(panel->chkSupportUTF8()->isChecked());
    EXPECT_EQ(panel->popSSLMode()->currentIndex(), -1);
    EXPECT_EQ(panel->cmbRequiredStatus()->currentText(), QString());
    // The status list has 18 rows, and "Unsubscribe" is not among them.
    ASSERT_EQ(panel->cmbRequiredStatus()->count(), 18);
    EXPECT_EQ(panel->cmbRequiredStatus()->itemText(12), QStringLiteral("Protocol Error "));
    EXPECT_EQ(panel->cmbRequiredStatus()->findText(QStringLiteral("Unsubscribe")), -1);
    EXPECT_EQ(panel->cmbSMTPServer()->count(), 0);
    EXPECT_EQ(panel->lblLastSent()->text(), QStringLiteral("Never"));
    EXPECT_EQ(panel->txtFilterCount()->text(), QStringLiteral("No Filter"));
    EXPECT_FALSE(panel->TMRFilterCount()->isActive());
    EXPECT_EQ(panel->txtSMTPPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel->lblBigInfo(12), nullptr);
    EXPECT_EQ(panel->lblBigInfo(9)->text(), QStringLiteral("to"));

    // The send button stays centred; a wider panel widens the fields and
    // moves the port with the right edge.
    const int button = panel->btnSend()->width();
    // With the send button's width w, x is (500 - w) / 2; after widening to 600 it becomes (600 -
    // w) / 2.
    EXPECT_EQ(panel->btnSend()->x(), (500 - button) / 2);
    const QRect port = panel->txtSMTPPort()->geometry();
    const QRect user = panel->txtSMTPUsername()->geometry();
    const QRect first = panel->txtFirstRecipient()->geometry();
    panel->resize(600, 541);
    EXPECT_EQ(panel->btnSend()->x(), (600 - button) / 2);
    // After widening by 100, the port moves 100 pixels right, the user name widens by 100, and the
    // first-recipient field stays put.
    EXPECT_EQ(panel->txtSMTPPort()->geometry(), port.translated(100, 0));
    EXPECT_EQ(panel->txtSMTPUsername()->geometry(), user.adjusted(0, 0, 100, 0));
    EXPECT_EQ(panel->txtFirstRecipient()->geometry(), first);
}

TEST_F(SendMailTest, FieldsTakeDigitsAndPortsOfOneTo65535)
{
    struct Case {
        TextFieldUndo* field;
        QString typed;
        QString kept;
    };
    // The queue size keeps at most nine digits, so the tenth is dropped. The send limit drops
    // every non-digit, so "-5x0" becomes "50". The user name takes any text, spaces and at signs
    // included.
    const Case cases[] = {
        { panel->txtQueueSize(), QStringLiteral("1234567890"), QStringLiteral("123456789") },
        { panel->txtSendLimit(), QStringLiteral("-5x0"), QStringLiteral("50") },
        { panel->txtSMTPUsername(), QStringLiteral("user name@example.com"), QStringLiteral("user name@example.com") },
    };
    for (const Case& c : cases) {
        c.field->clear();
        QTest::keyClicks(c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.kept) << c.typed.toStdString();
    }

    // The port takes what every port field takes, and the document's file
    // keeps the port the text names (0 for none, which the send check
    // refuses).
    for (const test::PortTyping& p : test::PortTypings()) {
        // Each typing starts from an empty field, since select-all and Backspace clear it. Then
        // the shown text and the port written to the document's XML are both compared with the
        // shared table.
        TextFieldUndo* port = panel->txtSMTPPort();
        port->setFocus();
        port->selectAll();
        QTest::keyClick(port, Qt::Key_Backspace);
        QTest::keyClicks(port, QString::fromLatin1(p.typed));
        EXPECT_EQ(port->text(), QString::fromLatin1(p.shown)) << p.typed;
        MailingDocument d;
        panel->SaveToDocument(d);
        pugi::xml_document xml;
        d.WriteToXML(xml);
        EXPECT_EQ(xml.child("qvb-document").child("setup").child("txtSMTPPort").text().as_int(-1), p.port) << p.typed;
    }
}

TEST_F(SendMailTest, EverySettingReachesTheDocumentAndBack)
{
    MailingDocument d;
    // Row 4 of the security modes, so a value other than the default must round-trip.
    d.popSSLMode = MailingDocument::SSLModeRows().at(4);
    d.cmbSMTPServer = QStringLiteral("smtp.example.com");
    d.txtSMTPPort = QStringLiteral("587");
    d.txtSMTPUsername = QStringLiteral("me");
    d.txtSMTPPassword = QStringLiteral("secret");
    d.cmbRequiredStatus = QStringLiteral("Bounced");
    d.chkEndOfList = false;
    d.txtFirstRecipient = QStringLiteral("3");
    d.txtFinalRecip = QStringLiteral("9");
    d.txtQueueSize = QStringLiteral("15");
    d.txtSendLimit = QStringLiteral("300");
    d.lblLastSent = QStringLiteral("Yesterday");
    d.chkSupportUTF8 = true;
    d.filters = { makeFilter(QStringLiteral("A"), QStringLiteral("x")),
        makeFilter(QStringLiteral("B"), QStringLiteral("y")) };
    d.selectedFilter = QStringLiteral("B");
    // Ten contacts, five of them "Match", so a list exists and counting starts on load.
    host.list = makeList(10, 2);

    load(d);
    EXPECT_EQ(host.marks, 0);
    // With chkEndOfList false, the final-recipient field is enabled. Filter B shows at row 3,
    // because two rows precede the filters: filter k sits at row k + 2.
    EXPECT_TRUE(panel->txtFinalRecip()->isEnabled());
    EXPECT_EQ(panel->popFilters()->ListIndex(), 3);
    // The count has only started when the load returns.
    EXPECT_EQ(countText(), QStringLiteral("Calculating..."));

    MailingDocument back;
    panel->SaveToDocument(back);
    EXPECT_EQ(back.popSSLMode, d.popSSLMode);
    EXPECT_EQ(back.cmbSMTPServer, d.cmbSMTPServer);
    EXPECT_EQ(back.txtSMTPPort, d.txtSMTPPort);
    EXPECT_EQ(back.txtSMTPUsername, d.txtSMTPUsername);
    EXPECT_EQ(back.txtSMTPPassword, d.txtSMTPPassword);
    EXPECT_EQ(back.cmbRequiredStatus, d.cmbRequiredStatus);
    EXPECT_FALSE(back.chkEndOfList);
    EXPECT_EQ(back.txtFirstRecipient, d.txtFirstRecipient);
    EXPECT_EQ(back.txtFinalRecip, d.txtFinalRecip);
    EXPECT_EQ(back.txtQueueSize, d.txtQueueSize);
    EXPECT_EQ(back.txtSendLimit, d.txtSendLimit);
    EXPECT_EQ(back.lblLastSent, d.lblLastSent);
    EXPECT_TRUE(back.chkSupportUTF8);
    EXPECT_EQ(back.filters, d.filters);
    EXPECT_EQ(back.selectedFilter, QStringLiteral("B"));

    // The password reaches the document's keyring entry only: its file keeps
    // the element empty.
    pugi::xml_document xml;
    back.WriteToXML(xml);
    std::ostringstream text;
    xml.save(text);
    // The saved XML text must not contain the password anywhere.
    EXPECT_EQ(text.str().find("secret"), std::string::npos);

    // An unknown security text selects the first row; a new document shows
    // "Never" as its last mailing.
    MailingDocument fresh;
    fresh.popSSLMode = QStringLiteral("Carrier pigeon");
    load(fresh);
    EXPECT_EQ(panel->popSSLMode()->currentIndex(), 0);
    EXPECT_EQ(panel->lblLastSent()->text(), QStringLiteral("Never"));
    // With no filters, only the two fixed rows remain and the label reads "No filter".
    EXPECT_EQ(panel->popFilters()->count(), 2);
    EXPECT_EQ(countText(), QStringLiteral("No filter"));
    EXPECT_EQ(host.marks, 0);
}

TEST_F(SendMailTest, EditsMarkPagesAndEndOfList)
{
    // Each edit marks once. Setting the server's edit text may mark more than once, hence at least
    // 3. A typed server that names no known account leaves the port empty.
    QTest::keyClicks(panel->txtSMTPUsername(), QStringLiteral("u"));
    EXPECT_EQ(host.marks, 1);
    panel->popSSLMode()->setCurrentIndex(2);
    EXPECT_EQ(host.marks, 2);
    panel->cmbSMTPServer()->setEditText(QStringLiteral("typed.example"));
    EXPECT_GE(host.marks, 3);
    EXPECT_EQ(panel->txtSMTPPort()->text(), QString());

    host.marks = 0;
    // Unchecking end of list enables the final-recipient field and marks once. Checking it again
    // disables the field.
    panel->chkEndOfList()->setChecked(false);
    EXPECT_TRUE(panel->txtFinalRecip()->isEnabled());
    EXPECT_EQ(host.marks, 1);
    panel->chkEndOfList()->setChecked(true);
    EXPECT_FALSE(panel->txtFinalRecip()->isEnabled());

    // Exactly the combo box of the page shown is visible.
    EXPECT_TRUE(panel->cmbSMTPServer()->isVisible());
    EXPECT_FALSE(panel->cmbRequiredStatus()->isVisible());
    panel->tabSendMail()->setCurrentIndex(1);
    EXPECT_FALSE(panel->cmbSMTPServer()->isVisible());
    EXPECT_TRUE(panel->cmbRequiredStatus()->isVisible());
    EXPECT_TRUE(panel->txtFirstRecipient()->isVisible());
    EXPECT_FALSE(panel->txtSMTPPort()->isVisible());
    panel->tabSendMail()->setCurrentIndex(2);
    EXPECT_FALSE(panel->cmbSMTPServer()->isVisible());
    EXPECT_FALSE(panel->cmbRequiredStatus()->isVisible());
    EXPECT_TRUE(panel->chkSupportUTF8()->isVisible());
    panel->tabSendMail()->setCurrentIndex(0);
    EXPECT_TRUE(panel->cmbSMTPServer()->isVisible());
    EXPECT_TRUE(panel->txtSMTPPort()->isVisible());

    // The send button hands over to the window and marks nothing.
    host.marks = 0;
    // The click only reaches the host's send call.
    panel->btnSend()->click();
    EXPECT_EQ(host.sends, 1);
    EXPECT_EQ(host.marks, 0);
}

TEST_F(SendMailTest, ServerChoicesComeFromTheUsersMailPrograms)
{
    test::TempHome home;
    const QString h = home.Path();
    auto write = [&](const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(h + path).absolutePath());
        test::WriteAll(h + path, data);
    };
    // Host names of this test's own: the keyring is shared.
    const QString one = tag + QStringLiteral("-one.example");
    const QString two = tag + QStringLiteral("-two.example");
    const QString evo = tag + QStringLiteral("-evo.example");
    // Profile files of the two mail programs are written under the temporary home. The first
    // program gets one profile with two servers, one with port and user name and one with neither.
    // The second gets one transport source with host, port and user.
    write("/.thunderbird/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n");
    write("/.thunderbird/p.default/prefs.js",
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"" + one.toUtf8()
            + "\");\n"
              "user_pref(\"mail.smtpserver.smtp1.port\", 587);\n"
              "user_pref(\"mail.smtpserver.smtp1.username\", \"one\");\n"
              "user_pref(\"mail.smtpserver.smtp2.hostname\", \""
            + two.toUtf8() + "\");\nuser_pref(\"mail.smtpservers\", \"smtp1,smtp2\");\n");
    write("/.config/evolution/sources/t.source",
        "[Mail Transport]\nBackendName=smtp\n[Authentication]\nHost=" + evo.toUtf8() + "\nPort=465\nUser=evo\n");

    host.assigning = true;
    // Reading happens with assigning set, so filling the server list records no edit. Rows follow
    // the order in which the first program lists its servers, then the second program's account.
    panel->SetSystemAccounts(SystemMailAccounts::Read(h, h + QStringLiteral("/.config")));
    host.assigning = false;
    ASSERT_EQ(panel->cmbSMTPServer()->count(), 3);
    EXPECT_EQ(panel->cmbSMTPServer()->itemText(0), one);
    EXPECT_EQ(panel->cmbSMTPServer()->itemText(1), two);
    EXPECT_EQ(panel->cmbSMTPServer()->itemText(2), evo);
    EXPECT_EQ(host.marks, 0);

    // A document of another account, with its password.
    MailingDocument d;
    d.cmbSMTPServer = tag + QStringLiteral("-doc.example");
    d.txtSMTPUsername = QStringLiteral("doc");
    d.txtSMTPPassword = QStringLiteral("pw-doc");
    // The document's own account loads first, so its password is in the field before any choice is
    // made.
    load(d);
    SecretStore& store = SecretStore::Instance();
    // Keyring entries are keyed by host, port and user. Only the first and third accounts get one.
    ASSERT_TRUE(store.Write(SecretStore::SMTPKey(one, 587, QStringLiteral("one")), QStringLiteral("pw-one")));
    ASSERT_TRUE(store.Write(SecretStore::SMTPKey(evo, 465, QStringLiteral("evo")), QStringLiteral("pw-evo")));

    // Each account chosen fills port and user name and shows its own stored
    // password, or none: never the one shown before, also when the user
    // typed it.
    struct Case {
        int row;
        QString port;
        QString user;
        QString password;
    };
    for (const Case& c : { Case { 2, QStringLiteral("465"), QStringLiteral("evo"), QStringLiteral("pw-evo") },
             Case { 1, QStringLiteral("25"), QString(), QString() },
             Case { 0, QStringLiteral("587"), QStringLiteral("one"), QStringLiteral("pw-one") } }) {
        // Text typed into the password field before each choice must not survive that choice.
        QTest::keyClicks(panel->txtSMTPPassword(), QStringLiteral("typed"));
        // Rows are chosen in the order 2, 1, 0. The second account names no port and shows 25,
        // with no user and no password.
        ASSERT_TRUE(test::ChooseComboRow(panel->cmbSMTPServer(), c.row));
        EXPECT_EQ(panel->cmbSMTPServer()->currentText(), panel->cmbSMTPServer()->itemText(c.row));
        EXPECT_EQ(panel->txtSMTPPort()->text(), c.port);
        EXPECT_EQ(panel->txtSMTPUsername()->text(), c.user);
        EXPECT_EQ(panel->txtSMTPPassword()->text(), c.password) << c.row;
    }
    EXPECT_GT(host.marks, 0);
    // What the document saves is the chosen account's own.
    MailingDocument saved;
    // Row 0 was chosen last, so its stored password is what the document saves.
    panel->SaveToDocument(saved);
    EXPECT_EQ(saved.txtSMTPPassword, QStringLiteral("pw-one"));
    // Removes this test's entries from the shared keyring.
    store.Remove(SecretStore::SMTPKey(one, 587, QStringLiteral("one")));
    store.Remove(SecretStore::SMTPKey(evo, 465, QStringLiteral("evo")));

    // A home with neither program: no rows, the typed server stays.
    test::TempHome empty;
    // Reading an empty home yields no rows, and the typed server survives.
    panel->cmbSMTPServer()->setEditText(QStringLiteral("typed.example"));
    panel->SetSystemAccounts(SystemMailAccounts::Read(empty.Path(), empty.Path() + QStringLiteral("/.config")));
    EXPECT_EQ(panel->cmbSMTPServer()->count(), 0);
    EXPECT_EQ(panel->cmbSMTPServer()->currentText(), QStringLiteral("typed.example"));
}

TEST_F(SendMailTest, TheCountOfALargeListShowsOnlyTheChosenFiltersNumber)
{
    // Every tenth of the 100000 contacts is "Match", so "Tenth" matches 10000 and "Rest" the other
    // 90000.
    host.list = makeList(100000, 10);
    MailingDocument d;
    d.filters = { makeFilter(QStringLiteral("Tenth"), QStringLiteral("Match")),
        makeFilter(QStringLiteral("Rest"), QStringLiteral("Other")) };
    load(d);

    // The window keeps answering while the count runs: a timer set now
    // fires before the count is done.
    panel->popFilters()->SetListIndex(2);
    EXPECT_EQ(countText(), QStringLiteral("Calculating..."));
    EXPECT_EQ(host.marks, 1);
    bool answered = false;
    bool doneWhenAnswered = true;
    // A zero-delay timer fires on the next pass of the event loop. Had the count run in one go, it
    // would already be Done by then.
    QTimer::singleShot(0, [&] {
        answered = true;
        doneWhenAnswered = panel->myFilterCounter() && panel->myFilterCounter()->Done();
    });
    ASSERT_TRUE(test::RunUntil([&] { return answered; }));
    EXPECT_FALSE(doneWhenAnswered);

    // Another filter while counting: the count starts again for it, and the
    // first filter's number never shows.
    QStringList seen;
    QObject watcher;
    QTimer poll;
    // Polls every millisecond, recording each label text that differs from the last one recorded.
    QObject::connect(&poll, &QTimer::timeout, &watcher, [&] {
        if (seen.isEmpty() || seen.last() != countText())
            seen << countText();
    });
    poll.start(1);
    // Switching to "Rest" mid-count restarts the count, and the label ends at 90000. Once done,
    // the counter is released and its timer stopped.
    panel->popFilters()->SetListIndex(3);
    EXPECT_EQ(countText(), QStringLiteral("Calculating..."));
    ASSERT_TRUE(test::RunUntil([&] { return countText().endsWith(QStringLiteral("match this filter.")); }));
    EXPECT_EQ(countText(), QStringLiteral("90000 of 100000 contacts match this filter."));
    for (const QString& text : seen)
        EXPECT_FALSE(text.startsWith(QStringLiteral("10000 "))) << text.toStdString();
    EXPECT_EQ(panel->myFilterCounter(), nullptr);
    EXPECT_FALSE(panel->TMRFilterCount()->isActive());

    // No filter while counting: the label says so and stays so.
    panel->popFilters()->SetListIndex(2);
    panel->popFilters()->SetListIndex(0);
    EXPECT_EQ(countText(), QStringLiteral("No filter"));
    EXPECT_EQ(panel->myFilterCounter(), nullptr);
    bool later = false;
    QTimer::singleShot(600, [&] { later = true; });
    ASSERT_TRUE(test::RunUntil([&] { return later; }));
    EXPECT_EQ(countText(), QStringLiteral("No filter"));

    // Counting again to its end.
    panel->popFilters()->SetListIndex(2);
    ASSERT_TRUE(test::RunUntil([&] { return countText().endsWith(QStringLiteral("match this filter.")); }));
    EXPECT_EQ(countText(), QStringLiteral("10000 of 100000 contacts match this filter."));
}

TEST_F(SendMailTest, TheCountedFilterIsTheMailedFilter)
{
    // Two filters whose names differ in letter case only (an older
    // document's): the stored choice finds the one chosen, in the panel and
    // in the mailing alike.
    host.list = makeList(40, 4);
    // 40 contacts with every fourth named "Match": "Gold" matches 10 and "gold" the other 30.
    MailingDocument d;
    d.filters = { makeFilter(QStringLiteral("Gold"), QStringLiteral("Match")),
        makeFilter(QStringLiteral("gold"), QStringLiteral("Other")) };
    d.selectedFilter = QStringLiteral("gold");
    load(d);
    // Row 3 is the second filter, the exact-case "gold", in both the panel's and the document's
    // lookup.
    EXPECT_EQ(panel->popFilters()->ListIndex(), 3);
    EXPECT_EQ(panel->SelectedFilter(), d.filters[1]);
    EXPECT_EQ(d.SelectedFilter(), d.filters[1]);
    ASSERT_TRUE(test::RunUntil([&] { return countText().endsWith(QStringLiteral("match this filter.")); }));
    EXPECT_EQ(countText(), QStringLiteral("30 of 40 contacts match this filter."));
    MailingDocument back;
    panel->SaveToDocument(back);
    EXPECT_EQ(back.selectedFilter, QStringLiteral("gold"));

    // A new filter may not take the name of another, whatever the case.
    QStringList seenNames;
    // Runs in the filter window's loop. The window lists both existing names, refuses "GOLD" as
    // taken and stays open, and its second button closes it without adding a row, so 4 rows
    // remain.
    QTimer::singleShot(0, [&] {
        WNDFilterWindow* w = WNDFilterWindow::ImplicitInstance();
        seenNames = w->OtherFilterNames;
        w->txtFilterName()->setText(QStringLiteral("GOLD"));
        w->txtContent(0)->setText(QStringLiteral("Match"));
        w->PushButton1()->click();
        EXPECT_TRUE(w->isVisible()) << "the name was refused";
        w->PushButton2()->click();
    });
    panel->BevelButton1()->click();
    EXPECT_EQ(seenNames, (QStringList { "Gold", "gold" }));
    EXPECT_EQ(panel->popFilters()->count(), 4);
}

TEST_F(SendMailTest, FilterRowsWithoutAListAndTheirButtons)
{
    MailingDocument d;
    d.filters = { makeFilter(QStringLiteral("A"), QStringLiteral("x")),
        makeFilter(QStringLiteral("B"), QStringLiteral("y")), makeFilter(QStringLiteral("C"), QStringLiteral("z")) };
    load(d);

    // No recipient list: "Error", and the document is not marked.
    panel->popFilters()->SetListIndex(2);
    // Without a list, the label shows "Error" and the choice records no edit.
    EXPECT_EQ(countText(), QStringLiteral("Error"));
    EXPECT_EQ(host.marks, 0);
    // New and Edit need the list; Edit without a filter explains.
    panel->BevelButton1_Action();
    // New without a list opens nothing, so the row count stays 5.
    EXPECT_EQ(panel->popFilters()->count(), 5);

    host.list = makeList(40, 4);
    panel->popFilters()->SetListIndex(0);
    // Row 0 is the no-filter row, so Edit shows an explanation instead of opening the window.
    panel->BevelButton2_Action();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.startsWith(QStringLiteral("Please select a filter to edit.")));

    // New, OK: the new filter is the last row, chosen and counted.
    host.marks = 0;
    // The window's first button accepts "Mine". It becomes row 5 and the last entry of Filters, is
    // chosen, marks the document and starts counting.
    QTimer::singleShot(0, [] {
        WNDFilterWindow* w = WNDFilterWindow::ImplicitInstance();
        w->txtFilterName()->setText(QStringLiteral("Mine"));
        w->txtContent(0)->setText(QStringLiteral("Match"));
        w->PushButton1()->click();
    });
    panel->BevelButton1()->click();
    ASSERT_EQ(panel->popFilters()->count(), 6);
    EXPECT_EQ(panel->popFilters()->List(5), QStringLiteral("Mine"));
    EXPECT_EQ(panel->popFilters()->ListIndex(), 5);
    EXPECT_EQ(panel->Filters().back()->filterName, QStringLiteral("Mine"));
    EXPECT_GT(host.marks, 0);
    EXPECT_EQ(countText(), QStringLiteral("Calculating..."));

    // Edit of the second filter keeps its place under its new name.
    panel->popFilters()->SetListIndex(3);
    // Row 3 is Filters[1], which is renamed to B2 in place.
    QTimer::singleShot(0, [] {
        WNDFilterWindow* w = WNDFilterWindow::ImplicitInstance();
        w->txtFilterName()->setText(QStringLiteral("B2"));
        w->PushButton1()->click();
    });
    panel->BevelButton2()->click();
    EXPECT_EQ(panel->popFilters()->List(3), QStringLiteral("B2"));
    EXPECT_EQ(panel->Filters()[1]->filterName, QStringLiteral("B2"));
    EXPECT_EQ(panel->popFilters()->ListIndex(), 3);

    // Remove asks first: Cancel keeps the filter, OK removes it.
    auto answer = [](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->button(button)->click();
        });
    };
    answer(QMessageBox::Cancel);
    panel->BevelButton3()->click();
    EXPECT_EQ(panel->popFilters()->count(), 6);
    // OK removes the selected filter, B2, leaving A, C and Mine. The choice falls back to row 0
    // and the label to "No filter".
    answer(QMessageBox::Ok);
    panel->BevelButton3()->click();
    EXPECT_EQ(panel->popFilters()->count(), 5);
    EXPECT_EQ(panel->popFilters()->ListIndex(), 0);
    EXPECT_EQ(countText(), QStringLiteral("No filter"));
    EXPECT_EQ(panel->Filters().size(), 3u);
    EXPECT_EQ(panel->Filters()[1]->filterName, QStringLiteral("C"));
    // On "No Filter Selected" Remove only beeps.
    panel->BevelButton3()->click();
    EXPECT_EQ(panel->popFilters()->count(), 5);
}

} // namespace
