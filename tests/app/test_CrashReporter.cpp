// Crash log, crash report request and the two crash windows; reports are
// sent to the test HTTP server over TLS.
#include "support/WindowTestSupport.h"

#include "app/AppServices.h"
#include "app/CrashHandler.h"
#include "app/CrashReport.h"
#include "app/SharedGlobals.h"
#include "app/wndCrashQuit.h"
#include "app/wndCrashReporter.h"
#include "framework/Exceptions.h"
#include "framework/net/HTTPSocketVRX.h"
#include "settings/Preferences.h"
#include "support/TestSupport.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/shell/MenuCommands.h"

#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSslCertificate>
#include <QTabWidget>
#include <QUuid>
#include <algorithm>

using namespace qv;
using qv::test::FixtureValue;
using qv::test::RunUntil;
using qv::test::WhenModalShows;

// Global (exported) so that its name shows in a recorded stack.
[[noreturn]] void CrashTestThrowNil();
// The throw sits in its own function so that the stack recorded with the exception has a frame for
// it; FromExceptions looks for "CrashTestThrowNil() + 0x" in that stack.
void CrashTestThrowNil() { throw NilObjectException(QStringLiteral("the list is gone"), 42); }

namespace
{

// ---------------------------------------------------------------- crash log

TEST(CrashLog, Lines)
{
    // Each case pairs a CrashInfo, given in the order class name, stack lines, message, error
    // number, with the exact log text expected; what names the case in the failure output.
    struct Case {
        const char* what;
        CrashInfo info;
        const char* expected;
    } cases[] = {
        { "full", { "qv::NilObjectException", { "a + 0x1 (m)", "b + 0x2 (m)" }, "gone", 7 },
            "Error Type: qv::NilObjectException\na + 0x1 (m)\nb + 0x2 (m)\n\ngone\nError Number: 7" },
        { "empty message: no blank line before the number", { "X", { "a" }, "", 0 },
            "Error Type: X\na\nError Number: 0" },
        { "empty stack: empty second line", { "X", {}, "m", 1 }, "Error Type: X\n\n\nm\nError Number: 1" },
        { "empty stack and message", { "X", {}, "", -12 }, "Error Type: X\n\nError Number: -12" },
        { "message line breaks kept", { "X", { "a" }, "one\ntwo", 2 },
            "Error Type: X\na\n\none\ntwo\nError Number: 2" },
    };
    // The cases pin the layout: an "Error Type:" line, then the stack lines (one empty line if
    // there are none), then a blank line and the message only when the message is non-empty, then
    // "Error Number:". For example, an empty stack with message "m" gives "Error Type: X", an
    // empty stack line, a blank line and "m", so three newlines in a row.
    for (const Case& c : cases)
        EXPECT_EQ(CrashLogText(c.info).toStdString(), c.expected) << c.what;
}

TEST(CrashLog, FromExceptions)
{
    // The fallback is the stack that a catching site would pass in; the checks below show it is
    // used only when the exception brings no stack of its own.
    const QStringList fallback { QStringLiteral("caught here") };
    std::exception_ptr nil;
    try {
        CrashTestThrowNil();
    } catch (...) {
        // current_exception keeps the thrown NilObjectException itself, together with whatever it
        // recorded when it was built, so CrashInfoFromException can read its fields.
        nil = std::current_exception();
    }
    const CrashInfo a = CrashInfoFromException(nil, fallback);
    EXPECT_EQ(a.ClassName, "qv::NilObjectException");
    EXPECT_EQ(a.Message, "the list is gone");
    EXPECT_EQ(a.ErrorNumber, 42);
    ASSERT_FALSE(a.Stack.isEmpty()); // recorded where it was made, not the fallback
    EXPECT_NE(a.Stack, fallback);
    // Only the symbol and offset prefix is matched, because the offset value depends on the build.
    EXPECT_TRUE(a.Stack.join('\n').contains("CrashTestThrowNil() + 0x")) << a.Stack.join('\n').toStdString();

    // A standard exception carries no recorded stack, so the fallback list is used as is, and
    // what() becomes the message.
    const CrashInfo b = CrashInfoFromException(std::make_exception_ptr(std::out_of_range("index 9")), fallback);
    EXPECT_EQ(b.ClassName, "std::out_of_range");
    EXPECT_EQ(b.Message, "index 9");
    EXPECT_EQ(b.Stack, fallback);

    // A thrown value that is not an exception class still gets a type name ("int"), with an empty
    // message and error number 0.
    const CrashInfo c = CrashInfoFromException(std::make_exception_ptr(17), fallback);
    EXPECT_EQ(c.ClassName, "int");
    EXPECT_TRUE(c.Message.isEmpty());
    EXPECT_EQ(c.ErrorNumber, 0);
}

// ------------------------------------------------------------- the request

// The query's fields in order, each value decoded.
QList<QPair<QString, QString>> queryFields(const QString& query)
{
    // Splits the query on every '&' and then at the first '=' of each part, so it is only correct
    // when RequestURL has percent-encoded each '&' and '=' that occurs inside a value.
    QList<QPair<QString, QString>> out;
    for (const QString& part : query.split(u'&')) {
        const qsizetype eq = part.indexOf(u'=');
        // toLatin1 does not lose anything here, since the URL has already been checked to be
        // printable ASCII; the decoded bytes are then read back as UTF-8.
        out.append({ part.left(eq), QString::fromUtf8(QByteArray::fromPercentEncoding(part.mid(eq + 1).toLatin1())) });
    }
    return out;
}

TEST(CrashReportRequest, EightFieldsSurviveAnyText)
{
    // The values hold '&', '=', '?', '+', "%20", a newline, a CRLF, a space and a non-ASCII
    // letter, so that any encoding gap shows up in the decoded comparison.
    CrashReport::Fields f;
    f.appVersion = "1.2.3";
    f.sysVersion = "debian 12";
    f.name = "A & B = C?";
    // An empty email must still produce its own "email" field with an empty value, not be dropped.
    f.email = "";
    f.message = "line one\nline two +%20 é";
    f.crashLog = "Error Type: X\r\nframe&a=b?c d\nError Number: 3";
    const QString url = CrashReport::RequestURL("https://h.example", f);
    // RequestURL puts method=get and appname=Quillvane ahead of the caller's fields and appends
    // autocrashreporter.php to the server.
    ASSERT_TRUE(url.startsWith("https://h.example/autocrashreporter.php?method=get&appname=Quillvane&appversion="));
    // The bounds 32 and 127 are excluded, so a space or DEL left unencoded fails, as does any raw
    // control or non-ASCII character.
    for (QChar ch : url)
        EXPECT_TRUE(ch.unicode() > 32 && ch.unicode() < 127) << "raw character in URL";
    const auto fields = queryFields(url.mid(url.indexOf(u'?') + 1));
    const QList<QPair<QString, QString>> expected { { "method", "get" }, { "appname", "Quillvane" },
        { "appversion", "1.2.3" }, { "sysversion", "debian 12" }, { "name", f.name }, { "email", "" },
        { "message", f.message }, { "crashlog", f.crashLog } };
    // QList equality compares item by item, so this checks both the field order and each decoded
    // value.
    EXPECT_EQ(fields, expected);
}

TEST(CrashReportRequest, LogCutToItsEnd)
{
    const QString small = QString(100, u'x');
    // A log well under the limit passes through unchanged.
    EXPECT_EQ(CrashReport::LogForSending(small), small);
    // 3 bytes per character: the cut must not split one.
    const QString big = QStringLiteral("HEAD") + QString(10000, QChar(0x20AC)) + QStringLiteral("TAIL");
    // The big log is 4 + 30000 + 4 UTF-8 bytes, far over the limit. The cut keeps the end, so
    // "TAIL" survives, and because whole 3-byte characters are dropped it can fall at most 2 bytes
    // short of kMaximumLogBytes, which is why the lower bound is limit minus 3.
    const QString sent = CrashReport::LogForSending(big);
    EXPECT_LE(sent.toUtf8().size(), CrashReport::kMaximumLogBytes);
    EXPECT_GT(sent.toUtf8().size(), CrashReport::kMaximumLogBytes - 3);
    EXPECT_TRUE(sent.endsWith("TAIL"));
    // A replacement character would mean a multi-byte sequence was split when the cut was
    // converted back to text.
    EXPECT_FALSE(sent.contains(QChar(QChar::ReplacementCharacter)));
}

TEST(CrashReportRequest, RepliesJudged)
{
    // Status and body are judged together: a 2xx status alone is not enough, and neither is the
    // word alone.
    struct Case {
        int status;
        const char* body;
        bool accepted;
    } cases[] = {
        { 200, "success", true },
        { 200, "SUCCESS", true },
        { 201, "Unsuccessful", false },
        { 200, "unsuccessful, then success", true },
        { 200, "Report submitted successfully", true },
        { 200, "result=success", true },
        { 200, "stored", false },
        { 200, "", false },
        { 500, "success", false },
        { 302, "success", false },
        { 404, "no success", false },
        { 299, "SuCcEsS!", true },
    };
    // In these cases only 200 to 299 counts, and the word is matched without regard to case.
    // "success" inside "Unsuccessful" is refused, while "successfully", "result=success" and
    // "SuCcEsS!" are accepted.
    for (const Case& c : cases)
        EXPECT_EQ(CrashReport::IsAccepted(c.status, c.body), c.accepted) << c.status << " " << c.body;

    // With an empty body the Result line is just "...". A 771-byte body is cut to its first 768
    // bytes and then "..." is appended.
    EXPECT_EQ(CrashReport::RefusedMessage(200, ""), "Report failed to be submitted!\n\nError Code: 200\nResult: ...");
    const QByteArray longBody = QByteArray(768, 'a') + "bbb";
    EXPECT_EQ(CrashReport::RefusedMessage(500, longBody),
        "Report failed to be submitted!\n\nError Code: 500\nResult: " + QString(768, u'a') + "...");
    // Socket failures have no body, so that message ends at the error code with no Result line.
    EXPECT_EQ(CrashReport::SocketErrorMessage(102, ""), "Report failed to be submitted!\n\nError Code: 102");
}

TEST(CrashReportRequest, ServerIsHttpsOnly)
{
    // The preference is only taken when it is an https URL with no query, and a trailing slash is
    // stripped; anything else falls back to kDefaultServer. An override from SetServer wins only
    // when it is https too; an http override is ignored and the preference is used.
    struct Case {
        const char* preference; // nullptr: not set
        const char* override_;
        const char* expected;
    } cases[] = {
        { nullptr, "", CrashReport::kDefaultServer },
        { "https://reports.example.test/prefix/", "", "https://reports.example.test/prefix" },
        { "http://reports.example.test", "", CrashReport::kDefaultServer },
        { "reports.example.test", "", CrashReport::kDefaultServer },
        { "https://reports.example.test/?a=b", "", CrashReport::kDefaultServer },
        { "https://reports.example.test", "https://other.example.test:8443", "https://other.example.test:8443" },
        { "https://reports.example.test", "http://other.example.test", "https://reports.example.test" },
    };
    for (const Case& c : cases) {
        // Every case starts with SetStore(nullptr) so that a preference set by the previous case
        // does not carry over; a null preference entry then means nothing is set.
        Preferences::SetStore(nullptr);
        if (c.preference)
            Preferences::SetCrashReportServer(QString::fromUtf8(c.preference));
        CrashReport::SetServer(QString::fromUtf8(c.override_));
        EXPECT_EQ(CrashReport::Server().toStdString(), c.expected) << (c.preference ? c.preference : "-");
    }
    // Puts the preference and the override back so that later tests reach the default server.
    Preferences::SetStore(nullptr);
    CrashReport::SetServer(QString());
}

// ------------------------------------------------- submitting to a server

struct LoggedRequest {
    QString scheme, method, path, query;
};

// The request the test server logged whose query holds marker.
std::optional<LoggedRequest> findRequest(const QString& marker)
{
    // The test server writes one JSON object per request, one per line; the first one whose query
    // holds the marker is returned.
    const QByteArray log = qv::test::ReadAll(FixtureValue("http", "request_log"));
    for (const QByteArray& line : log.split('\n')) {
        // The log ends with a newline, so split yields a trailing empty line, which is skipped.
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("query").toString().contains(marker))
            return LoggedRequest { o.value("scheme").toString(), o.value("method").toString(),
                o.value("path").toString(), o.value("query").toString() };
    }
    return std::nullopt;
}

