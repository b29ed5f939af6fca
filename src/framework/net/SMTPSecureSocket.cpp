#include "framework/net/SMTPSecureSocket.h"

#include "framework/PortNumber.h"
#include "framework/net/TlsConfiguration.h"

#include <QHostAddress>
#include <QMetaMethod>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <future>

namespace qv
{

namespace
{

constexpr qsizetype kChunk = 64 * 1024;
constexpr qsizetype kLongestReplyLine = 4096; // RFC 5321 §4.5.3.1.5 allows 512
constexpr int kMostReplyLines = 1000;

// Read through a const view: the data is shared with the queue, and a
// non-const look would copy it.
bool HasEightBitOctets(const QByteArray& data)
{
    unsigned char any = 0;
    for (const char c : data)
        any |= static_cast<unsigned char>(c);
    return (any & 0x80) != 0;
}

} // namespace

struct SMTPSecureSocket::Transaction {
    std::shared_ptr<EmailMessage> message;
    QByteArray data; // dot-stuffed, terminated
    qsizetype written = 0;
    QList<QByteArray> rcpts;
    qsizetype rcptsSent = 0; // without pipelining: RCPT commands sent so far
    int envelopeReplies = 0; // with pipelining: MAIL and RCPT replies still to come
    bool reported = false; // MessageSent or ServerError emitted for it
    bool dataStarted = false; // DATA answered 354
    bool dataPipelined = false; // DATA went with MAIL and RCPT
    bool dotSent = false;
};

SMTPSecureSocket::SMTPSecureSocket(QObject* parent)
    : QObject(parent)
    , connectTimer_(new QTimer(this))
    , readTimer_(new QTimer(this))
{
    qRegisterMetaType<std::shared_ptr<qv::EmailMessage>>();
    connectTimer_->setSingleShot(true);
    readTimer_->setSingleShot(true);
    connect(connectTimer_, &QTimer::timeout, this, &SMTPSecureSocket::OnTimeout);
    connect(readTimer_, &QTimer::timeout, this, &SMTPSecureSocket::OnTimeout);
}

// A message's data made ahead by the helper. Whichever side takes
// the message first makes it: the helper when it comes to it, or the
// connection when the message's turn comes before the helper did; the
// connection waits only for a message the helper is making at that moment.
// The helper touches nothing but this and the message, which nobody changes
// once it is queued; the task holds both, never the socket.
struct SMTPSecureSocket::Prepared {
    std::atomic<bool> taken { false };
    std::promise<QByteArray> promise;
    std::future<QByteArray> future = promise.get_future();
};

SMTPSecureSocket::~SMTPSecureSocket()
{
    preparer_.Clear(); // messages not yet begun; the queue waits for the one being made
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

QByteArray SMTPSecureSocket::DotStuff(const QByteArray& source)
{
    const qsizetype n = source.size();
    QByteArray out(n + n / 32 + 8, Qt::Uninitialized);
    char* o = out.data();
    qsizetype used = 0;
    auto reserve = [&](qsizetype more) {
        if (used + more > out.size()) {
            out.resize((used + more) * 2);
            o = out.data();
        }
    };
    const char* p = source.constData();
    qsizetype i = 0;
    while (i < n) {
        // One line: copy up to its end in one go.
        if (p[i] == '.') {
            reserve(1);
            o[used++] = '.';
        }
        qsizetype j = i;
        while (j < n && p[j] != '\r' && p[j] != '\n')
            ++j;
        reserve(j - i + 2);
        std::memcpy(o + used, p + i, static_cast<size_t>(j - i));
        used += j - i;
        if (j < n) {
            o[used++] = '\r';
            o[used++] = '\n';
            if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n')
                ++j;
            ++j;
        }
        i = j;
    }
    reserve(5);
    if (used > 0 && o[used - 1] != '\n') {
        o[used++] = '\r';
        o[used++] = '\n';
    }
    std::memcpy(o + used, ".\r\n", 3);
    used += 3;
    out.truncate(used);
    return out;
}

void SMTPSecureSocket::AppendMessage(std::shared_ptr<EmailMessage> message, bool prepareNow)
{
    if (!message)
        return;
    std::shared_ptr<Prepared> prepared;
    if (prepareNow) {
        prepared = std::make_shared<Prepared>();
        preparer_.Post([prepared, message] {
            if (prepared->taken.exchange(true))
                return;
            QByteArray data;
            try {
                data = DotStuff(message->Source());
            } catch (...) {
                data = QByteArray(); // the connection makes it (and meets the failure) itself
            }
            prepared->promise.set_value(std::move(data));
        });
    }
    prepared_.push_back(std::move(prepared));
    sizes_.push_back(message->EstimatedSize());
    queuedBytes_ += sizes_.back();
    queue_.push_back(std::move(message));
}

QByteArray SMTPSecureSocket::DataOf(int index)
{
    std::shared_ptr<Prepared>& prepared = prepared_.at(static_cast<size_t>(index));
    QByteArray data;
    if (prepared && prepared->taken.exchange(true))
        data = prepared->future.get(); // made by the helper, or being made this moment
    // Should this session end before the message is reported, the next one
    // makes its data again (the same text: the message fixes its Date,
    // Message-ID and boundaries the first time).
    prepared.reset();
    return data.isNull() ? DotStuff(queue_.at(static_cast<size_t>(index))->Source()) : data;
}

void SMTPSecureSocket::DeleteAllMessages()
{
    preparer_.Clear();
    queue_.clear();
    prepared_.clear();
    sizes_.clear();
    queuedBytes_ = 0;
    started_ = 0;
}

void SMTPSecureSocket::PopQueueFront()
{
    queue_.pop_front();
    prepared_.pop_front();
    queuedBytes_ -= sizes_.front();
    sizes_.pop_front();
}

void SMTPSecureSocket::EraseFromQueue(int index)
{
    queue_.erase(queue_.begin() + index);
    prepared_.erase(prepared_.begin() + index);
    queuedBytes_ -= sizes_.at(static_cast<size_t>(index));
    sizes_.erase(sizes_.begin() + index);
}

bool SMTPSecureSocket::IsConnected() const { return socket_ && !finished_; }

bool SMTPSecureSocket::IsEncrypted() const { return socket_ && socket_->isEncrypted(); }

void SMTPSecureSocket::SendMail()
{
    if (!finished_) {
        if (state_ == State::Quitting || !refusal_.isEmpty()) {
            sendAgain_ = true; // a new session once this one has closed
        } else if (state_ == State::Ready) {
            // Maybe called from a handler in the middle of a reply: the
            // messages are started from the event loop, once the reply has
            // been dealt with, never in between its commands.
            QMetaObject::invokeMethod(
                this,
                [this, ticket = ConnectionTicket(this, generation_)] {
                    if (ticket.Valid())
                        Advance();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (reporting_) {
        sendAgain_ = true; // asked from a handler of the ending being reported
        return;
    }
    Connect();
}

void SMTPSecureSocket::DisconnectFromServer()
{
    if (finished_ || quitRequested_)
        return;
    quitRequested_ = true;
    sendAgain_ = false;
    // Done from the event loop, never inside the caller's handler.
    QMetaObject::invokeMethod(
        this,
        [this, ticket = ConnectionTicket(this, generation_)] {
            if (!ticket.Valid())
                return;
            if (!greeted_ || state_ == State::Connecting) {
                endedOnRequest_ = true;
                Finish(LostConnection, tr("Disconnected before the session began."));
                return;
            }
            if (writing_) {
                // The server has not got the end of this message: dropping the
                // connection makes it discard the message.
                endedOnRequest_ = true;
                Finish(LostConnection, tr("Disconnected while a message was being sent."));
                return;
            }
            Advance();
        },
        Qt::QueuedConnection);
}

void SMTPSecureSocket::Connect()
{
    const int port = Port == 0 ? 25 : Port;
    ++generation_;
    finished_ = false;
    reporting_ = false;
    greeted_ = false;
    quitRequested_ = false;
    endedOnRequest_ = false;
    sendAgain_ = false;
    refusal_.clear();
    tlsStarted_ = false;
    handshakeDone_ = false;
    lastError_ = NoError;
    lastErrorText_.clear();
    sslErrorText_.clear();
    input_.clear();
    replyLines_.clear();
    pending_.clear();
    active_.clear();
    writing_ = nullptr;
    started_ = 0;
    caps_.clear();
    authMechanisms_.clear();
    state_ = State::Connecting;
    transcriptWanted_ = isSignalConnected(QMetaMethod::fromSignal(&SMTPSecureSocket::TranscriptLine));

    socket_ = new QSslSocket(this);
    socket_->setSslConfiguration(VerifiedTlsConfiguration(ExtraCaCertificates));
    socket_->setPeerVerifyName(Address);
    connect(socket_, &QSslSocket::connected, this, &SMTPSecureSocket::OnConnected);
    connect(socket_, &QSslSocket::encrypted, this, &SMTPSecureSocket::OnEncrypted);
    connect(socket_, &QSslSocket::readyRead, this, &SMTPSecureSocket::OnReadyRead);
    connect(socket_, &QSslSocket::bytesWritten, this, &SMTPSecureSocket::OnBytesWritten);
    connect(socket_, &QSslSocket::errorOccurred, this, &SMTPSecureSocket::OnSocketError);
    connect(socket_, &QSslSocket::disconnected, this, &SMTPSecureSocket::OnDisconnected);
    connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& e : errors)
            texts << e.errorString();
        sslErrorText_ = texts.join(QStringLiteral("; "));
        // Not ignored: the handshake fails and the connection is reported.
    });

    if (!PortNumber::IsPort(port)) {
        QMetaObject::invokeMethod(
            this, [this] { Finish(PortOutOfRange, tr("The port is out of range.")); }, Qt::QueuedConnection);
        return;
    }
    connectTimer_->start(ConnectTimeoutMs);
    if (Secure && ConnectionType != 3)
        socket_->connectToHostEncrypted(Address, static_cast<quint16>(port));
    else
        socket_->connectToHost(Address, static_cast<quint16>(port));
}

void SMTPSecureSocket::OnConnected()
{
    if (Secure && ConnectionType != 3)
        return; // wait for the handshake
    connectTimer_->stop();
    state_ = State::Session;
    pending_.push_back({ Cmd::Greeting, nullptr });
    ArmReadTimer();
}

void SMTPSecureSocket::OnEncrypted()
{
    handshakeDone_ = true;
    if (!tlsStarted_) {
        // Implicit TLS: the greeting comes now.
        connectTimer_->stop();
        state_ = State::Session;
        pending_.push_back({ Cmd::Greeting, nullptr });
        ArmReadTimer();
        return;
    }
    // STARTTLS done: forget what was said in the clear and greet again.
    connectTimer_->stop();
    caps_.clear();
    authMechanisms_.clear();
    Send("EHLO " + HeloName(), Cmd::Ehlo);
}

void SMTPSecureSocket::ArmReadTimer()
{
    if (!pending_.empty() || writing_)
        readTimer_->start(ReadTimeoutMs);
    else
        readTimer_->stop();
}

void SMTPSecureSocket::OnTimeout()
{
    if (finished_)
        return;
    if (state_ == State::Quitting) {
        // The session was over anyway; only the goodbye went unanswered.
        Finish(LostConnection, tr("The server did not answer QUIT."));
        return;
    }
    if (state_ == State::Connecting)
        Finish(TimedOut, tr("The server did not accept the connection in time."));
    else if (InHandshake())
        Finish(TimedOut, tr("The server did not finish setting up the secure connection in time."));
    else
        Finish(TimedOut, tr("The server did not answer in time."));
}

void SMTPSecureSocket::OnBytesWritten()
{
    if (finished_)
        return;
    // Only the progress of a message's data renews the reply deadline here:
    // a command line written is no sign of life from the server.
    if (writing_)
        WriteBody();
}

void SMTPSecureSocket::OnSocketError()
{
    if (finished_ || !socket_)
        return;
    const auto e = socket_->error();
    if (state_ == State::Quitting) {
        // After QUIT any error is the end of the session: a TLS server that
        // closes without its close-notify shows up here as a TLS error.
        Finish(LostConnection, tr("The server closed the connection."));
        return;
    }
    const int code = SocketFailureCode(e);
    switch (code) {
    case LostConnection:
        Finish(InHandshake() ? TlsFailed : LostConnection, tr("The server closed the connection."));
        return;
    case TlsFailed:
        Finish(TlsFailed, sslErrorText_.isEmpty() ? socket_->errorString() : sslErrorText_);
        return;
    case NetworkError:
        // Once the session has begun, a broken connection is a lost one.
        Finish(greeted_ ? LostConnection : NetworkError, socket_->errorString());
        return;
    case SocketError::kConnectionRefusedError:
        Finish(ConnectionRefused, socket_->errorString());
        return;
    default:
        Finish(code, socket_->errorString());
        return;
    }
}

void SMTPSecureSocket::OnDisconnected()
{
    if (finished_)
        return;
    Finish(InHandshake() ? TlsFailed : LostConnection, tr("The server closed the connection."));
}

bool SMTPSecureSocket::InHandshake() const
{
    const bool implicitTls = Secure && ConnectionType != 3;
    // Once the handshake has finished, a closed socket no longer reports
    // itself encrypted: that is a closed session, not a failed handshake.
    if (handshakeDone_)
        return false;
    return (state_ == State::Connecting && implicitTls) || (tlsStarted_ && socket_ && !socket_->isEncrypted());
}

void SMTPSecureSocket::OnReadyRead()
{
    if (finished_ || !socket_)
        return;
    // Read straight into the input kept between replies (readAll would
    // allocate a fresh buffer for every reply).
    const qint64 available = socket_->bytesAvailable();
    if (available > 0) {
        const qsizetype kept = input_.size();
        input_.resize(kept + available);
        const qint64 got = socket_->read(input_.data() + kept, available);
        input_.truncate(kept + std::max<qint64>(got, 0));
    }
    qsizetype start = 0;
    bool gotLine = false;
    const ConnectionTicket ticket(this, generation_);
    while (true) {
        // A line ends in CR LF; a bare LF, which some servers send, ends it too.
        const qsizetype eol = input_.indexOf('\n', start);
        if (eol < 0)
            break;
        const qsizetype end = eol > start && input_[eol - 1] == '\r' ? eol - 1 : eol;
        const QByteArray line = input_.mid(start, end - start);
        start = eol + 1;
        gotLine = true;
        if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0]))
            || !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2]))
            || (line.size() > 3 && line[3] != ' ' && line[3] != '-') || line.size() > kLongestReplyLine) {
            input_.clear();
            FailSession(BadServerReply,
                tr("The server sent a malformed reply: %1").arg(QString::fromUtf8(line.left(200)).toHtmlEscaped()));
            return;
        }
        // The reply text reaches status lines, transcripts and saved
        // documents: control characters of a hostile server become spaces.
        QString text = QString::fromUtf8(line);
        for (QChar& c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u' ';
        if (!Transcribe(QStringLiteral("S: ") + text))
            return;
        replyLines_ << text;
        if (replyLines_.size() > kMostReplyLines) {
            FailSession(BadServerReply, tr("The server sent an overlong reply."));
            return;
        }
        if (line.size() > 3 && line[3] == '-')
            continue;
        Reply r;
        r.code = line.left(3).toInt();
        r.text = replyLines_.join(QStringLiteral("\r\n"));
        r.firstLineText = replyLines_.front().mid(4);
        replyLines_.clear();
        if (start < input_.size() && !pending_.empty() && pending_.front().cmd == Cmd::StartTls) {
            // RFC 3207 §5: nothing may follow the 220 before the handshake;
            // bytes here were injected in the clear.
            input_.clear();
            FailSession(BadServerReply, tr("The server sent data before the TLS handshake."));
            return;
        }
        HandleReply(r);
        if (!ticket.Valid())
            return;
    }
    input_.remove(0, start);
    if (input_.size() > kLongestReplyLine) {
        input_.clear();
        FailSession(BadServerReply, tr("The server sent an overlong reply line."));
        return;
    }
    // Only a complete line renews the reply deadline: bytes that never make
    // a line do not keep the session alive.
    if (gotLine)
        ArmReadTimer();
    // What these replies made us send (a message's data and the next
    // message's envelope, with pipelining) goes out now, in one write, not
    // after another turn of the event loop: the server is waiting for it.
    if (socket_ && socket_->bytesToWrite() > 0)
        socket_->flush();
}

