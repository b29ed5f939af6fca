#pragma once

#include <QMetaObject>
#include <QWidget>

namespace qv
{

// The windows of which at most one exists at a time (the software update
// and its download, the filter sheet, the subscribe-page publisher, the new
// and delete global list dialogs) are all kept here, one way:
//   - the window's constructor calls SingleWindow::Register(this): it becomes
//     the one of its class unless an open one exists already;
//   - SingleWindow::Open<W>() is the open one: it exists and has not closed
//     (a WindowVRX that has closed for sure is only on its way out), or null;
//   - SingleWindow::OpenOrMake<W>(make) is the open one, or the one make()
//     builds; SingleWindow::Bring<W>(make) does the same and brings it
//     forward, shown and active.
// A window's own names for these (Instance, OpenInstance, ImplicitInstance,
// ShowDialog) only forward here. W is a QObject class with Q_OBJECT.
class SingleWindow
{
public:
    template <class W> static void Register(W* window) { registerWindow(&W::staticMetaObject, window); }

    template <class W> static W* Open() { return static_cast<W*>(openWindow(&W::staticMetaObject)); }

    template <class W, class Make> static W* OpenOrMake(Make make)
    {
        if (W* open = Open<W>())
            return open;
        return make();
    }

    template <class W, class Make> static W* Bring(Make make)
    {
        W* window = OpenOrMake<W>(make);
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    }

private:
    static void registerWindow(const QMetaObject* kind, QWidget* window);
    static QWidget* openWindow(const QMetaObject* kind);
};

} // namespace qv
