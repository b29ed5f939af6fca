// The Window menu: entries for the base windows in front-to-back order, the
// front one checked, stable when the menu opens again and again, following
// closes; "Bring All to Front"; the own entries of the windows built on
// WindowMenuWindow with their zoom, minimise and resize commands; and the
// single ownership of menu items.
#include "BaseFixture.h"

#include "framework/Exceptions.h"
#include "support/TestSupport.h"
#include "ui/base/WindowList.h"
#include "ui/base/WindowMenu.h"
#include "ui/base/WindowMenuItem.h"
#include "ui/base/WindowMenuSupport.h"
#include "ui/base/WindowMenuWindow.h"
#include "ui/base/WindowVRX.h"
#include "ui/shell/MenuEntries.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv::test
{
namespace
{

WindowVRX* Named(const QString& title)
{
    auto* w = new WindowVRX();
    w->setWindowTitle(title);
    w->resize(300, 200);
    WindowList::BringToFront(w);
    return w;
}

// The Window menu's window entries as shown: text, " *" when checked.
QStringList Entries()
{
    QStringList out;
    for (MenuItem* m : menuMain::WindowMenu()->Children())
        if ((m->Name() == QLatin1String("WindowArray") || qobject_cast<WindowMenuItem*>(m)) && m->isVisible())
            out << m->Text() + (m->isChecked() ? " *" : "");
    return out;
}

TEST_F(BaseWindowTest, EntriesFollowTheWindowsFrontToBack)
{
    QPointer<WindowVRX> a = Named(QStringLiteral("Quillvane - Alpha"));
    QPointer<WindowVRX> b = Named(QStringLiteral("Beta & Co[*]"));
    QPointer<WindowVRX> c = Named(QStringLiteral("Gamma"));
    Named(QStringLiteral("Hidden from the menu"))->IncludeInWindowMenu = false;
    WindowList::BringToFront(c);
    // Floating windows and sheets are never listed.
    auto* palette = new WindowVRX(nullptr);
    palette->setWindowFlags(Qt::Tool);
    palette->setWindowTitle(QStringLiteral("Palette"));
    palette->show();
    auto* sheet = new WindowVRX();
    sheet->setWindowTitle(QStringLiteral("Sheet"));
    sheet->ShowWithinVRX(a, false);
    WindowList::BringToFront(c);

    menuMain::WindowBringAlltoFront()->setEnabled(false);
    RebuildWindowMenu();
    const QStringList expected = { "Gamma *", "Beta && Co", "Quillvane - Alpha" };
    EXPECT_EQ(Entries(), expected);
    EXPECT_FALSE(menuMain::WindowArray(0)->isVisible());
    EXPECT_TRUE(menuMain::WindowBringAlltoFront()->isEnabled());
    EXPECT_EQ(menuMain::WindowArray(1)->Tag().toLongLong(), c->Handle());

    // Opening the menu again and again neither adds nor loses entries.
    for (int i = 0; i < 3; ++i)
        RebuildWindowMenu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(menuMain::WindowMenu()->Count(), 6 + 3);

    // A closed window goes; a new front window takes the mark.
    c->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowList::BringToFront(a);
    RebuildWindowMenu();
    EXPECT_EQ(Entries(), (QStringList { "Quillvane - Alpha *", "Beta && Co" }));

    // A minimised front window is listed without the mark.
    a->showMinimized();
    RebuildWindowMenu();
    EXPECT_EQ(Entries(), (QStringList { "Quillvane - Alpha", "Beta && Co" }));
}

TEST_F(BaseWindowTest, BringAllToFrontIsEnabledByAnOpenWindowThatIsNotMinimised)
{
    menuMain::WindowBringAlltoFront()->setEnabled(false);
    EnableWindowMenu();
    EXPECT_FALSE(menuMain::WindowBringAlltoFront()->isEnabled());
    QPointer<WindowVRX> a = Named(QStringLiteral("Alpha"));
    a->IncludeInWindowMenu = false; // still counts
    EnableWindowMenu();
    EXPECT_TRUE(menuMain::WindowBringAlltoFront()->isEnabled());
    a->showMinimized();
    menuMain::WindowBringAlltoFront()->setEnabled(false);
    EnableWindowMenu();
    EXPECT_FALSE(menuMain::WindowBringAlltoFront()->isEnabled());
    // With nothing open it does nothing.
    delete a.data();
    BringAllToFront();
}

TEST_F(BaseWindowTest, BringAllToFrontActivatesTheFrontWindowThatIsNotMinimised)
{
    QPointer<WindowVRX> back = Named(QStringLiteral("Back"));
    QPointer<WindowVRX> front = Named(QStringLiteral("Front"));
    front->showMinimized();
    BringAllToFront();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == back.data(); }));
    EXPECT_TRUE(front->isMinimized());
}

class OwnEntryWindow : public WindowMenuWindow
{
public:
    explicit OwnEntryWindow(const QString& title, bool ignore = false)
    {
        setWindowTitle(title);
        IgnoreFromWindowMenu = ignore;
        resize(300, 200);
    }
    int opened = 0;

protected:
    void Event_Open() override { ++opened; }
};

