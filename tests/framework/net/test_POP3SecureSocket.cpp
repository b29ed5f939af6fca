#include "framework/net/POP3SecureSocket.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using qv::POP3SecureSocket;
using qv::ReceivedMessage;
using qv::test::FixtureValue;

namespace
{

// Runs the event loop until done() holds; the deadline only guards against a
// hung test, it measures nothing.
// A session may read many megabytes through the sanitizers on a busy
// machine: the guard only catches a hang.
bool WaitFor(const std::function<bool()>& done) { return qv::test::RunUntil(done, 180000); }

QList<QSslCertificate> TestCA() { return QSslCertificate::fromPath(FixtureValue("ca", "ca_cert")); }

// Drives one check the way the mailbox checker does: log in, LIST, RETR every
// listed number, DELE the chosen numbers from the highest down, QUIT; each
// command asked for when the previous reply arrived, or (queueAll) every RETR
// asked for at once after the LIST, and every DELE at once after the last
// message. Records every event as a line of text. An error ends the check,
// unless it is an error reply to RETR and retrErrorsGoOn is set.
class Session
{
public:
    explicit Session(
        POP3SecureSocket& socket, std::vector<int> toDelete = {}, bool retrErrorsGoOn = false, bool queueAll = false)
        : s_(socket)
        , toDelete_(toDelete)
        , queueAll_(queueAll)
    {
        QObject::connect(&s_, &POP3SecureSocket::ConnectionEstablished, [this] { events.push_back("connected"); });
        QObject::connect(&s_, &POP3SecureSocket::LoginSuccessful, [this] {
            events.push_back("login");
            s_.ListMessages();
        });
        QObject::connect(&s_, &POP3SecureSocket::ListReceived, [this](const QString& data) {
            events.push_back("list");
            listData = data;
            const QStringList lines = data.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (qsizetype i = 1; i < lines.size() && lines[i] != QLatin1String("."); ++i)
                pending_.push_back(lines[i].section(QLatin1Char(' '), 0, 0).toInt());
            Next();
        });
        QObject::connect(&s_, &POP3SecureSocket::MessageReceived,
            [this](int number, std::shared_ptr<const ReceivedMessage> message) {
                events.push_back("message " + std::to_string(number));
                messages[number] = message;
                Next();
            });
        QObject::connect(&s_, &POP3SecureSocket::MessageDeleted, [this](int number) {
            events.push_back("deleted " + std::to_string(number));
            Next();
        });
        QObject::connect(
            &s_, &POP3SecureSocket::ServerError, [this, retrErrorsGoOn](int code, const QString& message, int) {
                events.push_back("error " + std::to_string(code));
                errorMessage = message;
                errorMessages << message;
                if (retrErrorsGoOn && code == POP3SecureSocket::kRetrError && s_.IsConnected())
                    Next();
                else if (s_.IsConnected())
                    s_.DisconnectFromServer();
                else
                    ended = true;
            });
        QObject::connect(&s_, &POP3SecureSocket::Disconnected, [this] {
            events.push_back("disconnected");
            ended = true;
        });
    }

    bool Run()
    {
        s_.Connect();
        return WaitFor([this] { return ended; });
    }

    std::vector<std::string> events;
    QString listData;
    QString errorMessage;
    QStringList errorMessages;
    std::map<int, std::shared_ptr<const ReceivedMessage>> messages;
    bool ended = false;

private:
    void Next()
    {
        if (queueAll_) {
            // After the list, then once every reply of a batch is in.
            if (outstanding_ > 0 && --outstanding_ > 0)
                return;
            if (!pending_.empty()) {
                for (const int n : pending_)
                    s_.RetrieveMessage(n);
                outstanding_ = pending_.size();
                pending_.clear();
            } else if (!toDelete_.empty()) {
                for (auto n = toDelete_.rbegin(); n != toDelete_.rend(); ++n)
                    s_.DeleteMessage(*n);
                outstanding_ = toDelete_.size();
                toDelete_.clear();
            } else {
                s_.DisconnectFromServer();
            }
            return;
        }
        if (!pending_.empty()) {
            const int n = pending_.front();
            pending_.erase(pending_.begin());
            s_.RetrieveMessage(n);
        } else if (!toDelete_.empty()) {
            const int n = toDelete_.back();
            toDelete_.pop_back();
            s_.DeleteMessage(n);
        } else {
            s_.DisconnectFromServer();
        }
    }

