/*
 * A gtest fixture that answers every question a document window can ask. SetUp installs lambdas
 * that record what was asked into fields and return the answer fields a test sets beforehand.
 * TearDown removes those lambdas again. Open registers each window in windows so TearDown can
 * close it. Choose and Enabled run the menu enabling pass before looking up an item, so they see
 * the enabled state the user would see.
 */
#pragma once

#include "../support/TestSupport.h"
#include "../support/WindowTestSupport.h"
#include "compose/wndMain.h"
#include "settings/modGlobals.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace qv::test
{

// A document window opened the way the application opens one, with every
// question it may ask answered by the test.
class ComposeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Global settings are reset before the menu bar is installed, and again at the end of
        // TearDown, so no state carries from one test to the next.
        modGlobals::ResetForTests();
        menuMain::SetApplicationMenuBar(menuMain::Instance());
        wndMain::SetSaveQuestion([this](wndMain*) {
            ++saveAsked;
            return saveAnswer;
        });
        wndMain::SetSaveFileQuestion([this](const QString& title, const QString&, const QString&, const QString& name) {
            saveDialogTitle = title;
            suggestedName = name;
            return saveAs;
        });
        wndMain::SetColorQuestion([this](const QColor& initial) {
            colorStart = initial;
            return chosenColor;
        });
        wndMain::SetConfirmQuestion([this](wndMain*, const QString& message) {
            confirmations << message;
            return confirmAnswer;
        });
        wndMain::SetPopupQuestion([this](const QStringList& items, int checked) {
            popupItems = items;
            popupChecked = checked;
            return popupChoice;
        });
    }

    void TearDown() override
    {
        wndMain::SetSaveQuestion(nullptr);
        wndMain::SetSaveFileQuestion(nullptr);
        wndMain::SetColorQuestion(nullptr);
        wndMain::SetConfirmQuestion(nullptr);
        wndMain::SetPopupQuestion(nullptr);
        // Services are replaced by a default-constructed Services, dropping anything a test
        // installed.
        wndMain::services() = wndMain::Services();
        // Each window still alive gets delete-on-close turned off before CloseAllWindows; the
        // QPointer skips windows that were already destroyed.
        for (QPointer<wndMain>& w : windows)
            if (w)
                w->setAttribute(Qt::WA_DeleteOnClose, false);
        CloseAllWindows();
        menuMain::SetApplicationMenuBar(nullptr);
        menuMain::ReleaseInstance();
        modGlobals::ResetForTests();
    }

    // A new window, or one opened on file; shown and active.
    wndMain* Open(const FolderItem& file = FolderItem())
    {
        auto* w = new wndMain();
        w->Open(file, QStringLiteral("untitled"));
        w->show();
        QApplication::setActiveWindow(w);
        windows << w;
        return w;
    }

    // Chooses a menu item as the user would, after the enabling pass.
    bool Choose(const QString& name, int index = -1)
    {
        RunMenuEnablingPass();
        MenuItem* item = menuMain::Instance()->FindItem(name, index);
        // A missing or disabled item returns false without dispatching, so a test can tell an
        // unavailable command from one that ran and failed.
        if (!item || !item->isEnabled())
            return false;
        return DispatchMenuCommand(item);
    }

    bool Enabled(const QString& name, int index = -1)
    {
        RunMenuEnablingPass();
        MenuItem* item = menuMain::Instance()->FindItem(name, index);
        return item && item->isEnabled();
    }

    TempHome home;
    MessageRecorder messages;
    QList<QPointer<wndMain>> windows;
    int saveAsked = 0;
    // Unless a test changes them, the save question answers Cancel and the save-file dialog
    // returns an empty FolderItem.
    wndMain::SaveAnswer saveAnswer = wndMain::SaveAnswer::Cancel;
    FolderItem saveAs;
    QString saveDialogTitle;
    QString suggestedName;
    QColor colorStart;
    QColor chosenColor;
    QStringList confirmations;
    bool confirmAnswer = false;
    QStringList popupItems;
    int popupChecked = -2;
    int popupChoice = -1;
};

} // namespace qv::test