TEST_F(BaseWindowTest, WindowMenuWindowsKeepTheirOwnEntries)
{
    QPointer<OwnEntryWindow> filters = new OwnEntryWindow(QStringLiteral("Filters"));
    QPointer<OwnEntryWindow> update = new OwnEntryWindow(QStringLiteral("Update"));
    QPointer<OwnEntryWindow> quiet = new OwnEntryWindow(QStringLiteral("Quiet"), true);
    for (OwnEntryWindow* w : { filters.data(), update.data(), quiet.data() })
        WindowList::BringToFront(w);
    EXPECT_EQ(quiet->opened, 1); // no entry, but opened
    WindowList::BringToFront(update);
    RebuildWindowMenu();
    EXPECT_EQ(Entries(), (QStringList { "Filters", "Update *" }));

    // The entry follows its window's title; choosing it shows the window.
    filters->setWindowTitle(QStringLiteral("Filters (2)"));
    menuMain::WindowMenu()->Find(QStringLiteral("WindowMenuItem"))->trigger();
    EXPECT_EQ(WindowList::Window(0), filters.data());
    RebuildWindowMenu();
    EXPECT_EQ(Entries(), (QStringList { "Filters (2) *", "Update" }));

    // Next Window goes round the entries.
    EXPECT_TRUE(filters->_WindowNextWindow_Action());
    EXPECT_EQ(WindowList::Window(0), update.data());
    ShowNextWindow();
    EXPECT_EQ(WindowList::Window(0), filters.data());

    // The entry of a window that has gone removes itself.
    update->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RebuildWindowMenu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Entries(), (QStringList { "Filters (2) *" }));
}

TEST_F(BaseWindowTest, ZoomTwiceGivesBackTheFrame)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto* w = new OwnEntryWindow(QStringLiteral("Filters"));
    w->setGeometry(area.left() + 20, area.top() + 30, 320, 240);
    w->show();
    const QRect before = w->geometry();
    EXPECT_FALSE(w->_WindowZoom_Action()); // not handled: nothing else acts
    EXPECT_TRUE(w->IsZoomed);
    EXPECT_EQ(QRect(w->OldLeft, w->OldTop, w->OldWidth, w->OldHeight), before);
    w->_WindowZoom_Action();
    EXPECT_FALSE(w->IsZoomed);
    EXPECT_EQ(w->geometry(), before);

    w->SmoothResize(0, 25, 1);
    EXPECT_EQ(w->geometry(), before.adjusted(0, 0, 0, 25));
    w->SmoothResize(-20, -25, 7);
    EXPECT_EQ(w->geometry(), before.adjusted(0, 0, -20, 0));
}

TEST_F(BaseWindowTest, WindowMenuWindowCommandsFollowItsButtons)
{
    auto* plain = new OwnEntryWindow(QStringLiteral("Plain"));
    menuMain::FileClose()->setEnabled(false);
    plain->EnableMenuItems();
    EXPECT_TRUE(menuMain::WindowMinimize()->isEnabled());
    EXPECT_TRUE(menuMain::WindowZoom()->isEnabled());
    EXPECT_TRUE(menuMain::FileClose()->isEnabled());

    auto* fixed = new OwnEntryWindow(QStringLiteral("Fixed"));
    fixed->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    menuMain::FileClose()->setEnabled(false);
    fixed->EnableMenuItems();
    EXPECT_FALSE(menuMain::WindowMinimize()->isEnabled());
    EXPECT_FALSE(menuMain::WindowZoom()->isEnabled());
    EXPECT_FALSE(menuMain::FileClose()->isEnabled()) << "no close button, no Close";
    fixed->show();
    MinimizeWindow(fixed); // cannot be collapsed: stays
    EXPECT_FALSE(fixed->isMinimized());
    plain->show();
    EXPECT_FALSE(plain->_WindowMinimize_Action());
    EXPECT_TRUE(plain->isMinimized());
    QPointer<OwnEntryWindow> closing(plain);
    EXPECT_TRUE(plain->_FileClose_Action());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
}

TEST_F(BaseWindowTest, AMenuItemHasOneOwner)
{
    MenuItem* windowMenu = menuMain::WindowMenu();
    auto* child = new MenuItem(QStringLiteral("Extra"), QStringLiteral("Extra"));
    windowMenu->Append(child);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->ParentItem(), windowMenu);

    // A family whose template is in no menu cannot grow: the new member is
    // left to its maker, not deleted under it.
    MenuItem loose(QStringLiteral("Loose"), QString(), QString(), false, MenuItem::Kind::Plain, 0);
    auto* member = new MenuItem(QStringLiteral("Loose"), QString());
    EXPECT_THROW(MenuItem::AppendToFamily(&loose, member), NilObjectException);
    EXPECT_EQ(member->ParentItem(), nullptr);
    delete member;

    // Without an installed bar an entry cannot be made, and nothing is left.
    menuMain::SetApplicationMenuBar(nullptr);
    EXPECT_THROW(new WindowArray(), NilObjectException);
    menuMain::SetApplicationMenuBar(menuMain::Instance());
}

} // namespace
} // namespace qv::test
