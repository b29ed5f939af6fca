// The menu bar: every named item with its caption, shortcut and automatic
// enabling, the accessors by name, and the menus the application rebuilds.
#include "AppFixture.h"

#include "app/wndAbout.h"
#include "framework/Exceptions.h"
#include "model/ContactList.h"
#include "model/VariableList.h"
#include "settings/modGlobals.h"
#include "ui/base/WindowVRX.h"
#include "ui/shell/MenuEntries.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>

namespace qv::test
{
namespace
{

// One expected bar item; parent is "" for a top-level menu, and index stays -1 except for members
// of a numbered family such as RecentArray.
struct Row {
    const char* name;
    const char* caption;
    const char* keys; // Qt portable text, "" for none
    bool autoEnable;
    const char* parent;
    int index = -1;
};

// The whole bar in display order.
const Row kBar[] = {
    { "FileMenu", "&File", "", true, "" },
    { "FileNew", "&New", "Ctrl+N", false, "FileMenu" },
    { "FileNewContact", "New Contact", "Ctrl+Shift+N", false, "FileMenu" },
    { "FileNewVariable", "New Variable", "Ctrl+Alt+N", false, "FileMenu" },
    { "FileOpen", "Open\u2026", "Ctrl+O", false, "FileMenu" },
    { "FileOpenRecent", "Open Recent", "", false, "FileMenu" },
    { "RecentArray", "Clear Menu", "", false, "FileOpenRecent", 0 },
    { "RecentArray", "", "", false, "FileOpenRecent", 1 },
    { "RecentArray", "", "", false, "FileOpenRecent", 2 },
    { "RecentArray", "", "", false, "FileOpenRecent", 3 },
    { "RecentArray", "", "", false, "FileOpenRecent", 4 },
    { "RecentArray", "", "", false, "FileOpenRecent", 5 },
    { "RecentArray", "", "", false, "FileOpenRecent", 6 },
    { "RecentArray", "", "", false, "FileOpenRecent", 7 },
    { "RecentArray", "", "", false, "FileOpenRecent", 8 },
    { "RecentArray", "", "", false, "FileOpenRecent", 9 },
    { "RecentArray", "", "", false, "FileOpenRecent", 10 },
    { "RecentArray", "", "", false, "FileOpenRecent", 11 },
    { "FileDivider1", "-", "", false, "FileMenu" },
    { "FileClose", "&Close", "Ctrl+W", false, "FileMenu" },
    { "FileSave", "&Save", "Ctrl+S", false, "FileMenu" },
    { "FileSaveAs", "Save As\u2026", "Ctrl+Shift+S", false, "FileMenu" },
    { "FileReverttoSaved", "Revert to Saved", "", false, "FileMenu" },
    { "FileDivider2", "-", "", false, "FileMenu" },
    { "FileQuit", "&Quit", "Ctrl+Q", true, "FileMenu" },
    { "EditMenu", "&Edit", "", true, "" },
    { "EditUndo", "&Undo", "Ctrl+Z", true, "EditMenu" },
    { "EditDivider1", "-", "", true, "EditMenu" },
    { "EditCut", "Cu&t", "Ctrl+X", true, "EditMenu" },
    { "EditCopy", "&Copy", "Ctrl+C", true, "EditMenu" },
    { "EditPaste", "&Paste", "Ctrl+V", true, "EditMenu" },
    { "EditClear", "&Delete", "", true, "EditMenu" },
    { "EditSelectAll", "Select &All", "Ctrl+A", true, "EditMenu" },
    { "UntitledSeparator", "-", "", true, "EditMenu" },
    { "EditSpeech", "Speech", "", false, "EditMenu" },
    { "SpeechStartSpeaking", "Start Speaking", "", false, "EditSpeech" },
    { "SpeechStopSpeaking", "Stop Speaking", "", false, "EditSpeech" },
    { "EditDivider2", "-", "", true, "EditMenu" },
    { "EditPreferences", "Preferences...", "Ctrl+,", false, "EditMenu" },
    { "FormatMenu", "Format", "", true, "" },
    { "FormatFont", "&Font", "", false, "FormatMenu" },
    { "FontFontName", "FontName", "", false, "FormatFont", 0 },
    { "FormatDivider1", "-", "", false, "FormatMenu" },
    { "FormatSetTextSize", "Set Text Size...", "", false, "FormatMenu" },
    { "FormatSetTextColor", "Set Text Color...", "Ctrl+Shift+C", false, "FormatMenu" },
    { "FormatSetBackgroundColor", "Set Background Color...", "Ctrl+Alt+C", false, "FormatMenu" },
    { "FormatDivider2", "-", "", false, "FormatMenu" },
    { "FormatBold", "Bold", "Ctrl+B", false, "FormatMenu" },
    { "FormatUnderline", "Underline", "Ctrl+U", false, "FormatMenu" },
    { "FormatItalic", "Italic", "Ctrl+I", false, "FormatMenu" },
    { "FormatDivider3", "-", "", false, "FormatMenu" },
    { "FormatAlignLeft", "Align Left", "Ctrl+{", false, "FormatMenu" },
    { "FormatAlignCenter", "Align Center", "Ctrl+|", false, "FormatMenu" },
    { "FormatAlignRight", "Align Right", "Ctrl+}", false, "FormatMenu" },
    { "MessageMenu", "Message", "", true, "" },
    { "MessageSendNow", "Send Now", "Ctrl+K", false, "MessageMenu" },
    { "MessageDivider1", "-", "", false, "MessageMenu" },
    { "MessageRandomlyInsertVariable", "Randomly Insert Variable...", "", false, "MessageMenu" },
    { "MessageSequentiallyInsertVariable", "Sequentially Insert Variable...", "", false, "MessageMenu" },
    { "MessageDivider2", "-", "", false, "MessageMenu" },
    { "MessageInsertToData", "Insert Recipient Data", "", true, "MessageMenu" },
    { "InsertToDataFullName", "Full Name", "", true, "MessageInsertToData" },
    { "InsertToDataFirstName", "First Name", "", true, "MessageInsertToData" },
    { "InsertToDataLastName", "Last Name", "", true, "MessageInsertToData" },
    { "InsertToDataEMailAddress", "E-Mail Address", "", true, "MessageInsertToData" },
    { "InsertRecipientDataSubscribedDate", "Subscribed Date", "", true, "MessageInsertToData" },
    { "MessageRecipDivider", "-", "", true, "MessageInsertToData" },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 0 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 1 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 2 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 3 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 4 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 5 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 6 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 7 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 8 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 9 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 10 },
    { "InsertToDataCustom", "", "", false, "MessageInsertToData", 11 },
    { "MessageDivider3", "-", "", true, "MessageMenu" },
    { "MessageInsertShortDate", "Insert Short Date", "", false, "MessageMenu" },
    { "MessageInsertLongDate", "Insert Long Date", "", false, "MessageMenu" },
    { "MessageInsertShortTime", "Insert Short Time", "", false, "MessageMenu" },
    { "MessageInsertLongTime", "Insert Long Time", "", false, "MessageMenu" },
    { "MessageDivider4", "-", "", false, "MessageMenu" },
    { "MessageInsertHyperlink", "Insert Hyperlink...", "Ctrl+L", false, "MessageMenu" },
    { "MessageInsertImage", "Insert Image...", "Ctrl+Shift+I", false, "MessageMenu" },
    { "ListsMenu", "Global Lists", "", true, "" },
    { "ListsNewGlobalList", "New Global List...", "", false, "ListsMenu" },
    { "GlobalListsDeleteList", "Delete List...", "", false, "ListsMenu" },
    { "menuDividerGlobal", "-", "", false, "ListsMenu" },
    { "menuGlobalLists", "", "", false, "ListsMenu", 0 },
    { "WindowMenu", "&Window", "", true, "" },
    { "WindowMinimize", "Mi&nimize", "Ctrl+M", false, "WindowMenu" },
    { "WindowZoom", "Zoom", "", false, "WindowMenu" },
    { "menuDividerWindow1", "-", "", true, "WindowMenu" },
    { "WindowBringAlltoFront", "Bring All to Front", "", false, "WindowMenu" },
    { "menuDividerWindow2", "-", "", true, "WindowMenu" },
    { "WindowArray", "", "", false, "WindowMenu", 0 },
    { "HelpMenu", "&Help", "", true, "" },
    { "HelpHelp", "Quillvane Help", "Ctrl+?", false, "HelpMenu" },
    { "HelpReportaBug", "Report a Bug", "", false, "HelpMenu" },
    { "OfficialHelpDivider", "-", "", false, "HelpMenu" },
    { "HelpAbout", "About Quillvane", "", false, "HelpMenu" },
    { "menuDividerHelp1", "-", "", false, "HelpMenu" },
    { "HelpCheckforUpdates", "Check for Updates...", "", false, "HelpMenu" },
    { "OfficialEndHelpDivider", "-", "", false, "HelpMenu" },
};

using MenuBarTest = AppTest;

// AllItems is compared row by row with kBar, so the order of items, including hidden family
// templates and separators, is checked as well as their values.
TEST_F(MenuBarTest, EveryItemHasItsNameCaptionShortcutAndPlace)
{
    const std::vector<MenuItem*> items = menuMain::Instance()->AllItems();
    ASSERT_EQ(items.size(), std::size(kBar));
    for (size_t i = 0; i < items.size(); ++i) {
        const Row& r = kBar[i];
        const MenuItem* m = items[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m->Name(), QString::fromUtf8(r.name));
        EXPECT_EQ(m->Text(), QString::fromUtf8(r.caption));
        // Both sides are parsed as portable text, so "" compares as an empty sequence.
        EXPECT_EQ(m->shortcut(), QKeySequence(QString::fromUtf8(r.keys), QKeySequence::PortableText));
        EXPECT_EQ(m->AutoEnable(), r.autoEnable);
        EXPECT_EQ(m->Index(), r.index);
        EXPECT_EQ(m->ParentItem() ? m->ParentItem()->Name() : QString(), QString::fromUtf8(r.parent));
        // An item counts as a separator exactly when its caption is "-".
        EXPECT_EQ(m->isSeparator(), std::string(r.caption) == "-");
    }
    // KeyboardShortcut keeps the Cmd/Option notation while shortcut() above holds the Ctrl/Alt
    // form.
    EXPECT_EQ(menuMain::FileNewVariable()->KeyboardShortcut(), QStringLiteral("Cmd+Option+N"));
}

TEST_F(MenuBarTest, ShortcutNotationBecomesCtrlAndAlt)
{
    // Cmd becomes Ctrl and Option becomes Alt, "Cmd+Cmd+Q" collapses to one Ctrl, punctuation keys
    // such as "," "?" and "|" pass through, and empty stays empty.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = { { "Cmd+N", "Ctrl+N" }, { "Cmd+Shift+N", "Ctrl+Shift+N" }, { "Cmd+Option+C", "Ctrl+Alt+C" },
        { "Cmd+Cmd+Q", "Ctrl+Q" }, { "Cmd+,", "Ctrl+," }, { "Cmd+?", "Ctrl+?" }, { "", "" }, { "Cmd+|", "Ctrl+|" } };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItem::ToKeySequenceText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(MenuBarTest, OneSharedBarWhoseAccessorsFindLiveItems)
{
    // Instance hands out one bar: asking again constructs nothing more.
    const int built = menuMain::ConstructionCount();
    EXPECT_EQ(menuMain::Instance(), menuMain::Instance());
    EXPECT_EQ(menuMain::ConstructionCount(), built);

    struct Case {
        MenuItem* (*get)();
        const char* name;
    } cases[] = {
        { menuMain::FileNew, "FileNew" },
        { menuMain::FileNewContact, "FileNewContact" },
        { menuMain::FileNewVariable, "FileNewVariable" },
        { menuMain::FileOpen, "FileOpen" },
        { menuMain::FileOpenRecent, "FileOpenRecent" },
        { menuMain::FileClose, "FileClose" },
        { menuMain::FileSave, "FileSave" },
        { menuMain::EditUndo, "EditUndo" },
        { menuMain::EditCut, "EditCut" },
        { menuMain::EditCopy, "EditCopy" },
        { menuMain::EditPaste, "EditPaste" },
        { menuMain::EditClear, "EditClear" },
        { menuMain::EditSelectAll, "EditSelectAll" },
        { menuMain::SpeechStartSpeaking, "SpeechStartSpeaking" },
        { menuMain::SpeechStopSpeaking, "SpeechStopSpeaking" },
        { menuMain::EditPreferences, "EditPreferences" },
        { menuMain::ListsNewGlobalList, "ListsNewGlobalList" },
        { menuMain::GlobalListsDeleteList, "GlobalListsDeleteList" },
        { menuMain::WindowMenu, "WindowMenu" },
        { menuMain::WindowMinimize, "WindowMinimize" },
        { menuMain::WindowZoom, "WindowZoom" },
        { menuMain::WindowBringAlltoFront, "WindowBringAlltoFront" },
        { menuMain::HelpHelp, "HelpHelp" },
        { menuMain::HelpReportaBug, "HelpReportaBug" },
        { menuMain::OfficialHelpDivider, "OfficialHelpDivider" },
        { menuMain::HelpAbout, "HelpAbout" },
        { menuMain::HelpCheckforUpdates, "HelpCheckforUpdates" },
    };
    // Each accessor returns the same live object that FindItem finds by its name.
    for (const Case& c : cases) {
        MenuItem* m = c.get();
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->Name(), QString::fromUtf8(c.name));
        EXPECT_EQ(m, menuMain::Instance()->FindItem(QString::fromUtf8(c.name)));
    }
    EXPECT_EQ(menuMain::EditPreferences()->ItemKind(), MenuItem::Kind::PrefsMenu);
    EXPECT_EQ(menuMain::HelpCheckforUpdates()->ItemKind(), MenuItem::Kind::CheckForUpdate);

