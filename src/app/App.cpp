/*
 * Holds the one application object, which joins menu commands, document windows, the recent-file,
 * global-list and font menus, update checks and quitting to the program's service hooks. The
 * constructor records itself in a file-level pointer, installs the window list and menu bar, and
 * fills the document, update and preferences hook tables with lambdas that call back into it; the
 * destructor puts inert hooks in their place. Event_Open runs start-up in order: preferences,
 * menus, pictures, start-up checks, an update check when due, the history database, then an
 * untitled document if no document window exists yet. Open requests that arrive during start-up
 * are queued in SharedGlobals::QueuedDocuments and replayed by EventLoadedPrefs. Quit closes the
 * document windows, then saves preferences, closes every window from the end of the list back and
 * saves program settings, stopping at the first window that stays open or the first save the user
 * cancels.
 */
#include "app/App.h"

#include "app/AppServices.h"
#include "app/GuiMessageBox.h"
#include "app/InstanceServer.h"
#include "app/SharedGlobals.h"
#include "app/wndAbout.h"
#include "compose/wndMain.h"
#include "framework/Exceptions.h"
#include "framework/Localized.h"
#include "framework/Resources.h"
#include "lists/ListEditorWindow.h"
#include "prefs/wndPreferences.h"
#include "settings/DBReports.h"
#include "settings/modGlobals.h"
#include "ui/base/WindowList.h"
#include "ui/base/WindowMenu.h"
#include "ui/base/WindowMenuWindow.h"
#include "ui/shell/FileTypes.h"
#include "ui/shell/MenuEntries.h"
#include "ui/shell/menuMain.h"
#include "update/UpdateServices.h"
#include "util/ErrorTrail.h"
#include "util/FileHelpers.h"
#include "util/ShowMessage.h"
#include "util/gui/DesktopOpener.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace qv
{

namespace
{
// The single App. The constructor sets it, and the destructor clears it only while it still points
// at that object.
App* gApp = nullptr;
constexpr int kMaxRecent = 10;
// Menu slots for the recent list: up to kMaxRecent files, plus one separator and one Clear Menu
// item (10 + 2).
constexpr int kRecentMembers = 12;
constexpr double kUpdateCheckInterval = 518400; // six days

// Doubles each ampersand so that Qt shows it instead of reading it as a mnemonic: "R&D" is passed
// on as "R&&D".
QString menuText(const QString& s) { return QString(s).replace(QLatin1Char('&'), QLatin1String("&&")); }

// IsNil is tested first, so Exists is never asked of a nil item.
bool fileExists(const FolderItem& f) { return !f.IsNil() && f.Exists(); }

enum class FailedSaveAnswer { TryAgain, QuitWithoutSaving, Cancel };

// Asks what to do about a file that could not be saved at quit: the
// program is still open, so nothing is lost yet.
FailedSaveAnswer askAfterFailedSave(const QString& failure)
{
    // Parented to the active window, which may be null when no window has focus.
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(IconFor(MessageKind::Caution));
    box.setText(failure);
    box.setInformativeText(QStringLiteral("Quillvane has not quit, so your changes are not lost yet. Try again once "
                                          "the problem is solved, or quit without saving them."));
    QPushButton* again = box.addButton(QStringLiteral("&Try Again"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("&Quit Without Saving"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(again);
    box.setEscapeButton(cancel);
    box.exec();
    // Any answer other than the two named buttons, including Escape, counts as Cancel.
    if (box.clickedButton() == again)
        return FailedSaveAnswer::TryAgain;
    return box.clickedButton() == quit ? FailedSaveAnswer::QuitWithoutSaving : FailedSaveAnswer::Cancel;
}
} // namespace

App::App()
{
    // A second App throws, so the hooks below are never bound to two objects at once.
    if (gApp)
        throw UnsupportedOperationException(QStringLiteral("There is already an application object."));
    gApp = this;
    WindowList::Install();
    FileTypes::Initialize();
    menuMain::SetApplicationMenuBar(menuMain::Instance());
    SetApplicationMenuTarget(this, this);
    SetQuitHandler([this] { Quit(); });
    wndMain::Services& docs = wndMain::services();
    docs.ShowInWeb = [this](const QString& url) { ShowInWeb(url, QString()); };
    docs.AddFileToRecent = [this](const FolderItem& file) { AddFileToRecent(file); };
    UpdateServices& updates = updateServices();
    updates.LongVersion = [this] { return LongVersion(); };
    updates.OKToDownloadUpdate = [this](const QString& address) { return OKToDownloadUpdate(address); };
    updates.Quit = [this] { Quit(); };
    SharedGlobals::PreferencesWindowHooks prefs;
    prefs.findOpen = [] { return static_cast<QWidget*>(wndPreferences::FindOpen()); };
    prefs.panelCount = [] { return wndPreferences::kPanelCount; };
    prefs.open = [](int pane) { wndPreferences::Open(pane); };
    SharedGlobals::SetPreferencesWindowHooks(std::move(prefs));

    struct Binding {
        const char* name;
        std::function<bool(App*, int)> call;
    };
    // Each name is registered as a menu handler below. Array commands get the item's index; the
    // other commands ignore it.
    const Binding bindings[] = {
        { "FileNew", [](App* a, int) { return a->_FileNew_Action(); } },
        { "WindowArray", [](App* a, int i) { return a->_WindowArray_Action(i); } },
        { "ListsNewGlobalList", [](App* a, int) { return a->_ListsNewGlobalList_Action(); } },
        { "menuGlobalLists", [](App* a, int i) { return a->_menuGlobalLists_Action(i); } },
        { "GlobalListsDeleteList", [](App* a, int) { return a->_GlobalListsDeleteList_Action(); } },
        { "HelpAbout", [](App* a, int) { return a->_HelpAbout_Action(); } },
        { "EditPreferences", [](App* a, int) { return a->_EditPreferences_Action(); } },
        { "HelpHelp", [](App* a, int) { return a->_HelpHelp_Action(); } },
        { "EditSpecialCharacters", [](App* a, int) { return a->_EditSpecialCharacters_Action(); } },
        { "RecentArray", [](App* a, int i) { return a->_RecentArray_Action(i); } },
        { "FileOpen", [](App* a, int) { return a->_FileOpen_Action(); } },
        { "WindowBringAlltoFront", [](App* a, int) { return a->_WindowBringAlltoFront_Action(); } },
        { "HelpReportaBug", [](App* a, int) { return a->_HelpReportaBug_Action(); } },
        // The update item carries its own command (a user-asked version check).
        { "HelpCheckforUpdates",
            [](App*, int) {
                // Falls back from the menu-specific check to the general one, then to a message.
                // It always returns true, so the command counts as handled.
                if (Services().CheckForUpdatesFromMenu)
                    Services().CheckForUpdatesFromMenu();
                else if (Services().CheckForUpdates)
                    Services().CheckForUpdates(true);
                else
                    ShowMessage(
                        QStringLiteral("Checking for updates is not available in this version of Quillvane."), false);
                return true;
            } },
    };
    for (const Binding& b : bindings) {
        // The lambda is copied out because the bindings array is local and is gone once the
        // constructor returns.
        auto call = b.call;
        AddMenuHandler(this, QString::fromUtf8(b.name), [this, call](int index) { return call(this, index); });
    }

    // The enabling pass also runs when a window becomes active. It only
    // enables; the Global Lists and Window menus are rebuilt when they open.
    connect(qApp, &QApplication::focusChanged, this, [] { RunMenuEnablingPass(); });
    // The bar's own pass runs first on opening, then the entries are made.
    const menuMain* bar = menuMain::Instance();
    // When the bar has no such menu or submenu, no rebuild is connected and that menu is left as
    // built.
    if (MenuItem* lists = bar->Child(QStringLiteral("ListsMenu")); lists && lists->SubMenu())
        connect(lists->SubMenu(), &QMenu::aboutToShow, this, [this] { rebuildGlobalListsMenu(); });
    if (MenuItem* windows = bar->Child(QStringLiteral("WindowMenu")); windows && windows->SubMenu())
        connect(windows->SubMenu(), &QMenu::aboutToShow, this, [] { RebuildWindowMenu(); });
}

App::~App()
{
    // Update hooks get do-nothing lambdas instead of being cleared, so a later call through them
    // still runs and does nothing, and downloads stay refused.
    SetApplicationMenuTarget(nullptr, nullptr);
    SetQuitHandler(nullptr);
    wndMain::services().ShowInWeb = nullptr;
    wndMain::services().AddFileToRecent = nullptr;
    updateServices().OKToDownloadUpdate = [](const QString&) { return false; };
    updateServices().Quit = [] {};
    updateServices().LongVersion = [] { return QCoreApplication::applicationVersion(); };
    if (gApp == this)
        gApp = nullptr;
}

App* App::Instance()
{
    // Throws when no App exists; InstanceOrNull is for callers that must work without one.
    if (!gApp)
        throw NilObjectException(QStringLiteral("There is no application object."));
    return gApp;
}

App* App::InstanceOrNull() { return gApp; }

QString App::SupportPageURL() { return QStringLiteral("https://www.orvintasoft.com/support/"); }

QString App::ApplicationIdentifier() const { return QStringLiteral("com.orvintasoft.quillvanedata"); }

QString App::ShortVersion() const { return QCoreApplication::applicationVersion(); }

QString App::LongVersion() const { return QCoreApplication::applicationVersion(); }

bool App::OKToDownloadUpdate(const QString& address) const
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    if (!url.userInfo().isEmpty())
        return false;
    // The server that published the version list, and only it.
    const QUrl list = Services().UpdateListURL ? Services().UpdateListURL() : QUrl();
    // With no UpdateListURL hook the list is an empty URL whose scheme is not https, so every
    // download is refused.
    return list.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !list.host().isEmpty()
        && url.host().compare(list.host(), Qt::CaseInsensitive) == 0 && url.port(443) == list.port(443);
}

// ---- start-up ----

void App::Event_Open()
{
    // Preferences load before the recent and font menus are built; a missing hook is skipped
    // rather than treated as a failure.
    AppServices& s = Services();
    if (s.PreferencesLoad)
        s.PreferencesLoad();
    InitializeRecentMenu();
    BuildFontMenu();
    // Only a present LoadPictures hook that returns false stops start-up.
    if (s.LoadPictures && !s.LoadPictures()) {
        AppInitFailed(QStringLiteral("Failed to load image resources. Please reinstall this product."));
        return;
    }
    const bool started = s.RunStartupChecks ? s.RunStartupChecks() : SharedGlobals::RunStartupChecks();
    if (!started) {
        AppInitFailed(QStringLiteral("Could not load application"));
        return;
    }

    const double lastCheck = s.LastUpdateCheck ? s.LastUpdateCheck() : 0;
    const double now = s.Now ? s.Now() : Date::Now().TotalSeconds();
    // Due when no check was ever recorded (0) or the last one is over six days old. Example: now
    // 1,000,000, last 400,000: 400,000 < 481,600, so it is due.
    const bool due = lastCheck == 0 || lastCheck < now - kUpdateCheckInterval;
    if (due && modGlobals::CheckUpdatesAtStartup && s.CheckForUpdates)
        s.CheckForUpdates(false);

    // Launch serving stops before the message is shown, so a later launch starts on its own
    // instead of handing its files to this failing program.
    if (s.OpenHistoryDatabase && !s.OpenHistoryDatabase()) {
        stopServingLaunches();
        ShowMessage(cDB::CreationFailureText(QString::fromLatin1(kHistoryFolderName)), false, MessageKind::Stop);
        Quit();
        return;
    }
    // A new untitled document only when no document was asked for (on the
    // command line, by the file manager) and opened meanwhile.
    for (QWidget* w : WindowList::Windows())
        if (qobject_cast<wndMain*>(w))
            return;
    CreateNewDocument();
}

void App::AppInitFailed(const QString& message)
{
    // Launch serving stops first, and then the message is logged and shown only when it is not
    // empty.
    stopServingLaunches();
    if (!message.isEmpty()) {
        ErrorTrail::LogMessage(message);
        ShowMessage(message, false, MessageKind::Stop);
    }
    if (Services().QuitImmediately)
        Services().QuitImmediately();
    else
        SharedGlobals::QuitImmediately();
}

void App::ServeLaterLaunches(InstanceServer* server)
{
    // Kept so stopServingLaunches can close the server. An empty path list from a later launch
    // asks for a new document.
    launches_ = server;
    connect(server, &InstanceServer::OpenRequested, this, [this](const QStringList& paths) {
        if (paths.isEmpty())
            Event_NewDocument();
        for (const QString& path : paths)
            OpenDocumentRequest(FolderItem(path));
    });
}

void App::stopServingLaunches()
{
    // A program that cannot work must not take the documents of a later
    // launch: that launch then starts on its own and tells its user why.
    if (launches_)
        launches_->Close();
}

// Moving leaves the vector valid but in an unspecified state; the clear makes it surely empty, so
// later requests are served directly rather than queued again.
void App::EventLoadedPrefs()
{
    // Requests that arrive while these open are served at once, not queued.
    const std::vector<FolderItem> queued = std::move(SharedGlobals::QueuedDocuments);
    SharedGlobals::QueuedDocuments.clear();
    for (const FolderItem& f : queued)
        OpenDocumentRequest(f);
}

// ---- documents ----

void App::openWindow(wndMain* w, const FolderItem& file, const QString& newTitle)
{
    // The window is opened before it is brought to the front, so it is shown with its file or
    // title already set.
    w->Open(file, newTitle);
    WindowList::BringToFront(w);
}

void App::Event_OpenDocument(const FolderItem& file)
{
    // During start-up the file is only queued; the nil and existence checks run when
    // EventLoadedPrefs replays it.
    if (SharedGlobals::bStartingUp) {
        SharedGlobals::QueuedDocuments.push_back(file);
        return;
    }
    if (file.IsNil()) {
        ShowMessage(
            QStringLiteral("FolderItem(item) in App.OpenDocument() could not be created due to low memory."), false);
        return;
    }
    if (!file.Exists()) {
        ShowMessage(QStringLiteral("The file that Quillvane was asked to open could not be found."), false);
        return;
    }
    // A file already shown in a document window brings that window forward instead of opening a
    // second one.
    for (QWidget* w : WindowList::Windows()) {
        auto* doc = qobject_cast<wndMain*>(w);
        if (!doc)
            continue;
        const FolderItem shown = doc->GetWindowFileVRX();
        if (fileExists(shown) && IsSameFile(shown, file)) {
            WindowList::BringToFront(doc);
            return;
        }
    }
    auto* w = new wndMain();
    // The file goes into the recent menu before its window opens.
    AddFileToRecent(file);
    openWindow(w, file, QString());
}

void App::Event_NewDocument()
{
    // A new-document request brings forward an existing document window and makes a new one only
    // when none exists.
    if (!SharedGlobals::bAcceptNewDocuments)
        return;
    for (QWidget* w : WindowList::Windows())
        if (auto* doc = qobject_cast<wndMain*>(w)) {
            WindowList::BringToFront(doc);
            return;
        }
    CreateNewDocument();
}

void App::CreateNewDocument()
{
    auto* w = new wndMain();
    // The counter only grows: titles run "untitled", "untitled 2", "untitled 3", even after
    // earlier windows close.
    ++iNewDocumentCount;
    const QString title = iNewDocumentCount == 1 ? QStringLiteral("untitled")
                                                 : QStringLiteral("untitled ") + QString::number(iNewDocumentCount);
    openWindow(w, FolderItem(), title);
}

bool App::_FileNew_Action()
{
    CreateNewDocument();
    return true;
}

// ---- quit ----

bool App::Event_CancelClose() { return false; }

bool App::Quit()
{
    // Guards re-entry: a Quit asked for while the questions below are open returns false.
    if (quitting_)
        return false;
    // A list editor asking inside its close whether to save is answered
    // first: the quit is refused, and nothing closes around that question.
    for (QWidget* w : WindowList::AllWindows())
        if (auto* editor = qobject_cast<ListEditorWindow*>(w); editor && editor->IsAskingToSave()) {
            editor->raise();
            editor->activateWindow();
            if (Services().Beep)
                Services().Beep();
            return false;
        }
    // Both flags are set before any window closes. The stop lambda resets them and returns false
    // on every path that gives up.
    quitting_ = true;
    WindowVRX::SetApplicationQuitting(true);
    auto stop = [this] {
        quitting_ = false;
        WindowVRX::SetApplicationQuitting(false);
        return false;
    };
    if (Event_CancelClose())
        return stop();
    // Each document window asks about unsaved changes; one that stays open
    // (the user cancelled, or its save failed) stops the quit. A question
    // runs its own event loop, in which other windows may close and go.
    QList<QPointer<wndMain>> documents;
    for (QWidget* w : WindowList::Windows())
        if (auto* doc = qobject_cast<wndMain*>(w))
            documents << doc;
    // Guarded pointers are needed because a question's own event loop may delete windows; a
    // deleted one is skipped.
    for (const QPointer<wndMain>& doc : documents) {
        if (!doc)
            continue;
        doc->close();
        // Checked again after close, which may delete the window; a deleted window counts as
        // closed.
        if (doc && !doc->bClosedForSure)
            return stop();
    }
    if (!Event_Close()) {
        stop();
        // The user stays after a failed save: the document windows are
        // closed by then, and a new one gives them the program back.
        if (stayedAfterFailedSave_) {
            stayedAfterFailedSave_ = false;
            const QList<QWidget*> windows = WindowList::Windows();
            if (std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<wndMain*>(w); }))
                CreateNewDocument();
        }
        return false;
    }
    // quitting_ stays true here, so onLastWindowClosed and a repeated Quit do nothing while the
    // event loop ends.
    WindowVRX::SetApplicationQuitting(false);
    if (Services().ExitEventLoop)
        Services().ExitEventLoop();
    else
        QCoreApplication::quit();
    return true;
}

bool App::Event_Close()
{
    // Preferences are saved before any remaining window closes; a refusal leaves everything open.
    if (!saveAtQuit(Services().PreferencesSave))
        return false;
    return PerformAlmostQuit();
}

bool App::saveAtQuit(const std::function<bool(QString*)>& save)
{
    // A missing save hook counts as success.
    if (!save)
        return true;
    // Repeats until the save succeeds, returns no failure text, or the user chooses to quit
    // without saving or to cancel.
    for (;;) {
        QString failure;
        // A save refused by design (a file kept because it could not be
        // read) has nothing to ask: the user was told when it was kept.
        if (save(&failure) || failure.isEmpty())
            return true;
        ErrorTrail::LogMessage(QStringLiteral("Saving at quit failed: ") + failure);
        switch (askAfterFailedSave(failure)) {
        case FailedSaveAnswer::TryAgain:
            continue;
        case FailedSaveAnswer::QuitWithoutSaving:
            return true;
        case FailedSaveAnswer::Cancel:
            // Read by Quit, which then gives the user a new document window.
            stayedAfterFailedSave_ = true;
            return false;
        }
    }
}

bool App::PerformAlmostQuit()
{
    // Base windows take part hidden too (one being set up, or hidden while a
    // sheet shows): they are asked like the others.
    QList<QPointer<QWidget>> windows;
    // A snapshot of guarded pointers, so windows deleted while others close are simply skipped.
    for (QWidget* w : WindowList::AllWindows())
        windows << w;
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QPointer<QWidget> w = windows[i];
        if (!w)
            continue;
        auto* base = qobject_cast<WindowVRX*>(w.data());
        // Hidden windows are skipped unless they are WindowVRX or WindowMenuWindow windows.
        if (!w->isVisible() && !base && !qobject_cast<WindowMenuWindow*>(w.data()))
            continue;
        w->close();
        // A window that refused to close keeps its edits: the quit stops
        // here instead of discarding them.
        if (base && w && !base->bClosedForSure)
            return false;
        if (!base && w && w->isVisible())
            return false;
    }
    // Program settings are saved only after every window has closed.
    return saveAtQuit(Services().SaveProgramSettings);
}

