/*
 * Main base of the program's windows. Each is deleted on close, has its own menu bar and handles
 * Minimize, Zoom and Close. Qt's activation, state and move events are turned into flags and
 * Event_ hooks. PositionWindowVRX clamps a requested frame to the screen and sets it, then starts
 * the child TimerWindowResizeWait. That timer calls back GetWindowRect and PositioningComplete
 * until the frame matches or time runs out. ShowWithinVRX hides floating windows, and closeEvent
 * shows them again.
 */
#include "ui/base/WindowVRX.h"

#include "framework/SystemVersion.h"
#include "ui/base/ModalLoop.h"
#include "ui/base/TimerWindowResizeWait.h"
#include "ui/base/WindowControls.h"
#include "ui/base/WindowList.h"
#include "ui/shell/SharedState.h"
#include "ui/shell/menuMain.h"
#include "util/ValueHelpers.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qv
{

namespace
{
// Source of each window's Handle(), unique while the program runs and increasing from 1.
qint64 gNextHandle = 1;
// Set by SetApplicationQuitting and passed to Event_CancelClose.
bool gQuitting = false;
// How much of a window stays on screen at least when it is placed.
constexpr int kKeepOnScreen = 10;
constexpr QRgb kGreyBackdrop = 0xE8E8E8;

// Truncates toward zero and clamps to the int range, with NaN giving 0: 3.9 gives 3, -3.9 gives
// -3, and 1e12 gives INT_MAX.
int toInt(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<int>::min()),
        static_cast<double>(std::numeric_limits<int>::max())));
}

// A control counts as small-font when its point size is below the application's default.
bool isSmallFont(const QWidget* w) { return w->font().pointSizeF() < QGuiApplication::font().pointSizeF(); }
} // namespace

WindowVRX::WindowVRX(QWidget* parent)
    : QMainWindow(parent)
    , handle_(gNextHandle++)
{
    // The wait timer exists before any Event_Open runs.
    tmrWindowResizeWait_ = new TimerWindowResizeWait(this);
    // The timer reports back through this pointer: GetWindowRect while waiting,
    // PositioningComplete when done.
    tmrWindowResizeWait_->winVRXInterface = this;
    setAttribute(Qt::WA_DeleteOnClose);
    if (menuMain* bar = menuMain::Instance())
        setMenuBar(bar->CreateMenuBar(this));
    AddMenuHandlers();
}

// The timer, a child, outlives this destructor body. Clearing its pointer keeps a last timeout
// from calling into a half-destroyed window.
WindowVRX::~WindowVRX() { tmrWindowResizeWait_->winVRXInterface = nullptr; }

void WindowVRX::AddMenuHandlers()
{
    AddMenuHandler(this, QStringLiteral("WindowMinimize"), [this](int) { return _WindowMinimize_Action(); });
    AddMenuHandler(this, QStringLiteral("WindowZoom"), [this](int) { return _WindowZoom_Action(); });
    AddMenuHandler(this, QStringLiteral("FileClose"), [this](int) { return _FileClose_Action(); });
}

bool WindowVRX::_WindowMinimize_Action()
{
    MinimizeVRX();
    // These handlers answer true, while WindowMenuWindow's Minimize and Zoom answer false.
    return true;
}

bool WindowVRX::_WindowZoom_Action()
{
    // Zoom toggles: a maximised window is restored, and changeEvent then clears isMaximized_.
    if (IsMaximizedVRX())
        showNormal();
    else
        MaximizeVRX();
    return true;
}

bool WindowVRX::_FileClose_Action()
{
    close();
    return true;
}

void WindowVRX::SetWindowFileVRX(const FolderItem& file)
{
    // A nil file clears the title's file path but is still stored.
    setWindowFilePath(file.IsNil() ? QString() : file.NativePath());
    xAssociatedFileWin32_ = file;
}

