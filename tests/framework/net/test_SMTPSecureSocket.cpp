// The SMTP client against the test aiosmtpd server on loopback (plain,
// STARTTLS, implicit TLS, AUTH, chosen reply codes, a dropped connection, a
// silent server) and against postfix's smtp-sink (pipelining).

#include "framework/net/SMTPSecureSocket.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using qv::EmailMessage;
using qv::SMTPSecureSocket;
using qv::test::FixtureValue;

namespace
{

using Msg = std::shared_ptr<EmailMessage>;

// Looks the port up under the given key in the "smtp" fixture section. toInt gives 0 if the value
// is not a number.
int Port(const char* key) { return FixtureValue(QStringLiteral("smtp"), QString::fromLatin1(key)).toInt(); }

QList<QSslCertificate> TestCa()
{
    // Loaded into ExtraCaCertificates so that the test servers' certificates verify.
    return QSslCertificate::fromPath(FixtureValue(QStringLiteral("ca"), QStringLiteral("ca_cert")));
}

// Recipient addresses carry a mark of this run, so that messages stored by
// the shared server in an earlier run are never mistaken for ours.
QString Tagged(const QString& address)
{
    // Static, so it is computed once per process and every address in one run carries the same
    // tag. It is the pid plus the current milliseconds in base 36.
    static const QString tag = QString::number(QCoreApplication::applicationPid()) + u'x'
        + QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    const qsizetype at = address.lastIndexOf(u'@');
    return address.left(at) + u'-' + tag + address.mid(at);
}

// A message with a marker of the test in its recipient address.
Msg MakeMessage(const QString& to, const QString& from = QStringLiteral("sender@example.test"), int n = 0)
{
    auto m = std::make_shared<EmailMessage>();
    m->FromAddress(from);
    // The display name is quoted and contains a non-ASCII letter.
    m->AddRecipient(QStringLiteral("\"Ann N\u00e4me\" <%1>").arg(Tagged(to)));
    // The Subject carries a CR LF followed by header-like text.
    // SendsOverPlainStartTlsAndImplicitTls expects it to arrive as a single Subject header.
    m->Subject(QStringLiteral("Hello %1 \u00fc\r\nX-Injected: yes").arg(n));
    // Carries n so that SessionRun can tell which message a MessageSent or ServerError signal
    // concerns.
    m->Headers().SetHeader(QStringLiteral("recipientArrayPos"), QString::number(n));
    // A bare LF followed by header-like text, which must not become a separate header.
    m->Headers().SetHeader(QStringLiteral("X-Custom"), QStringLiteral("a\nX-Injected: yes"));
    // Lines of one and two leading dots exercise dot stuffing; the euro sign makes the body 8-bit.
    m->BodyPlainText(QStringLiteral("Dear %1,\n.\n..two dots\n.three\nbye \u20ac\n").arg(n));
    m->BodyHTML(QStringLiteral("<p>Dear %1</p>\n.\n").arg(n));
    return m;
}

// Runs one SendMail until the connection has ended (or until `sessions`
// connections have ended, when a handler starts more) and records what the
// socket reported, in order.
struct SessionRun {
    // Each signal as text, in the order received: "established ...", "sent n", "error code n
    // text", "mailsent" or "end code".
    QStringList events;
    QStringList transcript;
    // The codes of every ServerError, in order.
    QList<int> codes;
    // The messages passed by MessageSent and ServerError. A session-level refusal adds a null
    // pointer here.
    QList<Msg> reported;
    bool sawSendProgress = false;

    // The hook runs after each event is recorded and may act on the socket, for example to retry
    // or disconnect. sessions is the number of Error signals to wait for, since each ended
    // connection emits one.
    explicit SessionRun(
        SMTPSecureSocket& s, std::function<void(SMTPSecureSocket&, const QString&)> hook = {}, int sessions = 1)
    {
        QEventLoop loop;
        // Kept so that every connection can be removed at the end. The lambdas capture this
        // constructor's locals by reference, so a signal arriving later would touch a stack frame
        // that no longer exists.
        QList<QMetaObject::Connection> c;
        auto note = [&](const QString& e) {
            events << e;
            if (hook)
                hook(s, e);
        };
        c << QObject::connect(&s, &SMTPSecureSocket::ConnectionEstablished,
            [&](const QString& g) { note(QStringLiteral("established ") + g); });
        c << QObject::connect(&s, &SMTPSecureSocket::MessageSent, [&](Msg m) {
            reported << m;
            note(QStringLiteral("sent ") + m->Headers().Value(QStringLiteral("recipientArrayPos")));
        });
        // m is null when a refusal concerns the whole session, and "-" stands in its place.
        // text.left(3) keeps only the reply code.
        c << QObject::connect(&s, &SMTPSecureSocket::ServerError, [&](int code, const QString& text, Msg m) {
            reported << m;
            codes << code;
            note(QStringLiteral("error %1 %2 %3")
                     .arg(code)
                     .arg(m ? m->Headers().Value(QStringLiteral("recipientArrayPos")) : QStringLiteral("-"))
                     .arg(text.left(3)));
        });
        c << QObject::connect(&s, &SMTPSecureSocket::MailSent, [&] { note(QStringLiteral("mailsent")); });
        c << QObject::connect(&s, &SMTPSecureSocket::SendProgress, [&](qint64, qint64) { sawSendProgress = true; });
        c << QObject::connect(&s, &SMTPSecureSocket::TranscriptLine, [&](const QString& l) { transcript << l; });
        // Error marks the end of a connection; the loop quits once the expected number of sessions
        // has ended.
        c << QObject::connect(&s, &SMTPSecureSocket::Error, [&] {
            note(QStringLiteral("end %1").arg(s.LastErrorCode()));
            if (--sessions == 0)
                loop.quit();
        });
        QTimer guard;
        guard.setSingleShot(true);
        // "GUARD" in events makes a hang show up as a mismatched event list rather than a stuck
        // test.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            events << QStringLiteral("GUARD");
            loop.quit();
        });
        guard.start(50000); // only against a hang of the test itself
        s.SendMail();
        loop.exec();
        for (const auto& x : c)
            QObject::disconnect(x);
    }
};

// Events with the greeting text left out.
QStringList Simplified(QStringList events)
{
    // Greeting texts differ between servers, so only the word is kept.
    for (QString& e : events)
        if (e.startsWith(QStringLiteral("established")))
            e = QStringLiteral("established");
    return events;
}

