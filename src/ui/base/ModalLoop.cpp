#include "ui/base/ModalLoop.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace qv
{

namespace
{
// Ends a nested event loop when the watched window closes, is hidden or goes.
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
        if (e->type() == QEvent::Hide)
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
