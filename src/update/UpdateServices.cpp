/*
 * Builds the default update services and returns the single instance that the update code reads
 * and callers may overwrite field by field. The defaults take the version from the application
 * object and allow only https download addresses. They ask about a web download with a warning box
 * and store the check time in the program setting.
 */
#include "update/UpdateServices.h"

#include "settings/modGlobals.h"
#include "util/FileCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace qv
{

namespace
{
UpdateServices makeDefaults()
{
    UpdateServices s;
    s.LongVersion = [] { return QCoreApplication::applicationVersion(); };
    s.DisplayName = [] { return QStringLiteral("Quillvane"); };
    s.DoForceUpdateOnCheck = [] { return false; };
    s.OKToDownloadUpdate = [](const QString& address) {
        return QUrl(address).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    };
    s.AskDownloadOnline = [](const QString& message, const QString& explanation) {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(QMessageBox::Warning);
        box.setText(message);
        box.setInformativeText(explanation);
        QPushButton* web = box.addButton(QStringLiteral("Download from Website"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(web);
        box.exec();
        // True only when the web button itself was clicked; Cancel or closing the box gives false.
        return box.clickedButton() == web;
    };
    s.ApplicationFolder = [] { return FileCommands::ApplicationBundle(); };
    s.SetSoftwareUpdateLastCheck = [](double when) { modGlobals::softwareUpdateLastCheck = when; };
    s.Quit = [] { QCoreApplication::quit(); };
    return s;
}
} // namespace

UpdateServices& updateServices()
{
    // The function-local static is built once, on first call, and thread-safely. Assignments to
    // its fields last for the rest of the run.
    static UpdateServices services = makeDefaults();
    return services;
}

} // namespace qv
