#pragma once

#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "ui/controls/Speech.h"
#include "ui/shell/MenuItem.h"
#include "ui/shell/menuMain.h"

#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <gtest/gtest.h>

namespace qv::test
{

// The menu bar installed, speech recorded instead of heard, and the
// clipboard emptied for each test.
class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        previousSpeech = Speech::SetHook([this](const QString& t) { spoken << (t.isEmpty() ? "<stop>" : t); });
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        Speech::SetHook(previousSpeech);
        CloseAllWindows();
        menuMain::ReleaseInstance();
    }

    // The menu's items as "text" or "text (off)", submenus as "text: [...]".
    static QStringList Items(const MenuItem* menu)
    {
        QStringList out;
        for (const MenuItem* m : menu->Children()) {
            QString s = m->Text();
            if (!m->Children().empty())
                s += ": [" + Items(m).join(", ") + "]";
            else if (!m->isEnabled())
                s += " (off)";
            out << s;
        }
        return out;
    }
    // The item of that text anywhere in the menu.
    static const MenuItem* Item(const MenuItem* menu, const QString& text)
    {
        for (const MenuItem* m : menu->Children()) {
            if (m->Text() == text)
                return m;
            if (const MenuItem* found = Item(m, text))
                return found;
        }
        return nullptr;
    }

    QStringList spoken;
    Speech::Hook previousSpeech;
};

} // namespace qv::test