void SMTPSecureSocket::Send(const QByteArray& line, Cmd cmd, Transaction* t, const QString& shown)
{
    if (!socket_ || finished_)
        return;
    if (!Transcribe(QStringLiteral("C: ") + (shown.isEmpty() ? QString::fromUtf8(line) : shown)))
        return;
    socket_->write(line + "\r\n");
    pending_.push_back({ cmd, t });
    ArmReadTimer();
}

bool SMTPSecureSocket::Transcribe(const QString& line)
{
    if (!transcriptWanted_)
        return true;
    const ConnectionTicket ticket(this, generation_);
    emit TranscriptLine(line);
    return ticket.Valid();
}

void SMTPSecureSocket::SendQuit(bool onRequest)
{
    if (state_ == State::Quitting || finished_)
        return;
    state_ = State::Quitting;
    endedOnRequest_ = onRequest;
    Send("QUIT", Cmd::Quit);
}

void SMTPSecureSocket::FailSession(int code, const QString& why) { Finish(code, why); }

std::shared_ptr<EmailMessage> SMTPSecureSocket::TakeFromQueue(const std::shared_ptr<EmailMessage>& message)
{
    if (!queue_.empty() && queue_.front() == message) {
        PopQueueFront();
        if (started_ > 0)
            --started_;
    }
    return message;
}

