#include "ui/base/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace qv
{

namespace
{
// Ends a nested event loop when the watched window is hidden by the program
// (closed or hidden) or goes. A spontaneous hide is the window system's: the
// window (or the one it belongs to) was minimised and is still open.
class EndWhenGone : public QObject
{
public:
    EndWhenGone(QWidget* window, QEventLoop* loop)
        : loop_(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && !e->spontaneous())
            loop_->quit();
        return false;
    }

private:
    QEventLoop* loop_;
};
} // namespace

void RunUntilClosedOrHidden(QWidget* window)
{
    QPointer<QWidget> self(window);
    QEventLoop loop;
    EndWhenGone watch(window, &loop);
    if (self && window->isVisible())
        loop.exec();
    if (self)
        window->removeEventFilter(&watch);
}

} // namespace qv
