// The base window and the base panel: re-raised events, the modified mark,
// the window file, the standard window commands, sheets and floating
// windows, undo reset, positioning with its completion notice, and control
// metrics.
#include "BaseFixture.h"

#include "framework/SystemVersion.h"
#include "support/TestSupport.h"
#include "ui/base/ContainerVRX.h"
#include "ui/base/TimerWindowResizeWait.h"
#include "ui/base/UndoResettable.h"
#include "ui/base/WindowList.h"
#include "ui/base/WindowVRX.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace qv::test
{
namespace
{

using Log = std::vector<std::string>;

// LoggingWindow is a WindowVRX whose event hooks append their names to an optional shared log, or
// bump a counter, so tests can check which hooks ran and in what order.
class LoggingWindow : public WindowVRX
{
public:
    explicit LoggingWindow(Log* log = nullptr)
        : log_(log)
    {
        // Later tests put layouts and controls into centralWidget(), so the window needs one from
        // the start.
        setCentralWidget(new QWidget(this));
    }
    // Counts Event_Modified calls; the modified-mark test expects one per SetWindowModifiedVRX
    // call, even when the value is unchanged.
    int modified = 0;
    // Counts Event_PositioningComplete calls; the positioning tests wait on it and expect exactly
    // one per wait.
    int positioned = 0;

protected:
    void Event_Open() override { add("Open"); }
    void Event_Close() override { add("Close"); }
    void Event_Maximize() override { add("Maximize"); }
    void Event_Restore() override { add("Restore"); }
    void Event_Modified() override { ++modified; }
    void Event_PositioningComplete() override { ++positioned; }

private:
    // Appends only when a log was passed, so windows built with no argument ignore these events.
    void add(const char* what)
    {
        if (log_)
            log_->push_back(what);
    }
    Log* log_;
};

// Two calls with true give modified == 2, so the event is raised per call and not per change; the
// call with false makes it 3.
TEST_F(BaseWindowTest, ModifiedMarkRaisesItsEventOnEveryCall)
{
    auto* w = new LoggingWindow();
    // The "[*]" placeholder is where Qt shows the modified mark in this title.
    w->setWindowTitle(QStringLiteral("Letter[*]"));
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    w->SetWindowModifiedVRX(true);
    w->SetWindowModifiedVRX(true);
    EXPECT_EQ(w->modified, 2);
    EXPECT_TRUE(w->GetWindowModifiedVRX());
    // Besides its own flag, the wrapper is expected to set Qt's isWindowModified.
    EXPECT_TRUE(w->isWindowModified());
    w->SetWindowModifiedVRX(false);
    EXPECT_EQ(w->modified, 3);
    EXPECT_FALSE(w->GetWindowModifiedVRX());
}

namespace
{
// Points at the list being filled only while a test captures; null means warnings are dropped.
QStringList* capturedWarnings = nullptr;
// Message handler that keeps the text of warning messages and ignores every other message type.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && capturedWarnings)
        capturedWarnings->append(text);
}
} // namespace

TEST_F(BaseWindowTest, ModifiedMarkShowsInATitleWithoutPlaceholder)
{
    // A document titled by its file name alone: marking it modified puts the
    // mark in the shown title, without Qt's warning about the placeholder.
    auto* w = new LoggingWindow();
    w->setWindowTitle(QStringLiteral("letter.qvb"));
    w->show();
    // The shown title is read from the QWindow, which exists only once the widget has been shown.
    ASSERT_TRUE(w->windowHandle());
    QStringList warnings;
    capturedWarnings = &warnings;
    // The previous handler is saved and put back right after the calls under test, so only their
    // warnings are captured and later output is unaffected.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    w->SetWindowModifiedVRX(true);
    w->SetWindowModifiedVRX(true);
    const QString modifiedTitle = w->windowHandle()->title();
    w->SetWindowModifiedVRX(false);
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // Trace: the shown title is the file name with "*" appended while modified and the bare name
    // after clearing; the widget's own title, with any "[*]" removed, is still the bare name.
    EXPECT_EQ(modifiedTitle.toStdString(), "letter.qvb*");
    EXPECT_EQ(w->windowHandle()->title().toStdString(), "letter.qvb");
    EXPECT_EQ(w->windowTitle().remove(QStringLiteral("[*]")).toStdString(), "letter.qvb");
}

TEST_F(BaseWindowTest, WindowFileIsExactlyTheLastOneGiven)
{
    // TempHome supplies a scratch folder, so the FolderItem has a real path to compare.
    TempHome home;
    auto* w = new LoggingWindow();
    EXPECT_TRUE(w->GetWindowFileVRX().IsNil());
    const FolderItem file(home.File(QStringLiteral("letter.qvb")));
    w->SetWindowFileVRX(file);
    EXPECT_EQ(w->GetWindowFileVRX().NativePath(), file.NativePath());
    EXPECT_EQ(w->windowFilePath(), file.NativePath());
    // A nil FolderItem is also taken as given: it clears both the stored file and Qt's
    // windowFilePath.
    w->SetWindowFileVRX(FolderItem());
    EXPECT_TRUE(w->GetWindowFileVRX().IsNil());
    EXPECT_TRUE(w->windowFilePath().isEmpty());
}

// Show, hide, show logs Open only once; the two zoom calls toggle maximisation, logging Maximize
// then Restore; closing logs Close and the window is deleted.
TEST_F(BaseWindowTest, EventsComeInOrderAndTheLastCloseIsRemembered)
{
    Log log;
    QPointer<LoggingWindow> w = new LoggingWindow(&log);
    w->show();
    w->hide();
    w->show(); // opens once
    EXPECT_TRUE(w->_WindowZoom_Action());
    EXPECT_TRUE(w->IsMaximizedVRX());
    EXPECT_TRUE(w->_WindowZoom_Action());
    EXPECT_FALSE(w->IsMaximizedVRX());
    // bClosedForSure is still false before any close.
    EXPECT_FALSE(w->bClosedForSure);
    EXPECT_TRUE(w->_FileClose_Action());
    EXPECT_EQ(log, (Log { "Open", "Maximize", "Restore", "Close" }));
    // Deletion is deferred, so posted DeferredDelete events are flushed before the QPointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()); // deleted when closed
}

// Each row sets window flags and expects the enabled state of Minimize, Zoom and Close; for
// example a customised window with only a minimise button enables Minimize alone.
TEST_F(BaseWindowTest, WindowCommandsAreEnabledByTheTitleBarButtons)
{
    struct Case {
        Qt::WindowFlags flags;
        bool minimize, zoom, close;
    } cases[] = {
        { Qt::Window, true, true, true },
        { Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, false, false, false },
        { Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint, false, false, true },
        { Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint, true, false, false },
    };
    for (const Case& c : cases) {
        auto* w = new LoggingWindow();
        w->setWindowFlags(c.flags);
        // All three items are disabled first, so any enabled state seen after EnableMenuItems
        // comes from this window.
        for (MenuItem* m : { menuMain::WindowMinimize(), menuMain::WindowZoom(), menuMain::FileClose() })
            m->setEnabled(false);
        w->EnableMenuItems();
        EXPECT_EQ(menuMain::WindowMinimize()->isEnabled(), c.minimize) << c.flags;
        EXPECT_EQ(menuMain::WindowZoom()->isEnabled(), c.zoom) << c.flags;
        EXPECT_EQ(menuMain::FileClose()->isEnabled(), c.close) << c.flags;
        // Deleted at once, so the next row's window is the only one left.
        delete w;
    }
}

TEST_F(BaseWindowTest, ShowModalEndsWhenTheWindowIsHiddenOrClosed)
{
    QPointer<LoggingWindow> hidden = new LoggingWindow();
    // The zero-delay timer fires inside ShowModal's wait, so the hide happens while the call is
    // still blocked.
    QTimer::singleShot(0, hidden, [&] { hidden->hide(); });
    hidden->ShowModal();
    ASSERT_FALSE(hidden.isNull());
    EXPECT_FALSE(hidden->isVisible());

    QPointer<LoggingWindow> closed = new LoggingWindow();
    QTimer::singleShot(0, closed, [&] { closed->close(); });
    closed->ShowModal();
    // Closing may already have deleted the window, so either a null pointer or a hidden window
    // passes.
    EXPECT_TRUE(closed.isNull() || !closed->isVisible());

    // Minimised, the window is still open: the wait goes on.
    QPointer<LoggingWindow> minimised = new LoggingWindow();
    bool returned = false;
    bool openAfterMinimise = false;
    bool hid = false;
    // Three nested zero-delay timers: the first minimises, the next two let the event loop turn
    // twice more, and the last records whether ShowModal was still waiting before it hides the
    // window.
    QTimer::singleShot(0, minimised, [&] {
        minimised->showMinimized();
        QTimer::singleShot(0, minimised, [&] {
            QTimer::singleShot(0, minimised, [&] {
                openAfterMinimise = !returned;
                hid = true;
                minimised->hide();
            });
        });
    });
    minimised->ShowModal();
    returned = true;
    // RunUntil spins the event loop until the hide timer has fired, which is needed if ShowModal
    // returned early.
    ASSERT_TRUE(RunUntil([&] { return hid; }));
    EXPECT_TRUE(openAfterMinimise) << "ShowModal returned when the window was only minimised";
    delete minimised.data();
}

TEST_F(BaseWindowTest, SheetHidesFloatingWindowsUntilItCloses)
{
    auto* parent = new LoggingWindow();
    parent->show();
    QPointer<QWidget> paletteA = new QWidget(nullptr, Qt::Tool);
    QPointer<QWidget> paletteB = new QWidget(nullptr, Qt::Tool);
    paletteA->show();
    paletteB->show();
    int shownA = 0;
    // Event filter that counts Show events on the watched widget and never consumes them.
    struct Counter : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &shownA;
    // Installed after the palettes were first shown, so shownA counts only later Show events.
    paletteA->installEventFilter(&counter);

    QPointer<LoggingWindow> sheet = new LoggingWindow();
    // With false the sheet is not modal and the call returns at once.
    sheet->ShowWithinVRX(parent, false);
    EXPECT_TRUE(sheet->HasHiddenFloaters);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), parent);
    EXPECT_EQ(WindowList::FrameOf(sheet), WindowList::Frame::Sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(paletteA->isVisible());
    EXPECT_FALSE(paletteB->isVisible());

    // The user shows one palette again: it is not shown a second time.
    paletteA->show();
    EXPECT_EQ(shownA, 1);
    // Closing the sheet brings both palettes back; shownA staying at 1 means palette A, already
    // shown by the user, got no second Show.
    sheet->close();
    EXPECT_TRUE(paletteA->isVisible());
    EXPECT_TRUE(paletteB->isVisible());
    EXPECT_EQ(shownA, 1);
    // counter lives on the stack, so its filter is removed before the palette is deleted.
    paletteA->removeEventFilter(&counter);
    delete paletteA.data();
    delete paletteB.data();

    // With no floating window open nothing is hidden, and the flag is set.
    QPointer<LoggingWindow> plain = new LoggingWindow();
    plain->ShowWithinVRX(parent, false);
    EXPECT_TRUE(plain->HasHiddenFloaters);
    EXPECT_TRUE(plain->isVisible());
}

