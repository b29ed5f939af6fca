// A whole mailing through the real sender window (offscreen): 20,000
// contacts, one batch (queue size 0), a 5 KB plain text and HTML message with
// 10 merge tags, sent to postfix's smtp-sink; beside postfix's smtp-source
// sending as many messages of the same size over one connection. Also
// reports the longest time the event loop was kept waiting (the window's
// responsiveness), and the time one of these messages takes to build (the
// merge, the MIME source and the data as it goes after DATA).
// Also a mailing to 100,000 contacts with a 10 MB attachment (queue size 0,
// so the whole list is one batch): the resident memory of the process while
// its first messages go out (sampled every 5 ms), against a 300 MB target,
// and its send rate in bytes.
// Run: bench_SendWindow [--messages=N] [--attached=N] (defaults 20000, 300:
// the messages of the attachment mailing that go out before it is stopped).

#include "SmtpSinkBench.h"
#include "document/MailingDocument.h"
#include "framework/FolderItem.h"
#include "framework/MessageBox.h"
#include "framework/net/SMTPSecureSocket.h"
#include "model/ContactList.h"
#include "send/MessageBuilder.h"
#include "send/gui/SendProgressOwner.h"
#include "send/gui/wndSendProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

int gMessages = 20000;
int gAttached = 300;
double gAttachedPeakMb = 0, gAttachedMbPerS = 0, gAttachedMsgsPerS = 0, gRssBeforeMb = 0;
quint16 gPort = 0;
double gOurs = 0, gSource = 0, gMaxGapMs = 0;

struct Owner : qv::SendProgressOwner {
    qv::MailingDocument doc;
    qv::MailingDocument& SendingDocument() override { return doc; }
    void SetLastSent(const QString&) override { }
    void SetDocumentModified() override { }
};

const QString kParagraph
    = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                     "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                     "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.\n");

void SetUpMailing(Owner& owner)
{
    qv::MailingDocument& d = owner.doc;
    d.popFormat = 3; // plain text and raw HTML: multipart/alternative
    d.txtSubject = QStringLiteral("News for [--To:FirstName--] [--To:LastName--]");
    // Ten tags in all, about 2.5 KB of text in each body.
    d.bodyPlainText = QStringLiteral("Dear [--To:FullName--],\n\n") + kParagraph.repeated(5)
        + QStringLiteral("Your address: [--To:EMailAddress--]\n") + kParagraph.repeated(5)
        + QStringLiteral("Regards to [--To:FirstName--]\n");
    d.bodyHTMLText = QStringLiteral("<html><body><p>Dear [--To:FirstName--] [--To:LastName--],</p>")
        + (QStringLiteral("<p>") + kParagraph + QStringLiteral("</p>")).repeated(10)
        + QStringLiteral("<p>Sent to [--To:EMailAddress--], [--To:FullName--].</p></body></html>\n");
    d.cmbSMTPServer = QStringLiteral("127.0.0.1");
    d.txtSMTPPort = QString::number(gPort);
    d.popSSLMode = QStringLiteral("No encryption");
    d.txtQueueSize = QStringLiteral("0");
    d.txtSendLimit = QStringLiteral("0");
}

// count contacts "First<i> Last<i> <rcpt<i>@example.test>".
qv::ContactListRef MakeContacts(int count)
{
    qv::ContactListRef list = qv::ContactList::Create();
    list->MyContacts().Reserve(count);
    for (int i = 0; i < count; ++i) {
        auto c = qv::QVBContact::Create();
        c->SetFirstName(QStringLiteral("First%1").arg(i));
        c->SetLastName(QStringLiteral("Last%1").arg(i));
        c->SetEMailAddress(QStringLiteral("rcpt%1@example.test").arg(i));
        list->MyContacts().Append(c);
    }
    return list;
}

void SenderWindow(benchmark::State& state)
{
    for (auto _ : state) {
        Owner owner;
        SetUpMailing(owner);
        qv::ContactListRef list = MakeContacts(gMessages);
        QPointer<qv::wndSendProgress> w = new qv::wndSendProgress;
        w->wParent = &owner;
        w->mToList = list;
        w->mFromEmail = QStringLiteral("bench@example.test");
        w->mFromName = QStringLiteral("Quillvane Bench");
        w->SetupControls();
        w->show();

        // The event loop's longest wait between two turns of a 5 ms timer.
        QElapsedTimer gap, clock;
        double maxGap = 0;
        QTimer beat;
        beat.setInterval(5);
        double builtAt = 0;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, gap.nsecsElapsed() / 1e6);
            gap.restart();
            if (builtAt == 0 && w && !w->BuildingBatch() && w->MailingRunning())
                builtAt = clock.nsecsElapsed() / 1e9;
        });

        clock.start();
        gap.start();
        beat.start();
        w->btnSendAll()->click();
        if (qEnvironmentVariableIsSet("QV_BENCH_TAB"))
            w->tabMailing()->setCurrentIndex(qEnvironmentVariableIntValue("QV_BENCH_TAB"));
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        const double secs = clock.nsecsElapsed() / 1e9;
        beat.stop();
        int sent = 0;
        for (const qv::QVBContactRef& c : list->MyContacts())
            sent += c->Status() == QLatin1String("Sent Successfully");
        state.SetIterationTime(secs);
        if (sent != gMessages)
            state.SkipWithError("not every message was accepted");
        gOurs = sent / secs;
        gMaxGapMs = maxGap;
        state.counters["msgs_per_s"] = gOurs;
        state.counters["max_event_wait_ms"] = maxGap;
        state.counters["batch_built_s"] = builtAt;
    }
}