void WindowVRX::SetWindowModifiedVRX(bool modified)
{
    // Where the desktop has no mark of its own for unsaved changes, the
    // title shows it; the title needs the placeholder for that.
    if (modified && !windowTitle().contains(QLatin1String("[*]")))
        setWindowTitle(windowTitle() + QStringLiteral("[*]"));
    // Event_Modified runs on every call, also when the state did not change.
    setWindowModified(modified);
    Event_Modified();
}

void WindowVRX::MinimizeVRX() { showMinimized(); }

void WindowVRX::MaximizeVRX()
{
    showMaximized();
    // The flag is set at once, before the state-change event arrives to set it again.
    isMaximized_ = true;
}

bool WindowVRX::HasMinimizeButton() const { return WindowList::HasMinimizeButton(this); }

bool WindowVRX::HasMaximizeButton() const { return WindowList::HasMaximizeButton(this); }

bool WindowVRX::HasCloseButton() const { return WindowList::HasCloseButton(this); }

void WindowVRX::runUntilClosedOrHidden() { RunUntilClosedOrHidden(this); }

void WindowVRX::ShowModal()
{
    // Application modality is set before show, since Qt applies it when the window is shown.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    runUntilClosedOrHidden();
}

void WindowVRX::ShowWithinVRX(QWidget* parent, bool modal)
{
    // Windows are walked back to front. Every other floating window is hidden and remembered so
    // closeEvent can bring it back.
    const QList<QWidget*> windows = WindowList::Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* w = *it;
        if (w != this && WindowList::FrameOf(w) == WindowList::Frame::Floating) {
            HiddenWindowHandles << w;
            w->hide();
        }
    }
    // Set even when no floating window was open.
    HasHiddenFloaters = true;
    if (parent) {
        // The window moves under the parent's top-level window as a sheet, keeping its other
        // flags. With window modality, FrameOf reports it as a sheet.
        setParent(parent->window(), (windowFlags() & ~Qt::WindowType_Mask) | Qt::Sheet);
        setWindowModality(Qt::WindowModal);
    }
    show();
    raise();
    activateWindow();
    // Only a modal call runs the loop; otherwise this returns at once.
    if (modal)
        runUntilClosedOrHidden();
}

void WindowVRX::ResetUndo() { WindowControls::ResetUndo(this); }

void WindowVRX::ActivateDeactivate() { WindowControls::RedrawForActivation(this); }

void WindowVRX::EnableMenuItems()
{
    // Items are only switched on here, never off.
    if (MenuItem* m = menuMain::WindowMinimize(); m && HasMinimizeButton())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::WindowZoom(); m && HasMaximizeButton())
        m->setEnabled(true);
    if (MenuItem* m = menuMain::FileClose(); m && HasCloseButton())
        m->setEnabled(true);
    Event_EnableMenuItems();
}

void WindowVRX::SetApplicationQuitting(bool quitting) { gQuitting = quitting; }

bool WindowVRX::ApplicationQuitting() { return gQuitting; }

bool WindowVRX::Event_CancelClose(bool) { return false; }

void WindowVRX::closeEvent(QCloseEvent* event)
{
    // A true answer keeps the window open. Floating windows are then not restored and Event_Close
    // does not run.
    if (Event_CancelClose(gQuitting)) {
        event->ignore();
        return;
    }
    // Floating windows this window hid come back; one the user has shown
    // again meanwhile is left as it is.
    for (const QPointer<QWidget>& w : HiddenWindowHandles)
        if (w && !w->isVisible())
            w->show();
    // Set before Event_Close, so the hook already sees the close as final.
    bClosedForSure = true;
    event->accept();
    Event_Close();
}

void WindowVRX::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!opened_) {
        opened_ = true;
        Event_Open();
        // Checked after Event_Open, so Event_Open can still set UseGreyBackdrop. It applies only
        // on the first show.
        if (UseGreyBackdrop && IsLeopardOrLater()) {
            QPalette p = palette();
            p.setColor(QPalette::Window, QColor(kGreyBackdrop));
            setPalette(p);
            setAutoFillBackground(true);
        }
    }
}

