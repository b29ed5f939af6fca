#pragma once

// What the SMTP benchmarks share: a postfix smtp-sink on a free loopback
// port, and smtp-source as the reference sender.

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace qv::bench
{

inline bool WaitForPort(quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Starts smtp-sink on a free port of 127.0.0.1 (as nobody when run as
// root); 0 when it did not start.
inline quint16 StartSmtpSink(QProcess& sink)
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    QStringList args;
    if (geteuid() == 0)
        args << QStringLiteral("-u") << QStringLiteral("nobody");
    args << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("1000");
    sink.start(QStringLiteral("smtp-sink"), args);
    if (!sink.waitForStarted() || !WaitForPort(port))
        return 0;
    return port;
}

// Runs a program to its end; its wall-clock time in seconds, 0 (and the
// benchmark marked failed) when it failed.
inline double RunTimed(const QString& program, const QStringList& args, benchmark::State& state)
{
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        state.SkipWithError((program + QStringLiteral(" failed")).toUtf8().constData());
        return 0;
    }
    return clock.nsecsElapsed() / 1e9;
}

// smtp-source sending messages of 5000 bytes over one connection; its
// messages per second (0 when it failed).
inline double RunSmtpSource(int messages, quint16 port, benchmark::State& state)
{
    // -s 1: one session; -d: every message over that connection; -l: payload bytes.
    const double secs = RunTimed(QStringLiteral("smtp-source"),
        { QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-d"), QStringLiteral("-m"),
            QString::number(messages), QStringLiteral("-l"), QStringLiteral("5000"),
            QStringLiteral("127.0.0.1:%1").arg(port) },
        state);
    state.SetIterationTime(secs);
    return secs > 0 ? messages / secs : 0;
}

} // namespace qv::bench
