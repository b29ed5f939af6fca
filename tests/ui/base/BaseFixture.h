#pragma once

#include "support/WindowTestSupport.h"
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
        CloseAllWindows();
        menuMain::ReleaseInstance();
        SharedGlobals::WindowMenuItems.clear();
    }
};

} // namespace qv::test