    // last is the highest index each family has on a fresh bar: RecentArray runs 0 to 11, the
    // others have only the template at 0; one past it and -1 both give nullptr.
    struct Family {
        MenuItem* (*get)(int);
        int last;
    } families[] = { { menuMain::RecentArray, 11 }, { menuMain::FontFontName, 0 }, { menuMain::menuGlobalLists, 0 },
        { menuMain::WindowArray, 0 } };
    for (const Family& f : families) {
        EXPECT_NE(f.get(f.last), nullptr);
        EXPECT_EQ(f.get(f.last + 1), nullptr);
        EXPECT_EQ(f.get(-1), nullptr);
    }
    // FindItem also takes an index for family members, here the last custom recipient field.
    EXPECT_NE(menuMain::Instance()->FindItem(QStringLiteral("InsertToDataCustom"), 11), nullptr);

    // Names that might be expected on such a bar but are not on this one find nothing.
    for (const char* absent :
        { "EditSpecialCharacters", "EditRedo", "FileCloseWindow", "WindowNextWindow", "ViewCustomizeToolbar",
            "ViewHideShowToolbar", "ViewShowToolbar", "InsertFromDataCustom", "InsertFromDataFirstName" })
        EXPECT_EQ(menuMain::Instance()->FindItem(QString::fromUtf8(absent)), nullptr) << absent;

