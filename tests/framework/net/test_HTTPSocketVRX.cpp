// The HTTP client against the test HTTP server (plain and TLS with the test
// CA): replies and statuses, redirects, TLS refusal, time-outs, closing,
// downloads and refused header values.

#include "framework/net/HTTPSocketVRX.h"
#include "framework/net/TimeOut.h"
#include "framework/net/TimeOutSocket.h"
#include "support/TestSupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using qv::HTTPSocketVRX;
using qv::InternetHeaders;
using qv::TimeOutSocket;
using qv::test::FixtureValue;

namespace
{

// The base URL of the plain HTTP test server, as held in the fixture values.
QString Base() { return FixtureValue("http", "base_url"); }

// Records every event of a socket in order and waits for the last one.
struct Recorder {
    // Each lambda appends its signal's name to events and stores the signal's arguments.
    // PageReceived, DownloadComplete, Error and TimedOut quit the loop, because one of them ends
    // every request. Connected, HeadersReceived and progress do not.
    explicit Recorder(HTTPSocketVRX& s)
    {
        QObject::connect(&s, &HTTPSocketVRX::Connected, [this] { events << "Connected"; });
        QObject::connect(&s, &HTTPSocketVRX::HeadersReceived, [this](const InternetHeaders& h, int st) {
            events << "HeadersReceived";
            headers = h;
            status = st;
        });
        QObject::connect(&s, &HTTPSocketVRX::ReceiveProgress, [this](qint64 got, qint64 total, const QByteArray& d) {
            // A run of progress signals is recorded once, so the event list does not depend on how
            // many pieces arrive. The byte counts keep the last values, and pieces joins all the
            // data so it can be compared with the final content.
            if (events.isEmpty() || events.last() != "ReceiveProgress")
                events << "ReceiveProgress";
            received = got;
            this->total = total;
            pieces += d;
        });
        QObject::connect(&s, &HTTPSocketVRX::PageReceived,
            [this](const QString& u, int st, const InternetHeaders&, const QByteArray& c) {
                events << "PageReceived";
                url = u;
                status = st;
                content = c;
                loop.quit();
            });
        QObject::connect(&s, &HTTPSocketVRX::DownloadComplete,
            [this](const QString& u, int st, const InternetHeaders&, const QString& f) {
                events << "DownloadComplete";
                url = u;
                status = st;
                file = f;
                loop.quit();
            });
        QObject::connect(&s, &HTTPSocketVRX::Error, [this](int code) {
            events << "Error";
            error = code;
            loop.quit();
        });
        // TimedOut exists only on TimeOutSocket. qobject_cast gives null for a plain
        // HTTPSocketVRX, so the connection is made only when the socket is a TimeOutSocket.
        if (auto* t = qobject_cast<TimeOutSocket*>(&s)) {
            QObject::connect(t, &TimeOutSocket::TimedOut, [this] {
                events << "TimedOut";
                loop.quit();
            });
        }
    }

    // Runs the event loop until a final event (the fixture answers within
    // seconds; the guard only keeps a broken build from hanging the suite).
    void Wait()
    {
        // The 30-second guard ends the wait if no final event comes, and the test's expectations
        // then fail on whatever was recorded.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(30000);
        loop.exec();
    }

    // The echo endpoints reply with a JSON description of the request they received.
    QJsonObject Echo() const { return QJsonDocument::fromJson(content).object(); }