    POP3SecureSocket& s_;
    std::vector<int> toDelete_;
    std::vector<int> pending_;
    bool queueAll_ = false;
    size_t outstanding_ = 0;
};

// A mailbox of this test's own on the dovecot fixture.
QString MakeMailbox(const QString& user, const std::vector<QByteArray>& messages)
{
    const QString home = FixtureValue("pop3", "home_root") + "/" + user;
    const QString maildir = home + "/Maildir";
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString& d : { home, maildir, maildir + "/new", maildir + "/cur", maildir + "/tmp" }) {
        QDir().mkpath(d);
        QFile::setPermissions(d, all);
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        // Maildir names sort in delivery order, so message i is number i + 1.
        const QString path = QStringLiteral("%1/new/%2.m%3.localhost").arg(maildir).arg(1800000000 + i).arg(i);
        qv::test::WriteAll(path, messages[i]);
        QFile::setPermissions(path, all & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    }
    return maildir;
}

QString UniqueUser(const char* name)
{
    return QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

void UseFixture(POP3SecureSocket& s, bool secure, const QString& user = {})
{
    s.Address = FixtureValue("pop3", "host");
    s.Port = FixtureValue("pop3", secure ? "tls_port" : "port").toInt();
    s.Secure = secure;
    s.username = user.isEmpty() ? FixtureValue("pop3", "user") : user;
    s.password = FixtureValue("pop3", "password");
    s.AddCACertificates(TestCA());
}

using Events = std::vector<std::string>;

TEST(POP3SecureSocket, ReadsTheSeededMailboxPlainAndSecure)
{
    for (const bool secure : { false, true }) {
        SCOPED_TRACE(secure ? "TLS" : "plain");
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        UseFixture(s, secure);
        Session session(s);
        ASSERT_TRUE(session.Run());
        EXPECT_EQ(session.events, (Events { "connected", "login", "list", "message 1", "message 2", "disconnected" }));
        EXPECT_TRUE(session.listData.startsWith(QStringLiteral("+OK")));
        EXPECT_TRUE(session.listData.endsWith(QStringLiteral("\r\n.\r\n")));
        ASSERT_EQ(session.messages.size(), 2u);
        EXPECT_EQ(session.messages[1]->Subject, QStringLiteral("Seed message 1"));
        EXPECT_EQ(session.messages[1]->FromAddress, QStringLiteral("one@example.test"));
        EXPECT_EQ(session.messages[2]->BodyPlainText, QStringLiteral("Second seeded body.\r\n"));
        EXPECT_FALSE(s.IsConnected());
    }
}

TEST(POP3SecureSocket, WrongPasswordIsReportedAsPassError)
{
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    UseFixture(s, true);
    s.password = QStringLiteral("not the password");
    Session session(s);
    ASSERT_TRUE(session.Run());
    // The connection stays open after an error reply; QUIT then ends it.
    EXPECT_EQ(session.events, (Events { "connected", "error 1", "disconnected" }));
}

TEST(POP3SecureSocket, RetrievesParsesAndDeletesHighestFirst)
{
    const QByteArray bounce = qv::test::ReadAll(qv::test::SourceDir() + "/framework/net/mail/postfix-bounce.eml");
    ASSERT_FALSE(bounce.isEmpty());
    QByteArray bounceCrlf = bounce;
    bounceCrlf.replace("\r\n", "\n").replace("\n", "\r\n");
    const std::vector<QByteArray> messages = {
        "From: a@example.com\r\nSubject: =?ISO-8859-1?Q?K=F6ln?=\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: 8bit\r\n\r\nGr\xFC\xDF\x65 aus K\xF6ln\r\n",
        "From: b@example.com\r\nSubject: qp\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\nunsubscribe =C3=A9l=C3=A8ve@example.com=\r\n now\r\n",
        "From: c@example.com\r\nSubject: b64\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nPHA+w6l0w6k8L3A+\r\n",
        // Lines starting with a dot travel byte-stuffed and must come back as they were.
        "From: d@example.com\r\nSubject: dots\r\n\r\n.\r\n..two\r\n. leading\r\nend\r\n",
        bounceCrlf,
    };
    // Asked for one at a time, and all at once (dovecot takes them
    // pipelined): the same events in the same order.
    for (const bool queueAll : { false, true }) {
        SCOPED_TRACE(queueAll ? "all at once" : "one at a time");
        const QString user = UniqueUser(queueAll ? "dele-queued" : "dele");
        const QString maildir = MakeMailbox(user, messages);

        {
            POP3SecureSocket s;
            s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
            UseFixture(s, false, user);
            Session session(s, { 1, 3, 5 }, false, queueAll);
            ASSERT_TRUE(session.Run());
            EXPECT_TRUE(s.Pipelining() || !s.IsConnected());
            EXPECT_EQ(session.events,
                (Events { "connected", "login", "list", "message 1", "message 2", "message 3", "message 4", "message 5",
                    "deleted 5", "deleted 3", "deleted 1", "disconnected" }));
            ASSERT_EQ(session.messages.size(), messages.size());
            for (size_t i = 0; i < messages.size(); ++i)
                EXPECT_EQ(session.messages[int(i) + 1]->RawBytes, messages[i]) << "message " << i + 1;
            EXPECT_EQ(session.messages[1]->Subject, QStringLiteral("Köln"));
            EXPECT_EQ(session.messages[1]->BodyPlainText, QStringLiteral("Grüße aus Köln\r\n"));
            EXPECT_EQ(session.messages[2]->BodyPlainText, QStringLiteral("unsubscribe élève@example.com now\r\n"));
            EXPECT_EQ(session.messages[3]->BodyHTML, QStringLiteral("<p>été</p>"));
            EXPECT_EQ(session.messages[4]->BodyPlainText, QStringLiteral(".\r\n..two\r\n. leading\r\nend\r\n"));
            EXPECT_TRUE(session.messages[5]->IsDeliveryReport);
            EXPECT_EQ(session.messages[5]->FromAddress, QStringLiteral("MAILER-DAEMON@example.test"));
            EXPECT_TRUE(session.messages[5]->DeliveryStatus.contains(QStringLiteral("jane.roe@example.test")));
        }
        {
            // QUIT committed the deletions: 2 and 4 are left, renumbered 1 and 2.
            POP3SecureSocket s;
            s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
            UseFixture(s, true, user);
            Session session(s);
            ASSERT_TRUE(session.Run());
            ASSERT_EQ(session.messages.size(), 2u);
            EXPECT_EQ(session.messages[1]->Subject, QStringLiteral("qp"));
            EXPECT_EQ(session.messages[2]->Subject, QStringLiteral("dots"));
        }
    }
}

// A message over the size limit, or one holding a line too long to keep, is
// an error of its own: the check goes on with the next message, and the
// oversize ones can still be deleted.
TEST(POP3SecureSocket, OversizeMessagesAreSkippedAndTheCheckGoesOn)
{
    const QByteArray small = "From: s@example.test\r\nSubject: small\r\n\r\nsmall body\r\n";
    const std::vector<QByteArray> messages = {
        small,
        "From: big@example.test\r\nSubject: big\r\n\r\n" + QByteArray(998, 'b').append("\r\n").repeated(200),
        "From: long@example.test\r\nSubject: long line\r\n\r\n" + QByteArray(1536 * 1024, 'l') + "\r\nend\r\n",
        "From: s2@example.test\r\nSubject: small after\r\n\r\nlast body\r\n",
    };
    for (const bool queueAll : { false, true }) {
        SCOPED_TRACE(queueAll ? "all at once" : "one at a time");
        const QString user = UniqueUser(queueAll ? "oversize-queued" : "oversize");
        MakeMailbox(user, messages);
        {
            POP3SecureSocket s;
            s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
            s.MaximumMessageSize = 64 * 1024;
            UseFixture(s, false, user);
            Session session(s, { 2, 3 }, true, queueAll);
            ASSERT_TRUE(session.Run());
            EXPECT_EQ(session.events,
                (Events { "connected", "login", "list", "message 1", "error 6", "error 6", "message 4", "deleted 3",
                    "deleted 2", "disconnected" }));
            ASSERT_EQ(session.errorMessages.size(), 2);
            EXPECT_TRUE(session.errorMessages[0].contains(QStringLiteral("Message 2")))
                << session.errorMessages[0].toStdString();
            EXPECT_TRUE(session.errorMessages[1].contains(QStringLiteral("Message 3")))
                << session.errorMessages[1].toStdString();
            ASSERT_EQ(session.messages.size(), 2u);
            EXPECT_EQ(session.messages[4]->Subject, QStringLiteral("small after"));
            EXPECT_EQ(session.messages[4]->RawBytes, messages[3]);
        }
        {
            // The oversize messages were deleted; the small ones are left.
            POP3SecureSocket s;
            s.AllowPlainTextLogin = true;
            UseFixture(s, false, user);
            Session session(s);
            ASSERT_TRUE(session.Run());
            ASSERT_EQ(session.messages.size(), 2u);
            EXPECT_EQ(session.messages[1]->Subject, QStringLiteral("small"));
            EXPECT_EQ(session.messages[2]->Subject, QStringLiteral("small after"));
        }
    }
}

// The socket reads a limited amount a turn; messages many times that size,
// asked for all at once, arrive whole and in order, over TLS and in the
// clear, with a line longer than one read among them.
TEST(POP3SecureSocket, MessagesLargerThanOneReadArriveWhole)
{
    std::vector<QByteArray> messages;
    for (const int lines : { 400, 2000, 3 })
        messages.push_back("From: big@example.test\r\nSubject: " + QByteArray::number(lines) + " lines\r\n\r\n"
            + QByteArray(998, char('a' + lines % 26)).append("\r\n").repeated(lines));
    messages.push_back("From: long@example.test\r\nSubject: long line\r\n\r\n"
        + QByteArray(3 * POP3SecureSocket::kReadBufferSize, 'l') + "\r\nend\r\n");
    for (const bool secure : { true, false }) {
        SCOPED_TRACE(secure ? "TLS" : "clear");
        const QString user = UniqueUser(secure ? "large-tls" : "large-clear");
        MakeMailbox(user, messages);
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true;
        UseFixture(s, secure, user);
        Session session(s, {}, false, true);
        ASSERT_TRUE(session.Run());
        EXPECT_EQ(session.events,
            (Events {
                "connected", "login", "list", "message 1", "message 2", "message 3", "message 4", "disconnected" }));
        ASSERT_EQ(session.messages.size(), messages.size());
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_TRUE(session.messages[static_cast<int>(i + 1)]->RawBytes == messages[i]) << i;
    }
}

TEST(POP3SecureSocket, EmptyMailboxListsNothing)
{
    const QString user = UniqueUser("empty");
    MakeMailbox(user, {});
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    UseFixture(s, false, user);
    Session session(s);
    ASSERT_TRUE(session.Run());
    EXPECT_EQ(session.events, (Events { "connected", "login", "list", "disconnected" }));
    EXPECT_TRUE(session.listData.endsWith(QStringLiteral("\r\n.\r\n")));
}

TEST(POP3SecureSocket, ErrorRepliesCarryTheCommandsCode)
{
    // RETR and DELE of a number the mailbox does not have.
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    UseFixture(s, false);
    std::vector<std::string> events;
    QObject::connect(&s, &POP3SecureSocket::LoginSuccessful, [&] { s.RetrieveMessage(99); });
    QObject::connect(&s, &POP3SecureSocket::ServerError, [&](int code, const QString&, int) {
        events.push_back("error " + std::to_string(code));
        if (code == POP3SecureSocket::kRetrError)
            s.DeleteMessage(99);
        else
            s.DisconnectFromServer();
    });
    bool ended = false;
    QObject::connect(&s, &POP3SecureSocket::Disconnected, [&] { ended = true; });
    s.Connect();
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_EQ(events, (Events { "error 6", "error 3" }));
}

// A TLS server with a certificate the client must refuse; it records every
// byte that reaches it after a handshake.
class BadTlsServer
{
public:
    BadTlsServer(const QString& certFile, const QString& keyFile)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate::fromPath(certFile).value(0));
        QFile keyFileIo(keyFile);
        keyFileIo.open(QIODevice::ReadOnly);
        const QByteArray pem = keyFileIo.readAll();
        QSslKey key(pem, QSsl::Ec);
        if (key.isNull())
            key = QSslKey(pem, QSsl::Rsa);
        config.setPrivateKey(key);
        server.setSslConfiguration(config);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* c = server.nextPendingConnection()) {
                auto* ssl = static_cast<QSslSocket*>(c);
                QObject::connect(ssl, &QSslSocket::encrypted, [ssl] { ssl->write("+OK ready\r\n"); });
                QObject::connect(ssl, &QSslSocket::readyRead, [this, ssl] { received += ssl->readAll(); });
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    QSslServer server;
    QByteArray received;
};

TEST(POP3SecureSocket, UntrustedCertificatesFailBeforeAnyLogin)
{
    struct Bad {
        const char* name;
        const char* cert;
        const char* key;
        const char* host;
    };
    const Bad cases[] = {
        { "self-signed", "untrusted_cert", "untrusted_key", "127.0.0.1" },
        { "other host name", "wronghost_cert", "wronghost_key", "localhost" },
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        BadTlsServer server(FixtureValue("ca", c.cert), FixtureValue("ca", c.key));
        ASSERT_TRUE(server.server.isListening());
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        s.Address = QString::fromLatin1(c.host);
        s.Port = server.server.serverPort();
        s.Secure = true;
        s.username = QStringLiteral("someone");
        s.password = QStringLiteral("secret-password");
        s.AddCACertificates(TestCA());
        Session session(s);
        ASSERT_TRUE(session.Run());
        EXPECT_EQ(session.events, (Events { "error 112" }));
        EXPECT_TRUE(session.errorMessage.contains(QStringLiteral("secure connection")))
            << session.errorMessage.toStdString();
        EXPECT_FALSE(s.IsConnected());
        // Let anything the client might have sent arrive, then check.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_FALSE(server.received.contains("USER"));
        EXPECT_FALSE(server.received.contains("secret-password"));
    }

    // The real server's certificate, but its CA not trusted.
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    s.Address = FixtureValue("pop3", "host");
    s.Port = FixtureValue("pop3", "tls_port").toInt();
    s.Secure = true;
    s.username = FixtureValue("pop3", "user");
    s.password = FixtureValue("pop3", "password");
    Session session(s);
    ASSERT_TRUE(session.Run());
    EXPECT_EQ(session.events, (Events { "error 112" }));
}

// A reply ending in this makes the scripted server close the connection.
const QByteArray kHangUp = "<hang up>";
// A reply ending in one of these is followed by data that never ends: lines
// of text, or one line that never ends.
const QByteArray kEndlessLines = "<endless lines>";
const QByteArray kEndlessLine = "<endless line>";
// A reply ending in this is followed by one "x" every 50 ms, for ever.
const QByteArray kDrip = "<drip>";

// A scripted server for replies a real server does not give. Each received
// line is answered by reply(line); the greeting goes first.
class ScriptedServer
{
public:
    ScriptedServer(QByteArray greeting, std::function<QByteArray(const QByteArray&)> reply)
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this, greeting, reply] {
            QTcpSocket* c = server.nextPendingConnection();
            c->write(greeting);
            QObject::connect(c, &QTcpSocket::readyRead, [this, c, reply] {
                while (c->canReadLine()) {
                    const QByteArray line = c->readLine().trimmed();
                    lines.push_back(line);
                    QByteArray answer = reply(line);
                    for (const QByteArray& endless : { kEndlessLines, kEndlessLine }) {
                        if (!answer.endsWith(endless))
                            continue;
                        answer.chop(endless.size());
                        const QByteArray chunk
                            = endless == kEndlessLines ? QByteArray("y").repeated(999) + "\r\n" : QByteArray(1000, 'x');
                        QObject::connect(c, &QTcpSocket::bytesWritten, [c, chunk] {
                            if (c->bytesToWrite() < 64 * 1024)
                                c->write(chunk.repeated(64));
                        });
                        answer += chunk;
                    }
                    if (answer.endsWith(kDrip)) {
                        answer.chop(kDrip.size());
                        auto* drip = new QTimer(c);
                        QObject::connect(drip, &QTimer::timeout, [c] { c->write("x"); });
                        drip->start(50);
                    }
                    c->write(answer);
                    if (answer.endsWith(kHangUp)) {
                        c->disconnectFromHost();
                        return;
                    }
                }
            });
        });
        server.listen(QHostAddress::LocalHost);
    }
    QTcpServer server;
    std::vector<QByteArray> lines;
};