    // Separators are items like any other: hidden by name, seen everywhere.
    menuMain::OfficialHelpDivider()->setVisible(false);
    // The accessor and FindItem reach the same object, so hiding a separator through one shows
    // through the other.
    EXPECT_FALSE(menuMain::Instance()->FindItem(QStringLiteral("OfficialHelpDivider"))->isVisible());
}

TEST_F(MenuBarTest, AccessorsNeedAnInstalledBar)
{
    // With the application gone and no bar installed, accessors throw NilObjectException rather
    // than returning nullptr.
    app.reset();
    menuMain::SetApplicationMenuBar(nullptr);
    EXPECT_THROW(menuMain::FileNew(), NilObjectException);
    EXPECT_THROW(menuMain::RecentArray(0), NilObjectException);
}

// Two windows share the very same QAction objects, not copies, so one change shows in every bar.
TEST_F(MenuBarTest, EveryWindowShowsTheSameItems)
{
    auto* a = new WindowVRX();
    auto* b = new WindowVRX();
    const QList<QAction*> inA = a->menuBar()->actions();
    const QList<QAction*> inB = b->menuBar()->actions();
    ASSERT_EQ(inA.size(), 7);
    EXPECT_EQ(inA, inB);
    QStringList titles;
    for (QAction* t : inA)
        titles << t->text();
    EXPECT_EQ(titles, (QStringList { "&File", "&Edit", "Format", "Message", "Global Lists", "&Window", "&Help" }));
    // A change through the accessor shows in both bars' menus.
    menuMain::FileSave()->SetText(QStringLiteral("Save List"));
    // Index 7 of the File menu is Save: New 0, New Contact 1, New Variable 2, Open 3, Open Recent
    // 4, divider 5, Close 6; the twelve recent entries sit in the Open Recent submenu and are not
    // counted.
    EXPECT_EQ(inA[0]->menu()->actions().value(7)->text(), QStringLiteral("Save List"));
    EXPECT_EQ(inB[0]->menu()->actions().value(7), menuMain::FileSave());
}

