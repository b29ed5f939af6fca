#pragma once

#include <QApplication>
#include <QWidget>

namespace qv
{

// Brings forward the open window of class W (one that has not closed), or
// opens a new one: for the windows of which at most one exists.
template <class W> W* ShowSingleWindow()
{
    W* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<W*>(w); open && !open->bClosedForSure) {
            window = open;
            break;
        }
    if (!window)
        window = new W();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace qv
