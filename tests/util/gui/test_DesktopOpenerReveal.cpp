// Reveal on a desktop with a session bus: the file manager there is asked to
// show the item, and where it cannot, the item's folder is opened instead.
#include "support/DesktopOpenerStandIn.h"
#include "support/TestSupport.h"
#include "util/gui/DesktopOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// A file manager on the test's private session bus: records every ShowItems
// call and answers it, or fails it as a file manager that cannot show the
// item does.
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
        connection.send(fails ? message.createErrorReply(QDBusError::Failed, QStringLiteral("cannot show it"))
                              : message.createReply());
        return true;
    }

    std::vector<QStringList> calls;
    bool fails = false;
};

} // namespace

// The item goes to the file manager as one URL, whatever its name holds (a
// comma split it before), and the call does not wait for the answer. A file
// manager that fails has the folder opened instead, and where nothing opens
// that either, the user is told.
TEST(DesktopOpenerReveal, AsksTheFileManagerThenOpensTheFolder)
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
    const struct {
        bool managerFails;
        int opener;
        bool folderOpened;
        bool told;
    } cases[] = {
        { false, 0, false, false },
        { true, 0, true, false },
        { true, 3, true, true },
        { true, DesktopOpenerStandIn::kNoOpener, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "file manager fails " << c.managerFails << ", opener " << c.opener);
        manager.calls.clear();
        manager.fails = c.managerFails;
        MessageRecorder messages;
        DesktopOpenerStandIn opener(c.opener);
        EXPECT_TRUE(DesktopOpener::Reveal(path));
        // The fake lives on this thread: it can only have been called if the
        // caller had waited, which would have stalled the window meanwhile.
        EXPECT_TRUE(manager.calls.empty());
        ASSERT_TRUE(RunUntil([&] { return !manager.calls.empty(); }));
        ASSERT_EQ(manager.calls.size(), 1u);
        ASSERT_EQ(manager.calls[0].size(), 1);
        EXPECT_EQ(QUrl(manager.calls[0][0]).toLocalFile(), path);
        // Once its answer has been taken in, the folder is opened or not.
        ASSERT_TRUE(RunUntil([] {
            return QCoreApplication::instance()
                ->findChildren<QDBusPendingCallWatcher*>(Qt::FindDirectChildrenOnly)
                .isEmpty();
        }));
        EXPECT_EQ(opener.OpenedWhenAnswered(), c.folderOpened ? QStringList { home.Path() } : QStringList());
        ASSERT_EQ(messages.Messages().size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_TRUE(messages.Messages()[0].message.contains(
                QStringLiteral("The folder \"") + home.Path() + QStringLiteral("\" could not be opened")));
            EXPECT_TRUE(messages.Messages()[0].explanation.contains(path));
        }
    }

    service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
}