QByteArray LoginThen(const QByteArray& line, const QByteArray& retr)
{
    if (line.startsWith("USER") || line.startsWith("PASS"))
        return "+OK\r\n";
    if (line == "CAPA")
        return "-ERR unknown command\r\n"; // an RFC 1939 server
    if (line == "LIST")
        return "+OK\r\n1 100\r\n.\r\n";
    if (line.startsWith("RETR"))
        return retr;
    return "+OK bye\r\n";
}

TEST(POP3SecureSocket, HostileRepliesFailCleanly)
{
    static const char kEscapes[] = "-ERR \0\x1b[2J go away\r\n";
    struct Hostile {
        const char* name;
        QByteArray greeting;
        QByteArray retr;
        int code;
    };
    const QByteArray bigMessage = "+OK\r\n" + QByteArray(3000, 'y').append("\r\n").repeated(1000);
    const Hostile cases[] = {
        { "garbage greeting", "HELLO THERE\r\n", "", POP3SecureSocket::kProtocolError },
        { "endless status line", QByteArray(POP3SecureSocket::kMaximumStatusLine + 1, 'A'), "",
            POP3SecureSocket::kProtocolError },
        // Too large, but it ends: that message is an error, the connection
        // stays (the session here then logs out).
        { "message over the size limit", "+OK\r\n", bigMessage + ".\r\n", POP3SecureSocket::kRetrError },
        // Past many times the limit: a stream that never ends.
        { "message that never ends", "+OK\r\n", "+OK\r\n" + kEndlessLines, POP3SecureSocket::kProtocolError },
        { "message line that never ends", "+OK\r\n", "+OK\r\n" + kEndlessLine, POP3SecureSocket::kProtocolError },
        { "NUL and escapes in the greeting", QByteArray(kEscapes, sizeof kEscapes - 1), "",
            POP3SecureSocket::kOtherError },
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.greeting, [&c](const QByteArray& line) { return LoginThen(line, c.retr); });
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = server.server.serverPort();
        s.MaximumMessageSize = 1024 * 1024;
        Session session(s);
        ASSERT_TRUE(session.Run());
        ASSERT_FALSE(session.events.empty());
        EXPECT_NE(std::find(session.events.begin(), session.events.end(), "error " + std::to_string(c.code)),
            session.events.end());
        EXPECT_FALSE(session.errorMessage.isEmpty());
        EXPECT_FALSE(session.errorMessage.contains(QChar(0x1b)));
        EXPECT_FALSE(s.IsConnected());
    }
}

