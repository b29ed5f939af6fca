// The mailbox checker reading a dovecot mailbox of 2,000 real-looking
// bounces, unsubscribe requests and replies (5-50 KB each) against a
// 100,000-contact global list, flagging the contacts and deleting the
// messages whose contact is in the list, side by side with a python3 script
// doing the same retrieval, parsing and address matching with poplib and
// email. Also reports how long the event loop waited during our check (the
// longest wait and the 99th percentile), the first check of the program
// apart from later ones.
//
// Starts its own dovecot (tests/fixtures/fixturectl.py, as root) and runs
// under the offscreen platform with a private home.
#include "framework/MessageBox.h"
#include "framework/net/POP3SecureSocket.h"
#include "lists/InstallListEditors.h"
#include "lists/ListEditorWindow.h"
#include "lists/wndContactListEditor.h"
#include "mailbox/InstallMailboxChecker.h"
#include "mailbox/MessageCandidate.h"
#include "mailbox/wndMailboxViewer.h"
#include "model/SystemPreferences.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/controls/TextFieldUndo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace
{

// QV_BENCH_MESSAGES and QV_BENCH_RUNS make a smaller run (for profiling).
const int kMessages
    = qEnvironmentVariableIsSet("QV_BENCH_MESSAGES") ? qEnvironmentVariableIntValue("QV_BENCH_MESSAGES") : 2000;
constexpr int kContacts = 100000;

QString Fixturectl() { return QStringLiteral(QV_BENCH_DIR "/../tests/fixtures/fixturectl.py"); }

QMap<QString, QString> ReadEnv(const QString& path)
{
    QMap<QString, QString> values;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const qsizetype eq = line.indexOf('='); eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    return values;
}

bool Fixture(const char* verb, const char* name, const QString& dir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/python3"),
        { Fixturectl(), QString::fromLatin1(verb), QString::fromLatin1(name), dir });
    return p.waitForFinished(120000) && p.exitCode() == 0;
}

QString Contact(int i) { return QStringLiteral("reader%1@example%2.test").arg(i).arg(i % 50); }

// The address of the list's contact i: a twentieth of the contacts repeat
// an earlier contact's address in other letter case (the check flags every
// contact with a matched address).
QString ListedAddress(int i)
{
    if (i % 20 != 19)
        return Contact(i);
    return Contact(i / 2)
        .replace(QStringLiteral("reader"), QStringLiteral("Reader"))
        .replace(QStringLiteral("example"), QStringLiteral("EXAMPLE"));
}

// Quoted newsletter text of about size bytes.
QByteArray Filler(QRandomGenerator& random, int size, const QByteArray& prefix)
{
    static const char* words[] = { "news", "offer", "monthly", "update", "product", "garden", "recipe", "travel",
        "season", "price", "member", "report", "community", "weekend", "event" };
    QByteArray text;
    while (text.size() < size) {
        QByteArray line = prefix;
        while (line.size() < 72)
            line += QByteArray(words[random.bounded(15)]) + ' ';
        text += line.trimmed() + "\r\n";
    }
    return text;
}

