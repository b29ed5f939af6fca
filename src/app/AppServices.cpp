/*
 * Builds the application's default service callbacks and hands them out through Services(), which
 * makes them once, on its first call. Each AppServices member is a lambda that wraps the real
 * preferences, program settings, global lists, dialogs, history database, update checks or Qt
 * calls. Callers get a non-const reference, so they may replace single members.
 * BindProgramSettings points the program settings' recent-documents hooks at the App object, which
 * is looked up anew on each call.
 */
#include "app/AppServices.h"

#include "app/App.h"
#include "app/SharedGlobals.h"
#include "app/wndSuggestUpgrade.h"
#include "framework/Date.h"
#include "lists/wndListDeleteGlobal.h"
#include "lists/wndListNewGlobal.h"
#include "settings/DBReports.h"
#include "settings/Preferences.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/controls/PopupHelpers.h"
#include "ui/controls/SharedImages.h"
#include "ui/shell/FileTypes.h"
#include "update/OnOpenVersionCheck.h"
#include "update/UpdateSettings.h"
#include "util/gui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>

namespace qv
{

namespace
{
// A new account may lack its configuration or data folder; both are the
// user's own, so they are made (private) before the stores look for them.
void ensureUserFolder(QStandardPaths::StandardLocation location)
{
    // An empty location means Qt knows no writable folder of this kind, so nothing is made.
    const QString dir = QStandardPaths::writableLocation(location);
    // Permissions are set only when this call made the folder, so a folder that already exists
    // keeps its own permissions.
    if (!dir.isEmpty() && !QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool askYesNo(QMessageBox::Icon icon, const QString& message)
{
    // The box has no title and sits over the active window; with no active window it has no
    // parent.
    QMessageBox box(icon, QString(), message, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    return box.exec() == QMessageBox::Yes;
}

AppServices makeDefaults()
{
    AppServices s;
    // The folders are made before Preferences::Load so that it finds them.
    s.PreferencesLoad = [] {
        ensureUserFolder(QStandardPaths::GenericConfigLocation);
        ensureUserFolder(QStandardPaths::GenericDataLocation);
        Preferences::Load();
    };
    s.PreferencesSave = [](QString* failure) { return Preferences::Save(failure); };
    s.LastUpdateCheck = [] { return Preferences::LastUpdateCheck(); };
    s.LoadProgramSettings = [] { modGlobals::LoadProgramSettings(); };
    s.SaveProgramSettings = [](QString* failure) { return modGlobals::SaveProgramSettings(failure); };
    s.LoadPictures = [] { return modGlobals::LoadPictures(); };
    s.LoadRequiredImages = [] { return SharedGlobals::LoadRequiredImages(); };
    s.GlobalContactLists = [] {
        std::vector<AppServices::ListEntry> out;
        // Null list references are skipped, so the result can hold fewer entries than there are
        // global lists.
        for (const ContactListRef& l : modGlobals::GlobalContactLists)
            if (l)
                out.push_back({ l->Name, l->UniqueID });
        return out;
    };
    s.GlobalVariableLists = [] {
        std::vector<AppServices::ListEntry> out;
        for (const VariableListRef& l : modGlobals::GlobalVariableLists)
            if (l)
                out.push_back({ l->Name, l->UniqueID });
        return out;
    };
    s.HasGlobalLists
        = [] { return !modGlobals::GlobalContactLists.empty() || !modGlobals::GlobalVariableLists.empty(); };
    // A null image gives an empty QIcon rather than an icon made from an empty pixmap.
    s.GlobalListIcon = [] {
        return modGlobals::iconGlobalList.isNull() ? QIcon() : QIcon(QPixmap::fromImage(modGlobals::iconGlobalList));
    };
    s.OpenGlobalListEditor = [](bool isContactList, int id) { modGlobals::OpenGlobalListEditor(isContactList, id); };
    s.ShowNewGlobalListDialog = [] { wndListNewGlobal::ShowDialog(); };
    s.ShowDeleteGlobalListsDialog = [] { wndListDeleteGlobal::ShowDialog(); };
    // Makes the data folder first, then replaces any earlier HistoryDatabase, and returns what its
    // creation in that folder reports.
    s.OpenHistoryDatabase = [] {
        ensureUserFolder(QStandardPaths::GenericDataLocation);
        HistoryDatabase = std::make_unique<DBReports>();
        return HistoryDatabase->CreateDBinApplicationSupport(
            QString::fromLatin1(kHistoryFolderName), QString::fromLatin1(kHistoryFileName));
    };
    s.InitThemeColors = [] { SharedGlobals::InitThemeColors(); };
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
        // Without an all-files type the dialog gets an empty filter.
        const FileType* all = FileTypes::AllFiles();
        return AskForFile(title, QString(), all ? all->DialogFilter() : QString(), QApplication::activeWindow());
    };
    s.FontFamilies = [] { return QFontDatabase::families(); };
    s.AskYesNo = [](const QString& message) { return askYesNo(QMessageBox::Question, message); };
    // Same as AskYesNo, but with the critical icon.
    s.AskYesNoStop = [](const QString& message) { return askYesNo(QMessageBox::Critical, message); };
    s.Beep = [] { QApplication::beep(); };
    s.UpdateListURL = [] { return QUrl(UpdateSettings::VersionListURL()); };
    s.CheckForUpdates = [](bool userAsked) { CheckForUpdates(userAsked); };
    s.CheckForUpdatesFromMenu = [] { CheckForUpdatesFromMenu(); };
    return s;
}
} // namespace

void BindProgramSettings()
{
    modGlobals::RecentDocumentsHooks hooks;
    // Does nothing when no App exists yet or it is already gone.
    hooks.AddFileToRecent = [](const FolderItem& f) {
        if (App* app = App::InstanceOrNull())
            app->AddFileToRecent(f);
    };
    hooks.RecentFiles = [] {
        App* app = App::InstanceOrNull();
        // Returns a copy of the App's recent list, or an empty list when there is no App.
        return app ? app->RecentFiles : std::vector<FolderItem> {};
    };
    modGlobals::SetRecentDocumentsHooks(std::move(hooks));
}

AppServices& Services()
{
    // A function-local static is built once, on the first call, and every later call returns that
    // same object.
    static AppServices s = makeDefaults();
    return s;
}

} // namespace qv
