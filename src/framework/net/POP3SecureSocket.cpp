#include "framework/net/POP3SecureSocket.h"

#include "framework/PortNumber.h"
#include "framework/net/TlsConfiguration.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace qv
{

namespace
{

bool StartsWithOk(const QByteArray& line) { return line.size() >= 3 && qstrnicmp(line.constData(), "+OK", 3) == 0; }

// The reply text after the status indicator, for messages to the user.
// Control characters of a hostile server are replaced; the length is capped.
QString ReplyText(const QByteArray& line)
{
    qsizetype start = line.startsWith("-ERR") ? 4 : (line.startsWith('-') ? 1 : 0);
    QByteArray text = line.mid(start, 300).trimmed();
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return QString::fromUtf8(text);
}

QString SizeText(qsizetype bytes)
{
    if (bytes >= 1024 * 1024)
        return POP3SecureSocket::tr("%1 MB").arg(bytes / (1024 * 1024));
    return POP3SecureSocket::tr("%1 bytes").arg(bytes);
}

bool HasLineBreakOrNul(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

} // namespace

POP3SecureSocket::POP3SecureSocket(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &POP3SecureSocket::OnTimeout);
}

POP3SecureSocket::~POP3SecureSocket() { Close(); }

void POP3SecureSocket::AddCACertificates(const QList<QSslCertificate>& certificates) { extraCAs_.append(certificates); }

bool POP3SecureSocket::IsConnected() const { return socket_ && stage_ != Stage::Idle && stage_ != Stage::Connecting; }

void POP3SecureSocket::Connect()
{
    if (stage_ != Stage::Idle) {
        emit ServerError(kInvalidStateError, tr("The connection to the server is already open."), 0);
        return;
    }
    if (Address.trimmed().isEmpty()) {
        emit ServerError(kNameResolutionError, tr("No server address was given."), 0);
        return;
    }
    if (!PortNumber::IsPort(Port)) {
        emit ServerError(kInvalidPortError, tr("The port %1 is not a valid port number (1 to 65535).").arg(Port), 0);
        return;
    }

    ++generation_;
    pipelining_ = false;
    sslErrors_.clear();
    stage_ = Stage::Connecting;
    ArmTimer(ConnectTimeoutMs);
    const QString host = Address.trimmed();
    const auto port = static_cast<quint16>(Port);
    if (Secure && !TlsReady()) {
        // The first secure connection of the run waits for the TLS library
        // and the CA store to load on a worker thread, not on this one. A
        // Disconnect, or a timeout, meanwhile drops the wait.
        WhenTlsReady(this, [this, generation = generation_, host, port] {
            if (generation == generation_ && stage_ == Stage::Connecting && !socket_)
                OpenSocket(host, port);
        });
        return;
    }
    OpenSocket(host, port);
}

void POP3SecureSocket::OpenSocket(const QString& host, quint16 port)
{
    socket_ = new QSslSocket(this);
    // What one turn of the event loop reads (and decrypts) stays small: a
    // mailbox sent all at once otherwise arrives in turns of megabytes,
    // each holding the window for as long as it takes to read.
    socket_->setReadBufferSize(kReadBufferSize);
    connect(socket_, &QSslSocket::connected, this, &POP3SecureSocket::OnConnected);
    connect(socket_, &QSslSocket::encrypted, this, &POP3SecureSocket::OnEncrypted);
    connect(socket_, &QSslSocket::readyRead, this, &POP3SecureSocket::OnReadyRead);
    connect(socket_, &QSslSocket::errorOccurred, this, &POP3SecureSocket::OnSocketError);
    connect(socket_, &QSslSocket::sslErrors, this, &POP3SecureSocket::OnSslErrors);
    connect(socket_, &QSslSocket::disconnected, this, &POP3SecureSocket::OnDisconnected);
    if (Secure) {
        // Every stored security choice means TLS 1.2 or later, with the
        // peer's chain and host name verified; errors are never ignored.
        socket_->setSslConfiguration(VerifiedTlsConfiguration(extraCAs_));
        socket_->connectToHostEncrypted(host, port);
    } else {
        socket_->connectToHost(host, port);
    }
}

void POP3SecureSocket::ListMessages() { Enqueue({ Kind::List }); }

void POP3SecureSocket::RetrieveMessage(int number) { Enqueue({ Kind::Retr, number }); }

void POP3SecureSocket::DeleteMessage(int number) { Enqueue({ Kind::Dele, number }); }

void POP3SecureSocket::DisconnectFromServer()
{
    if (stage_ == Stage::Idle || quitQueued_)
        return;
    if (stage_ == Stage::Connecting) {
        Disconnect();
        return;
    }
    // Requests not yet sent are given up; those sent finish first.
    queue_.clear();
    queue_.push_back({ Kind::Quit });
    quitQueued_ = true;
    SendNext();
}

void POP3SecureSocket::Disconnect()
{
    if (stage_ == Stage::Idle)
        return;
    Drop();
    emit Disconnected();
}

void POP3SecureSocket::Close() { Drop(); }

void POP3SecureSocket::Enqueue(Command command)
{
    if (stage_ == Stage::Idle) {
        emit ServerError(kInvalidStateError, tr("There is no connection to the server."), 0);
        return;
    }
    if (quitQueued_)
        return;
    queue_.push_back(command);
    SendNext();
}

void POP3SecureSocket::SendNext()
{
    if (stage_ != Stage::Ready && stage_ != Stage::Command)
        return;
    const size_t depth = pipelining_ ? kPipelineDepth : 1;
    bool sent = false;
    while (!queue_.empty() && sent_.size() < depth) {
        const Command next = queue_.front();
        if (next.kind == Kind::Quit) {
            // QUIT goes once every command before it has its reply.
            if (!sent_.empty())
                break;
            queue_.pop_front();
            stage_ = Stage::Quitting;
            Send("QUIT");
            sent = true;
            break;
        }
        queue_.pop_front();
        sent_.push_back(next);
        stage_ = Stage::Command;
        switch (next.kind) {
        case Kind::List:
            Send("LIST");
            break;
        case Kind::Retr:
            Send("RETR " + QByteArray::number(next.number));
            break;
        case Kind::Dele:
            Send("DELE " + QByteArray::number(next.number));
            break;
        case Kind::Quit:
            break;
        }
        sent = true;
    }
    if (sent)
        ArmTimer(ReadTimeoutMs);
}

void POP3SecureSocket::CommandDone()
{
    sent_.pop_front();
    if (sent_.empty())
        stage_ = Stage::Ready;
}

void POP3SecureSocket::LoginDone(bool ok, const QByteArray& line)
{
    const ConnectionTicket ticket(this, generation_);
    stage_ = Stage::Ready;
    if (ok)
        emit LoginSuccessful();
    else
        emit ServerError(kPassError, ReplyText(line), 0);
    if (ticket.Valid())
        SendNext();
}

void POP3SecureSocket::Send(const QByteArray& line)
{
    if (socket_)
        socket_->write(line + "\r\n");
}

void POP3SecureSocket::ArmTimer(int ms) { timer_.start(std::max(ms, 1)); }

void POP3SecureSocket::OnConnected()
{
    const DispatchGuard guard(this);
    if (Secure || stage_ != Stage::Connecting)
        return; // a secure connection counts as open once the handshake is done
    stage_ = Stage::Greeting;
    emit ConnectionEstablished();
}

void POP3SecureSocket::OnEncrypted()
{
    const DispatchGuard guard(this);
    if (stage_ != Stage::Connecting)
        return;
    stage_ = Stage::Greeting;
    emit ConnectionEstablished();
}

void POP3SecureSocket::OnSslErrors(const QList<QSslError>& errors)
{
    const DispatchGuard guard(this);
    // Kept for the message only: not ignoring them makes the handshake fail.
    sslErrors_ = errors;
}

void POP3SecureSocket::OnSocketError()
{
    const DispatchGuard guard(this);
    if (!socket_ || stage_ == Stage::Idle)
        return;
    const QAbstractSocket::SocketError error = socket_->error();
    const QString host = Address.trimmed();
    if (error == QAbstractSocket::RemoteHostClosedError && stage_ != Stage::Connecting)
        return; // a closed connection raises Disconnected
    int code = SocketFailureCode(error);
    if (code == SocketError::kLostConnection) {
        // Closed before the connection was established: with TLS, during
        // the handshake (a server that refuses our TLS versions does that).
        code = Secure ? kTlsError : kNetworkError;
    }
    switch (code) {
    case kNameResolutionError:
        Fail(code, tr("The server name %1 could not be resolved.").arg(host));
        break;
    case kConnectionRefusedError:
        Fail(code, tr("The server %1 refused the connection on port %2.").arg(host).arg(Port));
        break;
    case kAddressInUseError:
        Fail(code, tr("The local address is already in use."));
        break;
    case kTimeoutError:
        Fail(code, tr("The connection to %1 timed out.").arg(host));
        break;
    case kTlsError: {
        QStringList reasons;
        for (const QSslError& e : sslErrors_)
            reasons << e.errorString();
        if (reasons.isEmpty())
            reasons << socket_->errorString();
        Fail(code, tr("The secure connection to %1 could not be established: %2").arg(host, reasons.join(u"; ")));
        break;
    }
    default:
        Fail(code, tr("The connection to %1 failed: %2").arg(host, socket_->errorString()));
        break;
    }
}

void POP3SecureSocket::OnDisconnected()
{
    const DispatchGuard guard(this);
    if (stage_ == Stage::Idle)
        return;
    if (stage_ == Stage::Connecting) {
        Fail(Secure ? kTlsError : kNetworkError,
            tr("The server %1 closed the connection before it was established.").arg(Address.trimmed()));
        return;
    }
    Drop();
    emit Disconnected();
}

void POP3SecureSocket::OnTimeout()
{
    if (stage_ == Stage::Idle)
        return;
    if (stage_ == Stage::Quitting) {
        // The server did not close after QUIT: close from this side.
        Disconnect();
        return;
    }
    if (stage_ == Stage::Ready)
        return;
    const bool connecting = stage_ == Stage::Connecting || stage_ == Stage::Greeting;
    const int seconds = std::max(1, (connecting ? ConnectTimeoutMs : ReadTimeoutMs) / 1000);
    Fail(kTimeoutError,
        connecting ? tr("The server %1 did not answer within %2 seconds.").arg(Address.trimmed()).arg(seconds)
                   : tr("The server stopped answering for %1 seconds.").arg(seconds));
}

void POP3SecureSocket::OnReadyRead()
{
    const DispatchGuard guard(this);
    if (!socket_ || stage_ == Stage::Idle || stage_ == Stage::Connecting)
        return;
    buffer_.append(socket_->readAll());
    // An event handler below may run a nested event loop (a message box):
    // data arriving then is only buffered, and the loop below reads it.
    if (reading_)
        return;
    reading_ = true;
    // Every event handler may also drop the connection or delete this
    // object: after each line, stop when that happened.
    const ConnectionTicket ticket(this, generation_);
    qsizetype pos = 0;
    int rereads = 0;
    while (true) {
        const qsizetype limit = inMultiLine_ ? kMaximumDataLine : kMaximumStatusLine;
        const qsizetype end = buffer_.indexOf('\n', std::max(pos, scanFrom_));
        if (end < 0 && socket_->bytesAvailable() > 0 && ++rereads <= 64) {
            // Arrived while a handler ran a nested event loop: the socket
            // does not raise readyRead again for it. (Bounded, so a server
            // that never stops sending cannot hold the event loop here.)
            buffer_.remove(0, pos);
            scanFrom_ = buffer_.size();
            pos = 0;
            buffer_.append(socket_->readAll());
            continue;
        }
        const bool overlong = (end < 0 ? buffer_.size() : end) - pos > limit;
        if (skippingLine_ || overlong) {
            if (!inMultiLine_) {
                Fail(kProtocolError, tr("The server sent a line longer than %1 bytes.").arg(limit));
                return;
            }
            // A line too long to keep, inside a message or a listing: the
            // rest of it goes unread, and so does the rest of the reply.
            const qsizetype upTo = end < 0 ? buffer_.size() : end + 1;
            if (!skipping_)
                StartSkipping(tr("it holds a line longer than %1 bytes").arg(limit));
            skippingLine_ = end < 0;
            const bool ok = Skipped(upTo - pos);
            pos = upTo;
            scanFrom_ = pos;
            if (!ok)
                return;
            if (end < 0)
                break;
            continue;
        }
        if (end < 0)
            break;
        qsizetype length = end - pos;
        if (length > 0 && buffer_.at(pos + length - 1) == '\r')
            --length;
        const QByteArray line(buffer_.constData() + pos, length);
        pos = end + 1;
        scanFrom_ = pos;
        if (inMultiLine_)
            HandleDataLine(line);
        else
            HandleStatusLine(line);
        if (!ticket.Valid())
            return;
        // Only a complete line renews the reply deadline: bytes that never
        // make a line do not keep the connection alive.
        if (stage_ != Stage::Greeting && stage_ != Stage::Ready)
            ArmTimer(ReadTimeoutMs);
    }
    buffer_.remove(0, pos);
    scanFrom_ = buffer_.size();
    reading_ = false;
    if (stage_ == Stage::Ready && queue_.empty())
        timer_.stop();
}

void POP3SecureSocket::HandleStatusLine(const QByteArray& line)
{
    const bool ok = StartsWithOk(line);
    const bool err = line.startsWith('-');
    if (!ok && !err) {
        if (stage_ == Stage::Ready)
            return; // nothing asked: ignore what the server chatters
        Fail(kProtocolError, tr("The server's reply was not understood: %1").arg(ReplyText(line.left(80))));
        return;
    }
    const ConnectionTicket ticket(this, generation_);
    switch (stage_) {
    case Stage::Greeting:
        timer_.stop();
        if (err) {
            ReportErrorReply(kOtherError, ReplyText(line));
            return;
        }
        if (quitQueued_) {
            // Asked to log out before the login: no credentials are sent.
            stage_ = Stage::Ready;
            SendNext();
            return;
        }
        if (Secure && !socket_->isEncrypted()) {
            Fail(kTlsError, tr("The connection is not encrypted."));
            return;
        }
        if (!socket_->isEncrypted() && !AllowPlainTextLogin) {
            Fail(kAuthenticationUnavailable,
                tr("The connection to %1 is not encrypted; the user name and password were not sent.")
                    .arg(Address.trimmed()));
            return;
        }
        if (HasLineBreakOrNul(username)) {
            ReportErrorReply(kUserError, tr("The user name contains a line break."));
            return;
        }
        stage_ = Stage::User;
        Send("USER " + username.toUtf8());
        ArmTimer(ReadTimeoutMs);
        return;
    case Stage::User:
        if (err) {
            ReportErrorReply(kUserError, ReplyText(line));
            return;
        }
        if (quitQueued_) {
            stage_ = Stage::Ready;
            SendNext();
            return;
        }
        if (HasLineBreakOrNul(password)) {
            ReportErrorReply(kPassError, tr("The password contains a line break."));
            return;
        }
        stage_ = Stage::Pass;
        Send("PASS " + password.toUtf8());
        return;
    case Stage::Pass:
        if (ok && !quitQueued_) {
            // Logged in: ask what the server can do before the first
            // command (RFC 2449; whether it takes commands pipelined).
            stage_ = Stage::Capa;
            Send("CAPA");
            return;
        }
        LoginDone(ok, line);
        return;
    case Stage::Capa:
        if (ok) {
            inMultiLine_ = true;
            data_.clear();
            return;
        }
        // A server without CAPA (RFC 1939 alone): one command at a time.
        LoginDone(true, line);
        return;
    case Stage::Command: {
        const Command command = Current();
        if (ok && (command.kind == Kind::List || command.kind == Kind::Retr)) {
            inMultiLine_ = true;
            data_.clear();
            if (command.kind == Kind::List)
                data_ = line + "\r\n";
            return;
        }
        CommandDone();
        if (ok) {
            emit MessageDeleted(command.number);
        } else {
            const int code = command.kind == Kind::List ? kListError
                : command.kind == Kind::Retr            ? kRetrError
                                                        : kDeleError;
            emit ServerError(code, ReplyText(line), 0);
        }
        if (ticket.Valid())
            SendNext();
        return;
    }
    case Stage::Quitting:
        // The server closes the connection after its reply; close from this
        // side too, so Disconnected follows at once.
        if (socket_->state() == QAbstractSocket::ConnectedState)
            socket_->disconnectFromHost();
        return;
    default:
        return;
    }
}

void POP3SecureSocket::HandleDataLine(const QByteArray& line)
{
    if (line == ".") {
        FinishMultiLine();
        return;
    }
    if (skipping_) {
        Skipped(line.size() + 2);
        return;
    }
    // RFC 1939 §3: a line beginning with the termination octet is byte-stuffed.
    if (line.startsWith('.'))
        data_.append(line.constData() + 1, line.size() - 1);
    else
        data_.append(line);
    data_.append("\r\n");
    if (data_.size() > MaximumMessageSize)
        StartSkipping(tr("it is larger than the limit of %1").arg(SizeText(MaximumMessageSize)));
}

void POP3SecureSocket::StartSkipping(const QString& why)
{
    skipping_ = true;
    skipReason_ = why;
    skipped_ = data_.size();
    data_.clear();
    data_.squeeze();
}

bool POP3SecureSocket::Skipped(qsizetype bytes)
{
    // A reply that goes on this far past the limit never ends: only then
    // is the connection given up.
    const qsizetype before = skipped_;
    skipped_ += bytes;
    if (skipped_ / kSkipFactor > std::max(MaximumMessageSize, kMaximumDataLine)) {
        Fail(kProtocolError, tr("The server's reply does not end."));
        return false;
    }
    // Progress through what is skipped renews the reply deadline, by volume
    // rather than by event, so a trickle does not.
    if (skipped_ / kMaximumDataLine != before / kMaximumDataLine)
        ArmTimer(ReadTimeoutMs);
    return true;
}

void POP3SecureSocket::FinishMultiLine()
{
    inMultiLine_ = false;
    QByteArray data;
    data.swap(data_);
    if (stage_ == Stage::Capa) {
        // One capability a line, its name first.
        skipping_ = false;
        skipped_ = 0;
        for (const QByteArray& capability : data.split('\n'))
            if (capability.trimmed().split(' ').constFirst().compare("PIPELINING", Qt::CaseInsensitive) == 0)
                pipelining_ = true;
        LoginDone(true, {});
        return;
    }
    const Command current = Current();
    CommandDone();
    const ConnectionTicket ticket(this, generation_);
    if (skipping_) {
        // Read to its end and dropped: the connection goes on with the
        // next command, and the caller may still delete the message.
        skipping_ = false;
        skipped_ = 0;
        if (current.kind == Kind::List)
            emit ServerError(kListError, tr("The message list was not read: %1.").arg(skipReason_), 0);
        else
            emit ServerError(kRetrError, tr("Message %1 was not read: %2.").arg(current.number).arg(skipReason_), 0);
    } else if (current.kind == Kind::List) {
        data.append(".\r\n");
        emit ListReceived(QString::fromUtf8(data));
    } else {
        auto message = std::make_shared<const ReceivedMessage>(ReceivedMessage::Parse(data));
        emit MessageReceived(current.number, message);
    }
    if (ticket.Valid())
        SendNext();
}

void POP3SecureSocket::ReportErrorReply(int code, const QString& message)
{
    // The connection stays open: the next request may go.
    const ConnectionTicket ticket(this, generation_);
    stage_ = Stage::Ready;
    emit ServerError(code, message, 0);
    if (ticket.Valid())
        SendNext();
}

void POP3SecureSocket::Fail(int code, const QString& message)
{
    Drop();
    emit ServerError(code, message, 0);
}

void POP3SecureSocket::Drop()
{
    stage_ = Stage::Idle;
    ++generation_;
    reading_ = false;
    timer_.stop();
    queue_.clear();
    sent_.clear();
    pipelining_ = false;
    quitQueued_ = false;
    inMultiLine_ = false;
    skipping_ = false;
    skippingLine_ = false;
    skipped_ = 0;
    buffer_.clear();
    scanFrom_ = 0;
    data_.clear();
    if (socket_) {
        QSslSocket* socket = socket_;
        socket_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        if (dispatching_ > 0) {
            // Inside one of the socket's own signals: it must outlive the
            // emission, even when this object goes away now.
            socket->setParent(nullptr);
            socket->deleteLater();
        } else {
            delete socket;
        }
    }
}

} // namespace qv