// Each test gets a new reporter window and a fresh UUID marker, so its request can be picked out
// of the request log that all tests share.
class CrashReportSubmission : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        window_ = new wndCrashReporter();
        // Trusting the fixture CA on the window's own socket is what lets the TLS connections to
        // the test server succeed.
        window_->sktReport()->AddCACertificates(QSslCertificate::fromPath(FixtureValue("ca", "ca_cert")));
        // The log holds '&', '=' and '?' so that its encoding is checked end to end through the
        // real server.
        window_->txtCrashReport()->setPlainText(
            "Error Type: qv::NilObjectException\nf & g = h?\n\nmsg\nError Number: 1");
        window_->show();
    }
    void TearDown() override
    {
        // The window deletes itself once closed, and window_ is a QPointer, so after an accepted
        // report it is already null and there is nothing to close.
        if (window_)
            window_->close();
        RunUntil([this] { return window_.isNull(); });
        // Clears the per-test server override so that the next test does not inherit it.
        CrashReport::SetServer(QString());
    }
    void fill(const QString& name, const QString& email)
    {
        window_->txtName()->setText(name);
        window_->txtEMail()->setText(email);
        // The marker goes into the activity text, which is sent as the "message" field, so
        // findRequest can find this test's request.
        window_->txtActivity()->setPlainText("saving " + marker_ + "\nthen & = ?");
    }
    bool waitForMessage()
    {
        // Returns false if the MessageRecorder had still recorded nothing when RunUntil gave up.
        return RunUntil([this] { return !messages_.Messages().empty(); });
    }
    // Only the first message counts; an empty string means none was shown.
    QString message() const { return messages_.Messages().empty() ? QString() : messages_.Messages().front().message; }

    QString marker_;
    QPointer<wndCrashReporter> window_;
    qv::test::MessageRecorder messages_;
    ScopedServices services_;
};

