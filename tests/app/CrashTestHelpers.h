#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace qv::test
{

// Runs act on the first modal window of class W once it is up (polled from
// the event loop, so it works inside a nested modal loop).
template <class W> void OnModal(std::function<void(W*)> act, int triesLeft = 20000)
{
    QTimer::singleShot(1, [act, triesLeft] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            act(w);
            return;
        }
        if (triesLeft <= 0) {
            ADD_FAILURE() << "no modal window of the expected class appeared";
            return;
        }
        OnModal<W>(act, triesLeft - 1);
    });
}

// Runs the event loop until done() is true; false when it never became true
// within a generous limit.
inline bool RunUntil(const std::function<bool()>& done, int limitMs = 30000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace qv::test
