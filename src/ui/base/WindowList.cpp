/*
 * Keeps the program's windows in front-to-back order. An application-wide event filter moves a
 * window to the head of a static list each time it is shown or activated. Windows and AllWindows
 * merge that list with Qt's top-level widgets; the first call installs the filter. FrameOf and the
 * button queries read only a window's type, modality and flags.
 */
#include "ui/base/WindowList.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qv::WindowList
{

namespace
{
QList<QPointer<QWidget>>& order()
{
    // Guarded pointers turn null when their window is deleted, so the list never points at a
    // destroyed widget.
    static QList<QPointer<QWidget>> o;
    return o;
}

bool isProgramWindow(const QWidget* w)
{
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType t = w->windowType();
    return t == Qt::Window || t == Qt::Dialog || t == Qt::Sheet || t == Qt::Tool;
}

void moveToFront(QWidget* w)
{
    auto& o = order();
    // The scan runs backwards so removals do not shift the indices still to visit. It drops the
    // window's old entry and every entry whose window has gone.
    for (qsizetype i = o.size() - 1; i >= 0; --i)
        if (!o[i] || o[i] == w)
            o.removeAt(i);
    o.prepend(w);
}

class Tracker : public QObject
{
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (isProgramWindow(w))
                moveToFront(w);
        }
        // Returning false lets the event reach its window as usual; the filter only watches.
        return false;
    }
};
} // namespace

void Install()
{
    // The static pointer makes later calls do nothing, so Windows and BringToFront can call
    // Install freely.
    static Tracker* tracker = nullptr;
    if (tracker || !qApp)
        return;
    tracker = new Tracker;
    // Parented to the application object, the tracker is deleted with it.
    tracker->setParent(qApp);
    qApp->installEventFilter(tracker);
}

Frame FrameOf(const QWidget* window)
{
    if (!window)
        return Frame::Document;
    const Qt::WindowType t = window->windowType();
    if (t == Qt::Tool)
        return Frame::Floating;
    // A window-modal window with a parent counts as a sheet even when its type is not Qt::Sheet;
    // one without a parent stays a document.
    if (t == Qt::Sheet || (window->windowModality() == Qt::WindowModal && window->parentWidget()))
        return Frame::Sheet;
    return Frame::Document;
}

namespace
{
bool hasButton(const QWidget* window, Qt::WindowType hint)
{
    if (!window)
        return false;
    const Qt::WindowFlags f = window->windowFlags();
    // Without CustomizeWindowHint the window has the default decorations, so every button counts
    // as present.
    return !f.testFlag(Qt::CustomizeWindowHint) || f.testFlag(hint);
}
} // namespace

bool HasMinimizeButton(const QWidget* window) { return hasButton(window, Qt::WindowMinimizeButtonHint); }

bool HasMaximizeButton(const QWidget* window) { return hasButton(window, Qt::WindowMaximizeButtonHint); }

bool HasCloseButton(const QWidget* window) { return hasButton(window, Qt::WindowCloseButtonHint); }

QList<QWidget*> Windows()
{
    Install();
    QList<QWidget*> out;
    // Tracked windows come first in tracked order. Hidden ones and ones no longer of a program
    // type are skipped.
    for (const QPointer<QWidget>& p : order())
        if (p && p->isVisible() && isProgramWindow(p))
            out << p.data();
    // Windows shown before tracking started go behind the tracked ones.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isProgramWindow(w) && w->isVisible() && !out.contains(w))
            out << w;
    return out;
}

QList<QWidget*> AllWindows()
{
    QList<QWidget*> out = Windows();
    for (const QPointer<QWidget>& p : order())
        if (p && !out.contains(p.data()) && isProgramWindow(p))
            out << p.data();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isProgramWindow(w) && !out.contains(w))
            out << w;
    return out;
}

// Each call rebuilds the whole list.
int WindowCount() { return static_cast<int>(Windows().size()); }

QWidget* Window(int index)
{
    const QList<QWidget*> w = Windows();
    // Out-of-range or negative indices give nullptr, e.g. index 3 with three visible windows.
    return index >= 0 && index < w.size() ? w[index] : nullptr;
}

void BringToFront(QWidget* window)
{
    if (!window)
        return;
    Install();
    // A minimised window needs showNormal; show alone leaves it minimised.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    // The list is updated here directly, whether or not the activation event later arrives.
    moveToFront(window);
}

} // namespace qv::WindowList