TEST_F(CrashReportSubmission, AcceptedReportArrivesWholeAndClosesTheWindow)
{
    // The request path becomes "/echo/autocrashreporter.php", so the server's own path is kept and
    // the script name is appended to it.
    CrashReport::SetServer(FixtureValue("http", "tls_base_url") + "/echo");
    // The name puts the word "success" into the request; against the /echo endpoint, that word is
    // what lets the reply pass IsAccepted.
    fill("success tester", "tester@example.test");
    window_->btnSubmitReport()->click();
    // These are checked straight after the click, before any reply has been handled: the button is
    // off and the busy wheel is shown and spinning.
    EXPECT_FALSE(window_->btnSubmitReport()->isEnabled());
    EXPECT_TRUE(window_->arwBusy()->isVisible());
    EXPECT_TRUE(window_->arwBusy()->IsSpinning());
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(message(), "Report submitted successfully!");
    // An accepted report closes the window by itself, so the QPointer turns null.
    EXPECT_TRUE(RunUntil([this] { return window_.isNull(); }));

    const auto req = findRequest(marker_);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->scheme, "https");
    EXPECT_EQ(req->method, "GET");
    EXPECT_EQ(req->path, "/echo/autocrashreporter.php");
    const auto fields = queryFields(req->query);
    // Exactly eight fields, in a fixed order; appversion is only checked by name, not by value.
    ASSERT_EQ(fields.size(), 8);
    const char* keys[] = { "method", "appname", "appversion", "sysversion", "name", "email", "message", "crashlog" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fields[i].first, keys[i]);
    EXPECT_EQ(fields[0].second, "get");
    EXPECT_EQ(fields[1].second, "Quillvane");
    EXPECT_EQ(fields[3].second, CrashReport::SystemVersionText());
    EXPECT_EQ(fields[4].second, "success tester");
    EXPECT_EQ(fields[5].second, "tester@example.test");
    EXPECT_EQ(fields[6].second, "saving " + marker_ + "\nthen & = ?");
    EXPECT_EQ(fields[7].second, "Error Type: qv::NilObjectException\nf & g = h?\n\nmsg\nError Number: 1");
}

