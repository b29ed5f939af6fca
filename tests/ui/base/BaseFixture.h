#pragma once

#include "ui/shell/SharedState.h"
#include "ui/shell/menuMain.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace qv::test
{

// The program's menu bar installed, and no window left over between tests.
class BaseWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        SharedGlobals::bWindowMenuTemplateHidden = false;
        SharedGlobals::WindowMenuItems.clear();
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menuMain::ReleaseInstance();
        SharedGlobals::WindowMenuItems.clear();
    }
};

} // namespace qv::test