void SMTPSecureSocket::ReportFailure(Transaction* t, int code, const QString& text)
{
    if (t->reported)
        return;
    t->reported = true;
    emit ServerError(code, text, TakeFromQueue(t->message));
}

void SMTPSecureSocket::ReportSent(Transaction* t)
{
    t->reported = true;
    emit MessageSent(TakeFromQueue(t->message));
}

void SMTPSecureSocket::ReportSessionFailure(const Reply& r)
{
    // The session is refused, not a message: every message stays queued for
    // a later session, and the end of this one is reported as the refusal.
    refusal_ = r.text;
    const ConnectionTicket ticket(this, generation_);
    emit ServerError(r.code, r.text, nullptr);
    if (!ticket.Valid())
        return;
    if (state_ == State::Quitting)
        return;
    state_ = State::Quitting;
    endedOnRequest_ = false;
    Send("QUIT", Cmd::Quit);
}

QByteArray SMTPSecureSocket::HeloName() const
{
    // An address literal (RFC 5321 §4.1.3) is always valid, whatever the
    // machine calls itself.
    const QHostAddress local = socket_ ? socket_->localAddress() : QHostAddress(QHostAddress::LocalHost);
    if (local.protocol() == QAbstractSocket::IPv6Protocol)
        return "[IPv6:" + local.toString().toLatin1() + ']';
    return '[' + local.toString().toLatin1() + ']';
}