TEST_F(CrashReportSubmission, ServerErrorShowsItsCodeAndKeepsTheWindow)
{
    // This endpoint answers with status 500, and its body starts with "status 500", as the message
    // check shows.
    CrashReport::SetServer(FixtureValue("http", "tls_base_url") + "/status/500/" + marker_);
    fill("n", "e@example.test");
    window_->btnSubmitReport()->click();
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(message().startsWith("Report failed to be submitted!\n\nError Code: 500\nResult: status 500"))
        << message().toStdString();
    EXPECT_TRUE(message().endsWith("..."));
    // A refused report keeps the window and gives back the button and hidden wheel, so the user
    // can try again.
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->btnSubmitReport()->isEnabled());
    EXPECT_FALSE(window_->arwBusy()->isVisible());
    // The request did reach the server; only the reply was refused.
    EXPECT_TRUE(findRequest(marker_));
}

TEST_F(CrashReportSubmission, OkStatusWithoutTheWordIsRefused)
{
    // Status 200 with a body that lacks the word: the body repeats "0123456789abcdef", and 63
    // repeats (1008 bytes) are cut to the 768 bytes that the message keeps.
    CrashReport::SetServer(FixtureValue("http", "tls_base_url") + "/bytes/1000/" + marker_);
    fill("n", "e@example.test");
    window_->btnSubmitReport()->click();
    ASSERT_TRUE(waitForMessage());
    const QString expectedResult = QString::fromLatin1(QByteArray("0123456789abcdef").repeated(63).left(768));
    EXPECT_EQ(message(), "Report failed to be submitted!\n\nError Code: 200\nResult: " + expectedResult + "...");
    EXPECT_FALSE(window_.isNull());
}

