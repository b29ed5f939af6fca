#pragma once

#include "framework/FolderItem.h"
#include "ui/base/WindowVRXInterface.h"
#include "ui/shell/MenuCommands.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

namespace qv
{

class TimerWindowResizeWait;

// Base of the program's windows. On top of Qt's window it keeps the state Qt
// does not (maximised, active, restoring, whether the last close went
// through), handles Window > Minimize, Window > Zoom and File > Close for
// windows that have the matching title-bar button, holds the window's
// document file and modified mark, repaints its self-drawn controls on
// activation changes, resets its undo controls on request, shows itself as a
// sheet of another window (hiding floating windows meanwhile), lists itself
// in the Window menu, and places itself on the screen with a completion
// notice.
//
// A subclass handles the re-raised events (the Event_ methods), which run
// after the base class's own work (Event_Open before it). Windows are
// deleted when they close; a subclass answers Event_CancelClose to refuse a
// close.
class WindowVRX : public QMainWindow, public MenuEnabler, private WindowVRXInterface
{
    Q_OBJECT
public:
    explicit WindowVRX(QWidget* parent = nullptr);
    ~WindowVRX() override;

    // The window gets an entry in the Window menu (true for a new window).
    bool IncludeInWindowMenu = true;
    // The last close of the window went through (set just before Event_Close).
    bool bClosedForSure = false;
    // True between activation and deactivation.
    bool IsActive = false;
    // Ask for the light grey backdrop (set it in Event_Open).
    bool UseGreyBackdrop = false;
    // ShowWithinVRX hid floating windows at least once.
    bool HasHiddenFloaters = false;

    // The window's document file: nil until set, then exactly the file last
    // given (nil too).
    FolderItem GetWindowFileVRX() const { return xAssociatedFileWin32_; }
    void SetWindowFileVRX(const FolderItem& file);
    // Sets the modified mark (the title shows it where the title has "[*]")
    // and raises Event_Modified, on every call.
    void SetWindowModifiedVRX(bool modified);
    bool GetWindowModifiedVRX() const { return isWindowModified(); }

    void MinimizeVRX();
    void MaximizeVRX();
    bool IsMinimizedVRX() const { return isMinimized(); }
    // True after the window was maximised (by the user or MaximizeVRX),
    // false after it was restored.
    bool IsMaximizedVRX() const { return isMaximized_; }
    bool HasMinimizeButton() const;
    bool HasMaximizeButton() const;
    bool HasCloseButton() const;
    // A number that names this window for the run (never reused).
    qint64 Handle() const { return handle_; }

    // Menu handlers; each answers true (handled).
    bool _WindowMinimize_Action();
    bool _WindowZoom_Action();
    bool _FileClose_Action();

    // Shows the window application-modal and returns when it has closed or
    // been hidden.
    void ShowModal();
    // Shows the window as a sheet of parent (window-modal). Floating windows
    // are hidden meanwhile and shown again when this window closes. With
    // modal true it returns when the sheet has closed or been hidden.
    void ShowWithinVRX(QWidget* parent, bool modal);
    // Does nothing on this platform.
    void BringSelfForemostWin32VRX() { }
    // Calls ResetHistory of every undo control of the window (not of its
    // embedded panels, which have their own ResetUndo).
    void ResetUndo();

    // Enables WindowMinimize, WindowZoom and FileClose as the window's
    // buttons allow, then runs Event_EnableMenuItems. Never disables.
    void EnableMenuItems() override;

    // ---- positioning ----
    // The content area's geometry, in screen coordinates.
    int TopVRX() const { return geometry().y(); }
    int LeftVRX() const { return geometry().x(); }
    int WidthVRX() const { return geometry().width(); }
    int HeightVRX() const { return geometry().height(); }
    // Height of the title bar the window manager draws (0 before the window
    // is shown or where there is none).
    virtual int GetWindowTitleBarHeightVRX() const;
    virtual int GetWindowMenuBarHeightVRX() const;
    virtual int GetToolbarHeightVRX() const { return 0; }
    virtual bool IsMacTBToolbarVisibleVRX() const { return false; }
    // Moves and sizes the window at once, unchecked.
    virtual void SmoothMovementVRX(int top, int left, int width, int height);
    // Places the window, clamped to the available area of the screen it
    // goes to (the title bar stays reachable, 10 pixels at least stay on
    // screen, the size within the window's limits and the screen), then
    // waits for it to arrive: Event_PositioningComplete follows once, when
    // the frame is reached or after 5 seconds. kKeepCurrent in any argument
    // keeps the current value.
    static constexpr int kKeepCurrent = -32000;
    virtual void PositionWindowVRX(int top, int left, int width, int height);
    // The same with numbers as text; an empty text keeps the current value,
    // otherwise the text's leading number counts.
    virtual void PositionWindowStrVRX(
        const QString& top, const QString& left, const QString& width, const QString& height);
    TimerWindowResizeWait* ResizeWaitTimer() const { return tmrWindowResizeWait_; }

    // Adjusts a control's position, height and font size by its kind (for
    // layouts designed with other control metrics). Not used by this
    // program's windows.
    static void ProcessControl(QWidget* control);

    // Set while the application runs its quit sequence.
    static void SetApplicationQuitting(bool quitting);
    static bool ApplicationQuitting();

protected:
    // Answer true to stop the close; appQuitting tells whether the
    // application is quitting.
    virtual bool Event_CancelClose(bool appQuitting);
    // Re-raised events.
    virtual void Event_Open() { }
    virtual void Event_Close() { }
    virtual void Event_Activate() { }
    virtual void Event_Deactivate() { }
    virtual void Event_Moved() { }
    virtual void Event_Restore() { }
    virtual void Event_Maximize() { }
    virtual void Event_EnableMenuItems() { }
    virtual void Event_Modified() { }
    virtual void Event_PositioningComplete() { }
    // Binds the base window's own menu handlers; subclasses bind theirs first.
    void AddMenuHandlers();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;

private:
    void GetWindowRect(int& top, int& left, int& width, int& height) const override;
    void PositioningComplete() override;
    void ActivateDeactivate();
    QRect screenArea(int top, int left, int width) const;
    void FixTopLeftVRX(int& top, int& left, int width) const;
    void FixWidthHeightVRX(int& width, int& height, const QRect& area) const;
    void runUntilClosedOrHidden();

    FolderItem xAssociatedFileWin32_;
    qint64 handle_;
    bool opened_ = false;
    bool isMaximized_ = false;
    bool isRestoring_ = false;
    // The floating windows ShowWithinVRX hid.
    QList<QPointer<QWidget>> HiddenWindowHandles;
    TimerWindowResizeWait* tmrWindowResizeWait_ = nullptr;
};

} // namespace qv