// With true, ShowWithinVRX blocks until the timer closes the sheet; the parent must stay visible
// afterwards.
TEST_F(BaseWindowTest, ModalSheetReturnsWhenItCloses)
{
    auto* parent = new LoggingWindow();
    parent->show();
    QPointer<LoggingWindow> sheet = new LoggingWindow();
    QTimer::singleShot(0, sheet, [&] { sheet->close(); });
    sheet->ShowWithinVRX(parent, true);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_TRUE(parent->isVisible());
}

// UndoField is a line edit that also implements UndoResettable and counts ResetHistory calls, so
// tests can see which controls a ResetUndo reached.
class UndoField : public QLineEdit, public UndoResettable
{
public:
    using QLineEdit::QLineEdit;
    int resets = 0;
    void ResetHistory() override { ++resets; }
};

// LoggingPanel logs its Open, Activate and Deactivate hooks, adding "(active)" when isActive is
// already true during the call; this shows whether isActive changes before or after each hook.
class LoggingPanel : public ContainerVRX
{
public:
    explicit LoggingPanel(Log* log)
        : log_(log)
    {
    }

protected:
    void Event_Open() override { log_->push_back(isActive ? "Open(active)" : "Open"); }
    void Event_Activate() override { log_->push_back(isActive ? "Activate(active)" : "Activate"); }
    void Event_Deactivate() override { log_->push_back(isActive ? "Deactivate(active)" : "Deactivate"); }

private:
    Log* log_;
};

