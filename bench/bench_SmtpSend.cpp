// Sending speed of the SMTP client: N personalised multipart/alternative
// messages of about 5 KB, built through EmailMessage and sent over one
// connection to postfix's smtp-sink; beside postfix's smtp-source (same
// count and size, one connection) and a python3 smtplib + email script doing
// the same work. Run: bench_SmtpSend [--messages=N] (default 20000).

#include "SmtpSinkBench.h"
#include "framework/net/EmailMessage.h"
#include "framework/net/SMTPSecureSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

// Filled in by main (the count from --messages=, the port from the sink) and by each benchmark, so
// main can print the ratio line after all of them have run.
int gMessages = 20000;
quint16 gPort = 0;
double gOurs = 0, gSource = 0, gPython = 0;

// Repeated ten times in each body part, it makes up most of each message's size.
const QString kParagraph
    = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                     "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                     "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.\n");

std::shared_ptr<qv::EmailMessage> BuildMessage(int i)
{
    const QString name = QStringLiteral("Contact %1").arg(i);
    auto m = std::make_shared<qv::EmailMessage>();
    m->FromAddress(QStringLiteral("Quillvane Bench <bench@example.test>"));
    m->AddRecipient(QStringLiteral("\"%1\" <rcpt%2@example.test>").arg(name).arg(i));
    m->Subject(QStringLiteral("Monthly news for ") + name);
    m->Headers().SetHeader(QStringLiteral("recipientArrayPos"), QString::number(i));
    m->BodyPlainText(QStringLiteral("Dear ") + name + QStringLiteral(",\n\n") + kParagraph.repeated(10)
        + QStringLiteral("\nRegards\n"));
    m->BodyHTML(QStringLiteral("<html><body><p>Dear ") + name + QStringLiteral(",</p>\n")
        + (QStringLiteral("<p>") + kParagraph + QStringLiteral("</p>")).repeated(10)
        + QStringLiteral("</body></html>\n"));
    return m;
}

// Runs once. The clock starts before the socket is made, so building every message counts in the
// measured time.
void Ours(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qv::SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = gPort;
        // The queue is kept filled as messages are confirmed, as a sender
        // preparing its next messages while the connection works would.
        constexpr int kWindow = 500;
        // built counts messages handed to the socket. refill adds one only while built <
        // gMessages, so exactly gMessages are queued in all.
        int sent = 0, failed = 0, built = 0;
        auto refill = [&] {
            if (built < gMessages)
                s.AppendMessage(BuildMessage(built++));
        };
        // Each confirmed message pulls in one more, keeping up to 500 queued ahead of the
        // connection.
        QObject::connect(&s, &qv::SMTPSecureSocket::MessageSent, [&](auto) {
            ++sent;
            refill();
        });
        // A refused message refills too, so refusals never drain the queue; they are counted
        // apart.
        QObject::connect(&s, &qv::SMTPSecureSocket::ServerError, [&](int, const QString&, auto) {
            ++failed;
            refill();
        });
        QEventLoop loop;
        // The loop quits only when the socket emits Error; no other signal connected here ends it.
        QObject::connect(&s, &qv::SMTPSecureSocket::Error, &loop, &QEventLoop::quit);
        // Prefills min(500, gMessages) messages: with --messages=100 all 100 are built before
        // sending starts.
        while (built < std::min(kWindow, gMessages))
            refill();
        s.SendMail();
        loop.exec();
        const double secs = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(secs);
        // A short count marks the run as failed, but the rate below is still recorded.
        if (sent != gMessages)
            state.SkipWithError("not every message was accepted");
        // The rate counts only accepted messages.
        gOurs = sent / secs;
        state.counters["msgs_per_s"] = gOurs;
        state.counters["failed"] = failed;
        // Measured after the iteration time is set, so building this message is not timed.
        state.counters["bytes_per_msg"] = static_cast<double>(BuildMessage(1)->Source().size());
    }
}

// Building alone: the message, its source and its dot-stuffed data.
void BuildOnly(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        auto m = BuildMessage(i++);
        // Building and dot-stuffing are what the socket needs before sending; no connection is
        // made here.
        benchmark::DoNotOptimize(qv::SMTPSecureSocket::DotStuff(m->Source()));
    }
    // kIsRate divides the count by the total time the loop ran.
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(i), benchmark::Counter::kIsRate);
}

void SmtpSource(benchmark::State& state)
{
    for (auto _ : state) {
        gSource = qv::bench::RunSmtpSource(gMessages, gPort, state);
        state.counters["msgs_per_s"] = gSource;
    }
}

void PythonScript(benchmark::State& state)
{
    for (auto _ : state) {
        // RunTimed returns seconds, and the rate is derived here; a zero time gives a zero rate
        // instead of dividing by zero.
        const double secs = qv::bench::RunTimed(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(QV_BENCH_DIR "/smtp_python_reference.py"), QStringLiteral("127.0.0.1"),
                QString::number(gPort), QString::number(gMessages) },
            state);
        state.SetIterationTime(secs);
        gPython = secs > 0 ? gMessages / secs : 0;
        state.counters["msgs_per_s"] = gPython;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Read before QCoreApplication and benchmark::Initialize see argv. 11 is the length of
    // "--messages="; atoi turns text that is not a number into 0.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--messages=", 11) == 0)
            gMessages = std::atoi(argv[i] + 11);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QProcess sink;
    // One sink serves all three senders; port 0 means it did not start.
    gPort = qv::bench::StartSmtpSink(sink);
    if (gPort == 0) {
        std::fprintf(stderr, "smtp-sink did not start\n");
        return 1;
    }

    benchmark::RegisterBenchmark("EmailMessage build only", BuildOnly);
    // One iteration with manual time, so the reported time is the one each benchmark sets with
    // SetIterationTime.
    benchmark::RegisterBenchmark("SMTPSecureSocket+EmailMessage", Ours)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("smtp-source", SmtpSource)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("python3 smtplib+email", PythonScript)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Waits up to five seconds for the sink to end.
    sink.terminate();
    sink.waitForFinished(5000);
    // The summary needs both reference rates; the ratios divide by them.
    if (gSource > 0 && gPython > 0)
        std::printf("\n%d messages: ours %.0f/s, smtp-source %.0f/s, python %.0f/s; "
                    "ours/smtp-source = %.2f (target >= 0.8), ours/python = %.2f (target >= 6)\n",
            gMessages, gOurs, gSource, gPython, gOurs / gSource, gOurs / gPython);
    return 0;
}
