/*
 * Checks the wait window: its initial widget state and geometry, the info text set through
 * SetInfo, the Cancel button that only sets bCancelPressed, and how the window pulls itself back
 * to the front. Each test creates its window with new and ends with CloseAllWindows, because these
 * plain TEST cases have no fixture teardown.
 */
#include "send/gui/wndWait.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;

TEST(wndWait, ControlsAndCancel)
{
    // A new wait window is not shown until show() is called.
    QPointer<wndWait> w = new wndWait;
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Please Wait"));
    EXPECT_EQ(w->centralWidget()->width(), 418);
    EXPECT_GE(w->centralWidget()->height(), 70);
    EXPECT_EQ(w->progStatus()->geometry(), QRect(20, 14, 292, 20));
    // With maximum 0, and the minimum at its default 0, QProgressBar shows a busy indicator
    // instead of a percentage.
    EXPECT_EQ(w->progStatus()->maximum(), 0); // indeterminate
    EXPECT_EQ(w->btnCancel()->geometry(), QRect(324, 14, 80, 20));
    // Cancel starts disabled and is not the default button, so Enter cannot cancel by accident.
    EXPECT_FALSE(w->btnCancel()->isEnabled());
    EXPECT_FALSE(w->btnCancel()->isDefault());
    EXPECT_TRUE(w->lblInfo()->text().isEmpty());
    EXPECT_FALSE(w->HasCloseButton());
    EXPECT_FALSE(w->HasMinimizeButton());

    w->SetInfo(QStringLiteral("Verifying integrity of the lists..."));
    w->show();
    EXPECT_EQ(w->lblInfo()->text(), QStringLiteral("Verifying integrity of the lists..."));
    // The text fits on its line under the default fonts.
    EXPECT_GE(w->lblInfo()->width(), w->lblInfo()->sizeHint().width());

    // Cancel only records the click.
    w->btnCancel()->setEnabled(true);
    w->btnCancel()->click();
    // The click sets the flag but leaves the window open; whoever polls bCancelPressed decides
    // what happens next.
    EXPECT_TRUE(w->bCancelPressed);
    EXPECT_TRUE(w->isVisible());
    w->close();
    qv::test::CloseAllWindows();
}

TEST(wndWait, ComesBackToTheFront)
{
    QPointer<wndWait> w = new wndWait;
    w->show();
    w->activateWindow();
    // The window must be active before the test for being pulled back makes sense.
    ASSERT_TRUE(qv::test::RunUntil([&] { return QApplication::activeWindow() == w; }));

    // Another window of the program takes the front: the wait window returns.
    auto* other = new QWidget;
    other->show();
    other->activateWindow();
    // A different top-level window of the same program takes activation, and the wait window
    // becomes active again.
    EXPECT_TRUE(qv::test::RunUntil([&] { return QApplication::activeWindow() == w; }));

    // Another wait window may stay in front.
    QPointer<wndWait> second = new wndWait;
    second->show();
    second->activateWindow();
    ASSERT_TRUE(qv::test::RunUntil([&] { return QApplication::activeWindow() == second; }));
    // One more event round gives the first wait window a chance to take the front back; it must
    // not, since the active window is itself a wait window.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), second);
    qv::test::CloseAllWindows();
}
