#pragma once

#include "framework/BackgroundWork.h"
#include "framework/net/ConnectionTicket.h"
#include "framework/net/EmailMessage.h"
#include "framework/net/SocketErrorText.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

class QSslSocket;
class QTimer;

namespace qv
{

// SMTP client (RFC 5321) that sends a queue of EmailMessage objects over one
// connection and reports each one. Plain, implicit TLS or STARTTLS (RFC
// 3207); AUTH PLAIN and LOGIN (RFC 4954); PIPELINING (RFC 2920), SIZE,
// 8BITMIME and SMTPUTF8 used only when the server offers them. Runs on the
// thread that owns it; everything is reported through the signals below.
//
// Security: TLS peers are always verified (chain and host name, TLS 1.2 or
// later); a certificate error fails the connection, it is never ignored.
// With STARTTLS the server must offer it, otherwise the connection fails
// before anything else is sent. A password is sent over an unencrypted
// connection only when AllowPlainTextAuth is set (the caller asks the user
// first). The transcript never shows AUTH data.
//
// Reporting, per SendMail:
// - ConnectionEstablished once, after the greeting.
// - For every queued message exactly one MessageSent (after the server's
//   250 to its data) or ServerError, in queue order; the message has left
//   the queue when the signal is emitted. A message refused at MAIL, RCPT
//   (any recipient) or DATA, or after its data, gets the server's reply.
//   A message whose data was being sent or awaited its final reply when the
//   connection broke gets ServerError with code LostConnection (or
//   TimedOut), since the server never confirmed it. A message that cannot
//   be sent at all (no sender or recipient, or a non-ASCII address for a
//   server without SMTPUTF8) gets ServerError 553 with a text of our own.
// - A refusal of the session itself (a greeting other than 220, a 421 or
//   failure to EHLO and HELO, a refused AUTH such as 535, a 421 between
//   commands) concerns no message: ServerError comes with a null message,
//   every message stays queued, the client ends the session, and its Error
//   then has LastErrorCode SessionRefused and the server's reply as
//   LastErrorText. A SendMail from that ServerError or Error handler starts
//   a new session for the messages queued.
// - A 421 reply to a message's command is reported with that message and
//   ends the session.
// - MailSent when the queue has been worked through; the client then sends
//   QUIT by itself.
// - Error once when the connection ends, with LastErrorCode: LostConnection
//   (102) for every close of a connection that got its greeting, including
//   the close after QUIT and after DisconnectFromServer; otherwise the code
//   of what went wrong (refused, name not found, time-out, TLS failure,
//   ...). Messages not yet reported stay in the queue.
//
// Messages are shared: the queue holds them until they are reported. Do not
// delete the socket from inside one of its signals (use deleteLater).
// Handlers may call any other member (ConnectionTicket.h has the rule the
// socket keeps for that). A SendMail from a handler starts its work from the
// event loop: the new session once the end of the old one has been reported
// (ServerError or Error while the connection ends), or the newly queued
// messages once the reply being handled has been dealt with.
//
// Time limits: ConnectTimeoutMs for the connection, its TLS handshake and a
// STARTTLS handshake; ReadTimeoutMs for each reply, renewed only by a
// complete reply line (or by progress while a message's data is written),
// so a server that sends bytes without ever ending a line times out.
class SMTPSecureSocket : public QObject
{
    Q_OBJECT
public:
    // The socket failure codes shared with the POP3 and HTTP sockets
    // (SocketErrorText has a text for each).
    enum ErrorCode {
        NoError = 0,
        DriverInitFailed = SocketError::kOpenDriverError,
        LostConnection = SocketError::kLostConnection,
        NameResolutionFailed = SocketError::kNameResolutionError,
        AddressInUse = SocketError::kAddressInUseError,
        InvalidState = SocketError::kInvalidStateError,
        PortOutOfRange = SocketError::kInvalidPortError,
        OutOfMemory = SocketError::kOutOfMemoryError,
        // The mail sender maps 22 to "Connection Error: Refused on Port".
        ConnectionRefused = 22,
        TimedOut = SocketError::kTimeoutError,
        TlsFailed = SocketError::kTlsError, // handshake failed or the certificate was refused
        BadServerReply = SocketError::kProtocolError, // a reply that breaks the protocol
        NetworkError = SocketError::kNetworkError, // any other failure of the connection
        StartTlsUnavailable = SocketError::kStartTlsUnavailable, // STARTTLS required but not offered or refused
        AuthenticationUnavailable
        = SocketError::kAuthenticationUnavailable, // no common mechanism, or AUTH refused on a plain connection
        SessionRefused = SocketError::kSessionRefused, // greeting, EHLO/HELO or AUTH refused by the server
    };
    Q_ENUM(ErrorCode)