bool WindowVRX::event(QEvent* event)
{
    // Qt handles the event first, so IsActive and the redraw follow its own activation handling.
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) {
        IsActive = true;
        ActivateDeactivate();
        Event_Activate();
    } else if (event->type() == QEvent::WindowDeactivate) {
        IsActive = false;
        ActivateDeactivate();
        Event_Deactivate();
    }
    return result;
}

void WindowVRX::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    const Qt::WindowStates now = windowState();
    // Event_Maximize fires only when the window enters the maximised state, not on every state
    // change while it stays there.
    if (now.testFlag(Qt::WindowMaximized) && !old.testFlag(Qt::WindowMaximized)) {
        isMaximized_ = true;
        Event_Maximize();
    } else if (!now.testAnyFlags(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)
        && old.testAnyFlags(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
        // A restore is a return to the plain state from maximised, minimised or full screen.
        // isRestoring_ stays true until the next move event.
        isRestoring_ = true;
        isMaximized_ = false;
        Event_Restore();
    }
}

void WindowVRX::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The flag lasts only until the first move after a restore.
    if (isRestoring_)
        isRestoring_ = false;
    Event_Moved();
}

// ---- positioning ----

int WindowVRX::GetWindowTitleBarHeightVRX() const
{
    // The title bar height is the gap between the client area's top and the frame's top, e.g. 122
    // - 100 = 22. It is 0 while hidden, when no frame is known.
    if (!isVisible())
        return 0;
    return std::max(0, geometry().y() - frameGeometry().y());
}

int WindowVRX::GetWindowMenuBarHeightVRX() const
{
    const QMenuBar* bar = menuWidget() ? qobject_cast<const QMenuBar*>(menuWidget()) : nullptr;
    // Only a QMenuBar as menu widget counts; any other widget, or none, gives 0.
    return bar ? bar->sizeHint().height() : 0;
}

void WindowVRX::SmoothMovementVRX(int top, int left, int width, int height) { setGeometry(left, top, width, height); }