void SMTPSecureSocket::HandleReply(const Reply& r)
{
    if (pending_.empty()) {
        if (r.code == 421) {
            ReportSessionFailure(r);
            return;
        }
        FailSession(BadServerReply, tr("The server sent a reply nobody asked for: %1").arg(r.text));
        return;
    }
    const Pending p = pending_.front();
    pending_.pop_front();
    switch (p.cmd) {
    case Cmd::Greeting:
        OnGreeting(r);
        return;
    case Cmd::Ehlo:
        OnEhloReply(r);
        return;
    case Cmd::Helo:
        OnHeloReply(r);
        return;
    case Cmd::StartTls:
        OnStartTlsReply(r);
        return;
    case Cmd::AuthPlain:
    case Cmd::AuthLoginUser:
    case Cmd::AuthLoginPass:
    case Cmd::AuthFinal:
        OnAuthReply(r, p.cmd);
        return;
    case Cmd::Mail:
    case Cmd::Rcpt:
        OnEnvelopeReply(r, p.t);
        return;
    case Cmd::Data:
        OnDataReply(r, p.t);
        return;
    case Cmd::DataEnd:
        OnDataEndReply(r, p.t);
        return;
    case Cmd::Rset:
        FinishTransaction(p.t);
        Advance();
        return;
    case Cmd::Quit:
        if (socket_)
            socket_->disconnectFromHost();
        return;
    }
}