TEST_F(CrashReportSubmission, UntrustedServerIsRefused)
{
    // This server's certificate is not trusted by the window's socket, so the failure is reported
    // with kTlsError as the error code.
    CrashReport::SetServer(FixtureValue("http", "untrusted_base_url") + "/echo/" + marker_);
    fill("success", "e@example.test");
    window_->btnSubmitReport()->click();
    ASSERT_TRUE(waitForMessage());
    EXPECT_TRUE(message().startsWith(
        "Report failed to be submitted!\n\nError Code: " + QString::number(HTTPSocketVRX::kTlsError)))
        << message().toStdString();
    EXPECT_FALSE(window_.isNull());
    EXPECT_TRUE(window_->btnSubmitReport()->isEnabled());
    EXPECT_FALSE(window_->arwBusy()->isVisible());
    EXPECT_FALSE(findRequest(marker_)); // nothing reached the server
}

TEST_F(CrashReportSubmission, EmptyAddressAnsweredNoSendsNothing)
{
    QStringList asked;
    // Answering No leaves the window as it was: no connection, button still on, wheel hidden and
    // no message.
    Services().AskYesNoStop = [&asked](const QString& q) {
        asked << q;
        return false;
    };
    CrashReport::SetServer(FixtureValue("http", "tls_base_url") + "/echo/" + marker_);
    fill("n", "");
    window_->btnSubmitReport()->click();
    // The question comes once, synchronously inside the click, before anything is sent.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("You have not specified an e-mail address. Are you sure you wish to still "
                                    "submit this bug report?\n\nIf we cannot reproduce"));
    EXPECT_TRUE(window_->btnSubmitReport()->isEnabled());
    EXPECT_FALSE(window_->arwBusy()->isVisible());
    EXPECT_FALSE(window_->sktReport()->IsConnected());
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(CrashReportSubmission, EmptyAddressAnsweredYesSendsAnEmptyField)
{
    int asked = 0;
    // Answering Yes goes on with the send, and the email field is sent empty rather than left out.
    Services().AskYesNoStop = [&asked](const QString&) {
        ++asked;
        return true;
    };
    CrashReport::SetServer(FixtureValue("http", "tls_base_url") + "/echo");
    fill("success", "");
    window_->btnSubmitReport()->click();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(waitForMessage());
    const auto req = findRequest(marker_);
    ASSERT_TRUE(req);
    // The empty value sits between its neighbours in the fixed field order.
    EXPECT_TRUE(req->query.contains("&email=&message=")) << req->query.toStdString();
}

