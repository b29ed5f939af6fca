#include "util/gui/DesktopOpener.h"

#include "framework/MessageBox.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <memory>

namespace qv::DesktopOpener
{

namespace
{

// How long the opener's answer is waited for.
constexpr int kAnswerWaitMs = 20000;
// How long the file manager may take to answer before the folder is opened
// instead.
constexpr int kFileManagerWaitMs = 5000;

// What the user is told when the desktop could not open something.
using Complaint = std::function<void()>;

Complaint cannotOpenPage(const QUrl& url)
{
    return [url] {
        ShowMessageBox(QStringLiteral("The web page could not be opened: this desktop has no web browser set up."),
            QStringLiteral("Install a web browser, or visit the page yourself at:\n") + url.toString(),
            MessageKind::Caution);
    };
}

// Names the file, the folder it is in and its full path, so that the user
// can find it without the program.
Complaint cannotOpenFile(const QString& path)
{
    return [path] {
        const QFileInfo info(path);
        ShowMessageBox(QStringLiteral("The file \"%1\" in the folder \"%2\" could not be opened: this desktop has no "
                                      "program set up to show it.")
                           .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())),
            QStringLiteral("Install a program for this kind of file, or open the file yourself from its folder:\n")
                + QDir::toNativeSeparators(path),
            MessageKind::Caution);
    };
}

Complaint cannotShowFolder(const QString& item)
{
    return [item] {
        const QFileInfo info(item);
        ShowMessageBox(QStringLiteral("The folder \"%1\" could not be opened: this desktop has no file manager set up "
                                      "to show it.")
                           .arg(QDir::toNativeSeparators(info.absolutePath())),
            QStringLiteral("Open the folder yourself to find \"%1\" in it:\n").arg(info.fileName())
                + QDir::toNativeSeparators(item),
            MessageKind::Caution);
    };
}

// Hands url, a web page or a local file or folder, to the desktop; complain
// tells the user when the desktop could not open it.
bool handOn(const QUrl& url, const Complaint& complain)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt's launcher only says whether it could start something.
        if (QDesktopServices::openUrl(url))
            return true;
        complain();
        return false;
    }

    // xdg-open says by its exit code whether a program took the file (it
    // ends with 3 when it found none); Qt's launcher starts it detached and
    // never learns that, so it is run and watched here.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({ url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded) });
    // The program it starts may write to its output: let that go where ours
    // goes rather than fill a pipe nobody reads.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto watching = std::make_shared<bool>(true);
    QTimer::singleShot(kAnswerWaitMs, process, [watching] { *watching = false; });
    QObject::connect(process, &QProcess::finished, process,
        [process, complain, watching](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (*watching && (status != QProcess::NormalExit || exitCode != 0))
                complain();
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, complain](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        complain();
    });
    process->start();
    return true;
}

} // namespace

bool Open(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return handOn(url, cannotOpenPage(url));
}

bool OpenFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    return handOn(QUrl::fromLocalFile(path), cannotOpenFile(path));
}

bool Reveal(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    const QString item = info.absoluteFilePath();
    const auto openFolder
        = [item] { return handOn(QUrl::fromLocalFile(QFileInfo(item).absolutePath()), cannotShowFolder(item)); };
    // The freedesktop.org file-manager interface selects the item; where no
    // file manager offers it, the folder is opened instead. The call is made
    // without waiting: its answer, or its failure, arrives later.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return openFolder();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded) } << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerWaitMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher* w) {
        if (w->isError())
            openFolder();
        w->deleteLater();
    });
    return true;
}

} // namespace qv::DesktopOpener