TEST_F(MenuBarTest, ApplicationItemsAreEnabledWithNoWindowOpen)
{
    // With no window open, items that act on the application are enabled and those that need a
    // window or document, such as Close, Save, Minimize and New Contact, are disabled.
    RunMenuEnablingPass();
    for (MenuItem* m : { menuMain::FileNew(), menuMain::FileOpen(), menuMain::FileOpenRecent(),
             menuMain::EditPreferences(), menuMain::ListsNewGlobalList(), menuMain::HelpHelp(), menuMain::HelpAbout(),
             menuMain::HelpReportaBug(), menuMain::HelpCheckforUpdates() })
        EXPECT_TRUE(m->isEnabled()) << m->Name().toStdString();
    for (MenuItem* m : { menuMain::FileClose(), menuMain::FileSave(), menuMain::GlobalListsDeleteList(),
             menuMain::WindowMinimize(), menuMain::WindowBringAlltoFront(), menuMain::FileNewContact() })
        EXPECT_FALSE(m->isEnabled()) << m->Name().toStdString();
    // Automatic items and the menu titles stay enabled.
    EXPECT_TRUE(menuMain::Instance()->FindItem(QStringLiteral("FileQuit"))->isEnabled());
    // Menu titles stay enabled even though no item under Format works without a document.
    EXPECT_TRUE(menuMain::Instance()->Child(QStringLiteral("FormatMenu"))->isEnabled());
}

