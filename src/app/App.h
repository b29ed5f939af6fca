#pragma once

#include "framework/FolderItem.h"
#include "ui/shell/MenuCommands.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace qv
{

class InstanceServer;
class MenuItem;
class wndMain;

// The program's single application object. It runs start-up (Event_Open),
// answers the system's open-document and new-document requests, owns the
// application-wide menu handlers and menu state (recent documents, fonts,
// Global Lists entries), and runs the quit sequence. Everything runs on the
// user-interface thread. Create it after the QApplication; it installs the
// menu bar and binds its handlers.
class App : public QObject, public MenuEnabler
{
    Q_OBJECT
public:
    App();
    ~App() override;

    // The application object; NilObjectException when there is none.
    static App* Instance();
    static App* InstanceOrNull();

    // Application events.
    void Event_Open();
    void Event_OpenDocument(const FolderItem& file);
    void Event_NewDocument();
    void Event_EnableMenuItems();
    bool Event_CancelClose();
    // Saves the Preferences, closes the remaining windows and saves the
    // program settings; false when a window refused to close, or when a
    // save failed and the user chose to stay (asked: Try Again, Quit Without
    // Saving or Cancel).
    bool Event_Close();

    void EnableMenuItems() override { Event_EnableMenuItems(); }

    // The system asks to open a document (command line, a second launch, a
    // recent entry, File > Open).
    void OpenDocumentRequest(const FolderItem& file) { Event_OpenDocument(file); }
    // The quit sequence (File > Quit). False when it was stopped (a window
    // refused to close); true when it completed and the event loop is left.
    bool Quit();
    bool IsQuitting() const { return quitting_; }
    // Runs the quit sequence when the last window of a running program has
    // closed (there is no menu bar without a window on this platform).
    void SetQuitWhenLastWindowCloses(bool on);

    // Later launches of the program hand their documents to this one
    // through server, which opens them here. A start-up that fails stops
    // serving them before it tells the user.
    void ServeLaterLaunches(InstanceServer* server);

    void CreateNewDocument();
    void EventLoadedPrefs();
    bool PerformAlmostQuit();
    void AddFileToRecent(const FolderItem& file);
    void BuildFontMenu();
    void InitializeRecentMenu();
    QString ApplicationIdentifier() const;
    bool OKToDownloadUpdate(const QString& address) const;
    void ShowInWeb(const QString& url, const QString& prompt);
    QString ShortVersion() const;
    QString LongVersion() const;

    // Menu handlers (bound by item name).
    bool _FileNew_Action();
    bool _WindowArray_Action(int index);
    bool _ListsNewGlobalList_Action();
    bool _menuGlobalLists_Action(int index);
    bool _GlobalListsDeleteList_Action();
    bool _HelpAbout_Action();
    bool _EditPreferences_Action();
    bool _HelpHelp_Action();
    bool _EditSpecialCharacters_Action();
    bool _RecentArray_Action(int index);
    bool _FileOpen_Action();
    bool _WindowBringAlltoFront_Action();
    bool _HelpReportaBug_Action();

    // Recent documents, most recent first (at most 10).
    std::vector<FolderItem> RecentFiles;
    // Global Lists entries, made when the menu last opened.
    std::vector<QPointer<MenuItem>> xListMenuItems;
    // Format > Font entries, in menu order.
    std::vector<QPointer<MenuItem>> xFontMenu;
    int iMenuFontCount = 0;

    // Support page, opened by Help > Report a Bug.
    static QString SupportPageURL();

private:
    void AppInitFailed(const QString& message);
    void stopServingLaunches();
    void openWindow(wndMain* w, const FolderItem& file, const QString& newTitle);
    void rebuildRecentMenu();
    void rebuildGlobalListsMenu();
    void onLastWindowClosed();
    // Runs a save of the quit; on failure asks until it is saved or the user
    // quits without saving (true) or stays (false).
    bool saveAtQuit(const std::function<bool(QString*)>& save);

    int iNewDocumentCount = 0;
    bool quitting_ = false;
    bool quitWhenLastWindowCloses_ = false;
    bool stayedAfterFailedSave_ = false;
    QPointer<InstanceServer> launches_;
};

} // namespace qv
