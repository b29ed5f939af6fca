// File > Close and its key Ctrl+W close the window the user is in: a window
// in front of a document window goes, the document window stays.
#include "AppFixture.h"

#include "compose/wndMain.h"
#include "prefs/wndPreferences.h"
#include "settings/modGlobals.h"
#include "support/UserInput.h"
#include "update/WNDCheckNew.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

namespace qv::test
{
namespace
{

struct FrontWindow {
    const char* what;
    QWidget* (*open)();
};

QWidget* openUpdateWindow()
{
    WNDCheckNew* w = WNDCheckNew::Instance();
    w->NewVersion(QStringLiteral("99.0"), QStringLiteral("Notes"), QString(), QString(), false);
    WindowList::BringToFront(w);
    return w;
}

QWidget* openPreferences() { return wndPreferences::Open(0); }

const FrontWindow kFrontWindows[] = {
    { "Software Update", &openUpdateWindow },
    { "Preferences", &openPreferences },
};

// The ways the user closes the window in front.
enum class Way {
    Key, // Ctrl+W in the window's focused control
    Menu, // File > Close from the window's own menu bar
    MenuOfInactiveWindow, // the same while the document window is still the active one
};

bool activate(QWidget* window)
{
    window->activateWindow();
    return RunUntil(
        [&] {
            return QApplication::activeWindow() == window && QGuiApplication::focusWindow() == window->windowHandle();
        },
        5000);
}

// Clicks File > Close in window's menu bar without making the window active
// first, as on a desktop where clicking a window's menu bar leaves another
// window active.
bool chooseCloseWithoutActivating(QWidget* window)
{
    QMenuBar* bar = window->findChild<QMenuBar*>();
    if (!bar)
        return false;
    for (QAction* a : bar->actions())
        if (MenuText(a) == QLatin1String("File")) {
            ClickThroughWindow(bar, bar->actionGeometry(a).center());
            return ClickMenuItem(QStringLiteral("Close"));
        }
    return false;
}

TEST_F(AppTest, FileCloseClosesTheWindowInFrontAndKeepsTheDocumentWindow)
{
    Start();
    QPointer<QWidget> doc = WindowList::Window(0);
    ASSERT_TRUE(qobject_cast<wndMain*>(doc));
    for (const FrontWindow& f : kFrontWindows)
        for (Way way : { Way::Key, Way::Menu, Way::MenuOfInactiveWindow }) {
            SCOPED_TRACE(std::string(f.what) + " way " + std::to_string(static_cast<int>(way)));
            QPointer<QWidget> front = f.open();
            ASSERT_TRUE(front);
            ASSERT_TRUE(activate(way == Way::MenuOfInactiveWindow ? doc.data() : front.data()));
            switch (way) {
            case Way::Key: {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_TRUE(focus && focus->window() == front);
                QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
                break;
            }
            case Way::Menu:
                ASSERT_TRUE(ChooseFromMenuBar(front, QStringLiteral("File"), { QStringLiteral("Close") }));
                break;
            case Way::MenuOfInactiveWindow:
                ASSERT_TRUE(chooseCloseWithoutActivating(front));
                break;
            }
            EXPECT_TRUE(RunUntil([&] { return !front || !front->isVisible(); }, 5000)) << "the window stayed open";
            ASSERT_TRUE(doc && doc->isVisible()) << "the document window closed";
            if (front)
                front->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
}

// The port typed in the preferences is kept when Ctrl+W closes the window.
TEST_F(AppTest, CtrlWClosesThePreferencesAndKeepsTheTypedPort)
{
    Start();
    QPointer<QWidget> doc = WindowList::Window(0);
    QPointer<QWidget> prefs = openPreferences();
    ASSERT_TRUE(activate(prefs));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* port = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(port);
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("2626"));
    QTest::keyClick(port, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return !prefs || !prefs->isVisible(); }, 5000));
    EXPECT_EQ(modGlobals::mSMTPPort, 2626);
    EXPECT_TRUE(doc && doc->isVisible());
}

} // namespace
} // namespace qv::test