void App::SetQuitWhenLastWindowCloses(bool on)
{
    // A repeated call does nothing, so the signal is never connected twice, which would call
    // onLastWindowClosed twice per signal.
    if (on == quitWhenLastWindowCloses_)
        return;
    quitWhenLastWindowCloses_ = on;
    // Queued, so the check runs from the event loop after the closing that emitted the signal has
    // finished.
    if (on)
        connect(qApp, &QGuiApplication::lastWindowClosed, this, &App::onLastWindowClosed, Qt::QueuedConnection);
    else
        disconnect(qApp, &QGuiApplication::lastWindowClosed, this, &App::onLastWindowClosed);
}

void App::onLastWindowClosed()
{
    // Ignored while quitting or starting up, and while WindowList still counts windows.
    if (quitting_ || SharedGlobals::bStartingUp || WindowList::WindowCount() > 0)
        return;
    Quit();
}

// ---- recent documents ----

void App::InitializeRecentMenu()
{
    // Empties the list and leaves only slot 0 as Clear Menu with an empty tag; slots 1 to 11 are
    // hidden.
    RecentFiles.clear();
    for (int i = 1; i < kRecentMembers; ++i)
        if (MenuItem* m = menuMain::RecentArray(i))
            m->setVisible(false);
    if (MenuItem* m = menuMain::RecentArray(0)) {
        m->SetText(QStringLiteral("Clear Menu"));
        m->SetTag(QString());
        m->setVisible(true);
    }
}