void SMTPSecureSocket::OnGreeting(const Reply& r)
{
    if (r.code != 220) {
        ReportSessionFailure(r);
        return;
    }
    greeted_ = true;
    const ConnectionTicket ticket(this, generation_);
    emit ConnectionEstablished(r.firstLineText);
    if (!ticket.Valid())
        return;
    Send("EHLO " + HeloName(), Cmd::Ehlo);
}

void SMTPSecureSocket::OnEhloReply(const Reply& r)
{
    if (r.code == 421) {
        ReportSessionFailure(r);
        return;
    }
    if (r.code < 200 || r.code >= 300) {
        Send("HELO " + HeloName(), Cmd::Helo); // RFC 5321 §3.2
        return;
    }
    for (const QString& line : r.text.split(QStringLiteral("\r\n")).mid(1)) {
        const QStringList words = line.mid(4).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString key = words.front().toUpper();
        caps_.insert(key);
        if (key == QLatin1String("AUTH"))
            for (const QString& m : words.mid(1))
                authMechanisms_ << m.toUpper();
    }
    AfterEhlo();
}

void SMTPSecureSocket::OnHeloReply(const Reply& r)
{
    if (r.code < 200 || r.code >= 300) {
        ReportSessionFailure(r);
        return;
    }
    AfterEhlo();
}

