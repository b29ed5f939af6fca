/*
 * Builds the program's one menu tree from row tables and keeps it in a singleton made on first
 * use. Each window shows the tree through its own QMenuBar, which holds the same MenuItem objects.
 * Opening a top-level menu records which window's bar opened it, runs the enabling pass and emits
 * MenuAboutToShow. Closing clears that window only after queued work has run, so the chosen
 * command still targets it. A separate global holds the bar installed as the application's. The
 * named accessors search that bar by item name and throw when none is installed.
 */
#include "ui/shell/menuMain.h"

#include "framework/Exceptions.h"
#include "ui/shell/MenuCommands.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace qv
{

namespace
{
// gInstance is the bar that Instance made. gApplicationBar is whatever SetApplicationMenuBar
// installed, and lookup, the enabling pass and the run-time entries use it. Either one may be
// null, and they may differ.
menuMain* gInstance = nullptr;
menuMain* gApplicationBar = nullptr;
// Counted before the build runs, so it includes builds that throw and bars made outside Instance.
int gConstructions = 0;
// The window whose menu bar opened the menu that is open, and the count of
// openings (a closing clears only the opening it belongs to).
QPointer<QWidget> gMenuWindow;
quint64 gMenuOpenings = 0;

using K = MenuItem::Kind;

// One table row. under names a direct child of the menu title, made by an earlier row, which
// becomes the row's parent; without it the title is the parent.
struct ItemRow {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool autoEnable;
    K kind = K::Plain;
    const char* under = nullptr; // name of the submenu item this one belongs to
};

void addRows(MenuItem* title, std::initializer_list<ItemRow> rows)
{
    for (const ItemRow& r : rows) {
        auto* item = new MenuItem(QString::fromUtf8(r.name), QString::fromUtf8(r.caption),
            QString::fromUtf8(r.shortcut), r.autoEnable, r.kind);
        // under is looked up only among the title's direct children, so a row must come after the
        // row that makes its parent, e.g. SpeechStartSpeaking after EditSpeech.
        MenuItem* parent = r.under ? title->Child(QString::fromUtf8(r.under)) : title;
        if (!parent) {
            // Nothing owns the new item yet, so it is deleted here before the exception leaves.
            delete item;
            throw NilObjectException(QStringLiteral("menu item %1 has no parent").arg(QString::fromUtf8(r.name)));
        }
        parent->Append(item);
    }
}

// Members share one name and get indexes 0 to count-1. Only member 0 gets a caption: RecentArray's
// member 0 reads "Clear Menu", and members 1 to 11 start blank.
void addFamily(MenuItem* parent, const char* name, int count, bool autoEnable, const char* firstCaption = "")
{
    for (int i = 0; i < count; ++i) {
        auto* item = new MenuItem(QString::fromUtf8(name), i == 0 ? QString::fromUtf8(firstCaption) : QString(),
            QString(), autoEnable, K::Plain, i);
        parent->Append(item);
    }
}
} // namespace

menuMain::menuMain()
{
    ++gConstructions;
    BuildFileMenu();
    BuildEditMenu();
    BuildFormatMenu();
    BuildMessageMenu();
    BuildGlobalListsMenu();
    BuildWindowMenu();
    BuildHelpMenu();
    // Each title built below has rows and therefore a submenu. The connections use this as their
    // context, so they end when the bar is destroyed.
    for (MenuItem* m : menus_)
        if (QMenu* sub = m->SubMenu()) {
            connect(sub, &QMenu::aboutToShow, this, [this, m] {
                // Every window's bar shows the same menus: the one whose
                // title is active opened this one, and its window is the one
                // the user is in.
                QWidget* window = nullptr;
                // The same title action sits in every window's QMenuBar. The bar whose active
                // action is this title is the one the user opened, and the last such bar found
                // wins; with none, the menu window becomes null.
                for (QObject* o : m->associatedObjects())
                    if (auto* bar = qobject_cast<QMenuBar*>(o); bar && bar->activeAction() == m)
                        window = bar->window();
                gMenuWindow = window;
                // The opening count lets a close that comes late from an earlier opening see that
                // a newer menu has opened, and leave gMenuWindow alone.
                ++gMenuOpenings;
                RunMenuEnablingPass();
                emit MenuAboutToShow();
            });
            // The item chosen, if any, runs right after its menu has closed:
            // the window stays the target until then.
            connect(sub, &QMenu::aboutToHide, this, [] {
                // Worked example: menu opening 5 closes and queues a check for 5. If the user
                // opens another menu before the check runs, the count is 6, so the check leaves
                // the new window in place.
                QTimer::singleShot(0, qApp, [opening = gMenuOpenings] {
                    if (gMenuOpenings == opening)
                        gMenuWindow.clear();
                });
            });
        }
}

menuMain::~menuMain()
{
    // Titles own their submenus and children, so deleting each title frees the whole tree.
    for (MenuItem* m : menus_)
        delete m;
    menus_.clear();
    // Clearing the globals that point here keeps lookups and Instance from reaching a deleted bar.
    if (gApplicationBar == this)
        gApplicationBar = nullptr;
    if (gInstance == this)
        gInstance = nullptr;
}

menuMain* menuMain::Instance()
{
    if (!gInstance) {
        // Stored only once built: a failed build leaves nothing behind.
        auto* bar = new menuMain();
        gInstance = bar;
    }
    return gInstance;
}

void menuMain::ReleaseInstance()
{
    // If the released bar is also the installed application bar, its destructor clears that
    // pointer too.
    delete gInstance;
    gInstance = nullptr;
}

QWidget* menuMain::MenuWindow() { return gMenuWindow; }

menuMain* menuMain::ApplicationMenuBar() { return gApplicationBar; }

void menuMain::SetApplicationMenuBar(menuMain* bar) { gApplicationBar = bar; }

int menuMain::ConstructionCount() { return gConstructions; }

MenuItem* menuMain::addMenu(const QString& name, const QString& caption)
{
    // Titles are AutoEnable and have no parent item, so each enabling pass enables every top-level
    // menu, and the submenu rule never reconsiders them.
    auto* title = new MenuItem(name, caption, QString(), true);
    menus_.push_back(title);
    return title;
}

void menuMain::BuildFileMenu()
{
    MenuItem* m = addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    addRows(m,
        {
            { "FileNew", "&New", "Cmd+N", false },
            { "FileNewContact", "New Contact", "Cmd+Shift+N", false },
            { "FileNewVariable", "New Variable", "Cmd+Option+N", false },
            { "FileOpen", "Open\u2026", "Cmd+O", false },
            { "FileOpenRecent", "Open Recent", "", false },
        });
    // Twelve recent-file slots in the Open Recent submenu; the first, index 0, is Clear Menu.
    addFamily(m->Child(QStringLiteral("FileOpenRecent")), "RecentArray", 12, false, "Clear Menu");
    addRows(m,
        {
            { "FileDivider1", "-", "", false },
            { "FileClose", "&Close", "Cmd+W", false },
            { "FileSave", "&Save", "Cmd+S", false },
            { "FileSaveAs", "Save As\u2026", "Cmd+Shift+S", false },
            { "FileReverttoSaved", "Revert to Saved", "", false },
            { "FileDivider2", "-", "", false, K::AppleMenu },
            { "FileQuit", "&Quit", "Cmd+Q", true, K::QuitMenu },
        });
}

void menuMain::BuildEditMenu()
{
    MenuItem* m = addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    // Every Edit row except the Speech submenu, its two items and Preferences is AutoEnable, so
    // these items are on in each pass unless an enabler turns them off. The other four need an
    // enabler.
    addRows(m,
        {
            { "EditUndo", "&Undo", "Cmd+Z", true },
            { "EditDivider1", "-", "", true },
            { "EditCut", "Cu&t", "Cmd+X", true },
            { "EditCopy", "&Copy", "Cmd+C", true },
            { "EditPaste", "&Paste", "Cmd+V", true },
            { "EditClear", "&Delete", "", true },
            { "EditSelectAll", "Select &All", "Cmd+A", true },
            { "UntitledSeparator", "-", "", true },
            { "EditSpeech", "Speech", "", false },
            { "SpeechStartSpeaking", "Start Speaking", "", false, K::Plain, "EditSpeech" },
            { "SpeechStopSpeaking", "Stop Speaking", "", false, K::Plain, "EditSpeech" },
            { "EditDivider2", "-", "", true },
            { "EditPreferences", "Preferences...", "Cmd+,", false, K::PrefsMenu },
        });
}

void menuMain::BuildFormatMenu()
{
    MenuItem* m = addMenu(QStringLiteral("FormatMenu"), QStringLiteral("Format"));
    addRows(m, { { "FormatFont", "&Font", "", false } });
    // A single FontFontName member, index 0 captioned FontName, is the template that run-time font
    // entries join after.
    addFamily(m->Child(QStringLiteral("FormatFont")), "FontFontName", 1, false, "FontName");
    addRows(m,
        {
            { "FormatDivider1", "-", "", false },
            { "FormatSetTextSize", "Set Text Size...", "", false },
            { "FormatSetTextColor", "Set Text Color...", "Cmd+Shift+C", false },
            { "FormatSetBackgroundColor", "Set Background Color...", "Cmd+Option+C", false },
            { "FormatDivider2", "-", "", false },
            { "FormatBold", "Bold", "Cmd+B", false },
            { "FormatUnderline", "Underline", "Cmd+U", false },
            { "FormatItalic", "Italic", "Cmd+I", false },
            { "FormatDivider3", "-", "", false },
            { "FormatAlignLeft", "Align Left", "Cmd+{", false },
            { "FormatAlignCenter", "Align Center", "Cmd+|", false },
            { "FormatAlignRight", "Align Right", "Cmd+}", false },
        });
}

void menuMain::BuildMessageMenu()
{
    MenuItem* m = addMenu(QStringLiteral("MessageMenu"), QStringLiteral("Message"));
    addRows(m,
        {
            { "MessageSendNow", "Send Now", "Cmd+K", false },
            { "MessageDivider1", "-", "", false },
            { "MessageRandomlyInsertVariable", "Randomly Insert Variable...", "", false },
            { "MessageSequentiallyInsertVariable", "Sequentially Insert Variable...", "", false },
            { "MessageDivider2", "-", "", false },
            { "MessageInsertToData", "Insert Recipient Data", "", true },
            { "InsertToDataFullName", "Full Name", "", true, K::Plain, "MessageInsertToData" },
            { "InsertToDataFirstName", "First Name", "", true, K::Plain, "MessageInsertToData" },
            { "InsertToDataLastName", "Last Name", "", true, K::Plain, "MessageInsertToData" },
            { "InsertToDataEMailAddress", "E-Mail Address", "", true, K::Plain, "MessageInsertToData" },
            { "InsertRecipientDataSubscribedDate", "Subscribed Date", "", true, K::Plain, "MessageInsertToData" },
            { "MessageRecipDivider", "-", "", true, K::Plain, "MessageInsertToData" },
        });
    // Twelve InsertToDataCustom members follow the recipient divider in the same submenu. Unlike
    // the rows above them, they are not AutoEnable and start with blank captions.
    addFamily(m->Child(QStringLiteral("MessageInsertToData")), "InsertToDataCustom", 12, false);
    addRows(m,
        {
            { "MessageDivider3", "-", "", true },
            { "MessageInsertShortDate", "Insert Short Date", "", false },
            { "MessageInsertLongDate", "Insert Long Date", "", false },
            { "MessageInsertShortTime", "Insert Short Time", "", false },
            { "MessageInsertLongTime", "Insert Long Time", "", false },
            { "MessageDivider4", "-", "", false },
            { "MessageInsertHyperlink", "Insert Hyperlink...", "Cmd+L", false },
            { "MessageInsertImage", "Insert Image...", "Cmd+Shift+I", false },
        });
}

void menuMain::BuildGlobalListsMenu()
{
    MenuItem* m = addMenu(QStringLiteral("ListsMenu"), QStringLiteral("Global Lists"));
    addRows(m,
        {
            { "ListsNewGlobalList", "New Global List...", "", false },
            { "GlobalListsDeleteList", "Delete List...", "", false },
            { "menuDividerGlobal", "-", "", false },
        });
    // A single blank member 0 at the end of the menu; Global Lists entries made at run time are
    // inserted after it.
    addFamily(m, "menuGlobalLists", 1, false);
}

void menuMain::BuildWindowMenu()
{
    MenuItem* m = addMenu(QStringLiteral("WindowMenu"), QStringLiteral("&Window"));
    addRows(m,
        {
            { "WindowMinimize", "Mi&nimize", "Cmd+M", false },
            { "WindowZoom", "Zoom", "", false },
            { "menuDividerWindow1", "-", "", true },
            { "WindowBringAlltoFront", "Bring All to Front", "", false },
            { "menuDividerWindow2", "-", "", true },
        });
    // Likewise the Window menu ends with one WindowArray member, the template that per-window
    // entries join.
    addFamily(m, "WindowArray", 1, false);
}

void menuMain::BuildHelpMenu()
{
    MenuItem* m = addMenu(QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    addRows(m,
        {
            { "HelpHelp", "Quillvane Help", "Cmd+?", false },
            { "HelpReportaBug", "Report a Bug", "", false },
            { "OfficialHelpDivider", "-", "", false },
            { "HelpAbout", "About Quillvane", "", false, K::AppleMenu },
            { "menuDividerHelp1", "-", "", false, K::AppleMenu },
            { "HelpCheckforUpdates", "Check for Updates...", "", false, K::CheckForUpdate },
            { "OfficialEndHelpDivider", "-", "", false, K::AppleMenu },
        });
}

MenuItem* menuMain::Child(const QString& name) const
{
    // Searches only the top-level titles, not their submenus.
    for (MenuItem* m : menus_)
        if (m->Name() == name)
            return m;
    return nullptr;
}

MenuItem* menuMain::FindItem(const QString& name, int index) const
{
    // Checks each title, then that title's whole subtree, before moving to the next title, so the
    // first match in menu order is returned; index -1 accepts any index.
    for (MenuItem* m : menus_) {
        if (m->Name() == name && (index < 0 || m->Index() == index))
            return m;
        if (MenuItem* found = m->Find(name, index))
            return found;
    }
    return nullptr;
}

namespace
{
// Pre-order: each item comes before its children, which the enabling pass relies on when it walks
// the list backwards.
void collect(const MenuItem* item, std::vector<MenuItem*>& out)
{
    for (MenuItem* c : item->Children()) {
        out.push_back(c);
        collect(c, out);
    }
}
} // namespace

// Titles appear in bar order, each followed by its whole subtree.
std::vector<MenuItem*> menuMain::AllItems() const
{
    std::vector<MenuItem*> out;
    for (MenuItem* m : menus_) {
        out.push_back(m);
        collect(m, out);
    }
    return out;
}

// Each call makes a new QMenuBar showing the shared titles without taking ownership of them.
// FollowMenuBarFocus connects its hook only once, however many bars are made.
QMenuBar* menuMain::CreateMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    FollowMenuBarFocus();
    for (MenuItem* m : menus_)
        bar->addAction(m);
    return bar;
}

// Every named accessor comes through here. It searches the installed application bar, not
// Instance, throws NilObjectException when none is installed, and gives nullptr for an unknown
// name.
MenuItem* menuMain::lookup(const QString& name, int index)
{
    menuMain* bar = gApplicationBar;
    if (!bar)
        throw NilObjectException(QStringLiteral("The application has no menu bar (looking up %1).").arg(name));
    return bar->FindItem(name, index);
}

// clang-format off
MenuItem* menuMain::FileNew() { return lookup(QStringLiteral("FileNew")); }
MenuItem* menuMain::FileNewContact() { return lookup(QStringLiteral("FileNewContact")); }
MenuItem* menuMain::FileNewVariable() { return lookup(QStringLiteral("FileNewVariable")); }
MenuItem* menuMain::FileOpen() { return lookup(QStringLiteral("FileOpen")); }
MenuItem* menuMain::FileOpenRecent() { return lookup(QStringLiteral("FileOpenRecent")); }
// Family accessors answer nullptr for a negative index instead of looking up, because lookup would
// treat -1 as any member.
MenuItem* menuMain::RecentArray(int index) { return index < 0 ? nullptr : lookup(QStringLiteral("RecentArray"), index); }
MenuItem* menuMain::FileClose() { return lookup(QStringLiteral("FileClose")); }
MenuItem* menuMain::FileSave() { return lookup(QStringLiteral("FileSave")); }
MenuItem* menuMain::EditUndo() { return lookup(QStringLiteral("EditUndo")); }
MenuItem* menuMain::EditCut() { return lookup(QStringLiteral("EditCut")); }
MenuItem* menuMain::EditCopy() { return lookup(QStringLiteral("EditCopy")); }
MenuItem* menuMain::EditPaste() { return lookup(QStringLiteral("EditPaste")); }
MenuItem* menuMain::EditClear() { return lookup(QStringLiteral("EditClear")); }
MenuItem* menuMain::EditSelectAll() { return lookup(QStringLiteral("EditSelectAll")); }
MenuItem* menuMain::SpeechStartSpeaking() { return lookup(QStringLiteral("SpeechStartSpeaking")); }
MenuItem* menuMain::SpeechStopSpeaking() { return lookup(QStringLiteral("SpeechStopSpeaking")); }
MenuItem* menuMain::EditPreferences() { return lookup(QStringLiteral("EditPreferences")); }
MenuItem* menuMain::FontFontName(int index) { return index < 0 ? nullptr : lookup(QStringLiteral("FontFontName"), index); }
MenuItem* menuMain::ListsNewGlobalList() { return lookup(QStringLiteral("ListsNewGlobalList")); }
MenuItem* menuMain::GlobalListsDeleteList() { return lookup(QStringLiteral("GlobalListsDeleteList")); }
MenuItem* menuMain::menuGlobalLists(int index) { return index < 0 ? nullptr : lookup(QStringLiteral("menuGlobalLists"), index); }
MenuItem* menuMain::WindowMenu() { return lookup(QStringLiteral("WindowMenu")); }
MenuItem* menuMain::WindowMinimize() { return lookup(QStringLiteral("WindowMinimize")); }
MenuItem* menuMain::WindowZoom() { return lookup(QStringLiteral("WindowZoom")); }
MenuItem* menuMain::WindowBringAlltoFront() { return lookup(QStringLiteral("WindowBringAlltoFront")); }
MenuItem* menuMain::WindowArray(int index) { return index < 0 ? nullptr : lookup(QStringLiteral("WindowArray"), index); }
MenuItem* menuMain::HelpHelp() { return lookup(QStringLiteral("HelpHelp")); }
MenuItem* menuMain::HelpReportaBug() { return lookup(QStringLiteral("HelpReportaBug")); }
MenuItem* menuMain::OfficialHelpDivider() { return lookup(QStringLiteral("OfficialHelpDivider")); }
MenuItem* menuMain::HelpAbout() { return lookup(QStringLiteral("HelpAbout")); }
MenuItem* menuMain::HelpCheckforUpdates() { return lookup(QStringLiteral("HelpCheckforUpdates")); }
// clang-format on

} // namespace qv