void App::AddFileToRecent(const FolderItem& file)
{
    if (!fileExists(file)) {
        ShowMessage(
            QStringLiteral("Could not add the requested file to the Recent menu as it could no longer be found."),
            false);
        return;
    }
    bool found = false;
    bool changed = false;
    // Walks from the end so erasing does not shift entries not yet visited, and stops at the first
    // match. Only entries from the end down to that match are checked for vanished files.
    for (int i = static_cast<int>(RecentFiles.size()) - 1; i >= 0; --i) {
        const FolderItem& entry = RecentFiles[static_cast<size_t>(i)];
        if (!fileExists(entry)) {
            RecentFiles.erase(RecentFiles.begin() + i);
            changed = true;
            continue;
        }
        if (IsSameFile(entry, file)) {
            // A file already listed keeps its place; only its entry is replaced.
            RecentFiles[static_cast<size_t>(i)] = file;
            found = true;
            break;
        }
    }
    if (!found) {
        // A new file goes first. An eleventh entry pushes the oldest one, at the end, out of the
        // list.
        RecentFiles.insert(RecentFiles.begin(), file);
        if (RecentFiles.size() > static_cast<size_t>(kMaxRecent))
            RecentFiles.resize(kMaxRecent);
        changed = true;
    }
    // Rebuilt whenever the list changed, also when only vanished entries
    // went, so the submenu never shows entries the list no longer has.
    if (changed)
        rebuildRecentMenu();
}

