#include "app/InstanceServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <sys/socket.h>
#include <unistd.h>

namespace qv
{

namespace
{
// A request is a list of UTF-8 paths, one a line, ended by an empty line.
constexpr qint64 kMaxRequest = 1 << 20;
constexpr int kTimeoutMs = 3000;
// A program that took the connection is running: it answers once its event
// loop is free, which takes a while when it is busy (opening a large
// document, a slow accessibility bus). Giving up early would start a second
// program beside it.
constexpr int kAnswerTimeoutMs = 30000;

// True when the process at the other end of the socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    return peer.uid == ::getuid();
}
} // namespace

InstanceServer::InstanceServer(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , path_(socketPath.isEmpty() ? DefaultSocketPath() : socketPath)
{
}

InstanceServer::~InstanceServer() = default;

QString InstanceServer::DefaultSocketPath()
{
    // Without a usable private runtime folder the user's own cache folder
    // serves, never the shared temporary folder, where another user could
    // have put a socket of the same name.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(dir);
    }
    return dir + QStringLiteral("/quillvane-%1.socket").arg(::getuid());
}

bool InstanceServer::SendToRunning(const QStringList& absolutePaths) const
{
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    // Paths go only to a program of this user.
    if (!PeerIsThisUser(socket))
        return false;
    QByteArray data;
    for (const QString& p : absolutePaths) {
        QString clean = p;
        clean.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        if (!clean.isEmpty())
            data += clean.toUtf8() + '\n';
    }
    data += '\n';
    socket.write(data);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // The running program answers once it has the request.
    if (!socket.waitForReadyRead(kAnswerTimeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

bool InstanceServer::Listen()
{
    if (server_)
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // A socket file left by a program that ended without cleaning up.
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(500))
            return false; // another program answers there
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
    return true;
}

void InstanceServer::Close()
{
    if (!server_)
        return;
    server_->close(); // removes the socket file
    for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>())
        socket->abort();
    // (Possibly called from a request's own handler: deleted later.)
    server_->deleteLater();
    server_ = nullptr;
}

void InstanceServer::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > kMaxRequest) {
                socket->abort();
                return;
            }
            if (!buffer->endsWith("\n\n") && *buffer != "\n")
                return;
            QStringList paths;
            for (const QByteArray& line : buffer->split('\n'))
                if (!line.isEmpty())
                    paths << QString::fromUtf8(line);
            buffer->clear();
            socket->write("ok\n");
            socket->flush();
            emit OpenRequested(paths);
        });
    }
}

} // namespace qv