// The process's resident memory in MB now.
double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// 100,000 contacts, one batch, a 10 MB attachment: the first gAttached
// messages go out, then the mailing is stopped. The peak resident memory
// while it runs and the send rate.
void AttachmentMailing(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("brochure.pdf"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < 10; ++i) {
            for (int k = 0; k < chunk.size(); ++k)
                chunk[k] = static_cast<char>((k * 7919 + i * 104729) >> 3);
            f.write(chunk);
        }
    }
    for (auto _ : state) {
        Owner owner;
        SetUpMailing(owner);
        owner.doc.radAttach = 2;
        owner.doc.attachments.push_back({ qv::FolderItem(file), file, false });
        qv::ContactListRef list = MakeContacts(100000);
        QPointer<qv::wndSendProgress> w = new qv::wndSendProgress;
        w->wParent = &owner;
        w->mToList = list;
        w->mFromEmail = QStringLiteral("bench@example.test");
        w->mFromName = QStringLiteral("Quillvane Bench");
        w->SetupControls();
        w->show();
        gRssBeforeMb = ResidentMb();

        int sent = 0;
        double peak = gRssBeforeMb;
        QElapsedTimer clock;
        QTimer beat;
        beat.setInterval(5);
        QEventLoop loop;
        QObject::connect(&beat, &QTimer::timeout, [&] { peak = std::max(peak, ResidentMb()); });
        QObject::connect(w->sktSecureSMTP(), &qv::SMTPSecureSocket::MessageSent, [&] {
            if (++sent == gAttached)
                loop.quit();
        });
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        clock.start();
        beat.start();
        w->btnSendAll()->click();
        loop.exec();
        const double secs = clock.nsecsElapsed() / 1e9;
        beat.stop();
        peak = std::max(peak, ResidentMb());
        state.SetIterationTime(secs);
        if (sent < gAttached)
            state.SkipWithError("the mailing ended early");
        gAttachedPeakMb = peak;
        gAttachedMsgsPerS = sent / secs;
        gAttachedMbPerS = sent * 10.0 * 4 / 3 / secs;
        state.counters["peak_rss_mb"] = peak;
        state.counters["msgs_per_s"] = gAttachedMsgsPerS;
        state.counters["mb_per_s"] = gAttachedMbPerS;
        delete w.data();
    }
}

// Opening the window for a list of 100,000 mailable contacts: the
// recipients, the Recipients page and the first preview.
void SetUp100k(benchmark::State& state)
{
    Owner owner;
    SetUpMailing(owner);
    qv::ContactListRef list = MakeContacts(100000);
    for (auto _ : state) {
        auto* w = new qv::wndSendProgress;
        w->wParent = &owner;
        w->mToList = list;
        w->mFromEmail = QStringLiteral("bench@example.test");
        QElapsedTimer clock;
        clock.start();
        w->SetupControls();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        delete w;
    }
}

// One message of the mailing built for one recipient after another.
void MessageBuild(benchmark::State& state)
{
    Owner owner;
    SetUpMailing(owner);
    qv::ContactListRef list = MakeContacts(1000);
    const std::vector<qv::VariableListRef> none;
    qv::MessageBuilder builder;
    builder.mToList = list;
    builder.mFromEmail = QStringLiteral("bench@example.test");
    builder.mFromName = QStringLiteral("Quillvane Bench");
    builder.SetVariableLists(&none, &none);
    const qv::MessageContent content = qv::MessageContent::FromMailingDocument(owner.doc);
    int i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        auto message = builder.ParseMessageForRecipient(content, i++ % 1000, true);
        const QByteArray data = qv::SMTPSecureSocket::DotStuff(message->Source());
        bytes += data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetBytesProcessed(bytes);
}

void SmtpSource(benchmark::State& state)
{
    for (auto _ : state) {
        gSource = qv::bench::RunSmtpSource(gMessages, gPort, state);
        state.counters["msgs_per_s"] = gSource;
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--messages=", 11) == 0)
            gMessages = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--attached=", 11) == 0)
            gAttached = std::atoi(argv[i] + 11);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The completion box is not shown.
    qv::SetMessageBoxSink([](const qv::MessageBoxRequest&) {});

    QProcess sink;
    gPort = qv::bench::StartSmtpSink(sink);
    if (gPort == 0) {
        std::fprintf(stderr, "smtp-sink did not start\n");
        return 1;
    }

    // First, so that the memory measured is this mailing's, not what the
    // others left behind.
    benchmark::RegisterBenchmark(
        "wndSendProgress, 100,000 contacts, 10 MB attachment, one batch (target peak RSS < 300 MB)", AttachmentMailing)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("wndSendProgress SetupControls, 100,000 contacts (target well under 1 s)", SetUp100k)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("One message built (merge, MIME source, data after DATA)", MessageBuild)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("wndSendProgress (whole mailing)", SenderWindow)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("smtp-source", SmtpSource)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    sink.terminate();
    sink.waitForFinished(5000);
    if (gSource > 0)
        std::printf("\n%d messages: sender window %.0f/s, smtp-source %.0f/s; window/smtp-source = %.2f (target >= 1); "
                    "longest event-loop wait %.0f ms\n",
            gMessages, gOurs, gSource, gOurs / gSource, gMaxGapMs);
    if (gAttachedPeakMb > 0)
        std::printf("100,000 contacts with a 10 MB attachment: peak resident %.0f MB (%.0f MB with the window open, "
                    "before sending; target < 300 MB) over its first %d messages, %.1f messages/s, %.0f MB/s\n",
            gAttachedPeakMb, gRssBeforeMb, gAttached, gAttachedMsgsPerS, gAttachedMbPerS);
    return 0;
}
