/*
 * Drives the send-progress window through a fixture that owns a temporary home, a message recorder
 * and a test owner. Each test fills the owner's document with SetUpDocument, builds contacts with
 * MakeList, opens the window with OpenSender, and then checks widgets, stored preferences, the
 * SMTP client settings or what a real server received. Tests that send wait with RunUntil, either
 * until the QPointer to the window turns null or until MailingRunning is false. Server tests put a
 * fresh NewMarker value into the recipient addresses, and StoredFor then finds only that case's
 * mail. TearDown closes every window, so a window left open by one test cannot reach the next.
 */
#include "SenderTestSupport.h"
#include "filters/gui/cLSTFilteredEmails.h"
#include "settings/Preferences.h"
#include "settings/TransportableValue.h"
#include "support/DesktopOpenerStandIn.h"
#include "support/WindowTestSupport.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextAreaUndo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// The members are built anew for every test, and the window under test gets its document and close
// count from owner.
class SendProgressWindow : public ::testing::Test
{
protected:
    // Runs even after a failed ASSERT, so a modal sender window cannot outlive its test.
    void TearDown() override { CloseAllWindows(); }
    TempHome home;
    // Collects the messages the window would show to the user; the browser-preview test reads its
    // message and explanation text.
    MessageRecorder messages;
    // Holds the document the window reads (doc), how many sender windows closed (closed) and the
    // last sent result (lastSent).
    TestOwner owner;
};

} // namespace

TEST_F(SendProgressWindow, ControlsAsDesigned)
{
    SetUpDocument(owner.doc, "port");
    // Two contacts built from the names c0 and c1 are enough to open the window; none of the
    // checks below depend on the count.
    QPointer<wndSendProgress> w = OpenSender(owner, MakeList(2, [](int i) { return QStringLiteral("c%1").arg(i); }));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Preview and Send"));
    EXPECT_FALSE(w->HasCloseButton());
    EXPECT_FALSE(w->HasMinimizeButton());
    EXPECT_FALSE(w->HasMaximizeButton());
    EXPECT_TRUE(w->isModal());
    EXPECT_EQ(w->btnCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(w->btnSendAll()->text(), QStringLiteral("Send All"));
    EXPECT_TRUE(w->btnSendAll()->isDefault());
    ASSERT_EQ(w->tabMailing()->count(), 3);
    EXPECT_EQ(w->tabMailing()->tabText(0), QStringLiteral("Message Viewer"));
    EXPECT_EQ(w->tabMailing()->tabText(1), QStringLiteral("Transcript"));
    EXPECT_EQ(w->tabMailing()->tabText(2), QStringLiteral("Recipients"));
    EXPECT_EQ(w->tabMailing()->currentIndex(), 0);
    // Before any mailing, the status line shows a single em dash rather than an empty string.
    EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("\u2014"));
    EXPECT_EQ(w->btnPreview()->text(), QStringLiteral("Preview in Web Browser"));
    EXPECT_FALSE(w->txtMessage()->isVisible());
    EXPECT_FALSE(w->lblCC()->isVisible());
    EXPECT_FALSE(w->lblBCC()->isVisible());
    EXPECT_TRUE(w->txtMsgPreview()->isReadOnly());
    EXPECT_FALSE(w->TMRDelay()->isActive());
    EXPECT_EQ(w->progMain()->maximum(), 100);

    // Designed size; the edge locks keep buttons at the bottom right while
    // the tab panel and its lists grow with the window.
    const QSize designed = w->centralWidget()->size();
    EXPECT_EQ(designed, QSize(599, 492));
    const QRect tab = w->tabMailing()->geometry();
    const QRect send = w->btnSendAll()->geometry();
    const QRect preview = w->txtMsgPreview()->geometry();
    EXPECT_EQ(tab, QRect(12, 4, 576, 396));
    EXPECT_EQ(send, QRect(498, 412, 90, 20));
    w->resize(w->width() + 201, w->height() + 108);
    // The content area starts 599 wide, so the resize has taken effect once it reaches 599 + 201 =
    // 800; layout is asynchronous, hence the wait.
    ASSERT_TRUE(RunUntil([&] { return w->centralWidget()->width() == 800; }));
    // The tab panel keeps its top-left corner and grows by exactly the added size, while Send All
    // moves by it without changing size.
    EXPECT_EQ(w->tabMailing()->geometry(), tab.adjusted(0, 0, 201, 108));
    EXPECT_EQ(w->btnSendAll()->geometry(), send.translated(201, 108));
    EXPECT_EQ(w->txtMsgPreview()->geometry(), preview.adjusted(0, 0, 201, 108));
    // The status label keeps its left edge at 12, and its top moves down by the same 108, from 459
    // to 567.
    EXPECT_EQ(w->lblStatus()->geometry().topLeft(), QPoint(12, 459 + 108));
    // Not smaller than 599 by 375.
    w->resize(300, 200);
    // A request below the minimum is clamped, so only lower bounds are checked, not an exact size.
    EXPECT_GE(w->centralWidget()->width(), 599);
    EXPECT_GE(w->centralWidget()->height(), 375);
}