QRect WindowVRX::screenArea(int top, int left, int width) const
{
    // The screen under the window's top-centre point is used, else the window's own screen, else
    // the primary one. With none of them, an empty rectangle makes callers skip the screen limits.
    const QScreen* s = QGuiApplication::screenAt(QPoint(left + width / 2, top));
    if (!s)
        s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

void WindowVRX::FixTopLeftVRX(int& top, int& left, int width) const
{
    const QRect area = screenArea(top, left, width);
    if (area.isEmpty())
        return;
    // Take a 22-pixel title bar, no toolbar, a reserved height of 22 and an area of 0,0 to
    // 1440×900. Then minTop is 44, maxTop 878 and maxLeft 1430. A request of top 1000 and left
    // 1500 becomes 878 and 1430.
    const int titleBar = GetWindowTitleBarHeightVRX();
    const int minTop = area.top() + SharedGlobals::ScreenReservedHeight() + titleBar + GetToolbarHeightVRX();
    if (top < minTop)
        top = minTop;
    // At least kKeepOnScreen pixels of the window stay right of the screen's left edge: width 500
    // at left -600 becomes left -490.
    if (left + width < area.left() + kKeepOnScreen)
        left = area.left() + kKeepOnScreen - width;
    const int maxTop = area.bottom() + 1 - std::max(titleBar, kKeepOnScreen);
    // On a screen too short for both limits, minTop wins.
    if (top > maxTop)
        top = std::max(minTop, maxTop);
    const int maxLeft = area.right() + 1 - kKeepOnScreen;
    if (left > maxLeft)
        left = maxLeft;
}

void WindowVRX::FixWidthHeightVRX(int& width, int& height, const QRect& area) const
{
    // The window's own minimum and maximum sizes apply first; the screen limits after them may
    // still cut below the minimum.
    width = std::min(maximumWidth(), std::max(width, minimumWidth()));
    height = std::min(maximumHeight(), std::max(height, minimumHeight()));
    if (area.isEmpty())
        return;
    // Height is cut to the area less the title bar and the reserved height: 900 - 22 - 22 gives at
    // most 856.
    const int room = area.height() - GetWindowTitleBarHeightVRX() - SharedGlobals::ScreenReservedHeight();
    if (height > room)
        height = room;
    if (width > area.width())
        width = area.width();
}

void WindowVRX::PositionWindowVRX(int top, int left, int width, int height)
{
    // kKeepCurrent in any argument keeps that part of the current frame.
    if (top == kKeepCurrent)
        top = TopVRX();
    if (left == kKeepCurrent)
        left = LeftVRX();
    if (width == kKeepCurrent)
        width = WidthVRX();
    if (height == kKeepCurrent)
        height = HeightVRX();
    // The size is fixed first because FixTopLeftVRX needs the final width.
    FixWidthHeightVRX(width, height, screenArea(top, left, width));
    FixTopLeftVRX(top, left, width);
    // An unchanged frame is not set again.
    if (geometry() != QRect(left, top, width, height))
        setGeometry(left, top, width, height);
    // The wait starts even when nothing changed. The first tick then finds the frame matching and
    // reports completion.
    tmrWindowResizeWait_->BeginWaitForSize(top, left, width, height);
}

void WindowVRX::PositionWindowStrVRX(
    const QString& top, const QString& left, const QString& width, const QString& height)
{
    // An empty string keeps the current value. Otherwise the leading number is truncated, so
    // "120.7px" gives 120.
    auto value = [](const QString& text, int current) { return text.isEmpty() ? current : toInt(LeadingNumber(text)); };
    PositionWindowVRX(
        value(top, TopVRX()), value(left, LeftVRX()), value(width, WidthVRX()), value(height, HeightVRX()));
}

void WindowVRX::GetWindowRect(int& top, int& left, int& width, int& height) const
{
    top = TopVRX();
    left = LeftVRX();
    width = WidthVRX();
    height = HeightVRX();
}

// Called by the wait timer once per wait.
void WindowVRX::PositioningComplete() { Event_PositioningComplete(); }

// ---- control metrics ----

void WindowVRX::ProcessControl(QWidget* control)
{
    if (!control || control->isWindow())
        return;
    // Each call shifts the geometry again. Two calls on a 20-pixel button move it up 4 and make it
    // 26 high.
    QRect r = control->geometry();
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable()) {
            // Editable combos move down 1. Small-font pop-ups move up 2 and get an 11-point font.
            // Other combos move up 1.
            r.translate(0, 1);
        } else if (isSmallFont(combo)) {
            // A pop-up menu in the small system font.
            r.translate(0, -2);
            QFont f = combo->font();
            f.setPointSize(11);
            combo->setFont(f);
        } else {
            r.translate(0, -1);
        }
    } else if (qobject_cast<QPushButton*>(control)) {
        // A button of any height but 17 moves up 2. Every button grows by 3: y 50, height 20
        // becomes y 48, height 23.
        if (r.height() != 17)
            r.translate(0, -2);
        r.setHeight(r.height() + 3);
    } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QTextEdit*>(control)
        || qobject_cast<QPlainTextEdit*>(control)) {
        // Text fields not 19 high shrink by 2 and move down 1; 19-high ones grow by 1.
        if (r.height() != 19) {
            r.setHeight(r.height() - 2);
            r.translate(0, 1);
        } else {
            r.setHeight(r.height() + 1);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        // Only untitled group boxes move up 7 and grow by 3; titled ones keep their frame.
        if (group->title().isEmpty()) {
            r.translate(0, -7);
            r.setHeight(r.height() + 3);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (isSmallFont(label)) {
            QFont f = label->font();
            f.setPointSize(11);
            label->setFont(f);
        }
    }
    // Controls inside an untitled group box move down 5. This applies on top of the box's own
    // shift, so they keep their place relative to its frame.
    if (auto* parentGroup = qobject_cast<QGroupBox*>(control->parentWidget());
        parentGroup && parentGroup->title().isEmpty())
        r.translate(0, 5);
    control->setGeometry(r);
}

} // namespace qv