TEST(POP3SecureSocket, LenientReplyFormsAreRead)
{
    // Bare LF line ends, a lower-case status, stuffed dots.
    struct Form {
        const char* name;
        QByteArray retr;
        QByteArray raw;
    };
    const Form forms[] = {
        { "LF line ends", "+OK\nSubject: a\n\nbody\n.\n", "Subject: a\r\n\r\nbody\r\n" },
        { "lower-case status", "+ok 12 octets\r\nSubject: b\r\n\r\n.\r\n", "Subject: b\r\n\r\n" },
        { "stuffed dots", "+OK\r\n\r\n..\r\n...x\r\n.y\r\n.\r\n", "\r\n.\r\n..x\r\ny\r\n" },
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        ScriptedServer server("+OK\r\n", [&f](const QByteArray& line) { return LoginThen(line, f.retr); });
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = server.server.serverPort();
        Session session(s);
        ASSERT_TRUE(session.Run());
        ASSERT_EQ(session.messages.size(), 1u);
        EXPECT_EQ(session.messages[1]->RawBytes, f.raw);
    }
}

TEST(POP3SecureSocket, ConnectionLostMidMessageRaisesDisconnected)
{
    ScriptedServer server("+OK\r\n",
        [](const QByteArray& line) { return LoginThen(line, "+OK\r\nSubject: cut\r\n\r\nhalf a bo" + kHangUp); });
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = server.server.serverPort();
    Session session(s);
    ASSERT_TRUE(session.Run());
    EXPECT_EQ(session.events, (Events { "connected", "login", "list", "disconnected" }));
    EXPECT_FALSE(s.IsConnected());
}