// The preview's To and From lines share their line: each shows whole where
// the room allows (a wider window gives more), and what does not fit is
// elided with the whole text in the tooltip, never cut. The Recipients
// page shows the Status column the mailing writes into at the default size.
TEST_F(SendProgressWindow, NothingIsClippedAtTheDefaultSize)
{
    SetUpDocument(owner.doc, "port");
    auto list = MakeList(3, [](int i) { return QStringLiteral("ann%1").arg(i); });
    // Every window in this test uses the same sender address and differs only in the display name,
    // which alone decides how long the From line is.
    auto open = [&](const QString& name) {
        return OpenSender(owner, list, QStringLiteral("newsletter@riversidewalking.example"), name);
    };
    // Whole, or elided with the whole text in the tooltip, and apart.
    auto readable = [](wndSendProgress* w) {
        for (ElidedLabel* l : { w->lblTo(), w->lblFrom() }) {
            if (!l->Elided())
                continue;
            // Sending the help event straight to the label shows its tooltip without a real mouse
            // hover; the position (5,5) lies inside the label.
            QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), l->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(l, &help);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), l->text());
            QToolTip::hideText();
        }
        // The To label must end strictly left of where From starts, so the two never overlap.
        EXPECT_LT(w->lblTo()->geometry().right(), w->lblFrom()->geometry().left());
        // The From label may not reach past its parent's right edge; a wider label would be
        // clipped rather than elided.
        EXPECT_LE(w->lblFrom()->geometry().right(), w->lblFrom()->parentWidget()->width());
    };

    QPointer<wndSendProgress> w = open(QStringLiteral("Club"));
    // ASSERT, because the elision checks below only mean something at the designed default size.
    ASSERT_EQ(w->centralWidget()->size(), QSize(599, 492));
    EXPECT_FALSE(w->lblFrom()->Elided());
    EXPECT_FALSE(w->lblTo()->Elided());
    readable(w);

    w->tabMailing()->setCurrentIndex(2);
    cLSTFilteredEmails* recipients = w->LSTFilteredEmails();
    ASSERT_TRUE(RunUntil([&] { return recipients->isVisible(); }));
    // A negative column index would make the header calls below meaningless, so the test stops
    // there.
    const int status = recipients->GetColumnFromHeader(QStringLiteral("Status"));
    ASSERT_GE(status, 0);
    QHeaderView* header = recipients->header();
    // The Status column's right edge must lie inside the visible viewport at the default size,
    // with no horizontal scrolling needed.
    EXPECT_LE(header->sectionViewportPosition(status) + header->sectionSize(status), recipients->viewport()->width());
    // The column must also be wide enough for "Sent Successfully", the text a successful mailing
    // writes into it.
    EXPECT_GE(
        header->sectionSize(status), recipients->fontMetrics().horizontalAdvance(QStringLiteral("Sent Successfully")));
    w->close();

    // A name that leaves no room for both at the default size: the To line
    // stays whole, From is elided; 300 pixels more show it whole.
    w = open(QStringLiteral("Riverside Walking Club"));
    EXPECT_EQ(
        w->lblFrom()->text(), QStringLiteral("From: \"Riverside Walking Club\" <newsletter@riversidewalking.example>"));
    EXPECT_FALSE(w->lblTo()->Elided());
    readable(w);
    w->resize(w->width() + 300, w->height());
    // 599 + 300 = 899 is the content width once the wider window has been laid out.
    ASSERT_TRUE(RunUntil([&] { return w->centralWidget()->width() == 899; }));
    EXPECT_FALSE(w->lblFrom()->Elided());
    EXPECT_FALSE(w->lblTo()->Elided());
    readable(w);
    w->close();

    // No window holds this one.
    w = open(QString(60, QLatin1Char('W')));
    EXPECT_TRUE(w->lblFrom()->Elided());
    readable(w);
}

