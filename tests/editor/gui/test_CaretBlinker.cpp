// The caret blinker: a 500 ms repeating tick that asks its editor for a
// blink repaint while the caret's line is on screen, and does nothing once
// the editor is gone.
#include "EditorWidgetTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <QFocusEvent>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Closes every window after each test, since the tests show editors.
class CaretBlinkerTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseAllWindows(); }
};

// A shown 300 x 100 editor that is grabbed once after its text is set, so it has been painted
// before a blinker is attached.
std::unique_ptr<TestEditField> OpenEditor(const QString& text)
{
    auto editor = std::make_unique<TestEditField>();
    editor->resize(300, 100);
    editor->show();
    editor->setText(text);
    editor->grab();
    return editor;
}

} // namespace

TEST_F(CaretBlinkerTest, TicksEveryHalfSecondFromTheStart)
{
    // Two lines joined by "\r"; the caret starts at offset 0 on the first line.
    auto editor = OpenEditor(QStringLiteral("one\rtwo"));
    CaretBlinker blinker(*editor);
    EXPECT_EQ(blinker.interval(), 500);
    EXPECT_TRUE(blinker.isBlinking());
    EXPECT_FALSE(blinker.isSingleShot());
    EXPECT_EQ(blinker.owner(), editor.get());
    const int before = editor->redrawRequests();
    // Waits for at least two more redraw requests from the ticks.
    ASSERT_TRUE(RunUntil([&] { return editor->redrawRequests() >= before + 2; }));
}

TEST_F(CaretBlinkerTest, NoRepaintWhileTheCaretIsOffScreenOrRepaintsAreOff)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\r").arg(i);
    auto editor = OpenEditor(text);
    CaretBlinker blinker(*editor);
    editor->setScrollPosition(50);
    editor->grab();
    int ticks = 0;
    // Counts timer ticks separately from repaint requests, so ticks can be seen firing while no
    // repaint is asked for.
    QObject::connect(&blinker, &QTimer::timeout, [&] { ++ticks; });
    // Whatever the scrolling queued has run.
    QCoreApplication::processEvents();
    const int before = editor->redrawRequests();
    ASSERT_TRUE(RunUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(editor->redrawRequests(), before);

    editor->setScrollPosition(0);
    editor->grab();
    // The caret is back on screen, but repaints are switched off, so ticks must still ask for
    // nothing.
    editor->setIgnoreRepaint(true);
    QCoreApplication::processEvents();
    const int now = editor->redrawRequests();
    ticks = 0;
    ASSERT_TRUE(RunUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(editor->redrawRequests(), now);
}

TEST_F(CaretBlinkerTest, OutlivingItsEditorDoesNothing)
{
    auto editor = OpenEditor(QStringLiteral("x"));
    CaretBlinker blinker(*editor);
    // With the editor gone the blinker reports no owner and keeps ticking without effect.
    editor.reset();
    EXPECT_EQ(blinker.owner(), nullptr);
    int ticks = 0;
    QObject::connect(&blinker, &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(RunUntil([&] { return ticks >= 2; }));
    EXPECT_TRUE(blinker.isBlinking());
}

TEST_F(CaretBlinkerTest, ResetStartsThePeriodAgainWithoutChangingTheMode)
{
    auto editor = OpenEditor(QStringLiteral("x"));
    CaretBlinker blinker(*editor);
    blinker.setBlinking(false);
    // Reset while stopped restarts the timer but leaves it not blinking.
    blinker.Reset();
    EXPECT_FALSE(blinker.isBlinking());
    blinker.setBlinking(true);
    int ticks = 0;
    QObject::connect(&blinker, &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(RunUntil([&] { return ticks >= 1; }));
    blinker.Reset();
    EXPECT_TRUE(blinker.isBlinking());
    // After a tick, Reset starts a fresh 500 ms period, so more than half of it remains.
    EXPECT_GT(blinker.remainingTime(), 250);
}

TEST_F(CaretBlinkerTest, FocusStartsAndStopsTheBlinking)
{
    auto editor = OpenEditor(QStringLiteral("abc"));
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(editor.get(), &in);
    EXPECT_TRUE(editor->blinking());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(editor.get(), &out);
    EXPECT_FALSE(editor->blinking());
    // With a selection, gaining the focus leaves the caret still.
    editor->setSelLength(2);
    QApplication::sendEvent(editor.get(), &in);
    EXPECT_FALSE(editor->blinking());
    editor->setSelLength(0);
    EXPECT_TRUE(editor->blinking());
}