std::vector<QByteArray> MakeMessages()
{
    QRandomGenerator random(20261213);
    std::vector<QByteArray> messages;
    for (int n = 0; n < kMessages; ++n) {
        const int size = 5000 + random.bounded(45000);
        const int who = random.bounded(kContacts + kContacts / 10); // a tenth are not listed
        const QByteArray address = Contact(who).toUtf8();
        const int kind = random.bounded(10);
        QByteArray m;
        if (kind < 4) {
            // A postfix bounce with the returned message.
            const QByteArray boundary = "B" + QByteArray::number(n) + ".1797147568/mail.example.test";
            m = "Return-Path: <>\r\nFrom: Mail Delivery System <MAILER-DAEMON@mail.example.test>\r\n"
                "Subject: Undelivered Mail Returned to Sender\r\nTo: news@example.test\r\nMIME-Version: 1.0\r\n"
                "Content-Type: multipart/report; report-type=delivery-status;\r\n\tboundary=\""
                + boundary + "\"\r\n\r\nThis is a MIME-encapsulated message.\r\n\r\n--" + boundary
                + "\r\nContent-Description: Notification\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                  "This is the mail system at host mail.example.test.\r\n\r\nI'm sorry to have to inform you that "
                  "your message could not\r\nbe delivered to one or more recipients. It's attached below.\r\n\r\n<"
                + address + ">: host mx.example.test said: 550 5.1.1 unknown user\r\n\r\n--" + boundary
                + "\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mail.example.test\r\n\r\n"
                  "Final-Recipient: rfc822; "
                + address + "\r\nAction: failed\r\nStatus: 5.1.1\r\n\r\n--" + boundary
                + "\r\nContent-Type: message/rfc822\r\n\r\nFrom: Newsletter <news@example.test>\r\nTo: " + address
                + "\r\nSubject: Monthly news\r\n\r\n";
            m += Filler(random, size - static_cast<int>(m.size()), "");
            m += "\r\n--" + boundary + "--\r\n";
        } else if (kind < 6) {
            // A reply asking to be taken off the list, quoting the mailing.
            m = "From: Reader <" + address
                + ">\r\nTo: news@example.test\r\nSubject: Re: Monthly news\r\n"
                  "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease unsubscribe me.\r\n\r\n"
                  "On Sunday, Newsletter <news@example.test> wrote:\r\n";
            m += Filler(random, size - static_cast<int>(m.size()), "> ");
        } else {
            // An ordinary reply, plain and HTML.
            m = "From: Reader <" + address
                + ">\r\nTo: news@example.test\r\nSubject: Re: Monthly news\r\n"
                  "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=alt\r\n\r\n--alt\r\n"
                  "Content-Type: text/plain; charset=utf-8\r\n\r\nThanks, lovely issue this month.\r\n";
            const QByteArray text = Filler(random, (size - static_cast<int>(m.size())) / 2, "> ");
            m += text + "--alt\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Thanks, lovely issue.</p><pre>"
                + text + "</pre>\r\n--alt--\r\n";
        }
        messages.push_back(m);
    }
    return messages;
}

void MakeMailbox(const QString& homeRoot, const QString& user, const std::vector<QByteArray>& messages)
{
    const QString home = homeRoot + "/" + user;
    const QString maildir = home + "/Maildir";
    QDir(home).removeRecursively();
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString& d : { home, maildir, maildir + "/new", maildir + "/cur", maildir + "/tmp" }) {
        QDir().mkpath(d);
        QFile::setPermissions(d, all);
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        QFile f(QStringLiteral("%1/new/%2.m%3.localhost").arg(maildir).arg(1800000000 + i).arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(messages[i]);
        f.setPermissions(all);
    }
}

// Times the handling of each event the application delivers (outside
// nested event loops): the longest one, and with QV_BENCH_TRACE_MS set, each
// that took longer than that many milliseconds, printed with what received
// it and when (for finding what holds the window).
class EventTimingApp : public QApplication
{
public:
    using QApplication::QApplication;

    void Start(const QElapsedTimer* clock)
    {
        clock_ = clock;
        longest_ = 0;
        longestWhat_.clear();
    }
    double Longest() const { return longest_; }
    const QString& LongestWhat() const { return longestWhat_; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ > 0 || !clock_)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const int type = event->type();
        const QString what = QString::fromLatin1(receiver->metaObject()->className());
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms > longest_) {
            longest_ = ms;
            longestWhat_ = QStringLiteral("event %1 to %2").arg(type).arg(what);
        }
        if (trace_ > 0 && ms > trace_)
            std::fprintf(stderr, "event %d to %s: %.1f ms, ended at %.3f s\n", type, qPrintable(what), ms,
                clock_->nsecsElapsed() / 1e9);
        return result;
    }

private:
    const QElapsedTimer* clock_ = nullptr;
    int depth_ = 0;
    double longest_ = 0;
    QString longestWhat_;
    const double trace_ = qEnvironmentVariableIntValue("QV_BENCH_TRACE_MS");
};

struct OurResult {
    double seconds = 0;
    // Up to the last deletion: the mailbox session without keeping the
    // statuses in the settings file.
    double sessionSeconds = 0;
    double longestWaitMs = 0;
    double p99WaitMs = 0;
    double longestEventMs = 0;
    int deleted = -1;
};