TEST_F(SendProgressWindow, GeometryIsStoredAndRestored)
{
    SetUpDocument(owner.doc, "port");
    auto list = MakeList(1, [](int) { return QStringLiteral("geo"); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->setGeometry(40, 50, 800, 600);
    w->close();
    // Closing is complete when the window object is destroyed; only then are the close count and
    // the stored geometry checked.
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    EXPECT_EQ(owner.closed, 1);
    // The QRect() argument is the fallback, so an invalid rectangle here would mean nothing was
    // stored.
    EXPECT_EQ(Preferences::SendMailGeometry(QRect()), QRect(40, 50, 800, 600));

    w = OpenSender(owner, list);
    EXPECT_EQ(w->geometry(), QRect(40, 50, 800, 600));
    w->close();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));

    // A width stored as text is ignored; the rest still applies.
    Preferences::Store()->SetValue(QStringLiteral("SendMail_Width"), std::make_shared<TransportableString>("wide"));
    w = OpenSender(owner, list);
    EXPECT_EQ(w->geometry().height(), 600);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(40, 50));
    // The bad width falls back to some non-zero value; the exact fallback is not pinned down here.
    EXPECT_NE(w->geometry().width(), 0);
}

TEST_F(SendProgressWindow, SetupReadsTheDocument)
{
    SetUpDocument(owner.doc, "port");
    // Five contacts; the second and fifth are left out of the mailing.
    auto list = MakeList(5, [](int i) { return QStringLiteral("setup%1").arg(i); });
    // Indices 1 and 4 are the second and fifth contacts; setup must skip them when it builds the
    // mailable positions.
    list->MyContacts()[1]->SetIgnoreDuringMail(true);
    list->MyContacts()[4]->SetIgnoreDuringMail(true);

    const struct {
        QString limit;
        int expected;
    } limits[] = { { QStringLiteral("0"), 999999999 }, { QString(), 999999999 }, { QStringLiteral("250"), 250 },
        { QStringLiteral("-5"), -5 } };
    for (const auto& c : limits) {
        owner.doc.txtSendLimit = c.limit;
        QPointer<wndSendProgress> w = OpenSender(owner, list);
        // Streams the limit text into the failure message, so a failing loop iteration shows which
        // input it was.
        EXPECT_EQ(w->iSendLimit, c.expected) << c.limit.toStdString();
        w->close();
    }

    // popFormat 4 gives two view choices in the combo, Plain Text then HTML.
    owner.doc.popFormat = 4; // plain text and styled text
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    // The valid positions index into the contact list: 0, 2 and 3 are left once 1 and 4 are
    // skipped.
    EXPECT_EQ(w->iRecipListValidArrayPos, (std::vector<int> { 0, 2, 3 }));
    ASSERT_EQ(w->popViewContent()->count(), 2);
    EXPECT_EQ(w->popViewContent()->itemText(0), QStringLiteral("Plain Text"));
    EXPECT_EQ(w->popViewContent()->itemText(1), QStringLiteral("HTML"));
    // The first recipient's preview.
    EXPECT_EQ(w->lblSubject()->text(), QStringLiteral("Subject: Hello First0"));
    EXPECT_TRUE(w->lblTo()->text().contains(QStringLiteral("setup0@example.test")));
    EXPECT_TRUE(w->btnNext()->isEnabled());
    EXPECT_FALSE(w->btnPrevious()->isEnabled());
    // Paging shows the next mailable contact (position 2 of the list).
    w->popViewContent()->setCurrentIndex(0);
    // Next moves one step in iRecipListValidArrayPos, from position 0 to position 2, skipping
    // ignored contact 1.
    w->btnNext()->click();
    EXPECT_EQ(w->lblSubject()->text(), QStringLiteral("Subject: Hello First2"));
    EXPECT_TRUE(w->txtMsgPreview()->toPlainText().contains(QStringLiteral("Dear First2 Last2")));
    // The recipients page lists the three mailable contacts with status.
    cLSTFilteredEmails* rows = w->LSTFilteredEmails();
    ASSERT_EQ(rows->ListCount(), 3);
    // Row 1 is the second mailable contact, setup2; column 2 holds the address and column 3 the
    // status, which reads OK before any sending.
    EXPECT_EQ(rows->Cell(1, 2), QStringLiteral("setup2@example.test"));
    EXPECT_EQ(rows->Cell(1, 3), QStringLiteral("OK"));
    w->close();

    // popFormat 1 offers only the HTML view.
    owner.doc.popFormat = 1;
    w = OpenSender(owner, list);
    ASSERT_EQ(w->popViewContent()->count(), 1);
    EXPECT_EQ(w->popViewContent()->itemText(0), QStringLiteral("HTML"));
}