void App::rebuildRecentMenu()
{
    for (int i = 0; i < kRecentMembers; ++i)
        if (MenuItem* m = menuMain::RecentArray(i))
            m->setVisible(false);
    // Layout: slots 0 to n-1 hold files, n the separator, n+1 Clear Menu; ten files use slots 0 to
    // 11, all of kRecentMembers.
    const int n = static_cast<int>(RecentFiles.size());
    // An empty list falls back to the start-up layout, with Clear Menu alone.
    if (n == 0) {
        InitializeRecentMenu();
        return;
    }
    for (int i = 0; i < n; ++i)
        if (MenuItem* m = menuMain::RecentArray(i)) {
            m->setVisible(true);
            m->SetText(menuText(RecentFiles[static_cast<size_t>(i)].DisplayName()));
            m->SetTag(RecentFiles[static_cast<size_t>(i)].NativePath());
        }
    if (MenuItem* sep = menuMain::RecentArray(n)) {
        sep->setVisible(true);
        sep->SetText(QStringLiteral("-"));
        sep->SetTag(QString());
    }
    if (MenuItem* clear = menuMain::RecentArray(n + 1)) {
        clear->setVisible(true);
        clear->SetText(QStringLiteral("Clear Menu"));
        clear->SetTag(QString());
    }
}