TEST(POP3SecureSocket, LineBreakInCredentialsIsNeverSent)
{
    ScriptedServer server("+OK\r\n", [](const QByteArray& line) { return LoginThen(line, ""); });
    for (const bool inPassword : { false, true }) {
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = server.server.serverPort();
        s.username = inPassword ? QStringLiteral("user") : QStringLiteral("user\r\nDELE 1");
        s.password = inPassword ? QStringLiteral("pw\r\nDELE 1") : QStringLiteral("pw");
        Session session(s);
        ASSERT_TRUE(session.Run());
        EXPECT_EQ(session.events, (Events { "connected", inPassword ? "error 1" : "error 2", "disconnected" }));
    }
    for (const QByteArray& line : server.lines)
        EXPECT_FALSE(line.startsWith("DELE")) << line.toStdString();
}

// Without the caller's consent no credential crosses an unencrypted
// connection: the login fails with the shared code, before USER.
TEST(POP3SecureSocket, PlainConnectionSendsNoCredentialsUnlessAllowed)
{
    ScriptedServer server("+OK\r\n", [](const QByteArray& line) { return LoginThen(line, ""); });
    POP3SecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = server.server.serverPort();
    s.username = QStringLiteral("plain-user");
    s.password = QStringLiteral("plain-secret");
    Session session(s);
    ASSERT_TRUE(session.Run());
    EXPECT_EQ(session.events, (Events { "connected", "error 119" }));
    EXPECT_EQ(POP3SecureSocket::kAuthenticationUnavailable, 119);
    EXPECT_FALSE(s.IsConnected());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    for (const QByteArray& line : server.lines) {
        EXPECT_FALSE(line.contains("plain-user")) << line.toStdString();
        EXPECT_FALSE(line.contains("plain-secret")) << line.toStdString();
    }
}

