#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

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

// Runs action on the modal window of class W once it shows (also inside
// the event loop a modal window runs, so action may answer a question that
// a call in progress asks); with which, on the first one which accepts.
template <class W> void WhenModalShows(std::function<void(W*)> action, std::function<bool(W*)> which = {})
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, which]() {
        auto* dialog = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || (which && !which(dialog)))
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

// Runs action on the file dialog once it is shown modally.
inline void WhenFileDialogShows(std::function<void(QFileDialog*)> action) { WhenModalShows<QFileDialog>(action); }

} // namespace qv::test
