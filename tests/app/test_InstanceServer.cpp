// A second launch hands its documents to the running program.
#include "app/InstanceServer.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qv::test
{
namespace
{

// Runs send on another thread while this one serves the socket, after being
// busy for busyMs; gives the requests received and whether the sender was
// answered.
std::pair<QList<QStringList>, bool> Exchange(
    InstanceServer& server, const QString& path, const QStringList& paths, int busyMs = 0)
{
    QList<QStringList> got;
    QEventLoop loop;
    QObject::connect(&server, &InstanceServer::OpenRequested, &loop, [&](const QStringList& p) { got << p; });
    bool answered = false;
    std::thread client([&] {
        InstanceServer other(path);
        answered = other.SendToRunning(paths);
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Guards a broken exchange only; a working one ends long before.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
    loop.exec();
    client.join();
    return { got, answered };
}

TEST(InstanceServer, ALaterLaunchHandsOverItsDocuments)
{
    TempHome home;
    const QString path = home.File(QStringLiteral("instance.socket"));
    InstanceServer first(path);
    EXPECT_FALSE(first.SendToRunning({ QStringLiteral("/x.qvb") })); // nobody listening yet
    ASSERT_TRUE(first.Listen());
    struct stat st {
    };
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may connect";

    struct Case {
        QStringList sent;
        QStringList received;
    } cases[] = {
        { { QStringLiteral("/home/u/a.qvb"), QStringLiteral("/home/u/Résumé b.qvb") },
            { QStringLiteral("/home/u/a.qvb"), QStringLiteral("/home/u/Résumé b.qvb") } },
        { {}, {} }, // a plain second launch asks for a new document
        { { QStringLiteral("/tmp/evil\nname.qvb") }, { QStringLiteral("/tmp/evilname.qvb") } },
    };
    for (const Case& c : cases) {
        auto [got, answered] = Exchange(first, path, c.sent);
        EXPECT_TRUE(answered);
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0], c.received);
    }

    // A running program busy for seconds still gets the documents: the
    // launch waits for its answer rather than starting a second program.
    auto [got, answered] = Exchange(first, path, { QStringLiteral("/home/u/late.qvb") }, 5000);
    EXPECT_TRUE(answered);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QStringList { QStringLiteral("/home/u/late.qvb") });
}

TEST(InstanceServer, AStaleSocketFileIsReplaced)
{
    TempHome home;
    const QString path = home.File(QStringLiteral("instance.socket"));
    WriteAll(path, "left over");
    InstanceServer server(path);
    EXPECT_TRUE(server.Listen());
}

// A socket at the expected place that belongs to another user's process is
// not this user's program: no paths go to it and this launch runs on.
TEST(InstanceServer, AnotherUsersSocketIsNotAnswered)
{
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/setpriv")))
        GTEST_SKIP() << "needs root to start a process as another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir.filePath(QStringLiteral("instance.socket"));
    const char* script = R"(import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); os.chmod(sys.argv[1], 0o777); s.listen(4)
print("ready", flush=True)
while True:
    c, _ = s.accept(); c.recv(65536); c.sendall(b"ok\n"); c.close()
)";
    QProcess other;
    other.start(QStringLiteral("/usr/bin/setpriv"),
        { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
            QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), QString::fromUtf8(script), path });
    ASSERT_TRUE(other.waitForReadyRead(10000)) << other.readAllStandardError().constData();
    InstanceServer launch(path);
    EXPECT_FALSE(launch.SendToRunning({ QStringLiteral("/home/u/private.qvb") }));
    other.kill();
    other.waitForFinished();
}

} // namespace
} // namespace qv::test
