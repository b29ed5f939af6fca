#include "SenderTestSupport.h"
#include "filters/gui/cLSTFilteredEmails.h"
#include "framework/Date.h"
#include "framework/FolderItem.h"
#include "send/SendTestSupport.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "support/WindowTestSupport.h"
#include "ui/controls/ListBoxStriped.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

class Mailing : public ::testing::Test
{
protected:
    void SetUp() override { marker = NewMarker(); }
    void TearDown() override
    {
        CloseAllWindows();
        modGlobals::FinishProgramSettingsWrites(); // before the private home goes
    }

    // A contact address of this test: "<local>-<marker>@example.test" (the
    // fixture reads the chosen reply from the part before the first "-").
    QString Local(const QString& local) const { return local + QLatin1Char('-') + marker; }

    TempHome home;
    MessageRecorder messages;
    TestOwner owner;
    QString marker;
};

QString StatusLine(const QPointer<wndSendProgress>& w) { return w ? w->lblStatus()->text() : QString(); }

} // namespace

TEST_F(Mailing, PacedAsDesigned)
{
    SetUpDocument(owner.doc, "notls_port");
    QPointer<wndSendProgress> w = OpenSender(owner, MakeList(1, [&](int) { return Local(QStringLiteral("pace")); }));
    EXPECT_EQ(wndSendProgress().BatchPauseMs, 1000);
    EXPECT_EQ(wndSendProgress().HourlyPauseMs, 3660 * 1000);
}