TEST(POP3SecureSocket, ConnectionFailuresAndTimeouts)
{
    QTcpServer silent; // accepts and never answers
    silent.listen(QHostAddress::LocalHost);
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const int closedPort = closed.serverPort();
    closed.close();
    ScriptedServer mute("+OK\r\n", [](const QByteArray&) { return QByteArray(); });
    ScriptedServer dripping(
        "+OK\r\n", [](const QByteArray& line) { return LoginThen(line, "+OK\r\nSubject: x" + kDrip); });

    struct Failure {
        const char* name;
        QString address;
        int port;
        Events events;
        int timeoutMs = 300;
    };
    const Failure cases[] = {
        { "no address", QString(), 110, { "error 103" } },
        { "port 0", QStringLiteral("127.0.0.1"), 0, { "error 107" } },
        { "port 70000", QStringLiteral("127.0.0.1"), 70000, { "error 107" } },
        { "refused", QStringLiteral("127.0.0.1"), closedPort, { "error 110" } },
        { "no greeting", QStringLiteral("127.0.0.1"), silent.serverPort(), { "connected", "error 111" } },
        { "no reply to USER", QStringLiteral("127.0.0.1"), mute.server.serverPort(), { "connected", "error 111" } },
        // Bytes that never make a line (one every 50 ms) do not keep the
        // connection alive.
        { "a line that never ends", QStringLiteral("127.0.0.1"), dripping.server.serverPort(),
            { "connected", "login", "list", "error 111" }, 2000 },
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        s.Address = c.address;
        s.Port = c.port;
        s.ConnectTimeoutMs = c.timeoutMs;
        s.ReadTimeoutMs = c.timeoutMs;
        Session session(s);
        ASSERT_TRUE(session.Run());
        EXPECT_EQ(session.events, c.events);
        EXPECT_FALSE(s.IsConnected());
    }
}