TEST_F(CrashReportSubmission, DismissWhileSendingShowsNothingAfterwards)
{
    CrashReport::SetServer(FixtureValue("http", "tls_base_url") + "/hang/" + marker_);
    fill("n", "e@example.test");
    window_->btnSubmitReport()->click();
    // Waiting until the server has logged the request makes sure that Dismiss is pressed while the
    // send is still under way.
    ASSERT_TRUE(RunUntil([this] { return findRequest(marker_).has_value(); }));
    window_->btnQuit()->click();
    EXPECT_TRUE(RunUntil([this] { return window_.isNull(); }));
    // A reply or error arriving after the dismissal must not show any message.
    EXPECT_TRUE(messages_.Messages().empty());
}

// ------------------------------------------------------------ the windows

TEST(CrashReporterWindow, Layout)
{
    auto* w = new wndCrashReporter();
    // The guard turns null when Escape makes the window delete itself.
    QPointer<wndCrashReporter> guard(w);
    EXPECT_EQ(w->windowTitle(), "Crash Reporter");
    // The width is fixed; the height may grow by up to 40 pixels.
    EXPECT_EQ(w->centralWidget()->width(), 458);
    EXPECT_GE(w->centralWidget()->height(), 426);
    EXPECT_LE(w->centralWidget()->height(), 426 + 40); // grown only by what the fonts need
    EXPECT_EQ(w->txtActivity()->height(), 70);
    EXPECT_EQ(w->txtCrashReport()->height(), 220);
    EXPECT_EQ(w->tabCrashReporter()->count(), 2);
    EXPECT_EQ(w->tabCrashReporter()->tabText(0), "Your Details");
    EXPECT_EQ(w->tabCrashReporter()->tabText(1), "Crash Report");
    EXPECT_EQ(w->tabCrashReporter()->currentIndex(), 0);
    EXPECT_EQ(w->lblSmallBoldInfo(0)->text(), "Name");
    EXPECT_EQ(w->lblSmallBoldInfo(1)->text(), "E-Mail Address");
    EXPECT_EQ(w->lblSmallBoldInfo(2)->text(), "What were you doing when this error occurred?");
    EXPECT_EQ(w->btnQuit()->text(), "Dismiss");
    EXPECT_EQ(w->btnSubmitReport()->text(), "Submit Report");
    // Both socket timeouts are 60 seconds.
    EXPECT_EQ(w->sktReport()->ReadTimeoutMs, 60000);
    EXPECT_EQ(w->sktReport()->ConnectTimeoutMs, 60000);
    EXPECT_TRUE(w->txtCrashReport()->isReadOnly());
    EXPECT_FALSE(w->txtActivity()->isReadOnly());
    EXPECT_TRUE(w->txtName()->text().isEmpty());
    // isVisibleTo checks the wheel against the window, so it is valid before show() is called.
    EXPECT_FALSE(w->arwBusy()->isVisibleTo(w));
    // Keep Open-style placement: Dismiss on the left, Submit Report on the right.
    EXPECT_LT(w->btnQuit()->x(), w->btnSubmitReport()->x());
    // File > Close closes it; the log answers Select All but cannot be edited.
    EXPECT_TRUE(HasMenuHandler(w, "FileClose"));
    EXPECT_TRUE(HasMenuHandler(w->txtCrashReport(), "EditSelectAll"));
    // The name field answers Redo while the activity field does not, even though both take text.
    EXPECT_TRUE(HasMenuHandler(w->txtName(), "EditRedo"));
    EXPECT_FALSE(HasMenuHandler(w->txtActivity(), "EditRedo"));
    w->show();
    // No text clipped: every label is at least as tall as its text needs.
    for (QLabel* l : w->findChildren<QLabel*>()) {
        // A word-wrapped label needs its height for the width it actually got; other labels need
        // their size hint height.
        const int needed = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
        EXPECT_GE(l->height(), needed) << l->objectName().toStdString();
    }
    // Return presses nothing; Escape closes like Dismiss.
    const auto press = [](QWidget* target, int key) {
        // sendEvent delivers the key press and release synchronously to the field, just as typed
        // keys reach it.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    };
    press(w->txtName(), Qt::Key_Return);
    // Return must not trigger either button.
    EXPECT_TRUE(w->isVisible());
    press(w->txtName(), Qt::Key_Escape);
    // Escape acts like Dismiss: the window closes and is deleted.
    EXPECT_TRUE(RunUntil([&] { return guard.isNull(); }));
}

TEST(CrashQuitWindow, ChoiceByButton)
{
    // The Closing signal carries the choice: Force Quit gives 1, Keep Open gives 0, and closing
    // without either button also gives 0.
    struct Case {
        const char* button;
        int choice;
    } cases[] = { { "btnForceQuit", 1 }, { "btnKeepOpen", 0 }, { nullptr, 0 } };
    for (const Case& c : cases) {
        auto* w = new wndCrashQuit();
        EXPECT_EQ(w->centralWidget()->width(), 475);
        EXPECT_EQ(w->btnForceQuit()->text(), "Force Quit");
        EXPECT_EQ(w->btnKeepOpen()->text(), "Keep Open");
        EXPECT_LT(w->btnKeepOpen()->x(), w->btnForceQuit()->x());
        int reported = -1;
        QObject::connect(w, &wndCrashQuit::Closing, [&reported](int choice) { reported = choice; });
        // The action is registered before ShowModal, and it runs once the modal window is up.
        WhenModalShows<wndCrashQuit>([&c](wndCrashQuit* q) {
            if (c.button)
                q->findChild<QPushButton*>(c.button)->click();
            else
                q->close(); // neither button
        });
        w->ShowModal();
        // ShowModal has returned by this point, so Closing has already fired with the choice.
        EXPECT_EQ(reported, c.choice) << (c.button ? c.button : "closed");
    }
}

// ---------------------------------------------------------- crash handler

class CrashHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // bHandlingCrash is global, so it is reset both before and after each test; otherwise one
        // failed test would make the handler decline crashes in the next.
        SharedGlobals::bHandlingCrash = false;
        // Replacing QuitImmediately with a counter lets Force Quit be counted without ending the
        // test process.
        Services().QuitImmediately = [this] { ++quits_; };
    }
    void TearDown() override { SharedGlobals::bHandlingCrash = false; }
    ScopedServices services_;
    int quits_ = 0;
};