bool App::_RecentArray_Action(int index)
{
    MenuItem* m = menuMain::RecentArray(index);
    if (!m)
        return true;
    // The tag decides: a document that happens to be called "Clear Menu"
    // still opens.
    const QString path = m->Tag().toString();
    // File entries carry their native path as the tag; the separator and Clear Menu carry an empty
    // one.
    if (!path.isEmpty())
        OpenDocumentRequest(FolderItem(path));
    else if (m->Text() == QLatin1String("Clear Menu"))
        InitializeRecentMenu();
    return true;
}

bool App::_FileOpen_Action()
{
    // A nil result, for instance when the hook is missing, opens nothing.
    const FolderItem f
        = Services().AskForDocument ? Services().AskForDocument(QStringLiteral("Open Document")) : FolderItem();
    if (!f.IsNil())
        OpenDocumentRequest(f);
    return true;
}

// ---- menus ----

void App::Event_EnableMenuItems()
{
    // Items the bar lacks come back null and are skipped. This pass only enables items.
    auto enable = [](MenuItem* m) {
        if (m)
            m->setEnabled(true);
    };
    enable(menuMain::FileNew());
    enable(menuMain::FileOpenRecent());
    enable(menuMain::FileOpen());
    const int n = static_cast<int>(RecentFiles.size());
    for (int i = 0; i < n; ++i)
        enable(menuMain::RecentArray(i));
    // Slot n+1 is Clear Menu; the separator at slot n is left as it is.
    if (n >= 1)
        enable(menuMain::RecentArray(n + 1));
    enable(menuMain::EditPreferences());
    enable(menuMain::ListsNewGlobalList());
    if (Services().HasGlobalLists && Services().HasGlobalLists())
        enable(menuMain::GlobalListsDeleteList());
    EnableWindowMenu();
    if (MenuItem* update = menuMain::HelpCheckforUpdates()) {
        // The text is set again on each pass, so it follows the current localisation.
        update->SetText(LocalizedText("CheckVersionStrings.kCheckForUpdate", "Check For Update..."));
        update->setEnabled(true);
    }
    enable(menuMain::HelpAbout());
    enable(menuMain::HelpHelp());
    enable(menuMain::HelpReportaBug());
}

