#include "util/gui/DesktopOpener.h"

#include "framework/MessageBox.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace qv::DesktopOpener
{

namespace
{

// How long the opener's answer is waited for.
constexpr int kAnswerWaitMs = 20000;

void tellCannotOpen(const QUrl& url)
{
    if (url.isLocalFile()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        ShowMessageBox(QStringLiteral("The file \"%1\" could not be opened: this desktop has no program set up to "
                                      "show it.")
                           .arg(QFileInfo(path).fileName()),
            QStringLiteral("Install a program for this kind of file, or open the file yourself from:\n") + path,
            MessageKind::Caution);
    } else {
        ShowMessageBox(QStringLiteral("The web page could not be opened: this desktop has no web browser set up."),
            QStringLiteral("Install a web browser, or visit the page yourself at:\n") + url.toString(),
            MessageKind::Caution);
    }
}

// Hands url, a web page or a local file, to the desktop.
bool handOn(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt's launcher only says whether it could start something.
        if (QDesktopServices::openUrl(url))
            return true;
        tellCannotOpen(url);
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
    QObject::connect(
        process, &QProcess::finished, process, [process, url, watching](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (*watching && (status != QProcess::NormalExit || exitCode != 0))
                tellCannotOpen(url);
        });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        tellCannotOpen(url);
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
    return handOn(url);
}

bool OpenFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    return handOn(QUrl::fromLocalFile(path));
}

} // namespace qv::DesktopOpener