// The stored message whose envelope names rcpt; empty when none.
QByteArray Stored(const QString& untagged, QJsonObject* envelope = nullptr)
{
    // The run tag is applied first, so messages stored in earlier runs cannot match.
    const QString rcpt = Tagged(untagged);
    QDir dir(FixtureValue(QStringLiteral("smtp"), QStringLiteral("messages_dir")));
    // Scans every JSON envelope and returns the .eml named by the id of the first one that lists
    // the recipient.
    for (const QString& name : dir.entryList({ QStringLiteral("*.json") })) {
        const QJsonObject o = QJsonDocument::fromJson(qv::test::ReadAll(dir.filePath(name))).object();
        if (o.value(QStringLiteral("rcpt_tos")).toVariant().toStringList().contains(rcpt)) {
            if (envelope)
                *envelope = o;
            return qv::test::ReadAll(dir.filePath(o.value(QStringLiteral("id")).toString() + QStringLiteral(".eml")));
        }
    }
    // Tests use the empty result to assert that nothing was stored.
    return QByteArray();
}

QJsonObject ReadWithPython(const QByteArray& source)
{
    qv::test::TempHome home;
    const QString path = home.File(QStringLiteral("m.eml"));
    qv::test::WriteAll(path, source);
    QByteArray out, err;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_EQ(qv::test::RunProgram(QStringLiteral("/usr/bin/python3"),
                  { qv::test::SourceDir() + QStringLiteral("/framework/net/mail_to_json.py"), path }, &out, &err),
        0)
        << err.constData();
    // Returns an empty object if the script printed no valid JSON.
    return QJsonDocument::fromJson(out).object();
}

QStringList HeaderNames(const QJsonObject& parsed)
{
    QStringList names;
    // Each header is a two-element array of name and value; only the name is kept.
    for (const QJsonValue& h : parsed[QStringLiteral("headers")].toArray())
        names << h.toArray().at(0).toString();
    return names;
}

