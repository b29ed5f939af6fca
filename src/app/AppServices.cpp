#include "app/AppServices.h"

#include "app/SharedGlobals.h"
#include "app/shared/FileTypes.h"
#include "app/wndSuggestUpgrade.h"
#include "framework/Date.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>

namespace qv
{

namespace
{
AppServices makeDefaults()
{
    AppServices s;
    s.InitThemeColors = [] {
        const QColor c = QApplication::palette().color(QPalette::Highlight);
        SharedGlobals::ThemeHighlightColor = (static_cast<uint32_t>(c.red()) << 16)
            | (static_cast<uint32_t>(c.green()) << 8) | static_cast<uint32_t>(c.blue());
    };
    // There is no help-book registry here: the manual opens as a PDF.
    s.RegisterHelpBook = [] { return -1; };
    s.ExecutableFile = [] { return FolderItem(QCoreApplication::applicationFilePath()); };
    s.IsSupportedOS = [] { return SharedGlobals::IsSupportedOS(); };
    s.ShowUnsupportedWarning = [] {
        auto* w = new wndSuggestUpgrade();
        w->ShowModal();
    };
    s.Now = [] { return Date::Now().TotalSeconds(); };
    s.QuitImmediately = [] { SharedGlobals::QuitImmediately(); };
    s.AskForDocument = [](const QString& title) {
        const FileType* all = FileTypes::AllFiles();
        const QString path = QFileDialog::getOpenFileName(
            QApplication::activeWindow(), title, QString(), all ? all->DialogFilter() : QString());
        return path.isEmpty() ? FolderItem() : FolderItem(path);
    };
    s.FontFamilies = [] { return QFontDatabase::families(); };
    s.OpenUrl = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (!url.isLocalFile() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return false;
        return QDesktopServices::openUrl(url);
    };
    s.AskYesNo = [](const QString& message) {
        QMessageBox box(QMessageBox::Question, QString(), message, QMessageBox::Yes | QMessageBox::No,
            QApplication::activeWindow());
        return box.exec() == QMessageBox::Yes;
    };
    s.Beep = [] { QApplication::beep(); };
    s.UpdateHost = [] { return QStringLiteral("www.orvintasoft.com"); };
    return s;
}
} // namespace

AppServices& Services()
{
    static AppServices s = makeDefaults();
    return s;
}

} // namespace qv