// Opens one menu of the bar as the user does (its contents are made then).
void OpenMenu(const char* name)
{
    // Emitting aboutToShow runs what opening the menu does, which is where the Global Lists and
    // Window menus make their entries.
    QMenu* menu = menuMain::Instance()->Child(QString::fromUtf8(name))->SubMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
}

QStringList GlobalListsMenu()
{
    QStringList out;
    MenuItem* menu = menuMain::Instance()->Child(QStringLiteral("ListsMenu"));
    for (MenuItem* m : menu->Children()) {
        if (!m->isVisible())
            continue;
        QString s = m->Text();
        if (!m->Tag().toString().isEmpty())
            s += " [" + m->Tag().toString() + "]";
        if (!m->isEnabled())
            s += " (off)";
        out << s;
    }
    return out;
}

TEST_F(MenuBarTest, GlobalListsMenuFollowsTheLists)
{
    // The services hooks return these vectors, so changing them between openings changes the lists
    // the menu sees; opened records each editor request.
    std::vector<AppServices::ListEntry> contacts, variables;
    Services().GlobalContactLists = [&] { return contacts; };
    Services().GlobalVariableLists = [&] { return variables; };
    Services().HasGlobalLists = [&] { return !contacts.empty() || !variables.empty(); };
    std::vector<std::pair<bool, int>> opened;
    Services().OpenGlobalListEditor = [&](bool isContacts, int id) { opened.emplace_back(isContacts, id); };

    OpenMenu("ListsMenu");
    // With no lists, Delete and both headers are present but disabled.
    EXPECT_EQ(GlobalListsMenu(),
        (QStringList { "New Global List...", "Delete List... (off)", "- (off)", "Contact Lists (off)", "- (off)",
            "Variable Lists (off)" }));

    contacts = { { QStringLiteral("Customers"), 1 }, { QStringLiteral("Friends & Family"), 2 } };
    variables = { { QStringLiteral("Greetings"), 1 } };
    OpenMenu("ListsMenu");
    // The "&" in a list name is doubled in the caption so it shows as written instead of marking a
    // shortcut letter.
    EXPECT_EQ(GlobalListsMenu(),
        (QStringList { "New Global List...", "Delete List...", "- (off)", "Contact Lists (off)",
            "Customers [Contacts:1]", "Friends && Family [Contacts:2]", "- (off)", "Variable Lists (off)",
            "Greetings [Variables:1]" }));
    // Entries take the indexes after the template, in menu order.
    EXPECT_EQ(menuMain::menuGlobalLists(2)->Text(), QStringLiteral("Customers"));

    // A contact list and a variable list with one id open different editors.
    menuMain::menuGlobalLists(2)->trigger();
    menuMain::menuGlobalLists(6)->trigger();
    // The tag holds the kind as well as the id, so Customers and Greetings, both id 1, open
    // different editors.
    EXPECT_EQ(opened, (std::vector<std::pair<bool, int>> { { true, 1 }, { false, 1 } }));

    // A renamed and a deleted list show when the menu opens next.
    contacts = { { QStringLiteral("Clients"), 1 } };
    OpenMenu("ListsMenu");
    EXPECT_EQ(GlobalListsMenu().mid(3, 2), (QStringList { "Contact Lists (off)", "Clients [Contacts:1]" }));
    // Eight rows: New, Delete, divider, Contact Lists, Clients, separator, Variable Lists,
    // Greetings; Friends & Family is gone.
    EXPECT_EQ(GlobalListsMenu().size(), 8);
}