// The window's ResetUndo reaches a direct field and one inside a plain group box, but not one
// inside a ContainerVRX panel; the panel's own ResetUndo reaches only its field. The push button
// is no UndoResettable and is skipped.
TEST_F(BaseWindowTest, ResetUndoReachesTheUndoControlsOfTheWindowButNotOfItsPanels)
{
    Log log;
    auto* w = new LoggingWindow();
    auto* layout = new QVBoxLayout(w->centralWidget());
    auto* direct = new UndoField();
    auto* group = new QGroupBox();
    auto* inGroup = new UndoField(group);
    auto* panel = new LoggingPanel(&log);
    auto* inPanel = new UndoField(panel);
    layout->addWidget(direct);
    layout->addWidget(group);
    layout->addWidget(panel);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    w->ResetUndo();
    EXPECT_EQ(direct->resets, 1);
    EXPECT_EQ(inGroup->resets, 1);
    EXPECT_EQ(inPanel->resets, 0);
    panel->ResetUndo();
    EXPECT_EQ(inPanel->resets, 1);
    EXPECT_EQ(direct->resets, 1);
    // A panel with no controls: nothing happens.
    LoggingPanel empty(&log);
    empty.ResetUndo();
    empty.ActivateDeactivate();
}

// On first show the panel logs Open while still inactive, then Activate with isActive already
// true. A later deactivation is logged without "(active)", so isActive is cleared before that hook
// runs.
TEST_F(BaseWindowTest, PanelOpensThenIsActiveAndFollowsItsWindow)
{
    Log log;
    auto* w = new LoggingWindow();
    auto* panel = new LoggingPanel(&log);
    auto* layout = new QVBoxLayout(w->centralWidget());
    layout->addWidget(panel);
    EXPECT_FALSE(panel->isActive);
    w->show();
    EXPECT_EQ(log, (Log { "Open", "Activate(active)" }));
    EXPECT_TRUE(panel->isActive);

    log.clear();
    // The events are sent straight to the panel, so only the panel's handling is exercised, not
    // the window's activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(panel, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(panel, &activate);
    EXPECT_EQ(log, (Log { "Deactivate", "Activate(active)" }));

    log.clear();
    // PerformActivation on a panel that is already active runs no hook.
    panel->PerformActivation();
    EXPECT_TRUE(panel->isActive);
    EXPECT_TRUE(log.empty());
}