void App::rebuildGlobalListsMenu()
{
    // Slot 0 is a hidden template. Entries made by an earlier rebuild are closed and forgotten
    // first.
    if (MenuItem* templ = menuMain::menuGlobalLists(0))
        templ->setVisible(false);
    for (const QPointer<MenuItem>& m : xListMenuItems)
        if (m)
            m->Close();
    xListMenuItems.clear();

    const AppServices& s = Services();
    const auto contacts = s.GlobalContactLists ? s.GlobalContactLists() : std::vector<AppServices::ListEntry> {};
    const auto variables = s.GlobalVariableLists ? s.GlobalVariableLists() : std::vector<AppServices::ListEntry> {};
    if (!contacts.empty() || !variables.empty())
        if (MenuItem* del = menuMain::GlobalListsDeleteList())
            del->setEnabled(true);

    const QIcon icon = s.GlobalListIcon ? s.GlobalListIcon() : QIcon();
    // Lists stay enabled through later enabling passes; headers stay off.
    auto header = [this](const QString& text) {
        auto* e = new menuGlobalLists();
        e->SetText(text);
        e->setEnabled(false);
        xListMenuItems.push_back(e);
    };
    auto entry = [this, &icon](const AppServices::ListEntry& list, const QString& kind) {
        auto* e = new menuGlobalLists();
        e->SetText(menuText(list.name));
        // The tag is read back by _menuGlobalLists_Action, for example "Contacts:12".
        e->SetTag(kind + QLatin1Char(':') + QString::number(list.uniqueID));
        e->setIcon(icon);
        e->SetAutoEnable(true);
        e->setEnabled(true);
        xListMenuItems.push_back(e);
    };
    // Both headers and the separator are made even when a group has no lists.
    header(QStringLiteral("Contact Lists"));
    for (const auto& l : contacts)
        entry(l, QStringLiteral("Contacts"));
    header(QStringLiteral("-"));
    header(QStringLiteral("Variable Lists"));
    for (const auto& l : variables)
        entry(l, QStringLiteral("Variables"));
}