// A bare window with a title, enough to be listed in the Window menu.
class NamedWindow : public WindowVRX
{
public:
    explicit NamedWindow(const QString& title) { setWindowTitle(title); }
};

QStringList WindowMenuEntries()
{
    QStringList out;
    MenuItem* menu = menuMain::WindowMenu();
    for (MenuItem* m : menu->Children())
        if (m->Name() == QLatin1String("WindowArray") && m->isVisible())
            out << m->Text() + (m->isChecked() ? " *" : "");
    return out;
}

TEST_F(MenuBarTest, WindowMenuListsWindowsFrontToBackAndBringsOneForward)
{
    QPointer<QWidget> a = new NamedWindow(QStringLiteral("Quillvane - Alpha"));
    QPointer<QWidget> b = new NamedWindow(QStringLiteral("Beta"));
    QPointer<QWidget> c = new NamedWindow(QStringLiteral("Gamma"));
    // Bringing a, b, c forward in turn leaves c in front, so the menu lists c, b, a.
    for (QWidget* w : { a.data(), b.data(), c.data() })
        WindowList::BringToFront(w);
    // The About box opens as a window but is left out of the Window menu.
    app->_HelpAbout_Action(); // never listed
    OpenMenu("WindowMenu");
    // The whole title, prefix included, is the caption.
    EXPECT_EQ(WindowMenuEntries(), (QStringList { "Gamma", "Beta", "Quillvane - Alpha" }));
    EXPECT_TRUE(menuMain::WindowBringAlltoFront()->isEnabled());
    EXPECT_FALSE(menuMain::WindowArray(0)->isVisible());

    // Choose "Alpha": it comes forward and is the checked entry.
    menuMain::WindowArray(3)->trigger();
    EXPECT_EQ(WindowList::Window(0), a.data());
    OpenMenu("WindowMenu");
    EXPECT_EQ(WindowMenuEntries(), (QStringList { "Quillvane - Alpha *", "Gamma", "Beta" }));

    // A window that has closed is no longer listed, and its handle finds
    // nothing.
    const qint64 gone = static_cast<WindowVRX*>(c.data())->Handle();
    delete c;
    OpenMenu("WindowMenu");
    EXPECT_EQ(WindowMenuEntries(), (QStringList { "Quillvane - Alpha *", "Beta" }));
    // The entry's tag is pointed at the deleted window's handle; choosing it must leave the front
    // window as it is.
    menuMain::WindowArray(1)->SetTag(gone);
    app->_WindowArray_Action(1);
    EXPECT_EQ(WindowList::Window(0), a.data());
}