TEST(SMTPSecureSocket, DotStuffing)
{
    // Worked cases: "" becomes only the terminator ".\r\n"; "a" gets its missing CR LF; a dot at
    // the start of a line is doubled, so ".." becomes "..."; a dot inside "b.c" is left alone;
    // bare LF and bare CR both become CR LF; an input already ending in CR LF gets no second one.
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        { "", ".\r\n" },
        { "a", "a\r\n.\r\n" },
        { "a\r\n", "a\r\n.\r\n" },
        { ".", "..\r\n.\r\n" },
        { "a\n.\n..\nb.c\r.x", "a\r\n..\r\n...\r\nb.c\r\n..x\r\n.\r\n" },
        { "\r\n.\r\n", "\r\n..\r\n.\r\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SMTPSecureSocket::DotStuff(c.in), c.out) << c.in.constData();
}

TEST(SMTPSecureSocket, SendsOverPlainStartTlsAndImplicitTls)
{
    const QString user = FixtureValue(QStringLiteral("smtp"), QStringLiteral("user"));
    const QString password = FixtureValue(QStringLiteral("smtp"), QStringLiteral("password"));
    const struct {
        const char* name;
        const char* portKey;
        QString host;
        bool secure;
        int type;
        bool auth;
        const char* mechanism;
        bool tls;
    } modes[] = {
        { "plain", "notls_port", QStringLiteral("127.0.0.1"), false, 0, false, "", false },
        { "plain-auth", "port", QStringLiteral("127.0.0.1"), false, 0, true, "", false },
        { "starttls", "port", QStringLiteral("localhost"), true, 3, true, "PLAIN", true },
        { "starttls-required", "authreq_port", QStringLiteral("127.0.0.1"), true, 3, true, "LOGIN", true },
        { "implicit", "tls_port", QStringLiteral("127.0.0.1"), true, 1, true, "LOGIN", true },
        { "implicit-noauth", "tls_port", QStringLiteral("localhost"), true, 2, false, "", true },
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        SMTPSecureSocket s;
        s.Address = mode.host;
        s.Port = Port(mode.portKey);
        s.Secure = mode.secure;
        s.ConnectionType = mode.type;
        s.ExtraCaCertificates = TestCa();
        if (mode.auth) {
            s.Username = user;
            s.Password = password;
            // Sending credentials without TLS is allowed only in the modes that have no TLS, which
            // the plain-auth mode needs.
            s.AllowPlainTextAuth = !mode.tls;
            s.PreferredAuthMechanism = QString::fromLatin1(mode.mechanism);
        }
        QList<Msg> sent;
        QStringList rcpts;
        for (int i = 0; i < 3; ++i) {
            rcpts << QStringLiteral("mode-%1-%2@example.test").arg(QString::fromLatin1(mode.name)).arg(i);
            sent << MakeMessage(rcpts.back(), QStringLiteral("sender@example.test"), i);
            // The Bcc address must appear in the envelope (two rcpt_tos) but not as a header.
            sent.back()->AddBCCRecipient(QStringLiteral("bcc-%1-%2@example.test").arg(mode.name).arg(i));
            qv::EmailAttachment file;
            file.Name = QStringLiteral("data %1.bin").arg(i);
            // Attachments of 700, 1400 and 2100 bytes. Since 31 is odd, b * 31 % 256 takes every
            // byte value within each run of 256.
            for (int b = 0; b < 700 * (i + 1); ++b)
                file.Data.append(static_cast<char>(b * 31 % 256));
            file.SetContentID(QStringLiteral("data%1.bin").arg(i));
            sent.back()->Attachments().push_back(file);
            // The second message's data is made ahead, on the helper thread.
            s.AppendMessage(sent.back(), i == 1);
        }
        SessionRun run(s);
        // mid(1) skips the greeting event, whose text varies. A successful session ends with
        // mailsent and then "end 102".
        EXPECT_EQ(run.events.mid(1), QStringList({ "sent 0", "sent 1", "sent 2", "mailsent", "end 102" }));
        ASSERT_FALSE(run.events.isEmpty());
        EXPECT_TRUE(run.events.front().startsWith(QStringLiteral("established "))) << run.events.front().toStdString();
        EXPECT_TRUE(s.DisconnectWasRequested());
        EXPECT_EQ(s.MessageCount(), 0);
        EXPECT_FALSE(s.IsConnected());
        EXPECT_TRUE(run.sawSendProgress);
        // The same shared pointers, in queue order.
        EXPECT_EQ(run.reported, sent);
        for (const QString& line : run.transcript) {
            // The password must appear in no transcript line, neither in base64 nor as plain text.
            EXPECT_FALSE(line.contains(password.toUtf8().toBase64())) << line.toStdString();
            EXPECT_FALSE(line.contains(password)) << line.toStdString();
        }
        for (int i = 0; i < 3; ++i) {
            QJsonObject env;
            const QByteArray stored = Stored(rcpts[i], &env);
            ASSERT_FALSE(stored.isEmpty()) << rcpts[i].toStdString();
            // Exactly the message's source: line ends and dots restored.
            EXPECT_EQ(stored, sent[i]->Source());
            // tls and auth_user are recorded by the test server for each stored message.
            EXPECT_EQ(env[QStringLiteral("tls")].toBool(), mode.tls);
            EXPECT_EQ(env[QStringLiteral("auth_user")].toString(), mode.auth ? user : QString());
            EXPECT_EQ(env[QStringLiteral("rcpt_tos")].toArray().size(), 2); // To and Bcc
            const QJsonObject parsed = ReadWithPython(stored);
            // Neither the CR LF in the Subject nor the LF in X-Custom may have produced a header
            // of its own.
            EXPECT_FALSE(HeaderNames(parsed).contains(QStringLiteral("X-Injected"), Qt::CaseInsensitive));
            EXPECT_FALSE(HeaderNames(parsed).contains(QStringLiteral("Bcc"), Qt::CaseInsensitive));
            const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
            // The three parts are plain text, HTML and the attachment, in that order.
            ASSERT_EQ(parts.size(), 3);
            EXPECT_EQ(parts[0][QStringLiteral("text")].toString(),
                sent[i]->BodyPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
            EXPECT_EQ(parts[1][QStringLiteral("text")].toString(),
                sent[i]->BodyHTML().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
            EXPECT_EQ(parts[2][QStringLiteral("filename")].toString(), sent[i]->Attachments().front().Name);
            EXPECT_EQ(QByteArray::fromBase64(parts[2][QStringLiteral("base64")].toString().toLatin1()),
                sent[i]->Attachments().front().Data);
            QString subject;
            for (const QJsonValue& h : parsed[QStringLiteral("headers")].toArray())
                if (h.toArray().at(0).toString() == QLatin1String("Subject"))
                    subject = h.toArray().at(1).toString();
            // The CR LF in the Subject comes back as one space within the same header.
            EXPECT_EQ(subject, QStringLiteral("Hello %1 \u00fc X-Injected: yes").arg(i));
        }
    }
}

TEST(SMTPSecureSocket, RefusesUntrustedTlsAndMissingStartTls)
{
    const QString user = FixtureValue(QStringLiteral("smtp"), QStringLiteral("user"));
    const struct {
        const char* name;
        const char* portKey;
        bool secure;
        int type;
        bool auth;
        bool allowPlainAuth;
        int code;
    } cases[] = {
        { "self-signed implicit", "untrusted_port", true, 1, true, false, SMTPSecureSocket::TlsFailed },
        { "self-signed starttls", "untrusted_starttls_port", true, 3, true, false, SMTPSecureSocket::TlsFailed },
        { "starttls not offered", "notls_port", true, 3, true, false, SMTPSecureSocket::StartTlsUnavailable },
        { "password in the clear", "notls_port", false, 0, true, false, SMTPSecureSocket::AuthenticationUnavailable },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = Port(c.portKey);
        s.Secure = c.secure;
        s.ConnectionType = c.type;
        s.ExtraCaCertificates = TestCa();
        s.Username = user;
        s.Password = FixtureValue(QStringLiteral("smtp"), QStringLiteral("password"));
        // false in every case; the last case ends because the password would otherwise go over a
        // connection without TLS.
        s.AllowPlainTextAuth = c.allowPlainAuth;
        const QString rcpt
            = QStringLiteral("refused-%1@example.test").arg(QString::fromLatin1(c.name).replace(u' ', u'-'));
        s.AppendMessage(MakeMessage(rcpt));
        SessionRun run(s);
        ASSERT_FALSE(run.events.isEmpty());
        EXPECT_EQ(run.events.back(), QStringLiteral("end %1").arg(c.code));
        EXPECT_FALSE(s.LastErrorText().isEmpty());
        // The message is still queued, because each refusal happens before any transaction.
        EXPECT_EQ(s.MessageCount(), 1); // nothing was sent
        for (const QString& line : run.transcript) {
            // The client sent no AUTH and no MAIL, so neither credentials nor envelope left the
            // client.
            EXPECT_FALSE(line.startsWith(QStringLiteral("C: AUTH"))) << line.toStdString();
            EXPECT_FALSE(line.startsWith(QStringLiteral("C: MAIL"))) << line.toStdString();
        }
        EXPECT_TRUE(Stored(rcpt).isEmpty());
    }
}

TEST(SMTPSecureSocket, WrongPasswordRefusesTheSessionNotAMessage)
{
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = Port("tls_port");
    s.Secure = true;
    s.ConnectionType = 1;
    s.ExtraCaCertificates = TestCa();
    s.Username = FixtureValue(QStringLiteral("smtp"), QStringLiteral("user"));
    s.Password = QStringLiteral("not the password");
    for (int i = 0; i < 2; ++i)
        s.AppendMessage(
            MakeMessage(QStringLiteral("auth-fail-%1@example.test").arg(i), QStringLiteral("s@example.test"), i));
    SessionRun run(s);
    // The greeting, then one session-level error without a message, then the end.
    ASSERT_EQ(run.events.size(), 3) << run.events.join(u'|').toStdString();
    EXPECT_EQ(run.events.mid(1), QStringList({ "error 535 - 535", "end 120" }));
    // A failed login concerns neither message, so both stay queued.
    EXPECT_EQ(s.MessageCount(), 2);
    EXPECT_TRUE(s.LastErrorText().startsWith(QStringLiteral("535"))) << s.LastErrorText().toStdString();
}

// A server that refuses the session at its greeting or at EHLO: the refusal
// is reported once, with no message; every message stays queued and the
// end of the session says the server refused it, with its reply.
TEST(SMTPSecureSocket, RefusedSessionConcernsNoMessage)
{
    const struct {
        const char* port;
        QStringList events;
        const char* reply;
    } cases[] = {
        { "refuse_greeting_554_port", { "error 554 - 554", "end 120" }, "554 5.7.1 Test refusal" },
        { "refuse_greeting_450_port", { "error 450 - 450", "end 120" }, "450 4.3.2 Test refusal" },
        { "refuse_greeting_421_port", { "error 421 - 421", "end 120" }, "421 4.3.2 Test refusal" },
        { "refuse_ehlo_421_port", { "established", "error 421 - 421", "end 120" }, "421 4.3.2 Test refusal at EHLO" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = Port(c.port);
        for (int i = 0; i < 3; ++i)
            s.AppendMessage(
                MakeMessage(QStringLiteral("refused-%1@example.test").arg(i), QStringLiteral("s@example.test"), i));
        SessionRun run(s);
        EXPECT_EQ(Simplified(run.events), c.events);
        // One report only, and it carries a null message.
        EXPECT_EQ(run.reported, QList<Msg>({ Msg() }));
        EXPECT_EQ(s.MessageCount(), 3);
        EXPECT_EQ(s.LastErrorCode(), SMTPSecureSocket::SessionRefused);
        EXPECT_TRUE(s.LastErrorText().startsWith(QString::fromLatin1(c.reply))) << s.LastErrorText().toStdString();
        // The session ended on the server's refusal, not on a disconnect the client asked for.
        EXPECT_FALSE(s.DisconnectWasRequested());
        EXPECT_FALSE(s.IsConnected());
    }
}

// A retry asked for from the report of a refused session (here: to another
// server) is made once the refused session has ended, with the messages
// still queued.
TEST(SMTPSecureSocket, RetryFromTheReportOfARefusedSession)
{
    for (const char* refusing : { "refuse_greeting_421_port", "refuse_ehlo_421_port", "refuse_greeting_554_port" }) {
        SCOPED_TRACE(refusing);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = Port(refusing);
        // An extra mark, so that the three loop iterations store distinct recipients.
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
        s.AppendMessage(
            MakeMessage(QStringLiteral("retry-%1@example.test").arg(tag), QStringLiteral("s@example.test"), 0));
        int retries = 0;
        SessionRun run(
            s,
            [&](SMTPSecureSocket& sock, const QString& e) {
                // Only the first error triggers a retry; retries++ makes any later error do
                // nothing.
                if (e.startsWith(QStringLiteral("error ")) && retries++ == 0) {
                    // The port is changed inside the handler before SendMail. The events show the
                    // retry starting only after "end 120".
                    sock.Port = Port("notls_port");
                    sock.SendMail();
                }
            },
            2);
        QStringList events = Simplified(run.events);
        // Greeting refusals produce no "established" but the EHLO refusal does; removing every
        // occurrence makes the list the same for all three.
        events.removeAll(QStringLiteral("established"));
        EXPECT_EQ(events.mid(1), QStringList({ "end 120", "sent 0", "mailsent", "end 102" }));
        EXPECT_EQ(s.MessageCount(), 0);
        EXPECT_FALSE(Stored(QStringLiteral("retry-%1@example.test").arg(tag)).isEmpty());
    }
}

// Every chosen reply code at MAIL, RCPT and end of DATA, each between two
// accepted messages over one connection.
TEST(SMTPSecureSocket, ReplyCodesAreReportedPerMessage)
{
    const int codes[] = { 450, 451, 452, 550, 552, 554 };
    for (const char* stage : { "mail", "rcpt", "data" }) {
        SCOPED_TRACE(stage);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = Port("notls_port");
        QStringList want;
        int n = 0;
        auto add = [&](int code) {
            // The stage and n keep every address unique within the run.
            const QString tag = QStringLiteral("%1-%2-codes").arg(QString::fromLatin1(stage)).arg(n);
            QString to = QStringLiteral("ok-%1@example.test").arg(tag);
            QString from = QStringLiteral("sender-%1@example.test").arg(tag);
            // The address carries the code the test server is to answer with: the sender at the
            // "mail" stage, the recipient otherwise.
            if (code) {
                if (QByteArray(stage) == "mail")
                    from = QStringLiteral("mail-%1-%2@example.test").arg(code).arg(tag);
                else
                    to = QStringLiteral("%1-%2-%3@example.test").arg(QString::fromLatin1(stage)).arg(code).arg(tag);
            }
            s.AppendMessage(MakeMessage(to, from, n));
            // For example, code 450 as message 1 expects "error 450 1 450".
            want << (code ? QStringLiteral("error %1 %2 %1").arg(code).arg(n) : QStringLiteral("sent %1").arg(n));
            ++n;
        };
        // One accepted message, then each code followed by another accepted one: 13 messages over
        // one connection.
        add(0);
        for (const int code : codes) {
            add(code);
            add(0);
        }
        want << QStringLiteral("mailsent") << QStringLiteral("end 102");
        SessionRun run(s);
        EXPECT_EQ(run.events.mid(1), want);
        // Refused messages leave the queue too, once reported.
        EXPECT_EQ(s.MessageCount(), 0);
    }
}

TEST(SMTPSecureSocket, RefusedCopyRecipientStopsTheMessage)
{
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = Port("notls_port");
    auto m = MakeMessage(QStringLiteral("partly-refused@example.test"));
    // The To address is accepted but the Cc address is refused with 550, so message 0 must not be
    // delivered to anyone.
    m->AddCCRecipient(QStringLiteral("rcpt-550-partly@example.test"));
    s.AppendMessage(m);
    s.AppendMessage(MakeMessage(QStringLiteral("after-partly@example.test"), QStringLiteral("s@example.test"), 1));
    SessionRun run(s);
    EXPECT_EQ(run.events.mid(1), QStringList({ "error 550 0 550", "sent 1", "mailsent", "end 102" }));
    EXPECT_TRUE(Stored(QStringLiteral("partly-refused@example.test")).isEmpty());
    EXPECT_FALSE(Stored(QStringLiteral("after-partly@example.test")).isEmpty());
}

TEST(SMTPSecureSocket, ServiceClosingEndsTheSessionAndKeepsTheRest)
{
    for (const char* stage : { "mail", "rcpt", "data" }) {
        SCOPED_TRACE(stage);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = Port("notls_port");
        const QString tag = QStringLiteral("closing-%1").arg(QString::fromLatin1(stage));
        s.AppendMessage(
            MakeMessage(QStringLiteral("ok-%1-a@example.test").arg(tag), QStringLiteral("s@example.test"), 0));
        // Message 1 draws a 421 at the chosen stage, from its sender for "mail" and from its
        // recipient otherwise.
        if (QByteArray(stage) == "mail")
            s.AppendMessage(MakeMessage(
                QStringLiteral("x-%1@example.test").arg(tag), QStringLiteral("mail-421-%1@example.test").arg(tag), 1));
        else
            s.AppendMessage(MakeMessage(QStringLiteral("%1-421-%2@example.test").arg(QString::fromLatin1(stage), tag),
                QStringLiteral("s@example.test"), 1));
        auto last = MakeMessage(QStringLiteral("ok-%1-b@example.test").arg(tag), QStringLiteral("s@example.test"), 2);
        // Its data is prepared ahead and must still be sent unchanged in the later session.
        s.AppendMessage(last, true);
        SessionRun run(s);
        // There is no mailsent after the 421; the session ends with message 2 still untried.
        EXPECT_EQ(run.events.mid(1), QStringList({ "sent 0", "error 421 1 421", "end 102" }));
        // The sent message and the one reported with 421 are removed; only the last one stays.
        ASSERT_EQ(s.MessageCount(), 1);
        EXPECT_EQ(s.Messages().front(), last);
        // The kept message goes with the next session, the same text.
        SessionRun again(s);
        EXPECT_EQ(again.events.mid(1), QStringList({ "sent 2", "mailsent", "end 102" }));
        EXPECT_EQ(Stored(QStringLiteral("ok-%1-b@example.test").arg(tag)), last->Source());
    }
}

TEST(SMTPSecureSocket, ConnectionDroppedDuringDataIsReportedForThatMessage)
{
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = Port("notls_port");
    s.AppendMessage(MakeMessage(QStringLiteral("before-drop@example.test"), QStringLiteral("s@example.test"), 0));
    s.AppendMessage(MakeMessage(QStringLiteral("drop-data-x@example.test"), QStringLiteral("s@example.test"), 1));
    s.AppendMessage(MakeMessage(QStringLiteral("after-drop@example.test"), QStringLiteral("s@example.test"), 2));
    SessionRun run(s);
    // The drop is reported against message 1 with code 102, and there is no mailsent.
    EXPECT_EQ(run.events.mid(1), QStringList({ "sent 0", "error 102 1 102", "end 102" }));
    EXPECT_FALSE(s.DisconnectWasRequested());
    // Message 2 was never tried and is still queued.
    EXPECT_EQ(s.MessageCount(), 1);
    EXPECT_TRUE(Stored(QStringLiteral("after-drop@example.test")).isEmpty());
}

// A handler that answers the report of a broken connection by sending again
// (a natural retry) gets a new session once the old one has been reported,
// and nothing of the old one is touched after it has gone.
TEST(SMTPSecureSocket, RetryFromTheReportOfABrokenConnection)
{
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = Port("notls_port");
    s.AppendMessage(MakeMessage(QStringLiteral("drop-data-retry@example.test"), QStringLiteral("s@example.test"), 0));
    auto retry = MakeMessage(QStringLiteral("retried@example.test"), QStringLiteral("s@example.test"), 1);
    bool retried = false;
    // Waits for the end of the dropped session and of the retry.
    SessionRun run(
        s,
        [&](SMTPSecureSocket& sock, const QString& e) {
            if (!retried && e.startsWith(QStringLiteral("error 102"))) {
                retried = true;
                // The connection is already down when the drop is reported.
                EXPECT_FALSE(sock.IsConnected());
                sock.AppendMessage(retry);
                sock.SendMail();
            }
        },
        2);
    EXPECT_EQ(Simplified(run.events),
        QStringList({ "established", "error 102 0 102", "end 102", "established", "sent 1", "mailsent", "end 102" }));
    // The dropped message was reported and removed, and the retried one was sent.
    EXPECT_EQ(s.MessageCount(), 0);
    EXPECT_FALSE(Stored(QStringLiteral("retried@example.test")).isEmpty());
}

// A handler that queues another message while a refusal is being reported
// does not slip a transaction in between the refused one's commands.
TEST(SMTPSecureSocket, MessageQueuedFromARefusalHandlerWaitsItsTurn)
{
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = Port("notls_port"); // no pipelining
    s.AppendMessage(MakeMessage(QStringLiteral("rcpt-550-turn@example.test"), QStringLiteral("s@example.test"), 0));
    s.AppendMessage(MakeMessage(QStringLiteral("turn-a@example.test"), QStringLiteral("s@example.test"), 1));
    auto late = MakeMessage(QStringLiteral("turn-b@example.test"), QStringLiteral("s@example.test"), 2);
    // The handler queues and calls SendMail while the session is still running.
    SessionRun run(s, [&](SMTPSecureSocket& sock, const QString& e) {
        if (e.startsWith(QStringLiteral("error 550"))) {
            sock.AppendMessage(late);
            sock.SendMail();
        }
    });
    // The late message follows message 1 in queue order within the same session; only one end
    // appears.
    EXPECT_EQ(Simplified(run.events),
        QStringList({ "established", "error 550 0 550", "sent 1", "sent 2", "mailsent", "end 102" }));
    EXPECT_FALSE(Stored(QStringLiteral("turn-a@example.test")).isEmpty());
    EXPECT_FALSE(Stored(QStringLiteral("turn-b@example.test")).isEmpty());
}

TEST(SMTPSecureSocket, TimeOutsAndRefusedConnections)
{
    // Listening and then closing yields a port on which connections are refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int closedPort = closed.serverPort();
    closed.close();
    const struct {
        const char* name;
        int port;
        const char* to;
        const char* from;
        QStringList events;
        int left;
    } cases[] = {
        { "silent server", Port("silent_port"), "x-silent@example.test", "s@example.test", { "end 111" }, 1 },
        { "refused", closedPort, "x-refused@example.test", "s@example.test", { "end 22" }, 1 },
        { "mail never answered", Port("notls_port"), "x-mailhang@example.test", "mail-hang@example.test",
            { "established", "end 111" }, 1 },
        { "data never answered", Port("notls_port"), "data-hang-x@example.test", "s@example.test",
            { "established", "error 111 0 111", "end 111" }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = c.port;
        // Short timeouts keep the hanging cases to a few seconds each.
        s.ReadTimeoutMs = 1500;
        s.ConnectTimeoutMs = 5000;
        s.AppendMessage(MakeMessage(QString::fromLatin1(c.to), QString::fromLatin1(c.from), 0));
        SessionRun run(s);
        QStringList events = run.events;
        for (QString& e : events)
            if (e.startsWith(QStringLiteral("established")))
                e = QStringLiteral("established");
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(s.MessageCount(), c.left);
        EXPECT_FALSE(s.IsConnected());
    }
}

TEST(SMTPSecureSocket, DisconnectOnRequestStopsAfterTheConfirmedMessage)
{
    const struct {
        const char* name;
        const char* trigger; // event on which the handler asks to disconnect
        QStringList events;
        int left;
    } cases[] = {
        { "at greeting", "established", { "established", "end 102" }, 3 },
        { "after first message", "sent 0", { "established", "sent 0", "end 102" }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = Port("notls_port");
        for (int i = 0; i < 3; ++i)
            s.AppendMessage(MakeMessage(
                QStringLiteral("stop-%1-%2@example.test").arg(QString::fromLatin1(c.name).replace(u' ', u'-')).arg(i),
                QStringLiteral("s@example.test"), i));
        SessionRun run(s, [&](SMTPSecureSocket& sock, const QString& e) {
            if (e.startsWith(QString::fromLatin1(c.trigger))) {
                // The request is made while the connection is still up.
                EXPECT_TRUE(sock.IsConnected());
                sock.DisconnectFromServer();
            }
        });
        QStringList events = run.events;
        for (QString& e : events)
            if (e.startsWith(QStringLiteral("established")))
                e = QStringLiteral("established");
        // At the greeting nothing is sent and all three stay queued; after "sent 0", two stay
        // queued.
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(s.DisconnectWasRequested());
        EXPECT_EQ(s.MessageCount(), c.left);
    }
}

TEST(SMTPSecureSocket, NonAsciiAddressesUseSmtpUtf8)
{
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = Port("notls_port");
    // The recipient's local part has a non-ASCII letter.
    auto m = MakeMessage(QStringLiteral("j\u00fcrgen-utf8@example.test"));
    s.AppendMessage(m);
    SessionRun run(s);
    EXPECT_EQ(run.events.mid(1), QStringList({ "sent 0", "mailsent", "end 102" }));
    QJsonObject env;
    EXPECT_FALSE(Stored(QStringLiteral("j\u00fcrgen-utf8@example.test"), &env).isEmpty());
    // The server records SMTPUTF8 among the MAIL options.
    EXPECT_TRUE(env[QStringLiteral("mail_options")].toVariant().toStringList().contains(QStringLiteral("SMTPUTF8")));
}

TEST(SMTPSecureSocket, PipelinesToSmtpSink)
{
    SMTPSecureSocket s;
    s.Address = FixtureValue(QStringLiteral("smtpsink"), QStringLiteral("host"));
    s.Port = FixtureValue(QStringLiteral("smtpsink"), QStringLiteral("port")).toInt();
    QStringList want;
    // 40 messages, every even one with its data prepared ahead.
    for (int i = 0; i < 40; ++i) {
        s.AppendMessage(
            MakeMessage(QStringLiteral("sink%1@example.test").arg(i), QStringLiteral("s@example.test"), i), i % 2 == 0);
        want << QStringLiteral("sent %1").arg(i);
    }
    want << QStringLiteral("mailsent") << QStringLiteral("end 102");
    SessionRun run(s);
    EXPECT_EQ(run.events.mid(1), want);
    bool pipelined = false;
    // Pipelining is seen when a client MAIL line is followed directly by a client RCPT line, with
    // no server reply between them.
    for (int i = 1; i < run.transcript.size(); ++i)
        if (run.transcript[i - 1].startsWith(QStringLiteral("C: MAIL"))
            && run.transcript[i].startsWith(QStringLiteral("C: RCPT")))
            pipelined = true;
    EXPECT_TRUE(pipelined);
}

// Starts a server program on a free loopback port ("PORT" in the arguments
// is replaced) and waits until it accepts connections.
class ServerProcess
{
public:
    ServerProcess(const QString& program, QStringList args)
    {
        // A free port is found by listening on it and closing again.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        for (QString& a : args)
            a.replace(QStringLiteral("PORT"), QString::number(port));
        // Output and errors go to one channel.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        // If the program cannot start, ready stays false; the tests check it with ASSERT.
        if (!process.waitForStarted())
            return;
        // Up to 100 attempts, each a 100 ms connect wait plus a 50 ms pause, so about 15 s at
        // most.
        for (int i = 0; i < 100 && !ready; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), port);
            ready = s.waitForConnected(100);
            if (!ready)
                QThread::msleep(50);
        }
    }
    ~ServerProcess()
    {
        process.terminate();
        // Killed if it has not ended within 3 s of terminate.
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    QProcess process;
    quint16 port = 0;
    bool ready = false;
};

QStringList SinkArgs(const QStringList& options)
{
    QStringList args;
    // When the test runs as root, smtp-sink is told to run as the user nobody.
    if (geteuid() == 0)
        args << QStringLiteral("-u") << QStringLiteral("nobody");
    return args + options + QStringList { QStringLiteral("127.0.0.1:PORT"), QStringLiteral("10") };
}

// smtp-sink pipelines; told to close at a chosen command it shows how a
// pipelined session ends.
TEST(SMTPSecureSocket, PipelinedSessionClosedByTheServer)
{
    const struct {
        const char* name;
        QStringList options;
        QStringList events;
        int left;
    } cases[] = {
        { "421 at RCPT", { QStringLiteral("-Q"), QStringLiteral("rcpt") },
            { "established", "error 421 0 421", "end 102" }, 2 },
        { "421 after data", { QStringLiteral("-Q"), QStringLiteral(".") },
            { "established", "error 421 0 421", "end 102" }, 2 },
        { "dropped after data", { QStringLiteral("-q"), QStringLiteral(".") },
            { "established", "error 102 0 102", "end 102" }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh smtp-sink per case, since each case passes different options.
        ServerProcess sink(QStringLiteral("smtp-sink"), SinkArgs(c.options));
        ASSERT_TRUE(sink.ready);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = sink.port;
        for (int i = 0; i < 3; ++i)
            s.AppendMessage(
                MakeMessage(QStringLiteral("p%1@example.test").arg(i), QStringLiteral("s@example.test"), i));
        SessionRun run(s);
        EXPECT_EQ(Simplified(run.events), c.events);
        // Message 0 is reported and removed; the other two stay queued.
        EXPECT_EQ(s.MessageCount(), c.left);
        EXPECT_FALSE(s.DisconnectWasRequested());
    }
}

// A server that checks the host name: its certificate is signed by the test
// CA but names another host.
TEST(SMTPSecureSocket, RefusesCertificateForAnotherHost)
{
    // openssl s_server presents a certificate that the test CA signed for another host.
    ServerProcess tls(QStringLiteral("openssl"),
        { QStringLiteral("s_server"), QStringLiteral("-quiet"), QStringLiteral("-accept"),
            QStringLiteral("127.0.0.1:PORT"), QStringLiteral("-cert"),
            FixtureValue(QStringLiteral("ca"), QStringLiteral("wronghost_cert")), QStringLiteral("-key"),
            FixtureValue(QStringLiteral("ca"), QStringLiteral("wronghost_key")) });
    ASSERT_TRUE(tls.ready);
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = tls.port;
    s.Secure = true;
    // Secure with ConnectionType 0.
    s.ConnectionType = 0;
    s.ExtraCaCertificates = TestCa();
    s.AppendMessage(MakeMessage(QStringLiteral("wrong-host@example.test")));
    SessionRun run(s);
    // Only the end is reported: TLS fails before any greeting is read.
    EXPECT_EQ(run.events, QStringList({ "end 112" }));
    EXPECT_TRUE(s.LastErrorText().contains(QStringLiteral("host"), Qt::CaseInsensitive))
        << s.LastErrorText().toStdString();
    EXPECT_EQ(s.MessageCount(), 1);
}

// A scripted server for refusals inside a pipelined group, which neither
// test server produces (aiosmtpd does not pipeline; smtp-sink stops
// pipelining when told to refuse). It advertises PIPELINING, refuses MAIL
// from and RCPT to addresses starting "no", and, when told to, answers DATA
// with 354 even without a valid recipient (a faulty server).
class ScriptedServer : public QObject
{
public:
    explicit ScriptedServer(bool acceptDataAlways)
        : always_(acceptDataAlways)
    {
        server_.listen(QHostAddress::LocalHost);
        // Each connection gets its own Session, held by the readyRead lambda, so it lives as long
        // as that connection.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* c = server_.nextPendingConnection();
            auto state = std::make_shared<Session>();
            connect(c, &QTcpSocket::readyRead, this, [this, c, state] { Serve(c, *state); });
            c->write("220 scripted ESMTP\r\n");
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    // Holds only the data of transactions that had at least one accepted recipient.
    QList<QByteArray> received; // message data accepted

private:
    struct Session {
        // Bytes read but not yet ending in CR LF; a partial line waits here for more.
        QByteArray in;
        bool inData = false;
        bool mailOk = false;
        int rcptOk = 0;
        QByteArray data;
    };
    void Serve(QTcpSocket* c, Session& st)
    {
        st.in += c->readAll();
        qsizetype eol;
        while ((eol = st.in.indexOf("\r\n")) >= 0) {
            const QByteArray line = st.in.left(eol);
            st.in.remove(0, eol + 2);
            // In data mode, lines are collected with CR LF until the lone "." and are not
            // unstuffed.
            if (st.inData) {
                if (line == ".") {
                    st.inData = false;
                    // With the faulty mode, DATA can be accepted with no recipient; such data is
                    // answered 554 and not kept.
                    if (st.rcptOk > 0)
                        received << st.data;
                    c->write(st.rcptOk > 0 ? "250 stored\r\n" : "554 no valid recipients\r\n");
                    st.mailOk = false;
                    st.rcptOk = 0;
                    st.data.clear();
                } else {
                    st.data += line + "\r\n";
                }
                continue;
            }
            // The command is matched on its first four characters in any letter case.
            const QByteArray cmd = line.left(4).toUpper();
            if (cmd == "EHLO")
                c->write("250-scripted\r\n250-PIPELINING\r\n250 8BITMIME\r\n");
            else if (cmd == "MAIL") {
                // A sender beginning "no" is refused, and so is every RCPT that follows it.
                st.mailOk = !line.contains("<no");
                c->write(st.mailOk ? "250 ok\r\n" : "550 sender refused\r\n");
            } else if (cmd == "RCPT") {
                const bool ok = st.mailOk && !line.contains("<no");
                // The bool adds 1 for each accepted recipient.
                st.rcptOk += ok;
                c->write(ok ? "250 ok\r\n" : (st.mailOk ? "550 recipient refused\r\n" : "503 need MAIL\r\n"));
            } else if (cmd == "DATA") {
                if (st.rcptOk > 0 || always_) {
                    st.inData = true;
                    c->write("354 go on\r\n");
                } else {
                    c->write("554 no valid recipients\r\n");
                }
            } else if (cmd == "RSET") {
                st.mailOk = false;
                st.rcptOk = 0;
                c->write("250 reset\r\n");
            } else if (cmd == "QUIT") {
                c->write("221 bye\r\n");
                c->disconnectFromHost();
            } else {
                c->write("500 what\r\n");
            }
        }
    }
    QTcpServer server_;
    bool always_;
};

TEST(SMTPSecureSocket, RefusalsInsideAPipelinedGroup)
{
    // Both modes expect the same events, so the client's handling does not depend on the server
    // refusing DATA.
    for (const bool faulty : { false, true }) {
        SCOPED_TRACE(faulty ? "server accepts DATA without recipients" : "server refuses DATA");
        ScriptedServer server(faulty);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = server.Port();
        s.AppendMessage(MakeMessage(QStringLiteral("a@example.test"), QStringLiteral("s@example.test"), 0));
        s.AppendMessage(MakeMessage(QStringLiteral("no-rcpt@example.test"), QStringLiteral("s@example.test"), 1));
        s.AppendMessage(MakeMessage(QStringLiteral("b@example.test"), QStringLiteral("no-sender@example.test"), 2));
        auto two = MakeMessage(QStringLiteral("c@example.test"), QStringLiteral("s@example.test"), 3);
        two->AddCCRecipient(QStringLiteral("no-cc@example.test"));
        s.AppendMessage(two);
        s.AppendMessage(MakeMessage(QStringLiteral("d@example.test"), QStringLiteral("s@example.test"), 4));
        // This server offers no SMTPUTF8.
        s.AppendMessage(MakeMessage(QStringLiteral("\u00fc@example.test"), QStringLiteral("s@example.test"), 5));
        s.AppendMessage(MakeMessage(QStringLiteral("e@example.test"), QStringLiteral("s@example.test"), 6));
        SessionRun run(s);
        EXPECT_EQ(Simplified(run.events),
            QStringList({ "established", "sent 0", "error 550 1 550", "error 550 2 550", "error 550 3 550", "sent 4",
                "error 553 5 553", "sent 6", "mailsent", "end 102" }));
        // Only the accepted messages were delivered, nothing empty.
        EXPECT_EQ(server.received.size(), 3);
    }
}

// A server that answers each command line with a fixed text: replies no
// real server sends, which the client must refuse without going on. An
// answer ending in kDrip is followed by one "x" every 50 ms, for ever and
// without a line end.
class HostileSmtpServer : public QObject
{
public:
    // Marker only: it is cut off before the reply is written.
    static constexpr char kDrip[] = "<drip>";

    HostileSmtpServer(QByteArray greeting, std::function<QByteArray(const QByteArray&)> answer)
    {
        drip_.setInterval(50);
        connect(&drip_, &QTimer::timeout, this, [this] {
            // client_ is a QPointer, so the drip stops writing once that socket is gone.
            if (client_)
                client_->write("x");
        });
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this, greeting, answer] {
            QTcpSocket* c = server_.nextPendingConnection();
            // Only the latest connection receives the drip.
            client_ = c;
            connect(c, &QTcpSocket::readyRead, this, [this, c, answer] {
                // Only whole lines are answered; trimmed strips the CR LF before the line is
                // passed to answer.
                while (c->canReadLine()) {
                    const QByteArray line = c->readLine().trimmed();
                    received << line;
                    QByteArray reply = answer(line);
                    if (reply.endsWith(kDrip)) {
                        // sizeof counts the terminating NUL, so sizeof kDrip - 1 removes exactly
                        // the six marker characters.
                        reply.chop(sizeof kDrip - 1);
                        // Once started, the drip never stops while the server exists.
                        drip_.start();
                    }
                    c->write(reply);
                }
            });
            c->write(greeting);
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    QList<QByteArray> received;

private:
    QTcpServer server_;
    QTimer drip_;
    QPointer<QTcpSocket> client_;
};

// Replies that break the protocol end the session at once as protocol
// errors; a server that stalls (in a line, or in the TLS handshake) runs
// into the time-out.
TEST(SMTPSecureSocket, HostileOrStallingRepliesEndTheSession)
{
    constexpr int kBad = SMTPSecureSocket::BadServerReply;
    constexpr int kTimedOut = SMTPSecureSocket::TimedOut;
    // Returns a handler that gives one answer to EHLO lines and another to every other line.
    const auto ehloThen = [](QByteArray ehlo, QByteArray rest) {
        return [ehlo, rest](const QByteArray& line) { return line.startsWith("EHLO") ? ehlo : rest; };
    };
    const struct {
        const char* name;
        QByteArray greeting;
        std::function<QByteArray(const QByteArray&)> answer;
        bool startTls;
        int code;
    } cases[] = {
        { "greeting without a code", "hello there\r\n", ehloThen("250 ok\r\n", "250 ok\r\n"), false, kBad },
        { "code with a bad separator", "220+hi\r\n", ehloThen("250 ok\r\n", "250 ok\r\n"), false, kBad },
        { "overlong line", "220 " + QByteArray(9000, 'a') + "\r\n", ehloThen("250 ok\r\n", "250 ok\r\n"), false, kBad },
        { "overlong line without an end", "220-" + QByteArray(9000, 'a'), ehloThen("250 ok\r\n", "250 ok\r\n"), false,
            kBad },
        { "endless continuation", "220 hi\r\n", ehloThen(QByteArray("250-x\r\n").repeated(1200), "250 ok\r\n"), false,
            kBad },
        // RFC 3207: whatever follows the 220 in the clear was injected.
        { "data after the STARTTLS reply", "220 hi\r\n",
            ehloThen("250-hi\r\n250 STARTTLS\r\n", "220 go ahead\r\n250-injected\r\n250 AUTH PLAIN\r\n"), true, kBad },
        { "STARTTLS accepted, then silence", "220 hi\r\n",
            [](const QByteArray& line) -> QByteArray {
                if (line.startsWith("EHLO"))
                    return "250-hi\r\n250 STARTTLS\r\n";
                return line.startsWith("STARTTLS") ? "220 go ahead\r\n" : "";
            },
            true, kTimedOut },
        { "a reply that never ends its line", "220 hi\r\n",
            ehloThen(QByteArray("250-hi") + HostileSmtpServer::kDrip, "250 ok\r\n"), false, kTimedOut },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileSmtpServer server(c.greeting, c.answer);
        SMTPSecureSocket s;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = server.Port();
        s.Secure = c.startTls;
        // STARTTLS only in the cases that offer it.
        s.ConnectionType = c.startTls ? 3 : 0;
        s.ReadTimeoutMs = 2000;
        s.ConnectTimeoutMs = 2000;
        s.AppendMessage(MakeMessage(QStringLiteral("hostile@example.test")));
        SessionRun run(s);
        ASSERT_FALSE(run.events.isEmpty());
        EXPECT_EQ(run.events.back(), QStringLiteral("end %1").arg(c.code));
        EXPECT_EQ(s.LastErrorCode(), c.code);
        // No case may reach an encrypted state; the STARTTLS cases end before the handshake
        // completes.
        EXPECT_FALSE(s.IsEncrypted());
        EXPECT_EQ(s.MessageCount(), 1); // nothing was sent
        // The server must never have seen MAIL or AUTH.
        for (const QByteArray& line : server.received)
            EXPECT_FALSE(line.startsWith("MAIL") || line.startsWith("AUTH")) << line.toStdString();
    }
}

// Some servers end their reply lines with a bare LF: the session goes on as
// with CR LF.
TEST(SMTPSecureSocket, RepliesEndingInABareLineFeedAreRead)
{
    // Shared, so that the copied lambda keeps its data-mode state between calls.
    auto inData = std::make_shared<bool>(false);
    HostileSmtpServer server("220 hi\n", [inData](const QByteArray& line) -> QByteArray {
        if (*inData) {
            *inData = line != ".";
            // Inside data, each line gets no answer until the lone ".", which gets "250 stored".
            return *inData ? "" : "250 stored\n";
        }
        if (line.startsWith("EHLO"))
            return "250-hi\n250 8BITMIME\n";
        if (line.startsWith("DATA")) {
            *inData = true;
            return "354 go on\n";
        }
        return line.startsWith("QUIT") ? "221 bye\n" : "250 ok\n";
    });
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = server.Port();
    s.ReadTimeoutMs = 20000;
    s.AppendMessage(MakeMessage(QStringLiteral("bare-lf@example.test")));
    SessionRun run(s);
    EXPECT_EQ(Simplified(run.events), QStringList({ "established", "sent 0", "mailsent", "end 102" }));
    // QUIT shows the session ended in the normal way.
    EXPECT_TRUE(server.received.contains("QUIT"));
}

// Control characters in a reply (which would end up in status texts and
// saved documents) arrive as spaces; the code and the rest of the text stay.
TEST(SMTPSecureSocket, ControlCharactersInRepliesBecomeSpaces)
{
    // The reply contains SOH, ESC, NUL, DEL and TAB.
    static const char kReply[] = "550 no\x01such\x1b[31muser\0here\x7f\tend\r\n";
    // The length is taken from sizeof so that the embedded NUL and what follows it are kept.
    const QByteArray hostile(kReply, sizeof kReply - 1);
    HostileSmtpServer server("220 hi\r\n", [hostile](const QByteArray& line) -> QByteArray {
        if (line.startsWith("EHLO"))
            return "250 ok\r\n";
        if (line.startsWith("RCPT"))
            return hostile;
        if (line.startsWith("QUIT"))
            return "221 bye\r\n";
        return "250 ok\r\n";
    });
    SMTPSecureSocket s;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = server.Port();
    s.AppendMessage(MakeMessage(QStringLiteral("control@example.test")));
    QString text;
    // Connected before SessionRun so that the full error text is seen; SessionRun keeps only the
    // first three characters.
    QObject::connect(&s, &SMTPSecureSocket::ServerError, [&](int, const QString& t, Msg) { text = t; });
    SessionRun run(s);
    ASSERT_EQ(run.codes, QList<int>({ 550 }));
    // Each control byte becomes one space: ESC leaves "[31m" behind, and DEL followed by TAB gives
    // two spaces.
    EXPECT_EQ(text, QStringLiteral("550 no such [31muser here  end"));
    for (const QString& line : run.transcript)
        for (const QChar c : line)
            EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x7f) << line.toStdString();
}

} // namespace