    QEventLoop loop;
    QStringList events;
    InternetHeaders headers;
    int status = 0;
    int error = 0;
    qint64 received = 0;
    qint64 total = 0;
    QByteArray pieces;
    QByteArray content;
    QString url;
    QString file;
};

// The echoed headers are [name, value] pairs. The first match is returned, compared without case,
// or an empty string if none matches.
QString Header(const QJsonObject& echo, const QString& name)
{
    for (const QJsonValue& v : echo.value("headers").toArray()) {
        if (v.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return v.toArray().at(1).toString();
    }
    return QString();
}

// Trusting the fixture's CA lets verification succeed against the test TLS server.
void TrustTestCa(HTTPSocketVRX& s) { s.AddCACertificates(QSslCertificate::fromPath(FixtureValue("ca", "ca_cert"))); }

TEST(HTTPSocketVRX, PagesOverPlainAndVerifiedTls)
{
    struct Case {
        QString url;
        int status;
    };
    const Case cases[] = {
        { Base() + "/echo/plain?x=1", 200 },
        { FixtureValue("http", "tls_base_url") + "/echo/tls?x=1", 200 },
        { Base() + "/status/500", 500 }, // an HTTP status is a reply, not a socket error
        { Base() + "/status/404", 404 },
        { Base() + "/slow?chunks=3&ms=1", 200 },
    };
    for (const Case& c : cases) {
        HTTPSocketVRX s;
        TrustTestCa(s);
        Recorder r(s);
        s.Get(c.url);
        r.Wait();
        // Every case, 404 and 500 included, must give this exact order of events. A status code
        // arrives as a reply and never as Error.
        EXPECT_EQ(r.events, (QStringList { "Connected", "HeadersReceived", "ReceiveProgress", "PageReceived" }))
            << c.url.toStdString() << " " << s.LastErrorMessage().toStdString();
        EXPECT_EQ(r.status, c.status) << c.url.toStdString();
        // The data from all progress signals, joined, must equal the delivered content.
        EXPECT_EQ(r.pieces, r.content);
    }
    HTTPSocketVRX s;
    Recorder r(s);
    s.Get(Base() + "/echo/fields?a=b%20c");
    r.Wait();
    const QJsonObject echo = r.Echo();
    EXPECT_EQ(echo.value("method").toString(), "GET");
    // The target keeps its percent-encoding, the client asks for Connection: close, and Host
    // carries the host and port of the URL.
    EXPECT_EQ(echo.value("target").toString(), "/echo/fields?a=b%20c");
    EXPECT_EQ(Header(echo, "Connection"), "close");
    EXPECT_EQ(Header(echo, "Host"), QUrl(Base()).authority());
    EXPECT_EQ(r.received, r.total);
    // The chunked reply has no length to tell.
    HTTPSocketVRX c;
    Recorder rc(c);
    c.Get(Base() + "/slow?chunks=4&ms=1");
    rc.Wait();
    EXPECT_EQ(rc.content, QByteArray("chunk\nchunk\nchunk\nchunk\n"));
    // With chunked transfer the server gives no length, so total stays at -1.
    EXPECT_EQ(rc.total, -1);
}

TEST(HTTPSocketVRX, CertificateErrorsFailTheRequest)
{
    struct Case {
        QString url;
        bool trustCa;
    };
    const Case cases[] = {
        { FixtureValue("http", "untrusted_base_url") + "/echo", true }, // self-signed
        { FixtureValue("http", "tls_base_url") + "/echo", false }, // CA not trusted
        { FixtureValue("http", "wronghost_base_url") + "/echo", true }, // certificate for another host
    };
    for (const Case& c : cases) {
        HTTPSocketVRX s;
        if (c.trustCa)
            TrustTestCa(s);
        Recorder r(s);
        s.Get(c.url);
        r.Wait();
        // Verification fails during the handshake, so not even Connected is emitted; Error is the
        // only event.
        EXPECT_EQ(r.events, QStringList { "Error" }) << c.url.toStdString();
        EXPECT_EQ(r.error, HTTPSocketVRX::kTlsError);
        EXPECT_FALSE(s.LastErrorMessage().isEmpty());
    }
}

TEST(HTTPSocketVRX, RedirectsAreFollowedWithinTheLimit)
{
    const QString base = Base();
    const QString tls = FixtureValue("http", "tls_base_url");
    struct Case {
        QString method;
        QString url;
        // A value of 0 means a page is expected; otherwise the row names the error code that must
        // arrive.
        int error; // 0: a page is expected
        QString finalPath; // of the echoed request
        QString finalMethod; //
        bool bodyKept;
    };
    // The rows check several redirect rules. A relative target is resolved against the redirecting
    // path: from /redirect/307/x/y, three "../" steps climb to / and give /echo/relative. 302 and
    // 303 turn POST into GET and drop the body, while 307 and 308 keep both. Ten hops are allowed
    // and eleven are not. A file: target is refused. Moving from HTTP to HTTPS is allowed, but
    // moving from HTTPS to HTTP fails as a TLS error.
    const Case cases[] = {
        { "GET", base + "/redirect/301?to=/echo/r301", 0, "/echo/r301", "GET", false },
        { "GET", base + "/redirect/302?to=" + QUrl::toPercentEncoding(base + "/echo/abs"), 0, "/echo/abs", "GET",
            false },
        { "GET", base + "/redirect/307/x/y?to=../../../echo/relative", 0, "/echo/relative", "GET", false },
        { "POST", base + "/redirect/303?to=/echo/r303", 0, "/echo/r303", "GET", false },
        { "POST", base + "/redirect/302?to=/echo/r302", 0, "/echo/r302", "GET", false },
        { "POST", base + "/redirect/307?to=/echo/r307", 0, "/echo/r307", "POST", true },
        { "POST", base + "/redirect/308?to=/echo/r308", 0, "/echo/r308", "POST", true },
        { "GET", base + "/redirect/302?to=" + QUrl::toPercentEncoding(tls + "/echo/to-tls"), 0, "/echo/to-tls", "GET",
            false },
        { "GET", base + "/chain/10", 0, "", "", false }, // ten hops are allowed
        { "GET", base + "/chain/11", HTTPSocketVRX::kTooManyRedirects, "", "", false },
        { "GET", base + "/loop", HTTPSocketVRX::kTooManyRedirects, "", "", false },
        { "GET", base + "/redirect/302?to=" + QUrl::toPercentEncoding("file:///etc/passwd"),
            HTTPSocketVRX::kProtocolError, "", "", false },
        // A request made over verified TLS is never continued in the clear.
        { "GET", tls + "/redirect/302?to=" + QUrl::toPercentEncoding(base + "/echo/downgrade"),
            HTTPSocketVRX::kTlsError, "", "", false },
        { "POST", tls + "/redirect/307?to=" + QUrl::toPercentEncoding(base + "/echo/downgrade"),
            HTTPSocketVRX::kTlsError, "", "", false },
    };
    for (const Case& c : cases) {
        HTTPSocketVRX s;
        TrustTestCa(s);
        // Every request carries the same content, so the echo shows whether the final request
        // still had the body.
        s.SetRequestContent("payload", "text/plain");
        Recorder r(s);
        s.SendRequest(c.method, c.url);
        r.Wait();
        const std::string what = (c.method + " " + c.url).toStdString();
        if (c.error) {
            EXPECT_EQ(r.error, c.error) << what;
            EXPECT_FALSE(r.events.contains("PageReceived")) << what;
            continue;
        }
        ASSERT_EQ(r.status, 200) << what;
        // Only one Connected and one HeadersReceived reach the owner, however many hops were
        // followed.
        EXPECT_EQ(r.events.count("Connected"), 1) << what;
        EXPECT_EQ(r.events.count("HeadersReceived"), 1) << what;
        if (c.finalPath.isEmpty())
            continue;
        const QJsonObject echo = r.Echo();
        EXPECT_EQ(echo.value("path").toString(), c.finalPath) << what;
        EXPECT_EQ(echo.value("method").toString(), c.finalMethod) << what;
        EXPECT_EQ(echo.value("body").toString(), c.bodyKept ? "payload" : "") << what;
        // The URL delivered with the page is the final one, not the one requested.
        EXPECT_EQ(QUrl(r.url).path(), c.finalPath) << what;
    }
}

TEST(HTTPSocketVRX, RedirectsCanBeDeliveredAsReplies)
{
    // A page and a download: the 3xx arrives as the reply, with its Location.
    for (const bool toFile : { false, true }) {
        qv::test::TempHome home;
        HTTPSocketVRX s;
        // With FollowRedirects off, the 3xx reply is delivered to the owner for both a page and a
        // download. Its Location header is left to the caller.
        s.FollowRedirects = false;
        Recorder r(s);
        const QString file = toFile ? home.File("redirect.out") : QString();
        s.SendRequest("GET", Base() + "/redirect/302?to=/echo/not-followed", file);
        r.Wait();
        EXPECT_EQ(r.status, 302);
        EXPECT_EQ(r.events.count("Connected"), 1);
        EXPECT_EQ(r.headers.Value("Location"), "/echo/not-followed");
        EXPECT_TRUE(r.events.contains(toFile ? "DownloadComplete" : "PageReceived"))
            << r.events.join(' ').toStdString();
        if (!toFile)
            EXPECT_EQ(r.content, "redirect\n");
    }
}

// An Authorization header set by the caller must follow a redirect to the same origin. It must be
// dropped when the redirect leads to the TLS server, which is another origin.
TEST(HTTPSocketVRX, CallerCredentialsStayWithTheOriginalServer)
{
    struct Case {
        QString target;
        bool kept;
    };
    const Case cases[] = {
        { "/echo/same-origin", true },
        { FixtureValue("http", "tls_base_url") + "/echo/other-origin", false },
    };
    for (const Case& c : cases) {
        HTTPSocketVRX s;
        TrustTestCa(s);
        ASSERT_TRUE(s.requestHeaders.AppendHeader("Authorization", "Bearer token-1"));
        Recorder r(s);
        s.Get(Base() + "/redirect/302?to=" + QUrl::toPercentEncoding(c.target));
        r.Wait();
        ASSERT_EQ(r.status, 200) << c.target.toStdString();
        EXPECT_EQ(Header(r.Echo(), "Authorization") == "Bearer token-1", c.kept) << c.target.toStdString();
    }
}

TEST(HTTPSocketVRX, FailuresAreReportedAsErrors)
{
    // Listening and then closing yields a local port that nobody serves, for the
    // connection-refused case.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QTcpServer hangUp; // accepts and closes at once, before any TLS handshake
    ASSERT_TRUE(hangUp.listen(QHostAddress::LocalHost));
    QObject::connect(&hangUp, &QTcpServer::newConnection, [&hangUp] {
        while (QTcpSocket* c = hangUp.nextPendingConnection()) {
            c->close();
            c->deleteLater();
        }
    });
    struct Case {
        QString url;
        int error;
    };
    // The rows pair each failure with its code. A plain connection closed at once is a lost
    // connection, but the same close during TLS is a TLS error. A body that stops midway, or no
    // reply at all, runs into the 300 ms read time-out. A port with no listener is refused. An
    // unsupported scheme or an unparsable URL is an invalid request.
    const Case cases[] = {
        { QString("http://127.0.0.1:%1/").arg(hangUp.serverPort()), HTTPSocketVRX::kLostConnection },
        { QString("https://127.0.0.1:%1/").arg(hangUp.serverPort()), HTTPSocketVRX::kTlsError },
        { Base() + "/drop", HTTPSocketVRX::kLostConnection },
        { Base() + "/hang-body", HTTPSocketVRX::kTimeoutError }, // part of the body, then silence
        { Base() + "/hang", HTTPSocketVRX::kTimeoutError },
        { QString("http://127.0.0.1:%1/").arg(closedPort), HTTPSocketVRX::kConnectionRefusedError },
        { "ftp://127.0.0.1/file", HTTPSocketVRX::kInvalidRequestError },
        { "not a url", HTTPSocketVRX::kInvalidRequestError },
    };
    for (const Case& c : cases) {
        HTTPSocketVRX s;
        s.ReadTimeoutMs = 300;
        Recorder r(s);
        s.Get(c.url);
        // Even an invalid URL is reported through the event loop after Get returns, never from
        // inside Get.
        EXPECT_TRUE(r.events.isEmpty()) << "no event before Get returns";
        r.Wait();
        EXPECT_EQ(r.error, c.error) << c.url.toStdString();
        // Events such as Connected may come first, but Error must be the last one.
        EXPECT_EQ(r.events.last(), "Error") << c.url.toStdString();
        EXPECT_EQ(s.LastErrorCode(), c.error);
    }
}

TEST(HTTPSocketVRX, DownloadReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("update.zip");
    qv::test::WriteAll(target, "old");

    HTTPSocketVRX failing;
    failing.ReadTimeoutMs = 300;
    Recorder rf(failing);
    failing.Get(Base() + "/hang-body", target);
    rf.Wait();
    EXPECT_EQ(rf.error, HTTPSocketVRX::kTimeoutError);
    // The failed download leaves the old content in place and no other file in the directory, so
    // data is written somewhere else and moves onto the target only when complete.
    EXPECT_EQ(qv::test::ReadAll(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "update.zip" }) << "no temporary file left";

    HTTPSocketVRX s;
    Recorder r(s);
    s.Get(Base() + "/bytes/100000", target);
    r.Wait();
    ASSERT_EQ(r.events.last(), "DownloadComplete");
    EXPECT_EQ(r.file, target);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.received, 100000);
    EXPECT_EQ(r.total, 100000);
    const QByteArray data = qv::test::ReadAll(target);
    ASSERT_EQ(data.size(), 100000);
    EXPECT_EQ(data.left(20), QByteArray("0123456789abcdef0123"));
}

TEST(HTTPSocketVRX, HeaderValuesWithLineBreaksAreRefused)
{
    struct Case {
        QString name;
        QString value;
        bool ok;
    };
    // A colon inside a value is allowed. A CR, LF or NUL in a value, or a space, colon or nothing
    // at all as the name, is refused.
    const Case cases[] = {
        { "X-Test", "plain value", true },
        { "User-Agent", "User-Agent: Mozilla/5.0 (X11)", true },
        { "X-Test", "a\r\nX-Injected: 1", false },
        { "X-Test", "a\nb", false },
        { "X-Test", QString("a") + QChar(0) + "b", false },
        { "X Test", "v", false },
        { "X-Test:", "v", false },
        { "", "v", false },
    };
    for (const Case& c : cases) {
        InternetHeaders h;
        EXPECT_EQ(h.AppendHeader(c.name, c.value), c.ok) << c.name.toStdString();
        // A refused header is not stored, and SetHeader follows the same rules as AppendHeader.
        EXPECT_EQ(h.Count(), c.ok ? 1 : 0);
        EXPECT_EQ(InternetHeaders().SetHeader(c.name, c.value), c.ok);
    }

    HTTPSocketVRX s;
    ASSERT_TRUE(s.requestHeaders.AppendHeader("User-Agent", "User-Agent: Quill test"));
    EXPECT_FALSE(s.requestHeaders.AppendHeader("X-Injected", "1\r\nEvil: yes"));
    // The form pairs are joined with & and =. Inside a value, space becomes %20, & becomes %26, =
    // becomes %3D, + becomes %2B and % becomes %25, exactly as the echoed body shows.
    s.SetFormData({ { "f", "gs" }, { "l", "a b&c=d" }, { "lp", "p+w%" } });
    Recorder r(s);
    // Line breaks in the URL end up percent-encoded in the request target.
    s.Post(Base() + "/echo/form\r\nEvil: yes");
    r.Wait();
    const QJsonObject echo = r.Echo();
    EXPECT_EQ(echo.value("body").toString(), "f=gs&l=a%20b%26c%3Dd&lp=p%2Bw%25");
    EXPECT_EQ(Header(echo, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Header(echo, "User-Agent"), "User-Agent: Quill test");
    EXPECT_TRUE(Header(echo, "Evil").isEmpty());
    EXPECT_FALSE(echo.value("target").toString().contains('\n'));
}

TEST(HTTPSocketVRX, AuthenticationRequiredRetriesOnceWithCredentials)
{
    HTTPSocketVRX s;
    int asked = 0;
    // The callback fills in the user and password and returns true to ask for a retry. The
    // password contains a colon and is sent unchanged.
    s.OnAuthenticationRequired = [&](const InternetHeaders&, QString& user, QString& password) {
        ++asked;
        user = "quill";
        password = "pw:1";
        return true;
    };
    Recorder r(s);
    // A unique query marks this test's requests in the server's request log, which other tests
    // share.
    const QString marker = "auth-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.Get(Base() + "/status/401?" + marker);
    r.Wait();
    // The first 401 triggers one retry with credentials. The second 401 is delivered as the reply
    // instead of asking again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(r.status, 401); // the second 401 is delivered
    const QByteArray log = qv::test::ReadAll(FixtureValue("http", "request_log"));
    int withAuth = 0;
    for (const QByteArray& line : log.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("query").toString() == marker
            && Header(o, "Authorization") == "Basic " + QByteArray("quill:pw:1").toBase64())
            ++withAuth;
    }
    EXPECT_EQ(withAuth, 1);
}

TEST(HTTPSocketVRX, SendProgressReportsAndCancels)
{
    const QByteArray content(200000, 'x');
    HTTPSocketVRX s;
    s.SetRequestContent(content, "application/octet-stream");
    qint64 lastSent = 0;
    qint64 lastLeft = -1;
    // Returning false keeps the upload going. The sent count must never decrease, and left reaches
    // 0 at the end.
    s.OnSendProgress = [&](qint64 sent, qint64 left) {
        EXPECT_GE(sent, lastSent);
        lastSent = sent;
        lastLeft = left;
        return false;
    };
    Recorder r(s);
    s.Post(Base() + "/echo/upload");
    r.Wait();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(lastLeft, 0);
    // The sent count exceeds the 200000-byte body, so it counts more than the body alone.
    EXPECT_GT(lastSent, content.size());
    EXPECT_EQ(r.Echo().value("body").toString().size(), content.size());

    // Answering true cancels the request without any further event.
    HTTPSocketVRX cancelled;
    cancelled.SetRequestContent(content, "application/octet-stream");
    int calls = 0;
    // Returning true on the first call cancels the upload.
    cancelled.OnSendProgress = [&](qint64, qint64) { return ++calls > 0; };
    Recorder rc(cancelled);
    cancelled.Post(Base() + "/echo/cancelled");
    // A cancelled request gives no final event to wait for, so a slow request on a second socket
    // serves as the time limit.
    HTTPSocketVRX sentinel;
    Recorder rs(sentinel);
    sentinel.Get(Base() + "/slow?chunks=2&ms=50");
    rs.Wait();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rc.events, QStringList { "Connected" });
    EXPECT_FALSE(cancelled.IsConnected());
}

