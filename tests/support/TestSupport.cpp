/*
 * Test helpers. Most are guards that change one piece of process-wide state in their constructor
 * and put it back in their destructor: the message-box sink, environment variables, a mount, or a
 * folder's mode. The rest run child processes (a program, a forked save, this test program under
 * AddressSanitizer limits, python3's csv reader) or wait on the Qt event loop through RunUntil.
 * KillSaveMidWrite also uses RunUntil, to notice the save's first written bytes.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

MessageRecorder::MessageRecorder()
{
    previous_ = SetMessageBoxSink([this](const MessageBoxRequest& r) { messages_.push_back(r); });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageBoxSink(std::move(previous_));
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder)
    : path(QFile::encodeName(folder))
{
    // Only root may mount. The folder is bind-mounted onto itself, then that mount is remounted
    // read-only. mounted records the first step alone, so the destructor detaches the bind mount
    // even when the read-only remount failed and ok is false.
    if (::geteuid() == 0) {
        mounted = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
        ok = mounted && ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    } else {
        // 0500 leaves the owner able to read and list, but not to create, rename or delete
        // entries. The destructor sets 0700.
        ok = ::chmod(path.constData(), 0500) == 0;
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted)
        ::umount2(path.constData(), MNT_DETACH);
    else
        ::chmod(path.constData(), 0700);
}

SmallFileSystem::SmallFileSystem(const QString& folder, int kilobytes)
    : path(QFile::encodeName(folder))
{
    // For kilobytes 64 the options read "size=64k,mode=0700". Writes beyond that size then fail
    // for lack of space.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    ok = ::geteuid() == 0
        && ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (ok)
        ::umount2(path.constData(), MNT_DETACH);
}

TempHome::TempHome()
{
    const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"};
    for (const char* n : names) {
        savedNames_ << QString::fromLatin1(n);
        savedValues_ << qgetenv(n);
    }
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    QDir(dir_.path()).mkpath(QStringLiteral("cache"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache"))));
    qputenv("HOME", QFile::encodeName(dir_.path()));
    // With test mode off, QStandardPaths answers from the variables just set, so the program's
    // files land under the temporary folder.
    QStandardPaths::setTestModeEnabled(false);
}

TempHome::~TempHome()
{
    for (int i = 0; i < savedNames_.size(); ++i) {
        // qgetenv gives a null value for an unset variable, so such a variable is removed again
        // rather than left set to empty.
        if (savedValues_[i].isNull())
            qunsetenv(savedNames_[i].toLatin1().constData());
        else
            qputenv(savedNames_[i].toLatin1().constData(), savedValues_[i]);
    }
}

// wasSet_ is kept apart from saved_ so the destructor can tell an unset variable from one that was
// set to empty.
DataDirOverride::DataDirOverride(const QString& dir)
    : saved_(qgetenv("QV_DATA_DIR_OVERRIDE"))
    , wasSet_(qEnvironmentVariableIsSet("QV_DATA_DIR_OVERRIDE"))
{
    qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(dir));
}

DataDirOverride::~DataDirOverride()
{
    if (wasSet_)
        qputenv("QV_DATA_DIR_OVERRIDE", saved_);
    else
        qunsetenv("QV_DATA_DIR_OVERRIDE");
}

// With QV_TEST_SOURCE_DIR "/src", cleanPath turns "/src/tests/../resources" into "/src/resources".
QString SourceResources() { return QDir::cleanPath(SourceDir() + QStringLiteral("/../resources")); }

bool CopyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    // Only files are walked, so a folder with no file below it is not recreated. QFile::copy
    // refuses an existing target, and the first failure returns at once.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

QStringList KillSaveMidWrite(const std::function<void()>& save, const QString& tempFolder)
{
    const QStringList temporaries { QStringLiteral("VRXTemp-*") };
    // A temporary counts only once it holds a byte; an empty one may just have been created.
    auto written = [&] {
        const QFileInfoList files = QDir(tempFolder).entryInfoList(temporaries, QDir::Files);
        return std::any_of(files.begin(), files.end(), [](const QFileInfo& f) { return f.size() > 0; });
    };
    for (int attempt = 0; attempt < 20; ++attempt) {
        const pid_t child = ::fork();
        if (child < 0)
            return {};
        // The child never leaves this loop. It ends only by the SIGKILL below.
        if (child == 0) {
            for (;;)
                save();
        }
        // If nothing is written in the guard time, the child is killed anyway. waitpid reaps it
        // before the folder is checked.
        RunUntil(written);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QStringList left = QDir(tempFolder).entryList(temporaries, QDir::Files);
        if (!left.isEmpty())
            return left;
    }
    return {};
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

QString SourceDir()
{
    return qEnvironmentVariable("QV_TEST_SOURCE_DIR") + QStringLiteral("/tests");
}

QString FixtureValue(const QString& fixture, const QString& key)
{
    // Requiring "=" matches keys whole: key "PORT" takes "2525" from "PORT=2525" but skips
    // "PORTS=2". The first match wins.
    QFile f(qEnvironmentVariable("QV_FIXTURE_DIR") + u'/' + fixture + QStringLiteral(".env"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return QString();
}

std::optional<QByteArray> RunWithAllocationLimit(const QString& disabledTest, int megabytes, bool* passed)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool asan = true;
#elif defined(__has_feature)
    constexpr bool asan = __has_feature(address_sanitizer);
#else
    constexpr bool asan = false;
#endif
    *passed = false;
    if (!asan)
        return std::nullopt;
    const QByteArray saved = qgetenv("ASAN_OPTIONS");
    // The limits are appended to any options already set. With megabytes 64 the tail is
    // ":allocator_may_return_null=1:max_allocation_size_mb=64". The child inherits the
    // environment.
    qputenv(
        "ASAN_OPTIONS", saved + ":allocator_may_return_null=1:max_allocation_size_mb=" + QByteArray::number(megabytes));
    QByteArray out, err;
    const int code = RunProgram(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + disabledTest }, &out,
        &err, 120000);
    qputenv("ASAN_OPTIONS", saved);
    *passed = code == 0 && out.contains("[  PASSED  ] 1 test");
    return out + err;
}

int RunProgram(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err, int timeoutMs,
               const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the program end of file on its standard input, so a program that
    // reads it does not wait forever.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool RunUntil(const std::function<bool()>& done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // processEvents called outside a running event loop leaves deleteLater deletions undone.
        // Sending them here lets a QPointer to a deleted window become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QList<QStringList> ReadCsvWithPython(const QString& path, QString* error)
{
    QByteArray out, err;
    // newline='' lets the csv module keep line breaks inside quoted cells. The rows go out as one
    // JSON array.
    const int code = RunProgram(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    print(json.dumps(list(csv.reader(f))))\n"),
            path },
        &out, &err);
    if (error)
        *error = code == 0 ? QString() : QString::fromUtf8(err);
    QList<QStringList> rows;
    if (code != 0)
        return rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(out).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace qv::test