bool App::_menuGlobalLists_Action(int index)
{
    MenuItem* m = menuMain::menuGlobalLists(index);
    if (!m)
        return true;
    // Headers have empty tags, so toInt fails and nothing opens; the ID must also be above zero.
    const QStringList parts = m->Tag().toString().split(QLatin1Char(':'));
    const QString kind = parts.value(0);
    bool ok = false;
    const int id = parts.value(1).toInt(&ok);
    if (ok && id > 0 && Services().OpenGlobalListEditor)
        Services().OpenGlobalListEditor(kind == QLatin1String("Contacts"), id);
    return true;
}

bool App::_ListsNewGlobalList_Action()
{
    if (Services().ShowNewGlobalListDialog)
        Services().ShowNewGlobalListDialog();
    else
        ShowMessage(QStringLiteral("Global lists cannot be created in this version of Quillvane."), false);
    return true;
}

bool App::_GlobalListsDeleteList_Action()
{
    if (Services().ShowDeleteGlobalListsDialog)
        Services().ShowDeleteGlobalListsDialog();
    else
        ShowMessage(QStringLiteral("Global lists cannot be deleted in this version of Quillvane."), false);
    return true;
}

bool App::_WindowArray_Action(int index)
{
    MenuItem* m = menuMain::WindowArray(index);
    if (!m)
        return true;
    bool ok = false;
    // The tag holds a window handle, matched against WindowVRX::Handle. A tag that is not a number
    // is ignored.
    const qint64 handle = m->Tag().toLongLong(&ok);
    if (!ok)
        return true;
    for (QWidget* w : WindowList::Windows())
        if (auto* b = qobject_cast<WindowVRX*>(w); b && b->Handle() == handle) {
            WindowList::BringToFront(b);
            break;
        }
    return true;
}