// A server that hangs up during the TLS handshake (as one does that speaks
// none of our TLS versions) fails the connection as a TLS failure.
TEST(POP3SecureSocket, CloseDuringTheHandshakeIsATlsFailure)
{
    QTcpServer hangUp;
    ASSERT_TRUE(hangUp.listen(QHostAddress::LocalHost));
    QObject::connect(&hangUp, &QTcpServer::newConnection, [&hangUp] {
        while (QTcpSocket* c = hangUp.nextPendingConnection()) {
            c->close();
            c->deleteLater();
        }
    });
    POP3SecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = hangUp.serverPort();
    s.Secure = true;
    s.username = QStringLiteral("user");
    s.password = QStringLiteral("pw");
    Session session(s);
    ASSERT_TRUE(session.Run());
    EXPECT_EQ(session.events, (Events { "error 112" }));
    EXPECT_FALSE(s.IsConnected());
}

TEST(POP3SecureSocket, ReplyArrivingDuringANestedEventLoopIsReadAfterIt)
{
    // A handler that shows a modal message box runs a nested event loop; the
    // next reply may arrive meanwhile and must be read once, in order, after
    // the handler returns.
    ScriptedServer server("+OK\r\n", [](const QByteArray& line) {
        if (line.startsWith("RETR"))
            return QByteArray("+OK\r\nSubject: ") + line + "\r\n\r\nbody\r\n.\r\n";
        if (line == "LIST")
            return QByteArray("+OK\r\n1 10\r\n2 10\r\n.\r\n");
        return LoginThen(line, "");
    });
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = server.server.serverPort();
    std::vector<std::string> events;
    bool nested = false;
    bool ended = false;
    QObject::connect(&s, &POP3SecureSocket::LoginSuccessful, [&] { s.ListMessages(); });
    QObject::connect(&s, &POP3SecureSocket::ListReceived, [&] {
        s.RetrieveMessage(1);
        nested = true;
        int spins = 0;
        WaitFor([&] { return !server.lines.empty() && server.lines.back() == "RETR 1" && ++spins > 50; });
        nested = false;
    });
    QObject::connect(&s, &POP3SecureSocket::MessageReceived, [&](int n, std::shared_ptr<const ReceivedMessage> m) {
        events.push_back((nested ? "nested " : "") + m->Subject.toStdString());
        if (n == 1)
            s.RetrieveMessage(2);
        else
            s.DisconnectFromServer();
    });
    QObject::connect(&s, &POP3SecureSocket::Disconnected, [&] { ended = true; });
    s.Connect();
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_EQ(events, (Events { "RETR 1", "RETR 2" }));
}

TEST(POP3SecureSocket, LogoutBeforeLoginSendsNoCredentials)
{
    ScriptedServer server("+OK\r\n", [](const QByteArray& line) { return LoginThen(line, ""); });
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = server.server.serverPort();
    s.username = QStringLiteral("user");
    s.password = QStringLiteral("pw");
    Session session(s);
    QObject::connect(&s, &POP3SecureSocket::ConnectionEstablished, [&] { s.DisconnectFromServer(); });
    ASSERT_TRUE(session.Run());
    EXPECT_EQ(session.events, (Events { "connected", "disconnected" }));
    EXPECT_EQ(server.lines, (std::vector<QByteArray> { "QUIT" }));
}