// ---- positioning ----

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

TEST_F(BaseWindowTest, PositionsAreClampedToTheScreen)
{
    // Rules the rows check: the top stays at least t below the screen top, 10 pixels of width stay
    // on screen sideways, max(t, 10) pixels stay above the bottom, size is capped to the screen
    // less t in height, and the minimum size 120 by 90 holds.
    const QRect a = Area();
    // The off-screen rows place a 300-wide window at offsets such as 400 pixels, so the screen
    // must be wider than 400.
    ASSERT_GT(a.width(), 400);
    // The title bar the platform draws stays on screen above the content.
    int t = 0;
    {
        // Measured on a shown window, since the title bar height comes from the platform; the
        // probe is destroyed at the end of the block.
        LoggingWindow probe;
        probe.show();
        t = probe.GetWindowTitleBarHeightVRX();
    }
    // kKeepCurrent in any argument keeps that part of the current geometry.
    constexpr int K = WindowVRX::kKeepCurrent;
    struct Case {
        const char* what;
        int top, left, width, height;
        // PositionWindowVRX takes top before left, while QRect takes left before top, so the
        // columns of each row are swapped in expected.
        QRect expected; // left, top, width, height
    } cases[] = {
        { "inside stays", a.top() + 40, a.left() + 30, 300, 200, QRect(a.left() + 30, a.top() + 40, 300, 200) },
        { "above the screen", a.top() - 50, a.left() + 30, 300, 200, QRect(a.left() + 30, a.top() + t, 300, 200) },
        { "off to the left", a.top() + 40, a.left() - 400, 300, 200,
            QRect(a.left() + 10 - 300, a.top() + 40, 300, 200) },
        { "below the screen", a.bottom() + 500, a.left() + 30, 300, 200,
            QRect(a.left() + 30, a.bottom() + 1 - std::max(t, 10), 300, 200) },
        { "off to the right", a.top() + 40, a.right() + 500, 300, 200,
            QRect(a.right() + 1 - 10, a.top() + 40, 300, 200) },
        { "taller and wider than the screen", a.top(), a.left(), a.width() + 500, a.height() + 500,
            QRect(a.left(), a.top() + t, a.width(), a.height() - t) },
        { "below the minimum size", a.top() + 40, a.left() + 30, 50, 20, QRect(a.left() + 30, a.top() + 40, 120, 90) },
        { "all kept", K, K, K, K, QRect(a.left() + 30, a.top() + 40, 300, 200) },
    };
    for (const Case& c : cases) {
        auto* w = new LoggingWindow();
        w->setMinimumSize(120, 90);
        // Every row starts from the same geometry, so kept values come from left a.left() + 30,
        // top a.top() + 40, size 300 by 200.
        w->setGeometry(a.left() + 30, a.top() + 40, 300, 200);
        w->show();
        // Example, the row "off to the left": left a.left() - 400 with width 300 becomes a.left()
        // + 10 - 300, leaving 10 pixels visible.
        w->PositionWindowVRX(c.top, c.left, c.width, c.height);
        EXPECT_EQ(w->geometry(), c.expected) << c.what;
        delete w;
    }
}