void SMTPSecureSocket::OnStartTlsReply(const Reply& r)
{
    if (r.code != 220) {
        FailSession(StartTlsUnavailable, tr("The server refused STARTTLS: %1").arg(r.text));
        return;
    }
    tlsStarted_ = true;
    // Nothing is pending while the handshake runs, so the reply deadline
    // stops; the handshake has its own, as at connection time.
    connectTimer_->start(ConnectTimeoutMs);
    socket_->startClientEncryption();
}

void SMTPSecureSocket::OnAuthReply(const Reply& r, Cmd step)
{
    const bool last = step == Cmd::AuthPlain || step == Cmd::AuthFinal;
    if (r.code != (last ? 235 : 334)) {
        ReportSessionFailure(r);
        return;
    }
    if (step == Cmd::AuthLoginUser)
        Send(Username.toUtf8().toBase64(), Cmd::AuthLoginPass, nullptr, QStringLiteral("********"));
    else if (step == Cmd::AuthLoginPass)
        Send(Password.toUtf8().toBase64(), Cmd::AuthFinal, nullptr, QStringLiteral("********"));
    else
        SessionReady();
}

void SMTPSecureSocket::OnEnvelopeReply(const Reply& r, Transaction* t)
{
    const ConnectionTicket ticket(this, generation_);
    if (r.code < 200 || r.code >= 300)
        ReportFailure(t, r.code, r.text);
    if (!ticket.Valid() || state_ == State::Quitting)
        return;
    if (r.code == 421) {
        SendQuit();
        return;
    }
    if (caps_.contains(QStringLiteral("PIPELINING"))) {
        if (--t->envelopeReplies > 0 || t->dataPipelined)
            return; // more replies of this group to come
    } else if (!t->reported && !quitRequested_ && t->rcptsSent < t->rcpts.size()) {
        Send("RCPT TO:<" + t->rcpts.at(t->rcptsSent++) + '>', Cmd::Rcpt, t);
        return;
    }
    // A refused message, or a session being ended, leaves no half-made
    // transaction behind; an unreported one stays in the queue.
    if (t->reported || quitRequested_)
        Send("RSET", Cmd::Rset, t);
    else
        Send("DATA", Cmd::Data, t);
}

void SMTPSecureSocket::OnDataReply(const Reply& r, Transaction* t)
{
    if (r.code != 354) {
        const ConnectionTicket ticket(this, generation_);
        ReportFailure(t, r.code, r.text);
        if (!ticket.Valid() || state_ == State::Quitting)
            return;
        if (r.code == 421)
            SendQuit();
        else
            Send("RSET", Cmd::Rset, t);
        return;
    }
    if (t->reported) {
        // A pipelined DATA accepted although the envelope was refused:
        // there is no recipient, so an empty message delivers nothing.
        socket_->write(".\r\n");
        pending_.push_back({ Cmd::DataEnd, t });
        ArmReadTimer();
        return;
    }
    if (quitRequested_ || state_ == State::Quitting) {
        // Sending "." now would deliver an empty message: drop the
        // connection instead, and the server discards the transaction.
        endedOnRequest_ = true;
        Finish(LostConnection, tr("Disconnected before a message was sent."));
        return;
    }
    t->dataStarted = true;
    writing_ = t;
    if (!Transcribe(QStringLiteral("C: [message, %1 bytes]").arg(t->data.size())))
        return;
    const ConnectionTicket ticket(this, generation_);
    emit SendProgress(0, t->data.size());
    if (ticket.Valid() && writing_ == t)
        WriteBody();
}