// A socket destroyed while its request runs closes quietly.
TEST(HTTPSocketVRX, DestroyedWhileConnected)
{
    auto* s = new HTTPSocketVRX;
    Recorder r(*s);
    // Quitting the loop on Connected makes Wait return while the hanging request is still open.
    QObject::connect(s, &HTTPSocketVRX::Connected, &r.loop, &QEventLoop::quit);
    s->Get(Base() + "/hang");
    r.Wait();
    ASSERT_TRUE(s->IsConnected());
    delete s;
    // Deleting the socket while it is connected emits no Error and nothing else.
    EXPECT_EQ(r.events, QStringList { "Connected" });
}

// After CloseVRX nothing reaches the owner: neither the request's reply nor
// the error its disconnect would give.
TEST(HTTPSocketVRX, CloseVRXSilencesEverything)
{
    HTTPSocketVRX s;
    Recorder r(s);
    // CloseVRX is called from inside the Connected slot, before any reply arrives.
    QObject::connect(&s, &HTTPSocketVRX::Connected, &s, [&] { s.CloseVRX(); });
    s.Get(Base() + "/echo/closed");
    // A second request on another socket marks when the first one's reply
    // would have arrived.
    HTTPSocketVRX sentinel;
    Recorder rs(sentinel);
    sentinel.Get(Base() + "/slow?chunks=2&ms=50");
    rs.Wait();
    EXPECT_EQ(r.events, QStringList { "Connected" });
    // After CloseVRX the socket reports it will be destroyed, is disconnected, and does not
    // connect again for a later Get.
    EXPECT_TRUE(s.WillBeDestroyed());
    EXPECT_FALSE(s.IsConnected());
    s.CloseVRX(); // again: harmless
    s.Get(Base() + "/echo/after-close");
    EXPECT_FALSE(s.IsConnected());
}