// 50 recipients in batches of 7 with an hourly limit of 20: every message
// goes out once, merged for its recipient, in list order, with a wait after
// the limit is passed (the clock and the length of the wait are the test's).
TEST_F(Mailing, BatchesAndTheHourlyLimit)
{
    SetUpDocument(owner.doc, "notls_port");
    owner.doc.txtQueueSize = QStringLiteral("7");
    owner.doc.txtSendLimit = QStringLiteral("20");
    auto list = MakeList(50, [&](int i) { return Local(QStringLiteral("batch%1").arg(i, 2, 10, QLatin1Char('0'))); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    QDateTime clock(QDate(2026, 12, 13), QTime(10, 0));
    w->Now = [&] { return clock; };

    // The transcript as it stands when the completion box is shown.
    QStringList transcript;
    std::vector<MessageBoxRequest> boxes;
    MessageBoxSink previous = SetMessageBoxSink([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        if (w)
            for (int i = 0; i < w->lstTranscript()->RowCount(); ++i)
                transcript << w->lstTranscript()->Cell(i, 0);
    });

    // Each hourly wait is seen while it is pending; then the clock moves on
    // 61 minutes and the timer fires.
    int waits = 0;
    int maxSentBeforeWait = 0;
    w->btnSendAll()->click();
    EXPECT_FALSE(owner.lastSent.isEmpty());
    // While the batch is built, Send All, paging and the view are off.
    EXPECT_TRUE(w->BuildingBatch());
    EXPECT_FALSE(w->btnSendAll()->isEnabled());
    EXPECT_FALSE(w->btnNext()->isEnabled());
    EXPECT_FALSE(w->popViewContent()->isEnabled());
    EXPECT_EQ(w->btnCancel()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(w->tabMailing()->currentIndex(), 1);
    ASSERT_TRUE(RunUntil(
        [&] {
            if (w && StatusLine(w).startsWith(QStringLiteral("Send limit reached")) && w->TMRDelay()->isActive()) {
                ++waits;
                EXPECT_EQ(StatusLine(w),
                    QStringLiteral("Send limit reached. Waiting until ")
                        + Date::FromDateTime(clock.addSecs(3660)).ShortTime() + QStringLiteral(" to send next batch."));
                EXPECT_EQ(w->TMRDelay()->interval(), 3660 * 1000);
                maxSentBeforeWait = std::max(
                    maxSentBeforeWait, static_cast<int>(Statuses(*list).count(QStringLiteral("Sent Successfully"))));
                clock = clock.addSecs(3660);
                w->TMRDelay()->stop();
                w->TMRDelay_Action();
            }
            return w.isNull();
        },
        // A guard against a hang only: 50 messages built and sent under the
        // sanitizers while the whole suite runs can take minutes.
        600000));
    SetMessageBoxSink(previous);

    // Batches 1-3 (21 sent), wait, batches 4-6, wait, batches 7 and 8.
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(maxSentBeforeWait, 42);
    EXPECT_EQ(transcript.count(QStringLiteral("Preparing Next Batch of Messages...")), 8);
    EXPECT_EQ(transcript.count(QStringLiteral("Mail Batch Sent")), 8);
    EXPECT_EQ(Statuses(*list), QStringList(50, QStringLiteral("Sent Successfully")));

    const auto stored = StoredFor(marker);
    ASSERT_EQ(stored.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        const QString to
            = Local(QStringLiteral("batch%1").arg(i, 2, 10, QLatin1Char('0'))) + QStringLiteral("@example.test");
        EXPECT_EQ(stored[static_cast<size_t>(i)].envelope.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(),
            QStringList { to });
        const QByteArray& source = stored[static_cast<size_t>(i)].source;
        EXPECT_TRUE(source.contains("Subject: Hello First" + QByteArray::number(i) + "\r\n")) << i;
        EXPECT_TRUE(source.contains("Dear First" + QByteArray::number(i) + " Last" + QByteArray::number(i) + ",")) << i;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, QStringLiteral("Your mailing has been sent to your list."));
    EXPECT_TRUE(
        boxes[0].explanation.startsWith(QStringLiteral("Your mailing was successfully sent to your subscribers.")));
    EXPECT_TRUE(boxes[0].explanation.contains(QStringLiteral("Sent: 50. Refused by the server: 0. Not sent: 0.")));
    EXPECT_GE(owner.modified, 2); // Send All, and the changed statuses of the local list
    EXPECT_EQ(owner.closed, 1);
}

// The transcript shows its newest line as the mailing adds lines, until the
// user scrolls up to read; scrolled back down to the end, it follows again.
// The hourly limit holds the mailing at each step while the test looks.
TEST_F(Mailing, TranscriptFollowsItsNewestLineUnlessScrolledUp)
{
    SetUpDocument(owner.doc, "notls_port");
    owner.doc.txtQueueSize = QStringLiteral("1");
    owner.doc.txtSendLimit = QStringLiteral("5");
    auto list = MakeList(20, [&](int i) { return Local(QStringLiteral("follow%1").arg(i)); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    QDateTime clock(QDate(2026, 12, 13), QTime(10, 0));
    w->Now = [&] { return clock; };
    ListBoxStriped* transcript = w->lstTranscript();
    QScrollBar* bar = transcript->verticalScrollBar();
    const auto lastRowShown = [&] {
        const QRect last = transcript->visualRect(transcript->model()->index(transcript->RowCount() - 1, 0));
        return transcript->viewport()->rect().contains(last);
    };
    const auto waitForTheHourlyLimit = [&] {
        return RunUntil(
                   [&] {
                       return !w
                           || (StatusLine(w).startsWith(QStringLiteral("Send limit reached"))
                               && w->TMRDelay()->isActive());
                   },
                   600000)
            && w;
    };
    const auto wheel = [&](int notches) {
        const QPointF at = transcript->viewport()->rect().center();
        QWheelEvent e(at, transcript->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(transcript->viewport(), &e);
    };
    const auto nextHour = [&] {
        clock = clock.addSecs(3660);
        w->TMRDelay()->stop();
        w->TMRDelay_Action();
    };

    w->btnSendAll()->click();
    ASSERT_EQ(w->tabMailing()->currentIndex(), 1) << "the mailing shows its transcript";
    ASSERT_TRUE(waitForTheHourlyLimit());
    ASSERT_TRUE(RunUntil(lastRowShown)) << "the newest line is shown";
    ASSERT_GT(bar->maximum(), 0) << "the transcript is longer than its page";

    // Scrolled up to read: new lines leave the view where the user put it.
    wheel(3);
    const int readingAt = bar->value();
    ASSERT_LT(readingAt, bar->maximum());
    const QModelIndex reading = transcript->indexAt(QPoint(1, 1));
    const int endBefore = bar->maximum();
    nextHour();
    ASSERT_TRUE(waitForTheHourlyLimit());
    // The view has laid out the new rows once the scroll range has grown.
    ASSERT_TRUE(RunUntil([&] { return bar->maximum() > endBefore; }));
    EXPECT_EQ(bar->value(), readingAt);
    EXPECT_EQ(transcript->indexAt(QPoint(1, 1)), reading);
    EXPECT_FALSE(lastRowShown());

    // Scrolled back to the end (the wheel moves a page at most per notch):
    // it follows again.
    for (int notches = 0; notches < 100 && bar->value() < bar->maximum(); ++notches)
        wheel(-1);
    EXPECT_EQ(bar->value(), bar->maximum());
    const int endBefore2 = bar->maximum();
    nextHour();
    ASSERT_TRUE(waitForTheHourlyLimit());
    ASSERT_TRUE(RunUntil([&] { return bar->maximum() > endBefore2 && lastRowShown(); }));
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Replies that refuse one recipient mark that recipient only; the mailing
// goes on over the same connection.
TEST_F(Mailing, RefusedRecipients)
{
    SetUpDocument(owner.doc, "notls_port");
    const QString reply = QStringLiteral("%1 Test reply %1 for %2@example.test");
    const struct {
        QString local;
        QString status; // %1 stands for the address
    } cases[] = {
        { QStringLiteral("first"), QStringLiteral("Sent Successfully") },
        { QStringLiteral("rcpt-550"), QStringLiteral("Send Error: Mailbox Unavailable") },
        { QStringLiteral("rcpt-551"), QStringLiteral("Send Error: User Not Local") },
        { QStringLiteral("rcpt-552"), QStringLiteral("Send Error: Mailbox Quota Exceeded") },
        { QStringLiteral("rcpt-553"), QStringLiteral("Malformed Address") },
        { QStringLiteral("rcpt-500"), QStringLiteral("Protocol Error: ") + reply.arg(500) + QStringLiteral(" (500)") },
        { QStringLiteral("rcpt-530"),
            QStringLiteral("Send/Relay Denied: ") + reply.arg(530) + QStringLiteral(" (530)") },
        { QStringLiteral("rcpt-554"), QStringLiteral("Send Error: ") + reply.arg(554) + QStringLiteral(" (554)") },
        { QStringLiteral("rcpt-450"),
            QStringLiteral("Send Error: Temporary Failure: ") + reply.arg(450) + QStringLiteral(" (450)") },
        { QStringLiteral("rcpt-451"),
            QStringLiteral("Send Error: Temporary Failure: ") + reply.arg(451) + QStringLiteral(" (451)") },
        { QStringLiteral("rcpt-452"),
            QStringLiteral("Send Error: Temporary Failure: ") + reply.arg(452) + QStringLiteral(" (452)") },
        { QStringLiteral("data-550"), QStringLiteral("Send Error: Mailbox Unavailable") },
        { QStringLiteral("last"), QStringLiteral("Sent Successfully") },
    };
    const int n = static_cast<int>(std::size(cases));
    auto list = MakeList(n, [&](int i) { return Local(cases[i].local); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->btnSendAll()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    for (int i = 0; i < n; ++i) {
        const QString expected = cases[i].status.contains(QStringLiteral("%2"))
            ? cases[i].status.arg(Local(cases[i].local))
            : cases[i].status;
        EXPECT_EQ(list->MyContacts()[i]->Status(), expected) << cases[i].local.toStdString();
    }
    EXPECT_EQ(StoredFor(marker).size(), 2u);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, MessageKind::Caution);
    EXPECT_TRUE(messages.Messages()[0].explanation.contains(
        QStringLiteral("Sent: 2. Refused by the server: 11. Not sent: 0.")));
    // The window is gone: the message points to where the reasons stay.
    EXPECT_TRUE(messages.Messages()[0].explanation.contains(QStringLiteral("The Status column of the list")));
}

// Replies 421, 435 and 535 stop the whole mailing: what was accepted stays
// "Sent Successfully", everyone else is "Cancelled".
TEST_F(Mailing, RepliesThatStopTheMailing)
{
    const struct {
        const char* name;
        QString from;
        bool login;
        std::vector<QString> locals;
        int sent;
        QString reason;
    } cases[] = {
        { "421", QStringLiteral("sender@example.test"), false,
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("rcpt-421"), QStringLiteral("c") }, 2,
            QStringLiteral("Service Unavailable") },
        { "435", QStringLiteral("mail-435@example.test"), false, { QStringLiteral("a"), QStringLiteral("b") }, 0,
            QStringLiteral("Authentication Error") },
        { "535", QStringLiteral("sender@example.test"), true, { QStringLiteral("a"), QStringLiteral("b") }, 0,
            QStringLiteral("SMTP Auth Failed") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        marker = NewMarker();
        SetUpDocument(owner.doc, c.login ? "tls_port" : "notls_port",
            c.login ? QStringLiteral("Security Socket Layer (v3)") : QStringLiteral("No encryption"));
        owner.doc.txtSMTPUsername = c.login ? SmtpValue("user") : QString();
        owner.doc.txtSMTPPassword = c.login ? QStringLiteral("wrong") : QString();
        auto list = MakeList(
            static_cast<int>(c.locals.size()), [&](int i) { return Local(c.locals[static_cast<size_t>(i)]); });
        QPointer<wndSendProgress> w = OpenSender(owner, list, c.from);
        w->btnSendAll()->click();
        ASSERT_TRUE(RunUntil([&] { return !w->MailingRunning(); }));
        QStringList expected;
        for (size_t i = 0; i < c.locals.size(); ++i)
            expected << (static_cast<int>(i) < c.sent ? QStringLiteral("Sent Successfully")
                                                      : QStringLiteral("Cancelled"));
        EXPECT_EQ(Statuses(*list), expected);
        EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("Mailing Cancelled"));
        QStringList rows;
        for (int i = 0; i < w->lstTranscript()->RowCount(); ++i)
            rows << w->lstTranscript()->Cell(i, 0);
        EXPECT_TRUE(rows.contains(c.reason)) << rows.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("Disconnecting...")));
        EXPECT_TRUE(w->btnSendAll()->isEnabled());
        EXPECT_EQ(w->btnCancel()->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(w->TMRDelay()->isActive());
        EXPECT_EQ(static_cast<int>(StoredFor(marker).size()), c.sent);
        w->close();
    }
}

// Failures of the connection itself stop the mailing with their text as
// every unsent recipient's status.
TEST_F(Mailing, ConnectionFailures)
{
    // Port 1 is privileged and unused here, so nothing can start listening
    // on it between runs (an ephemeral port just closed can be taken by
    // another test's server). Only the silent server needs a short timeout:
    // on a loaded machine a refusal can take longer than it to be noticed.
    const struct {
        const char* name;
        QString port;
        int timeoutMs;
        QString status;
    } cases[] = {
        { "refused", QStringLiteral("1"), 30000, QStringLiteral("Connection Error: Refused on Port") },
        { "silent", SmtpValue("silent_port"), 300, QStringLiteral("Timeout: No Reply From the Server") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpDocument(owner.doc, "notls_port");
        owner.doc.txtSMTPPort = c.port;
        auto list = MakeList(3, [&](int i) { return Local(QStringLiteral("conn%1").arg(i)); });
        QPointer<wndSendProgress> w = OpenSender(owner, list);
        w->sktSecureSMTP()->ReadTimeoutMs = c.timeoutMs;
        w->sktSecureSMTP()->ConnectTimeoutMs = c.timeoutMs;
        w->btnSendAll()->click();
        ASSERT_TRUE(RunUntil([&] { return !w->MailingRunning(); }));
        EXPECT_EQ(Statuses(*list), QStringList(3, c.status));
        EXPECT_EQ(w->lblStatus()->text(), c.status);
        w->close();
    }
}

// The server drops the connection in the middle of the second batch: the
// recipients it did not confirm are "Connection Error", nothing is sent
// twice, the third batch goes out, and the end of the mailing says so.
TEST_F(Mailing, ConnectionDroppedMidBatch)
{
    SetUpDocument(owner.doc, "notls_port");
    owner.doc.txtQueueSize = QStringLiteral("4");
    auto list = MakeList(
        10, [&](int i) { return Local(i == 5 ? QStringLiteral("drop-data") : QStringLiteral("m%1").arg(i)); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->btnSendAll()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << (i >= 5 && i <= 7 ? QStringLiteral("Connection Error: Lost Connection")
                                      : QStringLiteral("Sent Successfully"));
    EXPECT_EQ(Statuses(*list), expected);
    EXPECT_EQ(StoredFor(marker).size(), 7u);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].message, QStringLiteral("Your mailing has been sent to your list."));
    EXPECT_TRUE(
        messages.Messages()[0].explanation.contains(QStringLiteral("Sent: 7. Refused by the server: 0. Not sent: 3.")));
}

// A message that cannot be built fails alone.
TEST_F(Mailing, RecipientThatCannotBeBuilt)
{
    SetUpDocument(owner.doc, "notls_port");
    auto list = MakeList(3, [&](int i) { return Local(QStringLiteral("build%1").arg(i)); });
    list->MyContacts()[1]->SetEMailAddress(QStringLiteral("not an address"));
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->btnSendAll()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    const QStringList s = Statuses(*list);
    EXPECT_EQ(s[0], QStringLiteral("Sent Successfully"));
    EXPECT_TRUE(s[1].startsWith(QStringLiteral("Send Error: "))) << s[1].toStdString();
    EXPECT_EQ(s[2], QStringLiteral("Sent Successfully"));
    EXPECT_EQ(StoredFor(marker).size(), 2u);
}

// Stop in the middle of a batch: those accepted stay "Sent Successfully",
// the rest become "Cancelled", and the statuses are saved with the document.
TEST_F(Mailing, StoppedHalfWayAndSaved)
{
    SetUpDocument(owner.doc, "notls_port");
    auto list = MakeList(12, [&](int i) { return Local(QStringLiteral("stop%1").arg(i)); });
    list->Name = QStringLiteral("Half");
    owner.doc.xContactLists.push_back(list);
    owner.doc.txtHeaderTo = QStringLiteral("Local:Half");
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    // Stop is pressed as the fifth message is confirmed (the window has
    // marked it by then): a pipelined connection can confirm the rest
    // within one turn of the event loop.
    bool stopped = false;
    QObject::connect(w->sktSecureSMTP(), &SMTPSecureSocket::MessageSent, w, [&] {
        if (!stopped && Statuses(*list).count(QStringLiteral("Sent Successfully")) >= 5) {
            EXPECT_TRUE(w->sktSecureSMTP()->IsConnected());
            w->btnCancel()->click();
            stopped = true;
        }
    });
    w->btnSendAll()->click();
    EXPECT_EQ(w->btnCancel()->text(), QStringLiteral("Stop"));
    ASSERT_TRUE(RunUntil([&] { return stopped && !w->MailingRunning(); }));
    const QStringList s = Statuses(*list);
    const int sent = static_cast<int>(s.count(QStringLiteral("Sent Successfully")));
    EXPECT_GE(sent, 5);
    EXPECT_LT(sent, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(s[i], i < sent ? QStringLiteral("Sent Successfully") : QStringLiteral("Cancelled")) << i;
    EXPECT_EQ(static_cast<int>(StoredFor(marker).size()), sent);
    EXPECT_EQ(w->lblStatus()->text(), QStringLiteral("Mailing Cancelled"));
    EXPECT_TRUE(w->btnSendAll()->isEnabled());
    EXPECT_FALSE(w->TMRDelay()->isActive());
    EXPECT_GE(owner.modified, 2);
    w->btnCancel()->click(); // not connected: closes the window
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));

    FolderItem file(home.File(QStringLiteral("half.qvb")));
    ASSERT_TRUE(owner.doc.SaveDocument(file, MailingDocument::SaveMode::SaveAs));
    MailingDocument reopened;
    ASSERT_TRUE(reopened.LoadSettings(file, true));
    ASSERT_EQ(reopened.xContactLists.size(), 1u);
    EXPECT_EQ(Statuses(*reopened.xContactLists[0]), s);
}

// Closing the window during the hourly wait stops the mailing for good.
TEST_F(Mailing, ClosedDuringTheHourlyWait)
{
    SetUpDocument(owner.doc, "notls_port");
    owner.doc.txtQueueSize = QStringLiteral("2");
    owner.doc.txtSendLimit = QStringLiteral("2");
    auto list = MakeList(5, [&](int i) { return Local(QStringLiteral("wait%1").arg(i)); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->btnSendAll()->click();
    // (Stop while the last batch's connection is still closing would only
    // cancel; once it is closed, Stop closes the window.)
    ASSERT_TRUE(RunUntil([&] {
        return StatusLine(w).startsWith(QStringLiteral("Send limit reached")) && !w->sktSecureSMTP()->IsConnected();
    }));
    EXPECT_EQ(w->TMRDelay()->interval(), 3660 * 1000);
    w->btnCancel()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    EXPECT_EQ(Statuses(*list),
        (QStringList { QStringLiteral("Sent Successfully"), QStringLiteral("Sent Successfully"),
            QStringLiteral("Cancelled"), QStringLiteral("Cancelled"), QStringLiteral("Cancelled") }));
    EXPECT_EQ(StoredFor(marker).size(), 2u);
}

// A global list's statuses reach the program-settings file as soon as the
// mailing ends.
TEST_F(Mailing, GlobalListIsSavedAtOnce)
{
    modGlobals::LoadProgramSettings();
    SetUpDocument(owner.doc, "notls_port");
    auto list = MakeList(2, [&](int i) { return Local(QStringLiteral("global%1").arg(i)); });
    list->Name = QStringLiteral("Everyone");
    modGlobals::GlobalContactLists.push_back(list);
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->btnSendAll()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull() && !modGlobals::ProgramSettingsWriteBusy(); }));
    modGlobals::GlobalContactLists.clear();
    EXPECT_EQ(owner.modified, 1); // Send All only: the document's lists did not change

    QString settings;
    QDirIterator it(
        home.Path(), { QStringLiteral("com.orvintasoft.quillvane.xml") }, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext())
        settings = it.next();
    ASSERT_FALSE(settings.isEmpty());
    // Read back as the next start of the program would.
    modGlobals::LoadProgramSettings();
    ContactListRef reread;
    for (const ContactListRef& l : modGlobals::GlobalContactLists)
        if (l->Name == QStringLiteral("Everyone"))
            reread = l;
    modGlobals::GlobalContactLists.clear();
    ASSERT_TRUE(reread);
    EXPECT_EQ(Statuses(*reread), QStringList(2, QStringLiteral("Sent Successfully")));
}

// The user sorts the Recipients page by a column heading before sending:
// every status still lands in its own contact's row.
TEST_F(Mailing, RecipientRowsFollowTheirContactsWhateverTheSort)
{
    SetUpDocument(owner.doc, "notls_port");
    const QString locals[]
        = { QStringLiteral("abe"), QStringLiteral("rcpt-550-bea"), QStringLiteral("cara"), QStringLiteral("dan") };
    auto list = MakeList(4, [&](int i) { return Local(locals[i]); });
    const QString names[]
        = { QStringLiteral("Abe"), QStringLiteral("Bea"), QStringLiteral("Cara"), QStringLiteral("Dan") };
    for (int i = 0; i < 4; ++i)
        list->MyContacts()[i]->SetFirstName(names[i]);
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    w->tabMailing()->setCurrentIndex(2);
    cLSTFilteredEmails* rows = w->LSTFilteredEmails();
    QHeaderView* heading = rows->header();
    // "First Name" clicked twice: Dan, Cara, Bea, Abe.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
            QPoint(heading->sectionViewportPosition(0) + 20, heading->height() / 2));
    ASSERT_EQ(rows->Cell(0, 0), QStringLiteral("Dan"));
    ASSERT_EQ(rows->Cell(3, 0), QStringLiteral("Abe"));

    // The rows as they stand when the completion box is shown.
    std::map<QString, QString> shown;
    MessageBoxSink previous = SetMessageBoxSink([&](const MessageBoxRequest&) {
        if (w)
            for (int r = 0; r < rows->ListCount(); ++r)
                shown[rows->Cell(r, 2)] = rows->Cell(r, 3);
    });
    w->btnSendAll()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }));
    SetMessageBoxSink(previous);
    ASSERT_EQ(shown.size(), 4u);
    for (const QVBContactRef& c : list->MyContacts())
        EXPECT_EQ(shown[c->EMailAddress()], c->Status()) << c->EMailAddress().toStdString();
    EXPECT_EQ(list->MyContacts()[2]->Status(), QStringLiteral("Sent Successfully"));
    EXPECT_EQ(list->MyContacts()[1]->Status(), QStringLiteral("Send Error: Mailbox Unavailable"));
}

// A server that refuses the session (at its greeting or at EHLO) refuses no
// recipient: none is marked sent or refused, the server's reply is reported
// once, and the mailing stops with the connection's status.
TEST_F(Mailing, SessionRefusedByTheServer)
{
    const struct {
        const char* port;
        QString reply; // the start of the server's reply
        QString statusLine;
        QString recipients;
    } cases[] = {
        { "refuse_greeting_554_port", QStringLiteral("554 5.7.1 Test refusal"),
            QStringLiteral("Connection Error: Refused by the Server"),
            QStringLiteral("Connection Error: Refused by the Server") },
        { "refuse_greeting_450_port", QStringLiteral("450 4.3.2 Test refusal"),
            QStringLiteral("Connection Error: Refused by the Server"),
            QStringLiteral("Connection Error: Refused by the Server") },
        // 421 stops the mailing as a cancellation.
        { "refuse_greeting_421_port", QStringLiteral("421 4.3.2 Test refusal"), QStringLiteral("Mailing Cancelled"),
            QStringLiteral("Cancelled") },
        { "refuse_ehlo_421_port", QStringLiteral("421 4.3.2 Test refusal at EHLO"), QStringLiteral("Mailing Cancelled"),
            QStringLiteral("Cancelled") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        SetUpDocument(owner.doc, c.port);
        owner.doc.txtQueueSize = QStringLiteral("2");
        auto list = MakeList(3, [&](int i) { return Local(QStringLiteral("refused%1").arg(i)); });
        QPointer<wndSendProgress> w = OpenSender(owner, list);
        w->btnSendAll()->click();
        ASSERT_TRUE(RunUntil([&] { return !w->MailingRunning(); }));
        EXPECT_EQ(Statuses(*list), QStringList(3, c.recipients));
        EXPECT_EQ(w->lblStatus()->text(), c.statusLine);
        QStringList rows;
        for (int i = 0; i < w->lstTranscript()->RowCount(); ++i)
            rows << w->lstTranscript()->Cell(i, 0);
        EXPECT_EQ(rows.filter(c.reply).size(), 1) << rows.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rows.filter(QStringLiteral("Server error: ") + c.reply).size(), 1);
        EXPECT_TRUE(rows.filter(QStringLiteral("Server error on message")).isEmpty());
        EXPECT_TRUE(w->btnSendAll()->isEnabled());
        EXPECT_FALSE(w->TMRDelay()->isActive());
        w->close();
    }
}

// A mailing with a large attachment: the file is read and encoded once and
// shared by every message, and what waits in the queue is bounded by its
// size, not only by the number of messages; every recipient still gets the
// whole file.
TEST_F(Mailing, LargeAttachmentIsSharedAndBounded)
{
    SetUpDocument(owner.doc, "notls_port");
    const QString file = home.File(QStringLiteral("brochure.bin"));
    QByteArray data(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7919) >> 5);
    WriteAll(file, data);
    owner.doc.attachments.push_back({ FolderItem(file), file, false });
    constexpr int kRecipients = 20;
    auto list = MakeList(kRecipients, [&](int i) { return Local(QStringLiteral("big%1").arg(i)); });
    QPointer<wndSendProgress> w = OpenSender(owner, list);
    int mostQueued = 0;
    QObject::connect(w->sktSecureSMTP(), &SMTPSecureSocket::ConnectionEstablished,
        [&] { mostQueued = std::max(mostQueued, w->sktSecureSMTP()->MessageCount()); });
    std::vector<const char*> shared;
    QObject::connect(w->sktSecureSMTP(), &SMTPSecureSocket::MessageSent, [&](std::shared_ptr<EmailMessage> m) {
        mostQueued = std::max(mostQueued, w->sktSecureSMTP()->MessageCount());
        ASSERT_EQ(m->Attachments().size(), 1u);
        shared.push_back(m->Attachments()[0].Data.constData());
    });
    w->btnSendAll()->click();
    ASSERT_TRUE(RunUntil([&] { return w.isNull(); }, 600000));
    EXPECT_EQ(Statuses(*list), QStringList(kRecipients, QStringLiteral("Sent Successfully")));
    EXPECT_LE(mostQueued, 12);
    ASSERT_EQ(shared.size(), static_cast<size_t>(kRecipients));
    EXPECT_EQ(std::count(shared.begin(), shared.end(), shared.front()), kRecipients); // one copy of the file
    const auto stored = StoredFor(marker);
    ASSERT_EQ(stored.size(), static_cast<size_t>(kRecipients));
    for (size_t i : { size_t(0), stored.size() - 1 }) {
        const QJsonObject p = PythonReadMessage(stored[i].source);
        QByteArray got;
        for (const QJsonValue& v : p[QStringLiteral("parts")].toArray())
            if (v[QStringLiteral("filename")].toString() == QStringLiteral("brochure.bin"))
                got = QByteArray::fromBase64(v[QStringLiteral("base64")].toString().toLatin1());
        EXPECT_TRUE(got == data) << i;
    }
}