// A focus change runs an enabling pass: it must neither delete nor disable
// the entries the Global Lists and Window menus made when they opened.
TEST_F(MenuBarTest, EnablingPassesKeepTheMadeEntries)
{
    std::vector<AppServices::ListEntry> contacts = { { QStringLiteral("Customers"), 1 } };
    Services().GlobalContactLists = [&] { return contacts; };
    Services().GlobalVariableLists = [] { return std::vector<AppServices::ListEntry> {}; };
    Services().HasGlobalLists = [&] { return !contacts.empty(); };
    QPointer<QWidget> a = new NamedWindow(QStringLiteral("Alpha"));
    QPointer<QWidget> b = new NamedWindow(QStringLiteral("Beta"));
    WindowList::BringToFront(a);
    WindowList::BringToFront(b);
    OpenMenu("ListsMenu");
    OpenMenu("WindowMenu");
    // Collects the visible made rows of both menus: list entries with their headers and separator,
    // and window entries.
    auto entries = [] {
        QList<QAction*> out;
        for (const char* menu : { "ListsMenu", "WindowMenu" })
            for (MenuItem* m : menuMain::Instance()->Child(QString::fromUtf8(menu))->Children())
                if ((m->Name() == QLatin1String("menuGlobalLists") || m->Name() == QLatin1String("WindowArray"))
                    && m->isVisible())
                    out << m;
        return out;
    };
    const QList<QAction*> made = entries();
    ASSERT_EQ(made.size(), 6); // two headers, a list and a separator; two windows
    // QPointers become null if an action is deleted, which the deferred-delete pass below would
    // carry out.
    QList<QPointer<QAction>> guards;
    for (QAction* m : made)
        guards << m;

    WindowList::BringToFront(a);
    // Several passes, as repeated focus changes would run, must not wear the entries away.
    for (int i = 0; i < 3; ++i)
        RunMenuEnablingPass();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QAction>& g : guards)
        EXPECT_FALSE(g.isNull());
    EXPECT_EQ(entries(), made);
    // Index 2 is Customers, after the template at 0 and the Contact Lists header at 1.
    EXPECT_TRUE(menuMain::menuGlobalLists(2)->isEnabled());
    EXPECT_TRUE(menuMain::WindowArray(1)->isEnabled());
    EXPECT_TRUE(menuMain::GlobalListsDeleteList()->isEnabled());
    EXPECT_TRUE(menuMain::WindowBringAlltoFront()->isEnabled());

    // Opening the menus again shows the same rows, now with Alpha in front.
    OpenMenu("ListsMenu");
    OpenMenu("WindowMenu");
    EXPECT_EQ(entries().size(), 6);
    EXPECT_EQ(WindowMenuEntries(), (QStringList { "Alpha *", "Beta" }));
    contacts.clear();
    // Emptying the lists disables Delete at the next pass without the menu being opened again.
    RunMenuEnablingPass();
    EXPECT_FALSE(menuMain::GlobalListsDeleteList()->isEnabled());
}

TEST_F(MenuBarTest, FontMenuIsSortedAndCounted)
{
    // Fonts are sorted without regard to case, so "arial" comes before "Bitstream", and the
    // duplicate "Courier" is kept.
    fonts = { QStringLiteral("Zapf"), QStringLiteral("arial"), QStringLiteral("Courier"), QStringLiteral("Bitstream"),
        QStringLiteral("Courier") };
    app->BuildFontMenu();
    // The template at 0 stays hidden; the fonts fill indexes 1 to 5 and 6 does not exist.
    EXPECT_FALSE(menuMain::FontFontName(0)->isVisible());
    EXPECT_EQ(app->iMenuFontCount, 5);
    QStringList shown;
    for (int i = 1; i <= app->iMenuFontCount; ++i)
        shown << menuMain::FontFontName(i)->Text();
    EXPECT_EQ(shown, (QStringList { "arial", "Bitstream", "Courier", "Courier", "Zapf" }));
    EXPECT_EQ(app->xFontMenu.size(), 5u);
    EXPECT_EQ(menuMain::FontFontName(6), nullptr);
}

TEST_F(MenuBarTest, AboutBoxShowsTheVersionAndOpensOnce)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    app->_HelpAbout_Action();
    // Choosing About twice leaves one box, which is then found among the listed windows.
    app->_HelpAbout_Action();
    int boxes = 0;
    wndAbout* about = nullptr;
    for (QWidget* w : WindowList::Windows())
        if (auto* a = qobject_cast<wndAbout*>(w)) {
            ++boxes;
            about = a;
        }
    ASSERT_EQ(boxes, 1);
    EXPECT_EQ(about->lblAppVersion()->text(), QStringLiteral("Version 1.2.3"));
    EXPECT_EQ(about->lblAppName()->text(), QStringLiteral("Quillvane"));
    EXPECT_FALSE(about->IncludeInWindowMenu);
    EXPECT_TRUE(about->windowTitle().isEmpty());
    // No text is cut off under the current fonts.
    for (QLabel* l : { about->lblAppName(), about->lblAppVersion(), about->lblAppInfo(), about->lblCopyright() })
        EXPECT_GE(l->height(), l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height())
            << l->objectName().toStdString();
    QCoreApplication::setApplicationVersion(QString());
    auto* second = new wndAbout();
    second->show();
    // An empty application version leaves "Version " with nothing after it.
    EXPECT_EQ(second->lblAppVersion()->text(), QStringLiteral("Version "));
}

