/*
 * Keeps error trails inside the exception objects and runs a process-wide log of recent messages.
 * LogMessage masks secrets, writes the line to syslog and pushes it onto a bounded deque.
 * RecentMessages and ClearRecentMessages read or empty that deque, and all three use one mutex
 * held in a function-local static.
 */
#include "util/ErrorTrail.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <deque>
#include <exception>
#include <syslog.h>

namespace qv::ErrorTrail
{

namespace
{

const QString kLineEnd = QStringLiteral("\n");
const QString kMask = QStringLiteral("****");

struct RecentLog {
    QMutex mutex;
    std::deque<QString> messages; // newest first
    bool opened = false;
};

RecentLog& recentLog()
{
    // The log is built on the first call, and the language makes that construction thread-safe.
    static RecentLog log;
    return log;
}

} // namespace

void Reraise(RuntimeException* error, const QString& location)
{
    if (!error)
        throw NilObjectException(QStringLiteral("ErrorTrail.Reraise was given no exception"));
    // Example: the trail "Parse" with location "Load" becomes "Parse\nLoad". An empty trail gives
    // a leading line end before "Load".
    SetTrail(error, TrailOf(error) + kLineEnd + location);

    // Raise the object itself when it is the exception being handled; C++
    // can only rethrow the current exception without copying it.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (RuntimeException& handled) {
            // Identity decides here, not the exception's kind. The bare throw is used only when
            // error is the very object being handled; any other current exception is passed over,
            // and error is raised through its own Raise.
            if (&handled == error)
                throw;
        } catch (...) {
        }
    }
    error->Raise();
    Q_UNREACHABLE();
}

QString TrailOf(const RuntimeException* error) { return error ? error->Trail() : QString(); }

void SetTrail(RuntimeException* error, const QString& text)
{
    if (error)
        error->SetTrail(text);
}

QString MaskSecrets(const QString& message)
{
    // Compiled once; QRegularExpression is safe to use from several threads.
    static const QRegularExpression keyValue(
        QStringLiteral(
            R"((\b(?:[\w-]*pass(?:word|wd)?|pwd|secret|webids|token)\b\s*[=:]\s*)("[^"]*"|'[^']*'|[^\s&;,]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression xmlElement(
        QStringLiteral(R"((<[\w-]*(?:pass(?:word|wd)?|secret|webids)[\w-]*>)([^<]+)(</))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression passCommand(QStringLiteral(R"((\bPASS\s+)(\S+))"));
    static const QRegularExpression authCommand(QStringLiteral(R"((\bAUTH\s+[A-Z0-9_-]+\s+)(\S+))"));
    static const QRegularExpression urlPassword(
        QStringLiteral(R"((\b[a-zA-Z][a-zA-Z0-9+.-]*://[^\s/:@]*:)([^\s/@]+)(@))"));

    QString out = message;
    out.replace(xmlElement, QStringLiteral("\\1") + kMask + QStringLiteral("\\3"));
    out.replace(keyValue, QStringLiteral("\\1") + kMask);
    out.replace(passCommand, QStringLiteral("\\1") + kMask);
    out.replace(authCommand, QStringLiteral("\\1") + kMask);
    out.replace(urlPassword, QStringLiteral("\\1") + kMask + QStringLiteral("\\3"));
    return out;
}

void LogMessage(const QString& message)
{
    // Masking happens before the lock is taken, so the pattern work never holds up other threads.
    const QString masked = MaskSecrets(message);
    RecentLog& log = recentLog();
    QMutexLocker lock(&log.mutex);
    // The syslog connection is opened once, on the first message, under the same mutex.
    if (!log.opened) {
        openlog("Quillvane", LOG_PID, LOG_USER);
        log.opened = true;
    }
    // The message is data, never a format string.
    syslog(LOG_NOTICE, "%s", masked.toUtf8().constData());
    log.messages.push_front(masked);
    // Trimming from the back keeps the newest kMaxRecentIndex + 1 entries, which is 201.
    while (log.messages.size() > static_cast<size_t>(kMaxRecentIndex) + 1)
        log.messages.pop_back();
}

QStringList RecentMessages()
{
    RecentLog& log = recentLog();
    QMutexLocker lock(&log.mutex);
    // A copy is taken under the lock, so callers never see the deque change beneath them.
    return QStringList(log.messages.begin(), log.messages.end());
}

void ClearRecentMessages()
{
    RecentLog& log = recentLog();
    QMutexLocker lock(&log.mutex);
    log.messages.clear();
}

} // namespace qv::ErrorTrail