TEST_F(CrashHandler, ReportWindowThenQuestion)
{
    struct Case {
        const char* answer;
        int quits;
    } cases[] = { { "btnKeepOpen", 0 }, { "btnForceQuit", 1 }, { nullptr, 0 } };
    for (const Case& c : cases) {
        quits_ = 0;
        QString shownLog;
        bool handlingSeen = false;
        // The reporter shows first, with the log and with bHandlingCrash set. Dismiss then brings
        // up the quit question, whose answer decides whether QuitImmediately is called.
        WhenModalShows<wndCrashReporter>([&](wndCrashReporter* r) {
            shownLog = r->txtCrashReport()->toPlainText();
            handlingSeen = SharedGlobals::bHandlingCrash;
            WhenModalShows<wndCrashQuit>([&c](wndCrashQuit* q) {
                if (c.answer)
                    q->findChild<QPushButton*>(c.answer)->click();
                else
                    q->close();
            });
            r->btnQuit()->click(); // Dismiss, nothing sent
        });
        // By the time this returns, both windows have been handled and closed.
        const bool handled
            = SharedGlobals::HandleUnhandledException(CrashInfo { "qv::IOException", { "f1" }, "disk", 5 });
        EXPECT_TRUE(handled);
        EXPECT_TRUE(handlingSeen);
        EXPECT_EQ(shownLog, "Error Type: qv::IOException\nf1\n\ndisk\nError Number: 5");
        EXPECT_EQ(quits_, c.quits) << (c.answer ? c.answer : "closed");
        // The flag is cleared whatever the answer was, so later crashes can be handled.
        EXPECT_FALSE(SharedGlobals::bHandlingCrash);
    }
}