    explicit SMTPSecureSocket(QObject* parent = nullptr);
    ~SMTPSecureSocket() override;

    // Settings, read when SendMail connects.
    QString Address; // server host name or address (also the name the certificate must carry)
    int Port = 0; // 0 means 25
    QString Username; // empty: no AUTH
    QString Password;
    bool Secure = false;
    // With Secure: 0, 1, 2 encrypt from the start (implicit TLS); 3 requires
    // STARTTLS. Every type means TLS 1.2 or later.
    int ConnectionType = 0;
    bool AllowPlainTextAuth = false;
    QString PreferredAuthMechanism; // "PLAIN" or "LOGIN"; empty: PLAIN, then LOGIN
    QList<QSslCertificate> ExtraCaCertificates; // trusted besides the system's
    int ConnectTimeoutMs = 30000;
    int ReadTimeoutMs = 300000; // RFC 5321 §4.5.3.2 suggests 5 minutes

    // The queue. With prepareNow the message's data (its source, as it goes
    // after DATA) is made at once by the socket's helper (a BackgroundQueue),
    // so that its turn on the connection costs only the writing; the message
    // must then not change any more (the helper reads it). Otherwise the data is made
    // when the message's turn comes.
    void AppendMessage(std::shared_ptr<EmailMessage> message, bool prepareNow = false);
    int MessageCount() const { return static_cast<int>(queue_.size()); }
    // The estimated size of the queued messages (EmailMessage::EstimatedSize).
    qint64 QueuedBytes() const { return queuedBytes_; }
    const std::deque<std::shared_ptr<EmailMessage>>& Messages() const { return queue_; }
    void DeleteAllMessages();

    // Connects (when not connected) and sends every queued message.
    void SendMail();
    // Ends the session: QUIT once the message whose data has been completely
    // sent is answered; a message still being sent is abandoned (the server
    // never gets its end) and stays in the queue. The close is reported as
    // Error with LostConnection. Nothing happens when not connected.
    void DisconnectFromServer();

    bool IsConnected() const;
    bool IsEncrypted() const;
    int LastErrorCode() const { return lastError_; }
    QString LastErrorText() const { return lastErrorText_; }
    // True when the connection that ended last was ended on request
    // (DisconnectFromServer or the client's own QUIT after MailSent), not by
    // the server, a failure or a refusal that ends the session.
    bool DisconnectWasRequested() const { return endedOnRequest_; }

    // The message source as it goes after DATA: line ends made CRLF, a dot
    // doubled at the start of every line (RFC 5321 §4.5.2), and the
    // terminating CRLF "." CRLF.
    static QByteArray DotStuff(const QByteArray& source);

signals:
    void ConnectionEstablished(const QString& greeting);
    // Bytes of the current message's data handed to the connection so far
    // and still to go; the first report of a message has 0 sent.
    void SendProgress(qint64 bytesSent, qint64 bytesLeft);
    void MessageSent(std::shared_ptr<qv::EmailMessage> message);
    // code: the reply code (or an ErrorCode, see above); text: the reply as
    // received, its lines joined by CRLF, code included; message: the one
    // concerned, or null.
    void ServerError(int code, const QString& text, std::shared_ptr<qv::EmailMessage> message);
    void MailSent();
    void Error();
    // One line of the conversation, "C: " or "S: " first; AUTH data masked,
    // message data summarised.
    void TranscriptLine(const QString& line);

private:
    enum class Cmd {
        Greeting,
        Ehlo,
        Helo,
        StartTls,
        AuthPlain,
        AuthLoginUser,
        AuthLoginPass,
        AuthFinal,
        Mail,
        Rcpt,
        Data,
        DataEnd,
        Rset,
        Quit
    };
    struct Transaction;
    struct Pending {
        Cmd cmd;
        Transaction* t;
    };
    struct Reply {
        int code = 0;
        QString text;
        QString firstLineText; // after the code
    };