void SMTPSecureSocket::OnDataEndReply(const Reply& r, Transaction* t)
{
    const ConnectionTicket ticket(this, generation_);
    if (!t->reported) { // else reported before its data
        if (r.code == 250)
            ReportSent(t);
        else
            ReportFailure(t, r.code, r.text);
    }
    if (!ticket.Valid())
        return;
    FinishTransaction(t);
    if (r.code == 421) {
        SendQuit();
        return;
    }
    Advance();
}

void SMTPSecureSocket::AfterEhlo()
{
    const bool mustStartTls = Secure && ConnectionType == 3 && !tlsStarted_;
    if (mustStartTls) {
        if (!caps_.contains(QStringLiteral("STARTTLS"))) {
            FailSession(StartTlsUnavailable, tr("The server does not offer STARTTLS."));
            return;
        }
        Send("STARTTLS", Cmd::StartTls);
        return;
    }
    if (!Username.isEmpty()) {
        StartAuth();
        return;
    }
    SessionReady();
}

void SMTPSecureSocket::StartAuth()
{
    if (!socket_->isEncrypted() && !AllowPlainTextAuth) {
        FailSession(AuthenticationUnavailable, tr("The connection is not encrypted; the password was not sent."));
        return;
    }
    QString mechanism;
    const QString preferred = PreferredAuthMechanism.toUpper();
    if (!preferred.isEmpty() && authMechanisms_.contains(preferred))
        mechanism = preferred;
    else if (authMechanisms_.contains(QStringLiteral("PLAIN")))
        mechanism = QStringLiteral("PLAIN");
    else if (authMechanisms_.contains(QStringLiteral("LOGIN")))
        mechanism = QStringLiteral("LOGIN");
    if (mechanism.isEmpty()) {
        FailSession(
            AuthenticationUnavailable, tr("The server offers no login method this program knows (PLAIN, LOGIN)."));
        return;
    }
    if (mechanism == QLatin1String("PLAIN")) {
        // RFC 4616: authzid NUL authcid NUL passwd.
        const QByteArray token = ('\0' + Username.toUtf8() + '\0' + Password.toUtf8()).toBase64();
        Send("AUTH PLAIN " + token, Cmd::AuthPlain, nullptr, QStringLiteral("AUTH PLAIN ********"));
    } else {
        Send("AUTH LOGIN", Cmd::AuthLoginUser);
    }
}

void SMTPSecureSocket::SessionReady()
{
    state_ = State::Ready;
    Advance();
}

bool SMTPSecureSocket::StartNextTransaction()
{
    const ConnectionTicket ticket(this, generation_);
    while (started_ < static_cast<int>(queue_.size())) {
        std::shared_ptr<EmailMessage> message = queue_.at(started_);
        ++started_;
        auto t = std::make_unique<Transaction>();
        t->message = message;
        QString why;
        const bool utf8 = message->NeedsUtf8();
        const bool sendable = message->CanBeSent(&why) && (!utf8 || caps_.contains(QStringLiteral("SMTPUTF8")));
        if (!sendable && !active_.empty()) {
            // Reports go in queue order: this refusal waits until the
            // messages before it are answered.
            --started_;
            return false;
        }
        if (!message->CanBeSent(&why)) {
            --started_;
            EraseFromQueue(started_);
            emit ServerError(553, QStringLiteral("553 ") + why, message);
            if (!ticket.Valid())
                return true;
            continue;
        }
        if (utf8 && !caps_.contains(QStringLiteral("SMTPUTF8"))) {
            --started_;
            EraseFromQueue(started_);
            emit ServerError(
                553, tr("553 The server does not accept addresses with non-ASCII characters (no SMTPUTF8)."), message);
            if (!ticket.Valid())
                return true;
            continue;
        }
        t->data = DataOf(started_ - 1);
        QByteArray mail = "MAIL FROM:<" + message->MailFrom() + '>';
        if (caps_.contains(QStringLiteral("SIZE")))
            mail += " SIZE=" + QByteArray::number(t->data.size());
        if (caps_.contains(QStringLiteral("8BITMIME")) && HasEightBitOctets(t->data))
            mail += " BODY=8BITMIME";
        if (utf8)
            mail += " SMTPUTF8";
        Transaction* raw = t.get();
        active_.push_back(std::move(t));
        raw->rcpts = message->EnvelopeRecipients();
        if (caps_.contains(QStringLiteral("PIPELINING"))) {
            raw->envelopeReplies = 1 + static_cast<int>(raw->rcpts.size());
            Send(mail, Cmd::Mail, raw);
            for (const QByteArray& a : raw->rcpts)
                Send("RCPT TO:<" + a + '>', Cmd::Rcpt, raw);
            // RFC 2920 §3.1: DATA may end the group. Only for one recipient:
            // then a refused recipient means a refused DATA, never a message
            // that reaches some recipients but not others.
            if (raw->rcpts.size() == 1 && !quitRequested_) {
                raw->dataPipelined = true;
                Send("DATA", Cmd::Data, raw);
            }
        } else {
            Send(mail, Cmd::Mail, raw);
        }
        return true;
    }
    return false;
}