bool App::_WindowBringAlltoFront_Action()
{
    BringAllToFront();
    return true;
}

void App::BuildFontMenu()
{
    if (MenuItem* templ = menuMain::FontFontName(0))
        templ->setVisible(false);
    QStringList names = Services().FontFamilies ? Services().FontFamilies() : QStringList();
    // Case-insensitive order, with ties broken case-sensitively: "Arial" sorts before "arial",
    // because 'A' < 'a'.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString& name : names) {
        // Entries are appended on each call, and iMenuFontCount counts every one made.
        auto* e = new FontFontName();
        e->SetText(name);
        xFontMenu.push_back(e);
        ++iMenuFontCount;
    }
}

// ---- help and application commands ----

bool App::_HelpAbout_Action()
{
    // One About window is reused; a second command only brings it forward.
    for (QWidget* w : WindowList::Windows())
        if (qobject_cast<wndAbout*>(w)) {
            WindowList::BringToFront(w);
            return true;
        }
    auto* about = new wndAbout();
    WindowList::BringToFront(about);
    return true;
}

bool App::_EditPreferences_Action()
{
    SharedGlobals::ShowPreferencesWindow();
    return true;
}

bool App::_HelpHelp_Action()
{
    // An empty path means the manual was not found, so the user only hears a beep.
    const QString manual = ResourcePath(QStringLiteral("Quillvane Manual.pdf"));
    if (manual.isEmpty()) {
        if (Services().Beep)
            Services().Beep();
        return true;
    }
    // Where the desktop has no program to show it, the opener says so and
    // names the file.
    DesktopOpener::OpenFile(manual);
    return true;
}

bool App::_EditSpecialCharacters_Action()
{
    SharedGlobals::ShowSpecialCharacters();
    return true;
}

bool App::_HelpReportaBug_Action()
{
    DesktopOpener::Open(QUrl(SupportPageURL()));
    return true;
}

void App::ShowInWeb(const QString& url, const QString& prompt)
{
    // Only what the opener would open is asked about.
    const QUrl target(url);
    // Only valid http or https addresses that have a host are asked about; anything else returns
    // silently.
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    QString p = prompt.isEmpty() ? QStringLiteral("Would you like to open, ^0 in your web browser?") : prompt;
    const qsizetype at = p.indexOf(QLatin1String("^0"));
    if (at >= 0)
        p.replace(at, 2, url);
    const QString message = QStringLiteral("Would You Like to Open the following URL in your Web browser?\n\n") + p;
    // Opens only on a yes; without an AskYesNo hook nothing opens.
    if (Services().AskYesNo && Services().AskYesNo(message))
        DesktopOpener::Open(target);
}

} // namespace qv
