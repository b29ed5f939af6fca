#pragma once

#include "ui/shell/MenuItem.h"

#include <QPointer>

class QWidget;

namespace qv
{

// The Window-menu entry of a window built on WindowMenuWindow. The entry
// appends itself to the Window menu when made (the menu owns it), keeps its
// text and check mark current each time the menu opens, and removes itself
// once its window has gone. Choosing it shows its window.
class WindowMenuItem : public MenuItem
{
    Q_OBJECT
public:
    // Throws NilObjectException when no menu bar with a Window menu is
    // installed.
    explicit WindowMenuItem(QWidget* window);

    // Brings the entry up to date: removes it when its window has gone;
    // otherwise takes the window's title, enables it, and checks it when its
    // window is the front one among the ordinary windows (floating windows
    // and sheets skipped).
    void Event_EnableMenu();
    // Shows the window; answers false, as nothing else handles the entry.
    bool Event_Action() override;
    void ShowWindow();
    QWidget* GetWindow() const { return mWindow; }

private:
    QPointer<QWidget> mWindow;
};

} // namespace qv