void SMTPSecureSocket::FinishTransaction(Transaction* t)
{
    for (auto it = active_.begin(); it != active_.end(); ++it)
        if (it->get() == t) {
            active_.erase(it);
            return;
        }
}

void SMTPSecureSocket::WriteBody()
{
    Transaction* t = writing_;
    const ConnectionTicket ticket(this, generation_);
    while (t && socket_ && socket_->bytesToWrite() < kChunk) {
        const qsizetype n = std::min(kChunk, t->data.size() - t->written);
        socket_->write(t->data.constData() + t->written, n);
        t->written += n;
        const bool last = t->written == t->data.size();
        if (last) {
            writing_ = nullptr;
            t->dotSent = true;
            pending_.push_back({ Cmd::DataEnd, t });
            // RFC 2920 §3.1: the next envelope may follow the message data.
            if (caps_.contains(QStringLiteral("PIPELINING")) && !quitRequested_) {
                StartNextTransaction();
                if (!ticket.Valid())
                    return;
            }
        }
        emit SendProgress(t->written, t->data.size() - t->written);
        if (!ticket.Valid())
            return;
        if (last)
            break;
    }
    ArmReadTimer();
}

void SMTPSecureSocket::Advance()
{
    if (finished_ || state_ != State::Ready)
        return;
    if (!pending_.empty() || writing_)
        return;
    if (quitRequested_) {
        SendQuit(true);
        return;
    }
    if (StartNextTransaction())
        return;
    const ConnectionTicket ticket(this, generation_);
    emit MailSent();
    if (!ticket.Valid() || state_ != State::Ready || !pending_.empty())
        return;
    if (!quitRequested_ && StartNextTransaction())
        return; // the handler queued more
    SendQuit(true);
}

void SMTPSecureSocket::Finish(int code, const QString& why)
{
    if (finished_)
        return;
    finished_ = true;
    ++generation_;
    connectTimer_->stop();
    readTimer_->stop();
    // Everything is taken out before anything is reported: a handler may ask
    // for a new session (it starts once this one has been reported).
    std::deque<std::unique_ptr<Transaction>> active;
    active.swap(active_);
    pending_.clear();
    writing_ = nullptr;
    started_ = 0;
    state_ = State::Idle;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    if (!refusal_.isEmpty() && (code == LostConnection || code == TimedOut)) {
        // However the refused session closed, its end is the refusal.
        code = SessionRefused;
        endedOnRequest_ = false;
    }
    lastError_ = code;
    lastErrorText_ = code == SessionRefused ? refusal_ : why;
    reporting_ = true;
    const ConnectionTicket ticket(this, generation_);
    // Messages whose data went out but were never confirmed are reported:
    // the server may or may not have them. Those still in their envelope
    // stay queued.
    const bool requested = endedOnRequest_ && code == LostConnection;
    for (auto& t : active) {
        if (t->reported || !t->message || !t->dataStarted || requested)
            continue;
        const int c = code == TimedOut ? TimedOut : LostConnection;
        t->reported = true;
        emit ServerError(c, QStringLiteral("%1 %2").arg(c).arg(why), TakeFromQueue(t->message));
        if (!ticket.Valid())
            return;
    }
    emit Error();
    if (!ticket.Valid())
        return;
    reporting_ = false;
    if (sendAgain_) {
        sendAgain_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (finished_)
                    Connect();
            },
            Qt::QueuedConnection);
    }
}

} // namespace qv