TEST_F(MenuBarTest, HelpCommands)
{
    // The manual opens with the desktop's viewer when it is there.
    menuMain::HelpHelp()->setEnabled(true);
    app->_HelpHelp_Action();
    QStringList opened = desktop.OpenedWhenAnswered();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/Quillvane Manual.pdf"))) << opened[0].toStdString();
    EXPECT_TRUE(QFileInfo(opened[0]).isAbsolute());
    // Without it there is only a beep.
    qputenv("QV_DATA_DIR_OVERRIDE", home.Path().toUtf8());
    app->_HelpHelp_Action();
    qputenv("QV_DATA_DIR_OVERRIDE", qgetenv("QV_TEST_SOURCE_DIR") + "/resources");
    EXPECT_EQ(desktop.OpenedWhenAnswered().size(), 1);
    EXPECT_EQ(calls.back(), "Beep");

    app->_HelpReportaBug_Action();
    opened = desktop.OpenedWhenAnswered();
    ASSERT_EQ(opened.size(), 2);
    // Report a Bug opens an https address through the desktop and shows no message.
    EXPECT_EQ(QUrl(opened[1]).scheme(), QStringLiteral("https"));
    EXPECT_TRUE(messages.Messages().empty());
    // What the desktop cannot open, the opener itself reports (test_App:
    // HelpItemsSayWhatTheDesktopCouldNotOpen).

    app->_EditSpecialCharacters_Action();
    ASSERT_EQ(messages.Messages().size(), 1u);
    // Special Characters has no action on this platform and tells the user so in a message.
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("ProcessHICommand in Carbon.framework is not supported on this machine."));
}

TEST_F(MenuBarTest, ShowInWebAsksFirstAndOpensOnlyWebAddresses)
{
    struct Case {
        const char* url;
        const char* prompt;
        bool yes;
        const char* expectedQuestion; // "" when nothing is asked
        bool opened;
    } cases[] = {
        { "https://example.com/", "", true,
            "Would You Like to Open the following URL in your Web browser?\n\n"
            "Would you like to open, https://example.com/ in your web browser?",
            true },
        { "https://example.com/", "No placeholder", false,
            "Would You Like to Open the following URL in your Web browser?\n\nNo placeholder", false },
        { "http://a.example/", "^0 and ^0", true,
            "Would You Like to Open the following URL in your Web browser?\n\nhttp://a.example/ and ^0", true },
        { "file:///etc/passwd", "", true, "", false },
        { "javascript:alert(1)", "", true, "", false },
    };
    for (const Case& c : cases) {
        questions.clear();
        desktop.Clear();
        answerYes = c.yes;
        app->ShowInWeb(QString::fromUtf8(c.url), QString::fromUtf8(c.prompt));
        // A non-empty expectedQuestion means exactly one question was asked.
        if (*c.expectedQuestion)
            EXPECT_EQ(questions, QStringList { QString::fromUtf8(c.expectedQuestion) }) << c.url;
        else
            EXPECT_TRUE(questions.isEmpty()) << c.url;
        EXPECT_EQ(desktop.OpenedWhenAnswered(), c.opened ? QStringList { QString::fromUtf8(c.url) } : QStringList())
            << c.url;
    }
}

TEST_F(MenuBarTest, UpdateItemTakesItsCaptionAtEveryRefreshAndAsksForACheck)
{
    RunMenuEnablingPass();
    // The enabling pass sets this caption, which differs from the "Check for Updates..." the bar
    // was built with.
    EXPECT_EQ(menuMain::HelpCheckforUpdates()->Text(), QStringLiteral("Check For Update..."));
    // The menu's check offers a skipped version too.
    menuMain::HelpCheckforUpdates()->trigger();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "CheckForUpdatesFromMenu");
}

TEST_F(MenuBarTest, QuitItemRunsTheQuitSequence)
{
    Start();
    calls.clear();
    RunMenuEnablingPass();
    menuMain::Instance()->FindItem(QStringLiteral("FileQuit"))->trigger();
    // Quitting saves preferences, then program settings, then ends the event loop, in that order
    // and nothing else.
    EXPECT_EQ(calls, (std::vector<std::string> { "PreferencesSave", "SaveProgramSettings", "ExitEventLoop" }));
}

} // namespace
} // namespace qv::test