TEST(TimeOutSocket, ConnectTimeOutFiresOnceWithoutConnected)
{
    // The server at this port never completes a connection, so only the connect time-out can end
    // the request.
    const QString url = QString("http://127.0.0.1:%1/").arg(FixtureValue("http", "unaccepting_port"));
    TimeOutSocket s;
    Recorder r(s);
    // The third argument of Get arms a connect time-out of that many milliseconds, held in
    // MyTimer.
    s.Get(url, QString(), 300);
    ASSERT_NE(s.MyTimer(), nullptr);
    r.Wait();
    EXPECT_EQ(r.events, QStringList { "TimedOut" });
    EXPECT_FALSE(s.IsConnected());
}

TEST(TimeOutSocket, ConnectedStopsTheTimeOut)
{
    struct Case {
        QString path;
        QStringList events;
    };
    const Case cases[] = {
        { "/echo/quick", { "Connected", "HeadersReceived", "ReceiveProgress", "PageReceived" } },
        // Accepted but never answered: the read time-out ends it, never TimedOut.
        { "/hang", { "Connected", "Error" } },
    };
    for (const Case& c : cases) {
        TimeOutSocket s;
        s.ReadTimeoutMs = 400;
        Recorder r(s);
        // Connecting within the 200 ms stops and releases the timer, so MyTimer is null
        // afterwards. A request that hangs after connecting then ends through the 400 ms read
        // time-out with Error, never TimedOut.
        s.Get(Base() + c.path, QString(), 200);
        r.Wait();
        EXPECT_EQ(r.events, c.events) << c.path.toStdString();
        EXPECT_EQ(s.MyTimer(), nullptr);
    }
}

