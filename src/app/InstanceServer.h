#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace qv
{

// Keeps one running program per user. The first program listens on a local
// socket in the user's private runtime folder; a later launch hands its
// document paths to it (or asks for a new document when it has none) and
// exits. Only the user's own processes can reach the socket.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    // socketPath empty: the default per-user path.
    explicit InstanceServer(const QString& socketPath = QString(), QObject* parent = nullptr);
    ~InstanceServer() override;

    static QString DefaultSocketPath();

    // Hands paths to a running program; true when one took them.
    bool SendToRunning(const QStringList& absolutePaths) const;
    // Starts listening; false when that failed (the program then runs
    // alone).
    bool Listen();
    // Stops listening and removes the socket, so that a later launch starts
    // on its own; requests not answered yet are dropped unanswered.
    void Close();

signals:
    // A later launch asked to open these documents (empty: a new document).
    void OpenRequested(const QStringList& paths);

private:
    void onNewConnection();

    QString path_;
    QLocalServer* server_ = nullptr;
};

} // namespace qv