TEST_F(SendProgressWindow, SecurityRowsSetUpTheClient)
{
    const struct {
        QString row;
        bool secure;
        int type;
    } cases[] = {
        { QStringLiteral("No encryption"), false, 0 }, { QStringLiteral("Security Socket Layer (v2)"), true, 0 },
        { QStringLiteral("SSLv3 with SSLv2 compatibility"), true, 1 },
        { QStringLiteral("Security Socket Layer (v3)"), true, 2 },
        { QStringLiteral("Transport Layer Security (v1)"), true, 3 },
        { QStringLiteral("something else"), false, 0 }, // no row: initial settings
    };
    auto list = MakeList(1, [](int) { return QStringLiteral("rows"); });
    for (const auto& c : cases) {
        SetUpDocument(owner.doc, "port", c.row);
        owner.doc.txtSMTPUsername = QStringLiteral("user");
        owner.doc.txtSMTPPassword = QStringLiteral("secret");
        // The port text has trailing letters; the client still gets its leading digits, 2525.
        owner.doc.txtSMTPPort = QStringLiteral("2525abc");
        QPointer<wndSendProgress> w = OpenSender(owner, list);
        SMTPSecureSocket* s = w->sktSecureSMTP();
        EXPECT_EQ(s->Secure, c.secure) << c.row.toStdString();
        EXPECT_EQ(s->ConnectionType, c.type) << c.row.toStdString();
        // The address and the credentials come through the same way for every row; only Secure and
        // ConnectionType vary.
        EXPECT_EQ(s->Address, QStringLiteral("localhost"));
        EXPECT_EQ(s->Port, 2525);
        EXPECT_EQ(s->Username, QStringLiteral("user"));
        EXPECT_EQ(s->Password, QStringLiteral("secret"));
        w->close();
    }
}

// Each security row against the real server: plain, STARTTLS and implicit
// TLS deliver (over TLS where asked); a certificate the test CA did not sign
// stops the mailing with a connection error.
TEST_F(SendProgressWindow, SecurityRowsAgainstTheServer)
{
    const struct {
        const char* port;
        QString row;
        bool delivered;
        bool tls;
    } cases[] = {
        { "notls_port", QStringLiteral("No encryption"), true, false },
        { "port", QStringLiteral("Transport Layer Security (v1)"), true, true },
        { "tls_port", QStringLiteral("Security Socket Layer (v2)"), true, true },
        { "tls_port", QStringLiteral("Security Socket Layer (v3)"), true, true },
        { "untrusted_port", QStringLiteral("SSLv3 with SSLv2 compatibility"), false, false },
        { "untrusted_starttls_port", QStringLiteral("Transport Layer Security (v1)"), false, false },
        { "notls_port", QStringLiteral("Transport Layer Security (v1)"), false, false }, // no STARTTLS offered
    };
    for (const auto& c : cases) {
        // Labels any failure inside the loop with this case's port and row.
        SCOPED_TRACE(std::string(c.port) + " " + c.row.toStdString());
        // A new marker per case keeps StoredFor from counting mail left by earlier cases.
        const QString marker = NewMarker();
        SetUpDocument(owner.doc, c.port, c.row);
        auto list = MakeList(2, [&](int i) { return QStringLiteral("ssl-%1-%2").arg(marker).arg(i); });
        QPointer<wndSendProgress> w = OpenSender(owner, list);
        w->btnSendAll()->click();
        if (c.delivered) {
            // A successful mailing closes the window by itself, so its destruction marks the end
            // of sending.
            ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
            const auto stored = StoredFor(marker);
            ASSERT_EQ(stored.size(), 2u);
            for (const Stored& s : stored)
                EXPECT_EQ(s.envelope.value(QStringLiteral("tls")).toBool(), c.tls);
            EXPECT_EQ(Statuses(*list), QStringList(2, QStringLiteral("Sent Successfully")));
        } else {
            // A failed connection does not close the window, so the test waits until the mailing
            // stops.
            ASSERT_TRUE(RunUntil([&] { return !w->MailingRunning(); }));
            EXPECT_TRUE(StoredFor(marker).empty());
            const QString status = list->MyContacts()[0]->Status();
            EXPECT_TRUE(status.startsWith(QStringLiteral("Connection Error: "))) << status.toStdString();
            // The connection error from the first contact is copied to both contacts and into the
            // status line, and Send All is enabled again for another attempt.
            EXPECT_EQ(Statuses(*list), QStringList(2, status));
            EXPECT_EQ(w->lblStatus()->text(), status);
            EXPECT_TRUE(w->btnSendAll()->isEnabled());
            w->close();
        }
    }
}

