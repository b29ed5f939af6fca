#pragma once

#include "ui/shell/MenuItem.h"

#include <QObject>
#include <vector>

class QMenuBar;
class QWidget;

namespace qv
{

// The program's one menu bar: File, Edit, Format, Message, Global Lists,
// Window and Help, built once in code and shared by every window. Each
// window shows a QMenuBar made by CreateMenuBar, which holds the same seven
// menu items, so "the same menu item" is one object wherever it appears.
//
// The accessors (menuMain::FileNew() and the rest) look the item up by name
// in the application's installed bar at every call and give nullptr when the
// bar holds no such item; they throw NilObjectException when no bar has been
// installed yet.
class menuMain : public QObject
{
    Q_OBJECT
public:
    // The one bar; the first call builds it.
    static menuMain* Instance();
    // Drops the bar (at exit, and between tests). Items handed out before
    // are deleted with it.
    static void ReleaseInstance();
    // The bar the application installed as its menu bar, or nullptr.
    static menuMain* ApplicationMenuBar();
    static void SetApplicationMenuBar(menuMain* bar);

    // The window whose menu bar opened the menu of the bar that is open (or
    // whose item was just chosen from it), or nullptr. Every window's bar
    // shows the same menus; this tells which window the user is in.
    static QWidget* MenuWindow();

    ~menuMain() override;

    // The seven menu titles, in menu order.
    const std::vector<MenuItem*>& Menus() const { return menus_; }
    // The menu title of that name, or nullptr.
    MenuItem* Child(const QString& name) const;
    // The item of that name (and index, when index >= 0) anywhere in the
    // bar, or nullptr.
    MenuItem* FindItem(const QString& name, int index = -1) const;
    // Every item of the bar, depth first in menu order.
    std::vector<MenuItem*> AllItems() const;
    // A menu bar widget for a window, showing this bar's menus.
    QMenuBar* CreateMenuBar(QWidget* parent) const;

    // Accessors by item name.
    static MenuItem* FileNew();
    static MenuItem* FileNewContact();
    static MenuItem* FileNewVariable();
    static MenuItem* FileOpen();
    static MenuItem* FileOpenRecent();
    static MenuItem* RecentArray(int index);
    static MenuItem* FileClose();
    static MenuItem* FileSave();
    static MenuItem* EditUndo();
    static MenuItem* EditCut();
    static MenuItem* EditCopy();
    static MenuItem* EditPaste();
    static MenuItem* EditClear();
    static MenuItem* EditSelectAll();
    static MenuItem* SpeechStartSpeaking();
    static MenuItem* SpeechStopSpeaking();
    static MenuItem* EditPreferences();
    static MenuItem* FontFontName(int index);
    static MenuItem* ListsNewGlobalList();
    static MenuItem* GlobalListsDeleteList();
    static MenuItem* menuGlobalLists(int index);
    static MenuItem* WindowMenu();
    static MenuItem* WindowMinimize();
    static MenuItem* WindowZoom();
    static MenuItem* WindowBringAlltoFront();
    static MenuItem* WindowArray(int index);
    static MenuItem* HelpHelp();
    static MenuItem* HelpReportaBug();
    static MenuItem* OfficialHelpDivider();
    static MenuItem* HelpAbout();
    static MenuItem* HelpCheckforUpdates();

    // Number of bars built so far (the constructor runs once per bar).
    static int ConstructionCount();

signals:
    // A menu of the bar is about to open.
    void MenuAboutToShow();

private:
    menuMain();
    static MenuItem* lookup(const QString& name, int index = -1);
    MenuItem* addMenu(const QString& name, const QString& caption);

    void BuildFileMenu();
    void BuildEditMenu();
    void BuildFormatMenu();
    void BuildMessageMenu();
    void BuildGlobalListsMenu();
    void BuildWindowMenu();
    void BuildHelpMenu();

    std::vector<MenuItem*> menus_;
};

} // namespace qv