TEST_F(CrashHandler, SecondExceptionWhileReporterIsOpenIsDeclined)
{
    int reporters = 0;
    bool secondResult = true;
    WhenModalShows<wndCrashReporter>([&](wndCrashReporter* r) {
        ++reporters;
        // A crash during an open report is declined: the call returns false and no second reporter
        // opens.
        secondResult = SharedGlobals::HandleUnhandledException(
            std::make_exception_ptr(OutOfBoundsException(QStringLiteral("second"))));
        const QWidgetList tops = QApplication::topLevelWidgets();
        // The open reporter r is itself a top-level widget, so the minus one leaves only any extra
        // reporter windows in the count.
        reporters += static_cast<int>(std::count_if(tops.begin(), tops.end(), [](QWidget* w) {
            return qobject_cast<wndCrashReporter*>(w) != nullptr;
        })) - 1;
        WhenModalShows<wndCrashQuit>([](wndCrashQuit* q) { q->btnKeepOpen()->click(); });
        r->btnQuit()->click();
    });
    // The first crash is handled even though a second one was declined during it.
    EXPECT_TRUE(SharedGlobals::HandleUnhandledException(CrashInfo { "X", {}, "", 0 }));
    EXPECT_FALSE(secondResult);
    EXPECT_EQ(reporters, 1);

    // After Keep Open a new crash gets a fresh pair of windows and its own log.
    QString log;
    WhenModalShows<wndCrashReporter>([&](wndCrashReporter* r) {
        log = r->txtCrashReport()->toPlainText();
        WhenModalShows<wndCrashQuit>([](wndCrashQuit* q) { q->btnKeepOpen()->click(); });
        r->close();
    });
    // After Keep Open the flag is clear, so this crash gets its own windows; with an empty message
    // its log has no blank line before the number.
    EXPECT_TRUE(SharedGlobals::HandleUnhandledException(CrashInfo { "Y", { "s" }, "", 3 }));
    EXPECT_EQ(log, "Error Type: Y\ns\nError Number: 3");
}

} // namespace