OurResult RunOurs(const QMap<QString, QString>& pop3, const QString& caFile, const QString& user)
{
    using namespace qv;
    OurResult result;
    modGlobals::OpenGlobalListEditor(true, modGlobals::GlobalContactLists.front()->UniqueID);
    wndContactListEditor* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<wndContactListEditor*>(w); e && !e->bClosedForSure)
            editor = e;
    if (!editor)
        return result;
    // The check starts once the editor shows every contact (it fills its
    // rows in the background as it opens).
    while (editor->IsLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    wndMailboxViewer* w = wndMailboxViewer::OpenFor(editor);
    w->sktPOP3()->AddCACertificates(QSslCertificate::fromPath(caFile));
    w->txtUsername()->setText(user);
    w->txtPassword()->setText(pop3.value("password"));
    w->txtServer()->setText(pop3.value("host"));
    w->txtPort()->setText(pop3.value("tls_port"));
    w->popSSLMode()->setCurrentIndex(4);
    w->chkFlagBouncedRecipsInList()->setChecked(true);
    w->chkFlagUnsubRecipientsInList()->setChecked(true);
    w->chkRemoveBounceMsgs()->setChecked(true);
    w->chkRemoveBounceOnlyIfExist()->setChecked(true);
    w->chkRemoveUnsubMsgs()->setChecked(true);
    w->chkRemoveUnsubsOnlyIfExist()->setChecked(true);

    QString shown;
    MessageBoxSink previous = SetMessageBoxSink([&](const MessageBoxRequest& r) {
        if (r.message.endsWith(QStringLiteral("message(s) deleted.")))
            shown = r.message;
    });
    // A timer that should fire every 10 ms: each gap between two ticks is
    // how long the event loop was held (10 ms when it was free); the
    // longest and the 99th percentile tell how responsive the window was.
    // The first tick after the check counts too: it measures the hold of
    // the check's last step (keeping the statuses in the settings file).
    QElapsedTimer gap;
    std::vector<double> gaps;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QElapsedTimer clock;
    QString longHolds; // those over 30 ms, with when they ended
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double waited = gap.nsecsElapsed() / 1e6;
        gaps.push_back(waited);
        if (waited > 30)
            longHolds
                += QStringLiteral(" %1 ms at %2 s,").arg(waited, 0, 'f', 0).arg(clock.nsecsElapsed() / 1e9, 0, 'f', 2);
        gap.restart();
    });
    double firstMessage = 0, lastMessage = 0, deletedAt = 0;
    QObject::connect(w->sktPOP3(), &POP3SecureSocket::MessageReceived, [&] {
        lastMessage = clock.nsecsElapsed() / 1e9;
        if (firstMessage == 0)
            firstMessage = lastMessage;
    });
    QObject::connect(w->sktPOP3(), &POP3SecureSocket::MessageDeleted, [&] { deletedAt = clock.nsecsElapsed() / 1e9; });
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    clock.start();
    gap.start();
    ticker.start();
    EventTimingApp* timing = static_cast<EventTimingApp*>(QCoreApplication::instance());
    timing->Start(&clock);
    w->btnCheck()->click();
    while (!(w->btnCheck()->isEnabled() && w->tabMailboxViewer()->isEnabled()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double checkEnded = clock.nsecsElapsed() / 1e9;
    // The statuses are in the settings file once its write (in the
    // background) has ended; the event loop keeps turning meanwhile.
    while (modGlobals::ProgramSettingsWriteBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    result.seconds = clock.nsecsElapsed() / 1e9;
    for (const size_t seen = gaps.size(); gaps.size() == seen;)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ticker.stop();
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    auto cpu = [](const rusage& r) {
        return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    result.sessionSeconds = deletedAt > 0 ? deletedAt : lastMessage;
    std::sort(gaps.begin(), gaps.end());
    result.longestWaitMs = gaps.back();
    result.p99WaitMs = gaps[gaps.size() * 99 / 100];
    result.longestEventMs = timing->Longest();
    const QString longestEvent = timing->LongestWhat();
    timing->Start(nullptr);
    std::printf("    Quillvane: first message %.2f s, last %.2f s, last deletion %.2f s, check ended %.2f s, settings "
                "file written %.2f s; CPU %.2f s; event-loop waits: %zu, 99th percentile %.0f ms, longest %.0f ms; "
                "over 30 ms:%s; longest single event %.1f ms (%s)\n",
        firstMessage, lastMessage, deletedAt, checkEnded, result.seconds, cpu(after) - cpu(before), gaps.size(),
        result.p99WaitMs, result.longestWaitMs, longHolds.isEmpty() ? " none" : qPrintable(longHolds.chopped(1)),
        result.longestEventMs, qPrintable(longestEvent));
    SetMessageBoxSink(previous);
    // The closing message's last paragraph: "<n> message(s) deleted." (the
    // summary of what was read and marked comes before it).
    const QRegularExpressionMatch deletedLine
        = QRegularExpression(QStringLiteral("(?:^|\\n)(\\d+) message\\(s\\) deleted\\.$")).match(shown);
    result.deleted = deletedLine.hasMatch() ? deletedLine.captured(1).toInt() : -1;
    w->close();
    editor->setProperty("doNotSave", true);
    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

// The CPU side of the check alone, without the server: parsing each message,
// classifying it by the rules and finding its address, by step.
void ProfileParseAndMatch(const std::vector<QByteArray>& messages)
{
    using namespace qv;
    double parse = 0, classify = 0, address = 0;
    QElapsedTimer clock;
    int kinds[3] = {};
    for (const QByteArray& raw : messages) {
        clock.start();
        auto message = std::make_shared<const ReceivedMessage>(ReceivedMessage::Parse(raw));
        parse += clock.nsecsElapsed() / 1e9;
        clock.start();
        MessageCandidate candidate;
        candidate.SourceEMail = message;
        candidate.CheckStatus();
        classify += clock.nsecsElapsed() / 1e9;
        clock.start();
        candidate.MatchEMail = MessageCandidate::MatchAddressFor(*message, candidate.Type);
        address += clock.nsecsElapsed() / 1e9;
        ++kinds[candidate.Type];
    }
    std::printf("Parsing and matching alone: parse %.2f s, classify %.2f s, address %.2f s (%.2f ms a message); "
                "%d bounces, %d unsubscribe requests, %d others\n",
        parse, classify, address, (parse + classify + address) * 1000 / messages.size(), kinds[1], kinds[2], kinds[0]);
}

// The machine's load (the 1, 5 and 15 minute averages): the figures of a
// shared machine mean something only beside it.
QByteArray LoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("unknown");
}

struct PythonResult {
    double seconds = 0;
    int deleted = -1;
};

PythonResult RunPython(
    const QMap<QString, QString>& pop3, const QString& caFile, const QString& user, const QString& contactsFile)
{
    PythonResult result;
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(QV_BENCH_DIR "/mailbox_python_reference.py"), pop3.value("host"), pop3.value("tls_port"), user,
            pop3.value("password"), caFile, contactsFile });
    if (!p.waitForFinished(1800000) || p.exitCode() != 0)
        return result;
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.deleted = QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("deleted").toInt(-1);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(name, home.path().toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EventTimingApp app(argc, argv);
    using namespace qv;

    QTemporaryDir fixtures;
    if (!Fixture("start", "ca", fixtures.path()) || !Fixture("start", "pop3", fixtures.path())) {
        std::fprintf(stderr, "dovecot did not start (run as root with dovecot installed)\n");
        return 1;
    }
    const QMap<QString, QString> pop3 = ReadEnv(fixtures.filePath("pop3.env"));
    const QString caFile = ReadEnv(fixtures.filePath("ca.env")).value("ca_cert");

    // Messages come as the tests' own; the program's settings as at a first
    // start, with one global list of 100,000 contacts.
    SetMessageBoxSink([](const MessageBoxRequest&) {});
    modGlobals::LoadProgramSettings();
    InstallListEditors();
    InstallMailboxChecker();
    ContactListRef list = ContactList::Create();
    list->Name = QStringLiteral("Readers");
    list->UniqueID = modGlobals::NextContactListID();
    QFile contacts(home.filePath("contacts.txt"));
    if (!contacts.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < kContacts; ++i) {
        QVBContactRef c = QVBContact::Create();
        c->SetUniqueID(list->generateNewContactUID());
        c->SetEMailAddress(ListedAddress(i));
        c->SetStatus(u"OK");
        list->MyContacts().Append(c);
        contacts.write(ListedAddress(i).toUtf8() + '\n');
    }
    contacts.close();
    modGlobals::GlobalContactLists.push_back(list);

    const std::vector<QByteArray> messages = MakeMessages();
    qint64 bytes = 0;
    for (const QByteArray& m : messages)
        bytes += m.size();
    std::printf("Mailbox check: %d messages (%.1f MB) against %d contacts, flag and delete, TLS to dovecot\n",
        kMessages, bytes / 1e6, kContacts);
    // The first run is the program's first check and first settings save:
    // nothing before it parses a message or writes the settings file.
    // Each run checks ours and python's back to back, so the ratio of a run
    // compares the two under the same machine load; the verdict takes the
    // median run.
    std::vector<double> oursTimes, sessionTimes, pythonTimes, sessionRatios, fullRatios;
    std::vector<double> firstWaits, firstP99s, laterWaits, laterP99s;
    int oursDeleted = -1, pythonDeleted = -1;
    const int runs = qEnvironmentVariableIsSet("QV_BENCH_RUNS") ? qEnvironmentVariableIntValue("QV_BENCH_RUNS") : 3;
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < list->MyContacts().Count(); ++i)
            list->MyContacts()[i]->SetStatus(u"OK");
        const QString ourUser = QStringLiteral("bench-ours-%1").arg(run);
        MakeMailbox(pop3.value("home_root"), ourUser, messages);
        const OurResult ours = RunOurs(pop3, caFile, ourUser);
        const QString pyUser = QStringLiteral("bench-python-%1").arg(run);
        MakeMailbox(pop3.value("home_root"), pyUser, messages);
        const PythonResult python = RunPython(pop3, caFile, pyUser, contacts.fileName());
        std::printf("  run %d: Quillvane %.2f s (event-loop waits: 99th percentile %.0f ms, longest %.0f ms; %d "
                    "deleted), python3 %.2f s (%d deleted); load average %s\n",
            run + 1, ours.seconds, ours.p99WaitMs, ours.longestWaitMs, ours.deleted, python.seconds, python.deleted,
            LoadAverage().constData());
        if (ours.deleted < 0 || python.seconds <= 0) {
            std::fprintf(stderr, "a run failed\n");
            Fixture("stop", "pop3", fixtures.path());
            Fixture("stop", "ca", fixtures.path());
            return 1;
        }
        oursTimes.push_back(ours.seconds);
        sessionTimes.push_back(ours.sessionSeconds);
        pythonTimes.push_back(python.seconds);
        sessionRatios.push_back(python.seconds / ours.sessionSeconds);
        fullRatios.push_back(python.seconds / ours.seconds);
        (run == 0 ? firstWaits : laterWaits).push_back(ours.longestWaitMs);
        (run == 0 ? firstP99s : laterP99s).push_back(ours.p99WaitMs);
        oursDeleted = ours.deleted;
        pythonDeleted = python.deleted;
    }
    Fixture("stop", "pop3", fixtures.path());
    Fixture("stop", "ca", fixtures.path());

    // What a later writing of the settings file with the list costs (the
    // check keeps its flags that way at its end), without and with a mailbox password
    // to keep (no keyring here): the part on the user-interface thread (the
    // keyring and the snapshot), and the whole write.
    for (const bool withAccount : { false, true }) {
        modGlobals::MailBoxServer = withAccount ? QStringLiteral("127.0.0.1") : QString();
        QElapsedTimer save;
        save.start();
        modGlobals::SaveProgramSettingsInBackground();
        const double held = save.nsecsElapsed() / 1e9;
        modGlobals::FinishProgramSettingsWrites();
        std::printf("Writing the settings file with the list%s (%.1f MB): %.3f s on the user-interface thread, "
                    "%.2f s in all\n",
            withAccount ? " and a mailbox account" : "", QFileInfo(ProgramSettingsFile().NativePath()).size() / 1e6,
            held, save.nsecsElapsed() / 1e9);
    }
    ProfileParseAndMatch(messages);

    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double session = median(sessionTimes), full = median(oursTimes), python = median(pythonTimes);
    const double ratio = median(sessionRatios);
    std::printf(
        "median of %d runs: Quillvane %.2f s to the last deletion (%.0f messages/s), %.2f s with the statuses written "
        "to the settings file; python3 poplib+email %.2f s (%.0f messages/s)\n",
        runs, session, kMessages / session, full, python, kMessages / python);
    const double fullRatio = median(fullRatios);
    std::printf("speed-up (median of the runs) %.1fx to the last deletion, %.1fx with the statuses written to the "
                "settings file (target at least 3x): %s; deleted %d vs %d: %s\n",
        ratio, fullRatio, ratio >= 3 && fullRatio >= 3 ? "PASS" : "FAIL", oursDeleted, pythonDeleted,
        oursDeleted == pythonDeleted ? "same" : "DIFFER");
    // Responsive: no wait of the event loop over 50 ms in any run, the first
    // one (first check and first settings save of the program) included.
    const double laterLongest = laterWaits.empty() ? 0 : *std::max_element(laterWaits.begin(), laterWaits.end());
    std::printf("event-loop waits (target: none over 50 ms): first run longest %.0f ms, 99th percentile %.0f ms; "
                "later runs longest %.0f ms, 99th percentile (median) %.0f ms: %s\n",
        firstWaits.front(), firstP99s.front(), laterLongest, laterP99s.empty() ? 0.0 : median(laterP99s),
        std::max(firstWaits.front(), laterLongest) <= 50 ? "PASS" : "FAIL");
    return 0;
}