// Empty strings keep the current value; "300" sets only the width. " 60.9px" is read as 60,
// dropping the space, fraction and unit, and the top ends at max(60, a.top()); "1e99" as a height
// is capped at the screen height.
TEST_F(BaseWindowTest, PositionFromTextKeepsWhatIsEmpty)
{
    const QRect a = Area();
    auto* w = new LoggingWindow();
    w->setGeometry(a.left() + 30, a.top() + 40, 200, 150);
    w->show();
    w->PositionWindowStrVRX(QString(), QString(), QStringLiteral("300"), QString());
    EXPECT_EQ(w->geometry(), QRect(a.left() + 30, a.top() + 40, 300, 150));
    w->PositionWindowStrVRX(QStringLiteral(" 60.9px"), QString(), QString(), QStringLiteral("1e99"));
    EXPECT_EQ(w->TopVRX(), 60 > a.top() ? 60 : a.top());
    EXPECT_LE(w->HeightVRX(), a.height());
}

TEST_F(BaseWindowTest, PositioningCompleteComesOncePerWait)
{
    const QRect a = Area();
    auto* w = new LoggingWindow();
    w->setGeometry(a.left() + 30, a.top() + 40, 200, 150);
    w->show();
    // The resize wait timer runs only while a wait is pending.
    EXPECT_FALSE(w->ResizeWaitTimer()->isActive()); // idle until a wait starts
    w->PositionWindowVRX(a.top() + 50, a.left() + 60, 250, 180);
    ASSERT_TRUE(RunUntil([&] { return w->positioned > 0; }));
    EXPECT_EQ(w->positioned, 1);
    EXPECT_FALSE(w->ResizeWaitTimer()->isActive());

    // A target never reached ends at the time limit, once; a second wait
    // started meanwhile replaces the first.
    w->ResizeWaitTimer()->TimeLimitMs = 60;
    w->ResizeWaitTimer()->BeginWaitForSize(-1, -1, 1, 1);
    // The second wait replaces the first, so only one completion follows both calls.
    w->ResizeWaitTimer()->BeginWaitForSize(-2, -2, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return w->positioned > 1; }));
    EXPECT_EQ(w->positioned, 2);
    EXPECT_FALSE(w->ResizeWaitTimer()->isActive());

    // All four kept: a window on screen stays and is reported at once.
    w->ResizeWaitTimer()->TimeLimitMs = 5000;
    const QRect before = w->geometry();
    // With all four kept the window is not moved, yet completion is still reported.
    w->PositionWindowVRX(
        WindowVRX::kKeepCurrent, WindowVRX::kKeepCurrent, WindowVRX::kKeepCurrent, WindowVRX::kKeepCurrent);
    ASSERT_TRUE(RunUntil([&] { return w->positioned > 2; }));
    EXPECT_EQ(w->geometry(), before);
    EXPECT_EQ(w->positioned, 3);
}