    void Connect();
    void OnConnected();
    void OnEncrypted();
    void OnReadyRead();
    void OnBytesWritten();
    void OnSocketError();
    void OnDisconnected();
    void OnTimeout();

    // One function per protocol step; HandleReply hands each reply to the
    // step of the command it answers.
    void HandleReply(const Reply& r);
    void OnGreeting(const Reply& r);
    void OnEhloReply(const Reply& r);
    void OnHeloReply(const Reply& r);
    void OnStartTlsReply(const Reply& r);
    void OnAuthReply(const Reply& r, Cmd step);
    void OnEnvelopeReply(const Reply& r, Transaction* t);
    void OnDataReply(const Reply& r, Transaction* t);
    void OnDataEndReply(const Reply& r, Transaction* t);
    QByteArray HeloName() const;
    bool InHandshake() const;
    void AfterEhlo();
    void StartAuth();
    void SessionReady();
    void Advance();
    bool StartNextTransaction();
    void FinishTransaction(Transaction* t);
    void WriteBody();
    void Send(const QByteArray& line, Cmd cmd, Transaction* t = nullptr, const QString& shown = QString());
    // Emits TranscriptLine when anyone listens; false when the handler
    // ended the session.
    bool Transcribe(const QString& line);
    void SendQuit(bool onRequest = false);
    void FailSession(int code, const QString& why);
    void ReportFailure(Transaction* t, int code, const QString& text);
    void ReportSent(Transaction* t);
    void ReportSessionFailure(const Reply& r);
    void Finish(int code, const QString& why);
    void ArmReadTimer();
    std::shared_ptr<EmailMessage> TakeFromQueue(const std::shared_ptr<EmailMessage>& message);

    struct Prepared;
    void PopQueueFront();
    void EraseFromQueue(int index);
    QByteArray DataOf(int index);

    std::deque<std::shared_ptr<EmailMessage>> queue_;
    // Beside queue_: each message's data being made ahead, or null.
    std::deque<std::shared_ptr<Prepared>> prepared_;
    std::deque<qint64> sizes_; // beside queue_: each message's estimated size
    qint64 queuedBytes_ = 0;
    BackgroundQueue preparer_; // makes the data ahead, one message at a time, in order
    int started_ = 0; // queue entries at the front that have a transaction

    QSslSocket* socket_ = nullptr;
    QTimer* connectTimer_ = nullptr;
    QTimer* readTimer_ = nullptr;
    enum class State { Idle, Connecting, Session, Ready, Quitting };
    State state_ = State::Idle;
    bool greeted_ = false;
    bool quitRequested_ = false;
    bool endedOnRequest_ = false;
    bool finished_ = true;
    bool sendAgain_ = false; // SendMail asked for a new session while this one ended
    bool reporting_ = false; // Finish is reporting the end of a session
    QString refusal_; // the server's reply that refused this session, or empty
    bool tlsStarted_ = false;
    bool handshakeDone_ = false; // the TLS handshake of this connection has finished
    bool transcriptWanted_ = false;
    quint64 generation_ = 0; // counts starts and ends of connections (ConnectionTicket)
    QByteArray input_;
    QStringList replyLines_;
    std::deque<Pending> pending_;
    std::deque<std::unique_ptr<Transaction>> active_;
    Transaction* writing_ = nullptr;
    QSet<QString> caps_;
    QStringList authMechanisms_;
    QString sslErrorText_;
    int lastError_ = NoError;
    QString lastErrorText_;
};

} // namespace qv

Q_DECLARE_METATYPE(std::shared_ptr<qv::EmailMessage>)
