#pragma once

#include "framework/FolderItem.h"
#include "ui/shell/MenuCommands.h"

#include <QMainWindow>

namespace qv
{

// Base of the program's windows: the modified mark and the window's document
// file, membership in the Window menu, the menu bar every window shows, and
// the Minimize, Zoom and Close commands.
//
// Windows are deleted when they close. A subclass answers Event_CancelClose
// to refuse a close; bClosedForSure tells whether the last close went
// through.
class WindowVRX : public QMainWindow, public MenuEnabler
{
    Q_OBJECT
public:
    explicit WindowVRX(QWidget* parent = nullptr);
    ~WindowVRX() override;

    // The window gets an entry in the Window menu (true for a new window).
    bool IncludeInWindowMenu = true;
    // The last close of the window completed.
    bool bClosedForSure = false;

    FolderItem GetWindowFileVRX() const { return file_; }
    void SetWindowFileVRX(const FolderItem& file);
    void SetWindowModifiedVRX(bool modified);
    bool IsWindowModifiedVRX() const { return isWindowModified(); }
    void MinimizeVRX();
    void MaximizeVRX();
    bool IsMaximizedVRX() const;
    bool HasMinimizeButton() const;
    bool HasMaximizeButton() const;
    bool HasCloseButton() const;
    // A number that names this window for the run (never reused).
    qint64 Handle() const { return handle_; }

    // Shows the window application-modal and returns when it has closed.
    void ShowModal();

    // Enables WindowMinimize, WindowZoom and FileClose as the window's
    // buttons allow, then runs Event_EnableMenuItems.
    void EnableMenuItems() override;

    // Set while the application runs its quit sequence.
    static void SetApplicationQuitting(bool quitting);
    static bool ApplicationQuitting();

protected:
    // Answer true to stop the close; appQuitting tells whether the
    // application is quitting.
    virtual bool Event_CancelClose(bool appQuitting);
    // The window has closed.
    virtual void Event_Close() { }
    // The window is shown for the first time.
    virtual void Event_Open() { }
    virtual void Event_EnableMenuItems() { }
    // Binds the base window's own menu handlers; subclasses bind theirs first.
    void AddMenuHandlers();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    FolderItem file_;
    qint64 handle_;
    bool opened_ = false;
};

} // namespace qv
