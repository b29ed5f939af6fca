// The editor's view geometry and scrolling.
#include "EditorWidgetTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/LineManager.h"
#include "editor/ModifiedLineRange.h"
#include "editor/TextLine.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace
{

// Each line ends with "\n", so count lines give the editor count + 1 lines, the last one empty.
QString numberedLines(int count, const QString& pattern = QStringLiteral("line %1"))
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += pattern.arg(i) + QLatin1Char('\n');
    return text;
}

class ScrollingTest : public EditorWidgetTest
{
protected:
    void TearDown() override
    {
        // The editor goes first, so it never outlives the scroll bars it was given or the
        // connections that call back into it.
        editor.reset();
        vertical.reset();
        horizontal.reset();
        EditorWidgetTest::TearDown();
    }
    // Turns the wheel by whole notches (positive: towards the user / right).
    void wheel(int notchesX, int notchesY)
    {
        const QPointF at(50, 50);
        // One notch is 120 eighths of a degree. The sign is flipped because a positive Qt delta
        // turns away from the user, which here means scrolling up or left.
        QWheelEvent event(at, editor->mapToGlobal(at), QPoint(), QPoint(-notchesX * 120, -notchesY * 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.get(), &event);
    }
    // Attaches scroll bars wired back as a host window does.
    void attachScrollBars()
    {
        vertical = std::make_unique<QScrollBar>(Qt::Vertical);
        horizontal = std::make_unique<QScrollBar>(Qt::Horizontal);
        QObject::connect(
            vertical.get(), &QScrollBar::valueChanged, editor.get(), [this](int v) { editor->setScrollPosition(v); });
        QObject::connect(horizontal.get(), &QScrollBar::valueChanged, editor.get(),
            [this](int v) { editor->setScrollPositionX(v); });
        // Bar value changes drive the editor through the connections above, and SetScrollbars lets
        // the editor set the bars' ranges and values.
        editor->SetScrollbars(horizontal.get(), vertical.get());
    }

    std::unique_ptr<QScrollBar> vertical;
    std::unique_ptr<QScrollBar> horizontal;
};

TEST_F(ScrollingTest, AHundredThousandLinesScrollByPageAndByWheel)
{
    attachScrollBars();
    editor->setText(numberedLines(100000));
    const LineIndex count = editor->LineCount();
    ASSERT_EQ(count, 100001);
    const int32_t page = editor->MaxVisibleLines();
    ASSERT_GT(page, 5);
    editor->CalculateMaxVerticalSB();
    // The maximum is count - page, so the last position still fills the view. The page step of
    // page - 1 keeps one line of overlap between pages.
    EXPECT_EQ(vertical->maximum(), count - page);
    EXPECT_EQ(vertical->pageStep(), page - 1);

    editor->PageDown();
    EXPECT_EQ(editor->ScrollPosition(), page);
    EXPECT_EQ(vertical->value(), page);
    editor->PageDown();
    editor->PageUp();
    EXPECT_EQ(editor->ScrollPosition(), page);

    wheel(0, 3);
    // Each wheel notch scrolls one row. Past either end, the wheel leaves the position clamped.
    EXPECT_EQ(editor->ScrollPosition(), page + 3);
    wheel(0, -1);
    EXPECT_EQ(editor->ScrollPosition(), page + 2);

    editor->ScrollEnd();
    EXPECT_EQ(editor->ScrollPosition(), count - page);
    wheel(0, 10);
    EXPECT_EQ(editor->ScrollPosition(), count - page);
    // What the paint shows follows the position.
    editor->grab();
    EXPECT_EQ(editor->VisibleLineRange().offset(), count - page);
    EXPECT_GE(editor->VisibleLineRange().length(), page);

    editor->ScrollHome();
    EXPECT_EQ(editor->ScrollPosition(), 0);
    EXPECT_EQ(vertical->value(), 0);
    wheel(0, -5);
    EXPECT_EQ(editor->ScrollPosition(), 0);

    // A drag of the host's scroll bar scrolls the editor.
    vertical->setValue(5000);
    // This works through the valueChanged connection made in attachScrollBars.
    EXPECT_EQ(editor->ScrollPosition(), 5000);
}

TEST_F(ScrollingTest, TheWheelScrollsRowsDownAndFivePixelsSideways)
{
    editor->setText(numberedLines(100) + QString(400, QLatin1Char('w')));
    wheel(0, 3);
    EXPECT_EQ(editor->ScrollPosition(), 3);
    wheel(3, 0);
    // Three notches sideways give 15: five points per notch.
    EXPECT_EQ(editor->ScrollPositionX(), 15);
    editor->MouseOverBlock = QRect(0, 0, 10, 10);
    // The direct wheel handler reports the event as not consumed and drops any hover block.
    EXPECT_FALSE(editor->Event_MouseWheel(0, 0, 0, 1));
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
}

TEST_F(ScrollingTest, ScrollEventsComeOncePerAxisAndOnceInAll)
{
    editor->setText(numberedLines(200) + QString(400, QLatin1Char('w')));
    owner.order.clear();
    // The arguments are horizontal then vertical. The horizontal event comes first, then the
    // vertical one, then a single event for both.
    editor->changeScrollValues(20, 10);
    EXPECT_EQ(owner.order, (QStringList { "h", "v", "both" }));

    owner.order.clear();
    const int before = editor->redrawRequests();
    editor->changeScrollValues(20, 10);
    EXPECT_TRUE(owner.order.isEmpty());
    EXPECT_EQ(editor->redrawRequests(), before);

    // Asked for a change that the limits take back: the events still come,
    // and without scroll bars the editor repaints itself.
    editor->changeScrollValues(20, 0);
    editor->grab();
    owner.order.clear();
    const int again = editor->redrawRequests();
    editor->changeScrollValues(20, -4);
    EXPECT_EQ(editor->ScrollPosition(), 0);
    EXPECT_EQ(owner.order, (QStringList { "v", "both" }));
    // The one redraw is a full repaint, which leaves no individual invalid lines queued.
    EXPECT_EQ(editor->redrawRequests(), again + 1);
    EXPECT_TRUE(editor->invalidLines().isEmpty());
}

TEST_F(ScrollingTest, ScrollBarRangesNeverRunNegative)
{
    attachScrollBars();
    editor->setText(QStringLiteral("short\ntext"));
    editor->CalculateMaxVerticalSB();
    editor->CalculateMaxHorizontalSB();
    // Text that fits leaves every range at 0, and the horizontal bar is disabled. Its single step
    // of 8 is set all the same.
    EXPECT_EQ(vertical->maximum(), 0);
    EXPECT_FALSE(horizontal->isEnabled());
    EXPECT_EQ(horizontal->maximum(), 0);
    EXPECT_EQ(horizontal->pageStep(), 0);
    EXPECT_EQ(horizontal->singleStep(), 8);

    // Folded lines that would leave a range below zero.
    QString text = numberedLines(8);
    editor->setText(text);
    editor->foldingOn = true;
    editor->lines().getLine(1)->isBlockStart = true;
    editor->lines().getLine(6)->isBlockEnd = true;
    ASSERT_EQ(editor->lines().toggleLineFolding(1), 1);
    editor->CalculateMaxVerticalSB();
    EXPECT_GE(vertical->maximum(), vertical->minimum());
    EXPECT_EQ(editor->ScrollPosition(), 0);

    // A line longer than the view makes the horizontal bar scroll.
    editor->setText(QString(500, QLatin1Char('m')));
    EXPECT_TRUE(horizontal->isEnabled());
    // The range covers the longest line, the gutter and RightScrollMargin, less the view width.
    EXPECT_EQ(horizontal->maximum(),
        static_cast<int>(editor->longestLinePixels() + editor->LineNumOffset() + editor->RightScrollMargin)
            - editor->width());
    EXPECT_EQ(horizontal->pageStep(), editor->width());
    editor->setScrollPositionX(1000000);
    // Positions past the range clamp to its maximum, in both the editor and the bar.
    EXPECT_EQ(editor->ScrollPositionX(), horizontal->maximum());
    EXPECT_EQ(horizontal->value(), horizontal->maximum());
}

TEST_F(ScrollingTest, RowHeightTextSizeAndGutterAreMeasuredOnceAndAgainWhenNeeded)
{
    editor->setTextHeight(12);
    // A row height of 12 is stored as 13. Zero asks for the height to be measured from the font.
    EXPECT_EQ(editor->TextHeight(), 13);
    editor->setTextHeight(0);
    EXPECT_GT(editor->TextHeight(), 1);
    EXPECT_EQ(editor->TextSize(), 0);
    editor->setTextSize(14);
    EXPECT_EQ(editor->TextSize(), 14);
    const int32_t big = editor->TextHeight();
    editor->setTextSize(8);
    EXPECT_LT(editor->TextHeight(), big);

    editor->setText(numberedLines(8));
    // With line numbers off there is no gutter, even with folding on.
    EXPECT_EQ(editor->LineNumOffset(), 0);
    EXPECT_EQ(editor->GutterWidth(), 0);
    editor->foldingOn = true;
    EXPECT_EQ(editor->LineNumOffset(), 0);
    editor->foldingOn = false;
    editor->setDisplayLineNumbers(true);
    const int32_t oneDigit = editor->LineNumOffset();
    EXPECT_GT(oneDigit, 10);
    // Nine "\n"-terminated lines give ten lines, so the numbers need two digits.
    editor->setText(numberedLines(9)); // ten lines: two digits
    EXPECT_GT(editor->LineNumOffset(), oneDigit);
    editor->foldingOn = true;
    const int32_t withFolds = editor->LineNumOffset();
    // Assigning foldingOn does not re-measure the gutter. Setting the offset to 0 forces a new
    // measurement, which adds the fold marker's width plus 2.
    editor->setLineNumOffset(0);
    ASSERT_NE(editor->BlockStartImage(), nullptr);
    EXPECT_EQ(editor->LineNumOffset(), withFolds + editor->BlockStartImage()->width() + 2);
}

TEST_F(ScrollingTest, TheLongestLineIsMeasuredWhenItChangesByTwoOrMore)
{
    editor->setText(QString(80, QLatin1Char('a')));
    const double width80 = editor->longestLinePixels();
    ASSERT_GT(width80, 0);
    owner.widths.clear();
    // At 81 characters the line has grown by one, too little to re-measure: the cached width stays
    // and the owner hears nothing. At 82 the width is measured again and reported once.
    editor->Insert(80, QStringLiteral("a"));
    EXPECT_TRUE(owner.widths.empty());
    EXPECT_EQ(editor->longestLinePixels(), width80);
    editor->Insert(81, QStringLiteral("a"));
    ASSERT_EQ(owner.widths.size(), 1u);
    EXPECT_GT(editor->longestLinePixels(), width80);
}

TEST_F(ScrollingTest, LineCountChangesReachTheOwner)
{
    owner.lineCounts.clear();
    editor->setText(numberedLines(3));
    ASSERT_FALSE(owner.lineCounts.empty());
    // Three "\n"-terminated lines give four lines, and setText schedules a full refresh.
    EXPECT_EQ(owner.lineCounts.back(), 4);
    EXPECT_TRUE(editor->fullRefreshPending());
}

TEST_F(ScrollingTest, DraggingPastTheEdgesScrolls)
{
    editor->setText(numberedLines(500) + QString(300, QLatin1Char('w')));
    editor->setScrollPosition(100);
    const int32_t h = editor->TextHeight();
    const int32_t bottom = editor->height();

    // Backdating the last drag by six ticks lets the next step through. A pointer less than one
    // full row above the top does not scroll; one row or more scrolls one line.
    editor->setLastDragTicks(editor->Ticks() - 6);
    editor->HandleVerticalMouseDrag(10, -(h - 1));
    EXPECT_EQ(editor->ScrollPosition(), 100); // less than a row beyond
    editor->setLastDragTicks(editor->Ticks() - 6);
    editor->HandleVerticalMouseDrag(10, -h);
    EXPECT_EQ(editor->ScrollPosition(), 99);
    // At most one step every five ticks.
    editor->HandleVerticalMouseDrag(10, -2 * h);
    EXPECT_EQ(editor->ScrollPosition(), 99);
    editor->setLastDragTicks(editor->Ticks() - 6);
    // Even at two rows beyond the bottom the view moves by one line per step.
    editor->HandleVerticalMouseDrag(10, bottom + 2 * h);
    EXPECT_EQ(editor->ScrollPosition(), 101);

    editor->setDisplayLineNumbers(true);
    editor->setScrollPositionX(50);
    const int32_t gutter = editor->LineNumOffset();
    // Sideways, the view scrolls by the distance past the edge: 20 left of the gutter scrolls 20
    // back, clamping at 0, and 7 past the right edge scrolls 7.
    editor->HandleHorizontalMouseDrag(gutter - 20, 10);
    EXPECT_EQ(editor->ScrollPositionX(), 30);
    editor->HandleHorizontalMouseDrag(gutter - 20, 10);
    editor->HandleHorizontalMouseDrag(gutter - 20, 10);
    EXPECT_EQ(editor->ScrollPositionX(), 0);
    editor->HandleHorizontalMouseDrag(editor->width() + 7, 10);
    EXPECT_EQ(editor->ScrollPositionX(), 7);
}

TEST_F(ScrollingTest, BlinkRepaintsOnlyWhileTheCaretLineIsOnScreen)
{
    editor->setText(numberedLines(100));
    editor->setScrollPosition(20);
    editor->setShownLines(10);
    struct Case {
        LineIndex caretLine;
        bool repaints;
    };
    for (const Case c : { Case { 19, false }, Case { 20, true }, Case { 30, true }, Case { 31, false } }) {
        editor->changeSelection(editor->CharPosAtLineNum(c.caretLine), 0);
        editor->setScrollPosition(20);
        editor->setShownLines(10);
        const int before = editor->redrawRequests();
        editor->Redraw(true);
        EXPECT_EQ(editor->redrawRequests() - before, c.repaints ? 1 : 0) << c.caretLine;
        editor->Redraw(false);
        EXPECT_EQ(editor->redrawRequests() - before, c.repaints ? 2 : 1) << c.caretLine;
    }
    // While repaints are ignored, Redraw requests nothing.
    editor->setIgnoreRepaint(true);
    const int before = editor->redrawRequests();
    editor->Redraw(false);
    EXPECT_EQ(editor->redrawRequests(), before);
}

} // namespace
