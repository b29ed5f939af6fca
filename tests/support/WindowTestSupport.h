#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace qv::test
{

// Deletes every window left over from a test (the menu bar's menus are
// top-level widgets too, but belong to the bar) and what waits for deletion.
inline void CloseAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu*>(w))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace qv::test
