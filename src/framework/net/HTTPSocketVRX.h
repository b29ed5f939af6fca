#pragma once

#include "framework/net/ConnectionTicket.h"
#include "framework/net/InternetHeaders.h"
#include "framework/net/SocketErrorText.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QSaveFile;
class QSslSocket;

namespace qv
{

// The HTTP/1.1 client on which the program's web clients stand (crash
// reports, web import, version check, update download and feed). One request
// at a time, one connection per request ("Connection: close"), driven by
// events on the caller's thread.
//
// Get / Post send a request and return at once. The reply arrives as
// HeadersReceived, then ReceiveProgress for each piece of the body, then
// PageReceived (body in memory) or DownloadComplete (body written to the file
// given to Get/Post). Any HTTP status is a reply, not an error: a 500 arrives
// as PageReceived with status 500. Redirects (301, 302, 303, 307, 308) are
// followed (unless FollowRedirects is false), at most kMaximumRedirects hops, relative locations resolved;
// 303, and 301/302 after a POST, continue as GET without a body. A 401 is
// offered once to OnAuthenticationRequired; when it answers true with a user
// name and password the request is sent again with Basic credentials.
//
// https URLs are verified: certificate chain (system CAs plus those given to
// AddCACertificates) and host name, TLS 1.2 or later. A certificate error
// fails the request with kTlsError; it is never ignored.
//
// Failures come as Error(code) with LastErrorMessage() explaining it: the
// connection could not be made, was dropped before the reply was complete
// (kLostConnection), went quiet for ReadTimeoutMs, or the reply was malformed.
//
// Once CloseVRX has been called no event is raised any more, and the two
// answering hooks answer false. Disconnect and Close end a request silently.
// A handler may delete the socket only with deleteLater(); the socket keeps
// the re-entrancy rule of ConnectionTicket.h.
class HTTPSocketVRX : public QObject
{
    Q_OBJECT
public:
    // Error codes of the Error event: the classic socket codes (100-108),
    // then the program's own.
    static constexpr int kLostConnection = SocketError::kLostConnection;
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
    static constexpr int kTooManyRedirects = SocketError::kTooManyRedirects;
    static constexpr int kInvalidRequestError = SocketError::kInvalidRequestError;
    static constexpr int kFileError = SocketError::kFileError;

    static constexpr int kMaximumRedirects = 10;
    // Status line and header section of a reply (RFC 9112 sets no limit).
    static constexpr qsizetype kMaximumHeaderBytes = 64 * 1024;

    explicit HTTPSocketVRX(QObject* parent = nullptr);
    ~HTTPSocketVRX() override;

    // Headers sent with every request of this socket, after the socket's own
    // (Host, Connection, Content-Length, Content-Type); a header of the same
    // name here replaces the socket's User-Agent and Accept.
    InternetHeaders requestHeaders;
    // Time for the TCP connection and the TLS handshake.
    int ConnectTimeoutMs = 30000;
    // Time the connection may stay quiet while a reply is awaited.
    int ReadTimeoutMs = 60000;
    // False: a redirect is delivered as the reply it is (PageReceived or
    // DownloadComplete with its 3xx status and Location header).
    bool FollowRedirects = true;
    // A reply body kept in memory larger than this fails with kProtocolError.
    qint64 MaximumPageSize = 256LL * 1024 * 1024;

    // The body of the next Post (and of every later one until changed).
    void SetRequestContent(const QByteArray& content, const QString& contentType);
    // Form fields as an application/x-www-form-urlencoded body: each key and
    // value percent-encoded (RFC 3986 unreserved characters kept), "=",
    // fields joined with "&", in the order given.
    void SetFormData(const QList<QPair<QString, QString>>& fields);
    // Certificates trusted besides the system's (a private CA).
    void AddCACertificates(const QList<QSslCertificate>& certificates);

    void Get(const QString& url);
    // Downloads into the file: written to a temporary file beside it and
    // moved into place when the body is complete, so a failed download
    // leaves an existing file untouched.
    void Get(const QString& url, const QString& file);
    void Post(const QString& url);
    void Post(const QString& url, const QString& file);
    // Starts a request; a request still running is ended silently first.
    void SendRequest(const QString& method, const QString& url, const QString& file = QString());

