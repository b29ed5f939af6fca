#include "framework/FolderItem.h"
#include "support/TestSupport.h"
#include "util/FileCommands.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// A file manager on the test's private session bus: records every ShowItems
// call and answers it.
class FakeFileManager : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        const QList<QVariant> args = message.arguments();
        calls.push_back(args.isEmpty() ? QStringList() : args.at(0).toStringList());
        connection.send(message.createReply());
        if (loop)
            loop->quit();
        return true;
    }

    std::vector<QStringList> calls;
    QEventLoop* loop = nullptr;
};

} // namespace

// The item goes to the file manager as one URL, whatever its name holds (a
// comma split it before), and the call does not wait for the answer.
TEST(RevealInFinder, AsksTheFileManagerWithoutWaiting)
{
    const QString bus = FixtureValue(QStringLiteral("keyring"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_FALSE(bus.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
    QDBusConnection service = QDBusConnection::connectToBus(bus, QStringLiteral("file-manager"));
    ASSERT_TRUE(service.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    TempHome home;
    const QString path = home.File(QStringLiteral("a,b ü #1.qvb"));
    WriteAll(path, "x");
    FileCommands::RevealInFinder(FolderItem(path));
    // The fake lives on this thread: it can only have been called if the
    // caller had waited, which would have stalled the window meanwhile.
    EXPECT_TRUE(manager.calls.empty());

    QEventLoop loop;
    manager.loop = &loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit); // guard
    loop.exec();
    manager.loop = nullptr;
    ASSERT_EQ(manager.calls.size(), 1u);
    ASSERT_EQ(manager.calls[0].size(), 1);
    EXPECT_EQ(QUrl(manager.calls[0][0]).toLocalFile(), path);

    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}
