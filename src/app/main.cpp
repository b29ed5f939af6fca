#include "app/App.h"
#include "app/AppServices.h"
#include "app/InstallGuiMessageBox.h"
#include "app/InstanceServer.h"
#include "app/QuillvaneApplication.h"
#include "framework/net/TlsConfiguration.h"
#include "lists/InstallLargeXMLWindowPrompt.h"
#include "lists/InstallListEditors.h"
#include "mailbox/InstallMailboxChecker.h"
#include "settings/DBReports.h"
#include "subscribe/gui/InstallSubscribePage.h"
#include "transfer/gui/InstallExportWindows.h"
#include "transfer/gui/InstallImportWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv)
{
    // Exceptions that escape an event handler go to the crash handler.
    qv::QuillvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillvane"));
    QApplication::setOrganizationDomain(QStringLiteral("orvintasoft.com"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillvane"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Documents named on the command line, made absolute for a running
    // program whose folder differs.
    QStringList paths;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        if (!args[i].isEmpty())
            paths << QDir::current().absoluteFilePath(args[i]);

    qv::InstanceServer instance;
    if (instance.SendToRunning(paths))
        return 0;
    instance.Listen();
    // Loaded on a worker thread now, the TLS library and the CA store are
    // ready when the first secure connection starts.
    qv::PrepareTlsInBackground();

    // Start-up installers. A service that a lower folder needs from a higher
    // one (a dialog on the screen, a window that a list editor opens) is a
    // hook the lower folder declares; the higher folder fills it in one
    // function, InstallX(), declared in its own header InstallX.h and
    // defined in InstallX.cpp of the folder that owns the window, and called
    // here, once, before the first window opens. Tests call the same
    // installers.
    qv::InstallGuiMessageBox();
    qv::InstallLargeXMLWindowPrompt();
    qv::InstallListEditors();
    qv::InstallImportWindow();
    qv::InstallExportWindows();
    qv::InstallMailboxChecker();
    qv::InstallSubscribePage();
    qv::App application;
    qv::BindProgramSettings();
    application.SetQuitWhenLastWindowCloses(true);
    for (const QString& p : paths)
        application.OpenDocumentRequest(qv::FolderItem(p));
    application.ServeLaterLaunches(&instance);
    QTimer::singleShot(0, &application, &qv::App::Event_Open);
    const int status = qv::QuillvaneApplication::Exec();
    // Closing the history database writes its option rows.
    qv::HistoryDatabase.reset();
    return status;
}