// A password goes over an unencrypted connection only once the user agreed
// for that server.
TEST_F(SendProgressWindow, PlainTextLoginNeedsConsent)
{
    const QString marker = NewMarker();
    SetUpDocument(owner.doc, "port");
    owner.doc.txtSMTPUsername = SmtpValue("user");
    owner.doc.txtSMTPPassword = SmtpValue("password");
    auto list = MakeList(1, [&](int) { return QStringLiteral("auth-") + marker; });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    int asked = 0;
    bool answer = false;
    // Replaces the consent prompt with a lambda that counts the questions, checks the server name
    // and returns the current answer.
    w->ConfirmPlainTextAuth = [&](const QString& server) {
        ++asked;
        EXPECT_EQ(server, QStringLiteral("localhost"));
        return answer;
    };
    w->btnSendAll()->click();
    // The refusal is asked exactly once; nothing is sent and the contact keeps the status OK.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(w->MailingRunning());
    EXPECT_TRUE(owner.lastSent.isEmpty());
    EXPECT_EQ(list->MyContacts()[0]->Status(), QStringLiteral("OK"));

    answer = true;
    // The same window can be started again; it asks a second time because the first answer was no.
    w->btnSendAll()->click();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    const auto stored = StoredFor(marker);
    ASSERT_EQ(stored.size(), 1u);
    // The server received the login with the configured user name, so the password really went
    // over the unencrypted connection.
    EXPECT_EQ(stored[0].envelope.value(QStringLiteral("auth_user")).toString(), SmtpValue("user"));

    // Not asked again for that server in this run.
    w = OpenSender(owner, list);
    w->ConfirmPlainTextAuth = [&](const QString&) {
        ++asked;
        return false;
    };
    w->btnSendAll()->click();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
}

// "Preview in Web Browser" on a desktop without a web browser: the user is
// told that the preview page could not be opened, and where it is.
TEST_F(SendProgressWindow, PreviewInWebBrowserSaysWhenNothingOpensIt)
{
    SetUpDocument(owner.doc, "port");
    // Raw HTML with one merge tag, so the page written for the browser can be checked for the
    // merged name.
    owner.doc.popFormat = 1; // raw HTML
    owner.doc.bodyHTMLText = QStringLiteral("<p>Dear [--To:FirstName--]</p>");
    QPointer<wndSendProgress> w = OpenSender(owner, MakeList(1, [](int) { return QStringLiteral("preview"); }));
    ASSERT_TRUE(w->btnPreview()->isEnabled());
    // noBrowser records each path the window asks the desktop to open, and reports that nothing
    // could open it.
    DesktopOpenerStandIn noBrowser(3);
    QTest::mouseClick(w->btnPreview(), Qt::LeftButton);
    // Opening is answered asynchronously, so the test waits until every request has been answered
    // before reading the results.
    ASSERT_TRUE(RunUntil(DesktopOpenerStandIn::AllAnswered));
    const QStringList opened = noBrowser.Opened();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".html")));
    // The written page already holds the merge result for the first contact, First0.
    EXPECT_TRUE(ReadAll(opened[0]).contains("Dear First0"));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains(QStringLiteral("could not be opened")));
    // The explanation contains the page's full path, so the user can open it by hand.
    EXPECT_TRUE(messages.Messages()[0].explanation.contains(opened[0]));
}