    bool IsConnected() const;
    // Ends the running request and its connection without any event.
    void Disconnect();
    void Close();
    // Shuts the socket down for good: no event reaches anyone afterwards.
    void CloseVRX();
    bool WillBeDestroyed() const { return willBeDestroyed_; }

    int LastErrorCode() const { return lastErrorCode_; }
    QString LastErrorMessage() const { return lastErrorMessage_; }
    // The URL of the last request after redirects.
    QString Url() const { return url_.toString(); }

    // Answering events. AuthenticationRequired gets the 401 reply's headers
    // and fills in user name and password; true sends the request again with
    // them. SendProgress gets bytes sent and bytes left; true cancels the
    // request (silently). Unset, or after CloseVRX, they answer false.
    std::function<bool(const InternetHeaders& headers, QString& user, QString& password)> OnAuthenticationRequired;
    std::function<bool(qint64 sent, qint64 left)> OnSendProgress;

signals:
    // The connection for a request is made (after the TLS handshake for https).
    void Connected();
    void DownloadComplete(const QString& url, int status, const qv::InternetHeaders& headers, const QString& file);
    void Error(int code);
    void HeadersReceived(const qv::InternetHeaders& headers, int status);
    void PageReceived(const QString& url, int status, const qv::InternetHeaders& headers, const QByteArray& content);
    // total is -1 when the reply does not tell its length.
    void ReceiveProgress(qint64 received, qint64 total, const QByteArray& newData);

protected:
    // Called for the two events a subclass may handle before they are raised
    // (only while the socket is not closed). They raise the signal.
    virtual void Event_Connected();
    virtual void Event_Error(int code);

private:
    enum class Phase { Idle, Connecting, StatusLine, Headers, Body, ChunkSize, ChunkEnd, Trailer };
    enum class BodyMode { None, Length, Chunked, UntilClose };

    void StartConnection();
    void DeferError(int code, const QString& message);
    void Fail(int code, const QString& message);
    void DropSocket();
    void ResetReply();
    void WriteRequest();
    void OnConnected();
    void OnReadyRead();
    void OnBytesWritten(qint64 bytes);
    void OnSocketError();
    void OnSslErrors(const QList<QSslError>& errors);
    void OnDisconnected();
    void OnConnectTimeout();
    void OnReadTimeout();
    void Parse();
    bool ParseStatusLine(const QByteArray& line);
    bool HandleHeadersDone();
    bool DeliverBody(const QByteArray& data);
    void Finish();

    bool willBeDestroyed_ = false;
    int lastErrorCode_ = 0;
    QString lastErrorMessage_;
    QList<QSslCertificate> extraCAs_;
    QByteArray content_;
    QString contentType_;

    // The running request.
    QString method_;
    QUrl url_;
    QString file_;
    QByteArray body_;
    bool sendBody_ = false;
    int hops_ = 0;
    bool authTried_ = false;
    QByteArray authorization_;
    // A redirect left the scheme, host and port the request was made for.
    bool crossOrigin_ = false;
    bool connectedRaised_ = false;
    quint64 generation_ = 0; // changes when a connection ends (ConnectionTicket)

    QSslSocket* socket_ = nullptr;
    QTimer connectTimer_;
    QTimer readTimer_;
    QList<QSslError> sslErrors_;
    Phase phase_ = Phase::Idle;
    qint64 requestBytes_ = 0;
    qint64 requestSent_ = 0;

    // The reply being read.
    QByteArray buffer_;
    qsizetype headerBytes_ = 0;
    int status_ = 0;
    InternetHeaders replyHeaders_;
    QList<QPair<QString, QString>> fields_;
    BodyMode bodyMode_ = BodyMode::None;
    qint64 contentLength_ = -1;
    qint64 chunkLeft_ = 0;
    qint64 received_ = 0;
    QByteArray page_;
    std::unique_ptr<QSaveFile> out_;
};

} // namespace qv