TEST(TimeOutSocket, NonPositiveTimeOutKeepsTheArmedOne)
{
    const QString url = QString("http://127.0.0.1:%1/").arg(FixtureValue("http", "unaccepting_port"));
    TimeOutSocket s;
    s.Get(url, QString(), 300);
    qv::TimeOut* armed = s.MyTimer();
    ASSERT_NE(armed, nullptr);
    // A time-out of zero or less leaves the already armed timer in place and does not replace or
    // cancel it. The armed timer still fires.
    s.Get(url, QString(), 0);
    EXPECT_EQ(s.MyTimer(), armed);
    s.Get(url, QString(), -5);
    EXPECT_EQ(s.MyTimer(), armed);
    Recorder r(s);
    r.Wait();
    EXPECT_EQ(r.events, QStringList { "TimedOut" });
}

TEST(TimeOutSocket, TimeOutAfterCloseVRXRaisesNothing)
{
    const QString url = QString("http://127.0.0.1:%1/").arg(FixtureValue("http", "unaccepting_port"));
    TimeOutSocket s;
    Recorder r(s);
    s.Get(url, QString(), 200);
    qv::TimeOut* timer = s.MyTimer();
    ASSERT_NE(timer, nullptr);
    s.CloseVRX();
    QEventLoop loop;
    // The loop waits on the timer's own timeout signal, or 30 seconds at most, so the timer has
    // its chance to fire after CloseVRX without the socket raising anything.
    QObject::connect(timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(r.events.isEmpty());
}

} // namespace
