#pragma once

#include "framework/net/ConnectionTicket.h"
#include "framework/net/ReceivedMessage.h"
#include "framework/net/SocketErrorText.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>

class QSslSocket;

namespace qv
{

// A POP3 client (RFC 1939) over TCP, plain or TLS from the first byte, driven
// by events on the caller's thread. Commands asked for are queued and their
// replies raise events in the order the commands were asked for.
//
// Connect() opens the connection; on the server's greeting the socket logs in
// with USER and PASS, asks for the server's capabilities (CAPA, RFC 2449) and
// raises LoginSuccessful. ListMessages, RetrieveMessage and DeleteMessage
// send LIST, RETR and DELE; their replies arrive in ListReceived,
// MessageReceived and MessageDeleted. DisconnectFromServer sends QUIT; the
// end of the connection raises Disconnected.
//
// A server that announces PIPELINING gets up to kPipelineDepth of the queued
// commands at once, without waiting for each reply before sending the next
// (a caller that queues every RETR of a mailbox saves a round trip per
// message); any other server gets one command at a time.
//
// Secure connections always verify the server's certificate chain and host
// name and negotiate TLS 1.2 or later. The password is sent only after the
// greeting arrived over a verified, encrypted channel: a certificate error
// fails the connection (ServerError with kTlsError) before USER is sent. On a
// plain connection the login needs AllowPlainTextLogin.
//
// Errors are reported through ServerError(code, message, 0):
//  - an error reply ("-ERR"): code kPassError, kUserError, kDeleError,
//    kListError, kTopError, kRetrError or kOtherError, message the server's
//    reply text; the connection stays open; (a message or listing over
//    MaximumMessageSize, or holding a line over kMaximumDataLine, is read
//    to its end and dropped, and gives kRetrError or kListError the same
//    way);
//    (a user name or password holding a line break is never sent: it gives
//    kUserError or kPassError at once, the connection open);
//  - a socket failure: a code of 100 and up (below), message a readable
//    explanation naming the cause (for kTlsError the certificate problems);
//    the connection is already closed when the event comes, and no
//    Disconnected follows;
//  - a request that does not fit the state (Connect while connected, a
//    command with no connection): kInvalidStateError, nothing changed.
// A connection lost or closed by the server raises Disconnected instead.
// Handlers may call any member, delete the socket, or run a nested event
// loop (a message box); the socket keeps the rule of ConnectionTicket.h.
class POP3SecureSocket : public QObject
{
    Q_OBJECT
public:
    // Error-reply codes, by the command that was answered.
    static constexpr int kOtherError = 0;
    static constexpr int kPassError = 1;
    static constexpr int kUserError = 2;
    static constexpr int kDeleError = 3;
    static constexpr int kListError = 4;
    static constexpr int kTopError = 5;
    static constexpr int kRetrError = 6;
    // Socket failure codes (the framework's TCP socket codes, then ours).
    static constexpr int kNameResolutionError = SocketError::kNameResolutionError;
    static constexpr int kAddressInUseError = SocketError::kAddressInUseError;
    static constexpr int kInvalidStateError = SocketError::kInvalidStateError;
    static constexpr int kInvalidPortError = SocketError::kInvalidPortError;
    static constexpr int kOutOfMemoryError = SocketError::kOutOfMemoryError;
    static constexpr int kConnectionRefusedError = SocketError::kConnectionRefusedError;
    static constexpr int kTimeoutError = SocketError::kTimeoutError;
    static constexpr int kTlsError = SocketError::kTlsError;
    static constexpr int kProtocolError = SocketError::kProtocolError;
    static constexpr int kNetworkError = SocketError::kNetworkError;
    static constexpr int kAuthenticationUnavailable = SocketError::kAuthenticationUnavailable;

    // RFC 1939 §3 allows status lines of 512 octets; some servers send more.
    static constexpr qsizetype kMaximumStatusLine = 8 * 1024;
    // Lines of multi-line replies (RFC 5322 §2.1.1 says 998 octets; real mail
    // breaks that, so the bound is generous but finite).
    static constexpr qsizetype kMaximumDataLine = 1024 * 1024;
    // The most the socket reads ahead of what this object took in.
    static constexpr qint64 kReadBufferSize = 128 * 1024;
    // Commands sent ahead of their replies to a server that pipelines.
    static constexpr size_t kPipelineDepth = 16;

    explicit POP3SecureSocket(QObject* parent = nullptr);
    ~POP3SecureSocket() override;

    // Connection settings, read by Connect().
    QString Address;
    int Port = 110;
    QString username;
    QString password;
    bool Secure = false;
    // The stored security choice (0-3). Every value means TLS 1.2 or later.
    int ConnectionType = 0;
    // User name and password go over an unencrypted connection only when
    // this is set (the caller asks the user first); otherwise the login
    // fails with kAuthenticationUnavailable before anything is sent.
    bool AllowPlainTextLogin = false;