// Trace of the rows: a 17-high button grows to 20 in place; a 22-high button grows to 25 and moves
// up 2; fields of 19 or 22 become 20 high, the 22-high one moving down 1; an untitled group moves
// up 7 and grows 3.
TEST_F(BaseWindowTest, ControlMetricsByKind)
{
    auto* w = new LoggingWindow();
    QWidget* c = w->centralWidget();
    struct Case {
        const char* what;
        QWidget* control;
        QRect before, after;
    } cases[] = {
        { "17-high button", new QPushButton(c), QRect(10, 100, 80, 17), QRect(10, 100, 80, 20) },
        { "22-high button", new QPushButton(c), QRect(10, 100, 80, 22), QRect(10, 98, 80, 25) },
        { "19-high field", new QLineEdit(c), QRect(10, 100, 80, 19), QRect(10, 100, 80, 20) },
        { "22-high field", new QLineEdit(c), QRect(10, 100, 80, 22), QRect(10, 101, 80, 20) },
        { "untitled group", new QGroupBox(c), QRect(10, 100, 80, 50), QRect(10, 93, 80, 53) },
    };
    for (const Case& k : cases) {
        k.control->setGeometry(k.before);
        WindowVRX::ProcessControl(k.control);
        EXPECT_EQ(k.control->geometry(), k.after) << k.what;
    }
    // A control in an untitled group moves down a further 5 pixels.
    auto* group = new QGroupBox(c);
    auto* inside = new QPushButton(group);
    // Expected result: the button grows from 17 to 20 high as in the first row, and its top goes
    // from 20 to 25.
    inside->setGeometry(5, 20, 80, 17);
    WindowVRX::ProcessControl(inside);
    EXPECT_EQ(inside->geometry(), QRect(5, 25, 80, 20));
    // A window is no control: unchanged.
    const QRect r = w->geometry();
    // Passing the window itself must leave its geometry untouched.
    WindowVRX::ProcessControl(w);
    EXPECT_EQ(w->geometry(), r);
}

// All three version checks are expected to return true.
TEST(SystemVersion, EveryTestAnswersTrue)
{
    EXPECT_TRUE(IsLeopardOrLater());
    EXPECT_TRUE(IsLionOrLater());
    EXPECT_TRUE(IsMavericksOrLater());
}

} // namespace
} // namespace qv::test
