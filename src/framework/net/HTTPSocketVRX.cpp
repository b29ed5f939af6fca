/*
 * Performs one HTTP/1.1 request at a time over a QSslSocket, follows redirects, retries once with
 * Basic authentication, and hands back the reply either as a page in memory or as a file written
 * through QSaveFile. SendRequest checks the request and calls StartConnection. The connected or
 * encrypted signal leads to WriteRequest, and readyRead feeds buffer_ to Parse, a state machine
 * over phase_ that runs from the status line through the headers to a body read by length, by
 * chunks or until close. HandleHeadersDone chooses between redirect, retry and body mode, and
 * Finish or Fail ends the request. DropSocket increments generation_ at every teardown, and a
 * ConnectionTicket taken before each signal or callback lets the code notice when a handler has
 * dropped or replaced the connection.
 */
#include "framework/net/HTTPSocketVRX.h"

#include "framework/net/TlsConfiguration.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslSocket>

namespace qv
{

namespace
{

bool IsRedirect(int status)
{
    // A redirect is followed only for these statuses, and only when a Location header is present
    // too.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A URL without a host is refused even when its scheme is right, because both the connection
    // and the Host line need one.
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Headers the socket writes itself; the same names among the caller's
// headers would contradict them.
bool IsOwnHeader(const QString& name)
{
    // Compared without regard to letter case, as HTTP field names are.
    static const char* const kOwn[] = { "Host", "Connection", "Content-Length", "Transfer-Encoding" };
    for (const char* own : kOwn) {
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

HTTPSocketVRX::HTTPSocketVRX(QObject* parent)
    : QObject(parent)
{
    connectTimer_.setSingleShot(true);
    // Both timers are single-shot and are restarted by hand on each write progress and each read,
    // so the read timeout measures silence, not the whole transfer.
    readTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, &HTTPSocketVRX::OnConnectTimeout);
    connect(&readTimer_, &QTimer::timeout, this, &HTTPSocketVRX::OnReadTimeout);
}

HTTPSocketVRX::~HTTPSocketVRX()
{
    // CloseVRX sets willBeDestroyed_, so it runs here only when the owner has not already called
    // it. DropSocket then finds socket_ null if it was dropped already, and only stops the timers
    // and increments generation_.
    if (!willBeDestroyed_)
        CloseVRX();
    DropSocket();
}

void HTTPSocketVRX::SetRequestContent(const QByteArray& content, const QString& contentType)
{
    // Kept until replaced and used by every later request that sends a body. SendRequest copies it
    // into body_, so a redirect that turns the request into a GET clears only body_.
    content_ = content;
    contentType_ = contentType;
}

void HTTPSocketVRX::SetFormData(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& f : fields) {
        if (!body.isEmpty())
            body += '&';
        // QUrl::toPercentEncoding leaves only unreserved characters bare, so a "&" or "=" inside a
        // name or value cannot split a field. For example, the value "a b&c" becomes "a%20b%26c".
        body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    SetRequestContent(body, QStringLiteral("application/x-www-form-urlencoded"));
}

// The certificates add up across calls and go into VerifiedTlsConfiguration on every https
// connection, including those opened after redirects.
void HTTPSocketVRX::AddCACertificates(const QList<QSslCertificate>& certificates) { extraCAs_ += certificates; }

void HTTPSocketVRX::Get(const QString& url) { SendRequest(QStringLiteral("GET"), url); }

void HTTPSocketVRX::Get(const QString& url, const QString& file) { SendRequest(QStringLiteral("GET"), url, file); }

void HTTPSocketVRX::Post(const QString& url) { SendRequest(QStringLiteral("POST"), url); }

void HTTPSocketVRX::Post(const QString& url, const QString& file) { SendRequest(QStringLiteral("POST"), url, file); }

void HTTPSocketVRX::SendRequest(const QString& method, const QString& url, const QString& file)
{
    // Any request still running is abandoned first, and its partial download is discarded.
    Disconnect();
    if (willBeDestroyed_)
        return;
    lastErrorCode_ = 0;
    lastErrorMessage_.clear();
    method_ = method;
    url_ = QUrl(url);
    file_ = file;
    hops_ = 0;
    authTried_ = false;
    authorization_.clear();
    crossOrigin_ = false;
    connectedRaised_ = false;
    // Only GET and HEAD go without a body. Any other method sends content_ with a Content-Length,
    // which is "0" when the content is empty.
    sendBody_ = method != u"GET" && method != u"HEAD";
    body_ = sendBody_ ? content_ : QByteArray();

    if (!InternetHeaders::IsValidName(method)) {
        // The error is deferred rather than raised here, so Error always reaches the caller from
        // the event loop after SendRequest has returned.
        DeferError(kInvalidRequestError, tr("\"%1\" is not a request method.").arg(method));
        return;
    }
    if (!IsWebUrl(url_)) {
        DeferError(kInvalidRequestError, tr("\"%1\" is not an http or https address.").arg(url));
        return;
    }
    // contentType_ is written verbatim as a header line, so a line break in it would start a
    // header of its own.
    if (!InternetHeaders::IsValidValue(contentType_)) {
        DeferError(kInvalidRequestError, tr("The content type holds a line break."));
        return;
    }
    StartConnection();
}

bool HTTPSocketVRX::IsConnected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

void HTTPSocketVRX::Disconnect()
{
    // Resetting out_ destroys the QSaveFile without commit, so the target file is left as it was.
    out_.reset(); // an unfinished download is discarded
    DropSocket();
    phase_ = Phase::Idle;
}

void HTTPSocketVRX::Close() { Disconnect(); }

void HTTPSocketVRX::CloseVRX()
{
    // The flag is set first, so it silences every later signal and callback, including any that
    // would be raised while the socket is torn down.
    willBeDestroyed_ = true;
    if (IsConnected())
        Disconnect();
    Close();
}

void HTTPSocketVRX::Event_Connected() { emit Connected(); }

void HTTPSocketVRX::Event_Error(int code) { emit Error(code); }

// ---------------------------------------------------------------- connection

void HTTPSocketVRX::StartConnection()
{
    // Runs for the first request and again for each redirect and authentication retry, each time
    // on a new socket with the reply state cleared.
    DropSocket();
    ResetReply();
    const bool secure = url_.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    const quint16 port = static_cast<quint16>(url_.port(secure ? 443 : 80));
    socket_ = new QSslSocket(this);
    QSslSocket* s = socket_;
    if (secure) {
        // For https, OnConnected waits for the encrypted signal, so the request is never written
        // before the handshake has succeeded.
        connect(s, &QSslSocket::encrypted, this, &HTTPSocketVRX::OnConnected);
        connect(s, &QSslSocket::sslErrors, this, &HTTPSocketVRX::OnSslErrors);
    } else {
        connect(s, &QAbstractSocket::connected, this, &HTTPSocketVRX::OnConnected);
    }
    connect(s, &QIODevice::readyRead, this, &HTTPSocketVRX::OnReadyRead);
    connect(s, &QIODevice::bytesWritten, this, &HTTPSocketVRX::OnBytesWritten);
    connect(s, &QAbstractSocket::errorOccurred, this, &HTTPSocketVRX::OnSocketError);
    connect(s, &QAbstractSocket::disconnected, this, &HTTPSocketVRX::OnDisconnected);
    phase_ = Phase::Connecting;
    if (ConnectTimeoutMs > 0)
        connectTimer_.start(ConnectTimeoutMs);
    if (secure) {
        s->setSslConfiguration(VerifiedTlsConfiguration(extraCAs_));
        s->connectToHostEncrypted(url_.host(), port);
    } else {
        s->connectToHost(url_.host(), port);
    }
}

void HTTPSocketVRX::DropSocket()
{
    // Incrementing generation_ makes every ConnectionTicket taken for the old socket stale,
    // including those held by pending DeferError callbacks.
    ++generation_;
    connectTimer_.stop();
    readTimer_.stop();
    if (socket_) {
        QSslSocket* s = socket_;
        socket_ = nullptr;
        // Signals are disconnected before abort, so the abort cannot call OnSocketError or
        // OnDisconnected back into this object. deleteLater is used because this may run inside
        // one of the socket's own signal handlers.
        QObject::disconnect(s, nullptr, this, nullptr);
        s->abort();
        s->deleteLater();
    }
}

void HTTPSocketVRX::ResetReply()
{
    sslErrors_.clear();
    buffer_.clear();
    headerBytes_ = 0;
    status_ = 0;
    replyHeaders_.Clear();
    bodyMode_ = BodyMode::None;
    contentLength_ = -1;
    chunkLeft_ = 0;
    received_ = 0;
    page_.clear();
    out_.reset();
}

void HTTPSocketVRX::DeferError(int code, const QString& message)
{
    // The ticket keeps the deferred failure from firing if this request is dropped, or another one
    // started, before the event loop runs it.
    const ConnectionTicket ticket(this, generation_);
    QTimer::singleShot(0, this, [this, ticket, code, message] {
        if (ticket.Valid())
            Fail(code, message);
    });
}

void HTTPSocketVRX::Fail(int code, const QString& message)
{
    out_.reset();
    DropSocket();
    // State is reset before the Error signal, so a handler may call SendRequest again at once.
    phase_ = Phase::Idle;
    lastErrorCode_ = code;
    lastErrorMessage_ = message;
    if (!willBeDestroyed_)
        Event_Error(code);
}

void HTTPSocketVRX::OnConnected()
{
    connectTimer_.stop();
    const ConnectionTicket ticket(this, generation_);
    // Connected is raised once per SendRequest, not again for the sockets that redirects and
    // retries open. If a handler drops or restarts the request, the ticket check stops the write.
    if (!connectedRaised_) {
        connectedRaised_ = true;
        if (!willBeDestroyed_)
            Event_Connected();
        if (!ticket.Valid())
            return;
    }
    WriteRequest();
}

void HTTPSocketVRX::WriteRequest()
{
    QByteArray target = url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url_.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal contains colons, so it is bracketed, as in a URL, before any port is added.
    if (host.contains(':'))
        host = '[' + host + ']';
    const bool secure = url_.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    if (url_.port() != -1 && url_.port() != (secure ? 443 : 80))
        host += ':' + QByteArray::number(url_.port());

    QByteArray request = method_.toLatin1() + ' ' + target + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    // Each redirect or retry opens a new socket anyway, and with close a body of unknown length
    // simply ends with the connection.
    request += "Connection: close\r\n";
    if (!requestHeaders.Contains(QStringLiteral("User-Agent"))) {
        const QString version = QCoreApplication::applicationVersion();
        request += "User-Agent: Quillvane" + (version.isEmpty() ? QByteArray() : '/' + version.toLatin1()) + "\r\n";
    }
    if (!requestHeaders.Contains(QStringLiteral("Accept")))
        request += "Accept: */*\r\n";
    if (sendBody_) {
        if (!contentType_.isEmpty() && !requestHeaders.Contains(QStringLiteral("Content-Type")))
            request += "Content-Type: " + contentType_.toUtf8() + "\r\n";
        request += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
    }
    if (!authorization_.isEmpty())
        request += "Authorization: " + authorization_ + "\r\n";
    // Caller headers come last. Names the socket writes itself are skipped, and an Authorization
    // made from OnAuthenticationRequired takes the place of the caller's.
    for (int i = 0; i < requestHeaders.Count(); ++i) {
        const QString name = requestHeaders.Name(i);
        if (IsOwnHeader(name))
            continue;
        // Credentials of the caller go to the host the request was made for only.
        if (crossOrigin_
            && (name.compare(u"Authorization", Qt::CaseInsensitive) == 0
                || name.compare(u"Cookie", Qt::CaseInsensitive) == 0))
            continue;
        if (!authorization_.isEmpty() && name.compare(u"Authorization", Qt::CaseInsensitive) == 0)
            continue;
        request += name.toLatin1() + ": " + requestHeaders.Value(i).toUtf8() + "\r\n";
    }
    request += "\r\n";
    if (sendBody_)
        request += body_;
    // requestBytes_ counts the header block and the body, so OnSendProgress reports the sent and
    // remaining bytes of the whole request.
    requestBytes_ = request.size();
    requestSent_ = 0;
    phase_ = Phase::StatusLine;
    if (ReadTimeoutMs > 0)
        readTimer_.start(ReadTimeoutMs);
    // The read timer is already running from just above, so a server that accepts the connection
    // but never answers ends in a timeout.
    socket_->write(request);
}

void HTTPSocketVRX::OnBytesWritten(qint64 bytes)
{
    requestSent_ += bytes;
    if (ReadTimeoutMs > 0)
        readTimer_.start(ReadTimeoutMs);
    if (OnSendProgress && !willBeDestroyed_) {
        const ConnectionTicket ticket(this, generation_);
        // The callback returns true to cancel the request. The remaining count is clamped to zero
        // or more.
        const bool cancel = OnSendProgress(requestSent_, qMax<qint64>(0, requestBytes_ - requestSent_));
        // Disconnects only if the callback has not already dropped or replaced the connection
        // itself.
        if (cancel && ticket.Valid())
            Disconnect();
    }
}

void HTTPSocketVRX::OnReadyRead()
{
    if (!socket_)
        return;
    if (ReadTimeoutMs > 0)
        readTimer_.start(ReadTimeoutMs);
    // Parse consumes whole lines and body pieces, and leaves a partial line or short body in
    // buffer_ for the next read.
    buffer_ += socket_->readAll();
    Parse();
}

void HTTPSocketVRX::OnSslErrors(const QList<QSslError>& errors)
{
    // Never ignored: the handshake fails and OnSocketError reports it.
    sslErrors_ = errors;
}

void HTTPSocketVRX::OnSocketError()
{
    if (!socket_)
        return;
    const QAbstractSocket::SocketError error = socket_->error();
    const QString host = url_.host();
    // A close by the server is not treated as an error here. OnDisconnected decides from the phase
    // whether the reply was complete.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        OnDisconnected();
        return;
    }
    const int code = SocketFailureCode(error);
    // Reported as a TLS failure, with the certificate reasons gathered by OnSslErrors when there
    // are any, otherwise with the socket's own message.
    if (!sslErrors_.isEmpty() || code == kTlsError) {
        QStringList why;
        for (const QSslError& e : std::as_const(sslErrors_))
            why << e.errorString();
        if (why.isEmpty())
            why << socket_->errorString();
        Fail(
            kTlsError, tr("A secure connection to %1 could not be made: %2").arg(host, why.join(QStringLiteral("; "))));
        return;
    }
    Fail(code, tr("The connection to %1 failed: %2").arg(host, socket_->errorString()));
}

void HTTPSocketVRX::OnDisconnected()
{
    if (!socket_)
        return;
    // Whatever arrived before the close is still to be read.
    buffer_ += socket_->readAll();
    const ConnectionTicket ticket(this, generation_);
    Parse();
    if (!ticket.Valid())
        return;
    // A reply with neither a length nor chunking ends only at the close, so only then is the close
    // a normal finish. A close while https is still connecting falls within the handshake. In Idle
    // the reply has already been finished or failed, and the close is ignored.
    if (phase_ == Phase::Body && bodyMode_ == BodyMode::UntilClose)
        Finish();
    else if (phase_ == Phase::Connecting && url_.scheme().compare(u"https", Qt::CaseInsensitive) == 0)
        Fail(kTlsError, tr("%1 closed the connection during the TLS handshake.").arg(url_.host()));
    else if (phase_ != Phase::Idle)
        Fail(kLostConnection, tr("%1 closed the connection before the reply was complete.").arg(url_.host()));
}

void HTTPSocketVRX::OnConnectTimeout()
{
    // The limit is shown in seconds from the millisecond setting, so 15000 is shown as 15.
    Fail(kTimeoutError,
        tr("No connection to %1 could be made within %2 seconds.").arg(url_.host()).arg(ConnectTimeoutMs / 1000.0));
}

void HTTPSocketVRX::OnReadTimeout()
{
    Fail(kTimeoutError, tr("%1 did not answer within %2 seconds.").arg(url_.host()).arg(ReadTimeoutMs / 1000.0));
}

// ---------------------------------------------------------------- reply

bool HTTPSocketVRX::ParseStatusLine(const QByteArray& line)
{
    // RFC 9112 §4: HTTP-version SP 3DIGIT SP [reason-phrase]
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ')
        return false;
    // The digits sit at positions 9 to 11 after "HTTP/1.x ". A line with no reason phrase may end
    // at 12. For "HTTP/1.1 200 OK" the code is "200".
    const QByteArray code = line.mid(9, 3);
    if (line.size() > 12 && line[12] != ' ')
        return false;
    bool ok = false;
    status_ = code.toInt(&ok);
    return ok && status_ >= 100 && status_ <= 999 && code[0] >= '1' && code[0] <= '9';
}

void HTTPSocketVRX::Parse()
{
    const ConnectionTicket ticket(this, generation_);
    // fields_ is a member, so header lines already received survive until the next read completes
    // the block.
    QList<QPair<QString, QString>>& fields = fields_;
    // Each pass handles one line or one body piece. The loop stops when input runs short, or when
    // Fail, Finish, a redirect or a signal receiver has dropped the socket and so changed
    // generation_.
    while (ticket.Valid()) {
        switch (phase_) {
        case Phase::StatusLine:
        case Phase::Headers:
        case Phase::ChunkSize:
        case Phase::ChunkEnd:
        case Phase::Trailer: {
            const qsizetype end = buffer_.indexOf('\n');
            if (end < 0) {
                // Bytes of a line that has not yet ended count against kMaximumHeaderBytes too, so
                // a line that never ends cannot grow buffer_ without bound.
                if (headerBytes_ + buffer_.size() > kMaximumHeaderBytes)
                    Fail(kProtocolError, tr("%1 sent an overlong header line.").arg(url_.host()));
                return;
            }
            QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 1);
            // headerBytes_ is reset after the header block and after each chunk-size and chunk-end
            // line, so the limit applies to each of these separately.
            headerBytes_ += end + 1;
            if (headerBytes_ > kMaximumHeaderBytes) {
                Fail(kProtocolError, tr("%1 sent too many header lines.").arg(url_.host()));
                return;
            }
            // A line may end in LF alone; a CR before the LF is dropped.
            if (line.endsWith('\r'))
                line.chop(1);
            if (phase_ == Phase::StatusLine) {
                if (!ParseStatusLine(line)) {
                    Fail(kProtocolError, tr("%1 sent no valid HTTP reply.").arg(url_.host()));
                    return;
                }
                phase_ = Phase::Headers;
                fields.clear();
            } else if (phase_ == Phase::Headers) {
                if (line.isEmpty()) {
                    // An interim reply is skipped whole: its fields are never copied, and they are
                    // cleared with the next status line.
                    if (status_ >= 100 && status_ < 200) {
                        // An interim reply (100 Continue): the real one follows.
                        phase_ = Phase::StatusLine;
                        continue;
                    }
                    for (const auto& f : fields) {
                        // Fields reach replyHeaders_ only once the block is complete, and only for
                        // the final reply.
                        if (!replyHeaders_.AppendHeader(f.first, f.second)) {
                            Fail(kProtocolError, tr("%1 sent a malformed header.").arg(url_.host()));
                            return;
                        }
                    }
                    headerBytes_ = 0;
                    if (!HandleHeadersDone())
                        return;
                } else if ((line[0] == ' ' || line[0] == '\t') && !fields.isEmpty()) {
                    fields.last().second += u' ' + QString::fromLatin1(line.trimmed()); // obsolete line folding
                } else {
                    // colon <= 0 refuses both a line without a colon and one that begins with a
                    // colon, which would have an empty name.
                    const qsizetype colon = line.indexOf(':');
                    if (colon <= 0) {
                        Fail(kProtocolError, tr("%1 sent a malformed header.").arg(url_.host()));
                        return;
                    }
                    fields.append(
                        { QString::fromLatin1(line.left(colon)), QString::fromLatin1(line.mid(colon + 1).trimmed()) });
                }
            } else if (phase_ == Phase::ChunkSize) {
                bool ok = false;
                // For "1a;ext=1" the size text is "1a", so 26 bytes of data follow.
                const qsizetype semicolon = line.indexOf(';'); // chunk extensions are ignored
                const QByteArray size = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
                chunkLeft_ = size.toLongLong(&ok, 16);
                // A base-16 toLongLong fails on non-hex text and on overflow, and an empty size is
                // refused on its own.
                if (!ok || size.isEmpty() || chunkLeft_ < 0) {
                    Fail(kProtocolError, tr("%1 sent a malformed chunk.").arg(url_.host()));
                    return;
                }
                headerBytes_ = 0;
                // A size of 0 marks the last chunk. Trailer lines then follow up to an empty line,
                // and they are read but not kept.
                phase_ = chunkLeft_ == 0 ? Phase::Trailer : Phase::Body;
            } else if (phase_ == Phase::ChunkEnd) {
                if (!line.isEmpty()) {
                    Fail(kProtocolError, tr("%1 sent a malformed chunk.").arg(url_.host()));
                    return;
                }
                headerBytes_ = 0;
                phase_ = Phase::ChunkSize;
            } else if (line.isEmpty()) { // Trailer
                Finish();
                return;
            }
            break;
        }
        case Phase::Body: {
            if (buffer_.isEmpty())
                return;
            // The piece never passes the declared length or the current chunk, so bytes after it
            // stay in buffer_ for the next phase. With UntilClose everything is taken.
            qint64 take = buffer_.size();
            if (bodyMode_ == BodyMode::Length)
                take = qMin(take, contentLength_ - received_);
            else if (bodyMode_ == BodyMode::Chunked)
                take = qMin(take, chunkLeft_);
            const QByteArray piece = buffer_.left(take);
            buffer_.remove(0, take);
            if (bodyMode_ == BodyMode::Chunked)
                chunkLeft_ -= take;
            // DeliverBody returns false when it failed, or when a ReceiveProgress receiver has
            // dropped or replaced the connection.
            if (!DeliverBody(piece))
                return;
            // The reply ends as soon as the declared length has arrived, without waiting for the
            // server to close.
            if (bodyMode_ == BodyMode::Length && received_ == contentLength_) {
                Finish();
                return;
            }
            if (bodyMode_ == BodyMode::Chunked && chunkLeft_ == 0)
                phase_ = Phase::ChunkEnd;
            break;
        }
        default:
            return;
        }
    }
}

bool HTTPSocketVRX::HandleHeadersDone()
{
    const QString host = url_.host();
    const QString location = replyHeaders_.Value(QStringLiteral("Location"));
    // The checks run in this order: hop count, target scheme, no downgrade from https, then method
    // rewrite. Every failure ends the request rather than returning the redirect reply.
    if (FollowRedirects && IsRedirect(status_) && !location.isEmpty()) {
        if (hops_ >= kMaximumRedirects) {
            Fail(kTooManyRedirects,
                tr("%1 redirected the request more than %2 times.").arg(host).arg(kMaximumRedirects));
            return false;
        }
        const QUrl next = url_.resolved(QUrl(location));
        if (!IsWebUrl(next)) {
            Fail(kProtocolError,
                tr("%1 redirected the request to \"%2\", which is not an http or https address.").arg(host, location));
            return false;
        }
        // What was asked for over a verified connection (an update, a
        // password reply) is never fetched in the clear instead.
        if (url_.scheme().compare(u"https", Qt::CaseInsensitive) == 0
            && next.scheme().compare(u"https", Qt::CaseInsensitive) != 0) {
            Fail(kTlsError,
                tr("%1 redirected the request to the unencrypted address \"%2\"; it was not followed.")
                    .arg(host, next.toString()));
            return false;
        }
        // RFC 9110 §15.4: 303 asks for a GET; after 301 and 302 a POST
        // becomes a GET as every browser does; 307 and 308 repeat the request.
        if ((status_ == 303 && method_ != u"HEAD") || ((status_ == 301 || status_ == 302) && method_ == u"POST")) {
            // The body is cleared with the method, so the new GET carries neither the content nor
            // a Content-Length.
            method_ = QStringLiteral("GET");
            sendBody_ = false;
            body_.clear();
        }
        // The origin is host, port and scheme. A change clears the Authorization got for the old
        // origin and sets crossOrigin_, so WriteRequest also leaves out the caller's Authorization
        // and Cookie headers. crossOrigin_ is reset only by SendRequest, so this holds for every
        // later hop.
        if (next.host().compare(url_.host(), Qt::CaseInsensitive) != 0 || next.port() != url_.port()
            || next.scheme().compare(url_.scheme(), Qt::CaseInsensitive) != 0) {
            authorization_.clear();
            crossOrigin_ = true;
        }
        ++hops_;
        url_ = next;
        StartConnection();
        return false;
    }
    // authTried_ allows one retry per SendRequest call. A second 401 is returned like any other
    // reply.
    if (status_ == 401 && !authTried_ && OnAuthenticationRequired && !willBeDestroyed_) {
        authTried_ = true;
        const ConnectionTicket ticket(this, generation_);
        QString user;
        QString password;
        const bool answered = OnAuthenticationRequired(replyHeaders_, user, password);
        if (!ticket.Valid())
            return false;
        if (answered) {
            // Basic credentials are "user:password" in UTF-8, encoded in base64. For example, "a"
            // and "b" give "Basic YTpi".
            authorization_ = "Basic " + (user + u':' + password).toUtf8().toBase64();
            StartConnection();
            return false;
        }
    }

    const QString length = replyHeaders_.Value(QStringLiteral("Content-Length"));
    // HEAD, 204 and 304 replies carry no body whatever their headers say. Chunked is checked
    // before Content-Length and wins over it.
    if (method_ == u"HEAD" || status_ == 204 || status_ == 304) {
        bodyMode_ = BodyMode::None;
    } else if (replyHeaders_.Value(QStringLiteral("Transfer-Encoding")).contains(u"chunked", Qt::CaseInsensitive)) {
        bodyMode_ = BodyMode::Chunked;
    } else if (replyHeaders_.Contains(QStringLiteral("Content-Length"))) {
        bool ok = false;
        contentLength_ = length.toLongLong(&ok);
        // A signed length is refused: "-5" by the range test, "+5" by the explicit check.
        if (!ok || contentLength_ < 0 || length.startsWith(u'+')) {
            Fail(kProtocolError, tr("%1 sent an invalid Content-Length.").arg(host));
            return false;
        }
        bodyMode_ = BodyMode::Length;
    } else {
        bodyMode_ = BodyMode::UntilClose;
    }
    if (!file_.isEmpty()) {
        // The file is opened only here, after redirects and the retry have been settled, so their
        // replies never touch it.
        out_ = std::make_unique<QSaveFile>(file_);
        if (!out_->open(QIODevice::WriteOnly)) {
            const QString why = out_->errorString();
            Fail(kFileError, tr("\"%1\" could not be written: %2").arg(file_, why));
            return false;
        }
    }
    const ConnectionTicket ticket(this, generation_);
    // HeadersReceived comes after out_ is open and before any body, and a receiver may drop or
    // restart the request.
    if (!willBeDestroyed_)
        emit HeadersReceived(replyHeaders_, status_);
    if (!ticket.Valid())
        return false;
    if (bodyMode_ == BodyMode::None || (bodyMode_ == BodyMode::Length && contentLength_ == 0)) {
        Finish();
        return false;
    }
    // A declared length is checked against the page limit before any body is read. A download to a
    // file has no limit.
    if (bodyMode_ == BodyMode::Length && !out_ && contentLength_ > MaximumPageSize) {
        Fail(kProtocolError, tr("The reply of %1 is too large.").arg(host));
        return false;
    }
    phase_ = bodyMode_ == BodyMode::Chunked ? Phase::ChunkSize : Phase::Body;
    return true;
}

bool HTTPSocketVRX::DeliverBody(const QByteArray& data)
{
    received_ += data.size();
    if (out_) {
        if (out_->write(data) != data.size()) {
            const QString why = out_->errorString();
            Fail(kFileError, tr("\"%1\" could not be written: %2").arg(file_, why));
            return false;
        }
    } else {
        // Chunked and until-close replies have no length up front, so the limit is checked as
        // pieces arrive.
        if (page_.size() + data.size() > MaximumPageSize) {
            Fail(kProtocolError, tr("The reply of %1 is too large.").arg(url_.host()));
            return false;
        }
        page_ += data;
    }
    const ConnectionTicket ticket(this, generation_);
    if (!willBeDestroyed_)
        emit ReceiveProgress(received_, bodyMode_ == BodyMode::Length ? contentLength_ : -1, data);
    return ticket.Valid();
}

void HTTPSocketVRX::Finish()
{
    const QString url = url_.toString();
    const int status = status_;
    // Results are moved into locals before DropSocket, so a handler of the final signal may start
    // a new request without this reply being cleared under it.
    const InternetHeaders headers = replyHeaders_;
    const QByteArray page = std::move(page_);
    std::unique_ptr<QSaveFile> out = std::move(out_);
    DropSocket();
    phase_ = Phase::Idle;
    if (out) {
        // commit replaces the target file only now. A failure leaves the earlier file untouched
        // and is reported as a file error.
        if (!out->commit()) {
            Fail(kFileError, tr("\"%1\" could not be written: %2").arg(file_, out->errorString()));
            return;
        }
        if (!willBeDestroyed_)
            emit DownloadComplete(url, status, headers, file_);
    } else if (!willBeDestroyed_) {
        emit PageReceived(url, status, headers, page);
    }
}

} // namespace qv