    // Time allowed for the TCP connection, the TLS handshake and the greeting.
    int ConnectTimeoutMs = 30000;
    // Time allowed for each reply line (and for every megabyte of a reply
    // being skipped); bytes that never make a line do not extend it.
    int ReadTimeoutMs = 60000;
    // A multi-line reply (one message, or the LIST) larger than this is read
    // to its end without being kept and reported as an error reply. One that
    // goes on past kSkipFactor times this (or times kMaximumDataLine, if
    // larger) is taken for a stream that never ends and fails the
    // connection with kProtocolError.
    qsizetype MaximumMessageSize = 64 * 1024 * 1024;
    static constexpr qsizetype kSkipFactor = 16;

    // Certificates trusted besides the system's (for a private CA).
    void AddCACertificates(const QList<QSslCertificate>& certificates);

    void Connect();
    void ListMessages();
    void RetrieveMessage(int number);
    void DeleteMessage(int number);
    // Sends QUIT (once), after the replies to the commands already sent;
    // queued commands not yet sent are given up. The server then closes the
    // connection. Before the login has finished it drops the connection at
    // once.
    void DisconnectFromServer();
    // Whether the server announced PIPELINING after the login.
    bool Pipelining() const { return pipelining_; }
    // Drops the connection at once (no QUIT), raising Disconnected when a
    // connection was open.
    void Disconnect();
    // Drops the connection without any event and releases the socket.
    void Close();
    bool IsConnected() const;

signals:
    void ConnectionEstablished();
    void LoginSuccessful();
    // The whole LIST reply: status line, listing lines, terminating ".".
    void ListReceived(const QString& data);
    void MessageReceived(int number, std::shared_ptr<const ReceivedMessage> message);
    void MessageDeleted(int number);
    void ServerError(int code, const QString& message, int detail);
    void Disconnected();

private:
    enum class Stage { Idle, Connecting, Greeting, User, Pass, Capa, Ready, Command, Quitting };
    enum class Kind { List, Retr, Dele, Quit };
    struct Command {
        Kind kind;
        int number = 0;
    };

    void Enqueue(Command command);
    void SendNext();
    void Send(const QByteArray& line);
    // The command whose reply is being read.
    const Command& Current() const { return sent_.front(); }
    // The reply to the current command has been read: it is done with.
    void CommandDone();
    void LoginDone(bool ok, const QByteArray& line);
    void OnConnected();
    void OnEncrypted();
    void OnReadyRead();
    void OnSocketError();
    void OnSslErrors(const QList<QSslError>& errors);
    void OnDisconnected();
    void OnTimeout();
    void HandleStatusLine(const QByteArray& line);
    void HandleDataLine(const QByteArray& line);
    void FinishMultiLine();
    // Drops what was kept of the reply being read; the rest of it is read
    // and dropped too (why: the reason for the error report).
    void StartSkipping(const QString& why);
    // Counts bytes skipped; false once the connection has failed because the
    // reply does not end.
    bool Skipped(qsizetype bytes);
    void ReportErrorReply(int code, const QString& message);
    void Fail(int code, const QString& message);
    void Drop();
    // Makes the socket and starts the connection Connect() asked for.
    void OpenSocket(const QString& host, quint16 port);
    void ArmTimer(int ms);

    // Counts the socket signals being handled, so the socket is not deleted
    // while it is emitting one.
    struct DispatchGuard {
        QPointer<POP3SecureSocket> owner;
        explicit DispatchGuard(POP3SecureSocket* s)
            : owner(s)
        {
            ++s->dispatching_;
        }
        ~DispatchGuard()
        {
            if (owner)
                --owner->dispatching_;
        }
        DispatchGuard(const DispatchGuard&) = delete;
        DispatchGuard& operator=(const DispatchGuard&) = delete;
    };

    QSslSocket* socket_ = nullptr;
    int dispatching_ = 0;
    QTimer timer_;
    QList<QSslCertificate> extraCAs_;
    QList<QSslError> sslErrors_;
    Stage stage_ = Stage::Idle;
    std::deque<Command> queue_;
    // Commands sent and not yet answered, oldest first.
    std::deque<Command> sent_;
    bool pipelining_ = false;
    QByteArray capabilities_;
    bool quitQueued_ = false;
    bool inMultiLine_ = false;
    bool skipping_ = false; // the multi-line reply being read is dropped
    bool skippingLine_ = false; // inside an overlong line, up to its end
    qsizetype skipped_ = 0;
    QString skipReason_;
    bool reading_ = false;
    // Counts started and dropped connections (ConnectionTicket).
    quint64 generation_ = 0;
    QByteArray buffer_;
    qsizetype scanFrom_ = 0;
    QByteArray data_;
};

} // namespace qv