TEST(POP3SecureSocket, HandlerMayDeleteTheSocket)
{
    // The window closing inside an event of its socket.
    ScriptedServer server("+OK\r\n", [](const QByteArray& line) {
        return LoginThen(line, "+OK\r\nSubject: x\r\n\r\n.\r\n+OK trailing chatter\r\n");
    });
    auto* s = new POP3SecureSocket;
    s->AllowPlainTextLogin = true;
    s->Address = QStringLiteral("127.0.0.1");
    s->Port = server.server.serverPort();
    QPointer<POP3SecureSocket> alive(s);
    QObject::connect(s, &POP3SecureSocket::LoginSuccessful, [s] { s->RetrieveMessage(1); });
    QObject::connect(s, &POP3SecureSocket::MessageReceived, [s] { delete s; });
    s->Connect();
    ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }));
    // Let the released connection finish on the event loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(POP3SecureSocket, DisconnectDuringDownloadStopsEvents)
{
    // Done pressed while a message is arriving: QUIT, drop, close; nothing
    // more is raised afterwards.
    POP3SecureSocket s;
    s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
    UseFixture(s, false);
    int after = 0;
    bool closed = false;
    QObject::connect(&s, &POP3SecureSocket::LoginSuccessful, [&] {
        s.RetrieveMessage(1);
        s.DisconnectFromServer();
        s.Disconnect();
        s.Close();
        closed = true;
    });
    QObject::connect(&s, &POP3SecureSocket::MessageReceived, [&] { ++after; });
    QObject::connect(&s, &POP3SecureSocket::ServerError, [&] { ++after; });
    s.Connect();
    ASSERT_TRUE(WaitFor([&] { return closed; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(s.IsConnected());
}

// A server that announces PIPELINING in its CAPA reply or not, and answers
// RETR and DELE only once `hold` of them are waiting (20 ms later); it notes,
// for each RETR and DELE, how many earlier ones were still unanswered.
class PipelineServer
{
public:
    PipelineServer(bool announce, size_t hold)
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this, announce, hold] {
            QTcpSocket* c = server.nextPendingConnection();
            c->write("+OK ready\r\n");
            QObject::connect(c, &QTcpSocket::readyRead, [this, c, announce, hold] {
                while (c->canReadLine()) {
                    const QByteArray line = c->readLine().trimmed();
                    if (line.startsWith("USER") || line.startsWith("PASS")) {
                        c->write("+OK\r\n");
                    } else if (line == "CAPA") {
                        c->write(announce ? "+OK\r\nTOP\r\nUSER\r\nPIPELINING\r\nUIDL\r\n.\r\n" : "-ERR what?\r\n");
                    } else if (line == "LIST") {
                        c->write("+OK 3 messages\r\n1 20\r\n2 20\r\n3 20\r\n.\r\n");
                    } else if (line.startsWith("RETR") || line.startsWith("DELE")) {
                        unansweredAt.push_back(static_cast<int>(waiting_.size()));
                        waiting_.push_back(line.startsWith("RETR") ? "+OK\r\nSubject: " + line + "\r\n\r\nbody\r\n.\r\n"
                                                                   : QByteArray("+OK deleted\r\n"));
                        if (waiting_.size() >= hold)
                            QTimer::singleShot(20, c, [this, c] {
                                for (const QByteArray& reply : std::exchange(waiting_, {}))
                                    c->write(reply);
                            });
                    } else if (line == "QUIT") {
                        c->write("+OK bye\r\n");
                        c->disconnectFromHost();
                    } else {
                        c->write("-ERR unknown command\r\n");
                    }
                }
            });
        });
        server.listen(QHostAddress::LocalHost);
    }
    QTcpServer server;
    std::vector<int> unansweredAt;

private:
    std::vector<QByteArray> waiting_;
};

TEST(POP3SecureSocket, CommandsArePipelinedOnlyToServersThatSayTheyTakeThem)
{
    struct Case {
        const char* name;
        bool announce;
        size_t hold;
        std::vector<int> unansweredAt;
    };
    const Case cases[] = {
        // Every RETR, then every DELE, reaches the server before the first
        // reply leaves it.
        { "PIPELINING announced", true, 3, { 0, 1, 2, 0, 1, 2 } },
        // Without the capability each command waits for the reply before it.
        { "no CAPA", false, 1, { 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineServer server(c.announce, c.hold);
        POP3SecureSocket s;
        s.AllowPlainTextLogin = true; // the test servers are reached in the clear too
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = server.server.serverPort();
        s.ReadTimeoutMs = 10000;
        bool pipelining = false;
        QObject::connect(&s, &POP3SecureSocket::LoginSuccessful, [&] { pipelining = s.Pipelining(); });
        Session session(s, { 1, 2, 3 }, false, true);
        ASSERT_TRUE(session.Run());
        EXPECT_EQ(pipelining, c.announce);
        EXPECT_EQ(session.events,
            (Events { "connected", "login", "list", "message 1", "message 2", "message 3", "deleted 3", "deleted 2",
                "deleted 1", "disconnected" }));
        EXPECT_EQ(session.messages[2]->Subject, QStringLiteral("RETR 2"));
        EXPECT_EQ(server.unansweredAt, c.unansweredAt);
    }
}

} // namespace
