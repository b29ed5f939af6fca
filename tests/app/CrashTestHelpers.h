#pragma once

#include "support/TestSupport.h"

#include <QApplication>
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

} // namespace qv::test
