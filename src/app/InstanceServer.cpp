#include "app/InstanceServer.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace qv
{

namespace
{
// A request is a list of UTF-8 paths, one a line, ended by an empty line.
constexpr qint64 kMaxRequest = 1 << 20;
constexpr int kTimeoutMs = 3000;
} // namespace

InstanceServer::InstanceServer(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , path_(socketPath.isEmpty() ? DefaultSocketPath() : socketPath)
{
}

InstanceServer::~InstanceServer() = default;

QString InstanceServer::DefaultSocketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/quillvane-%1.socket").arg(::getuid());
}

bool InstanceServer::SendToRunning(const QStringList& absolutePaths) const
{
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(kTimeoutMs))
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
    if (!socket.waitForReadyRead(kTimeoutMs))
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

void InstanceServer::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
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
