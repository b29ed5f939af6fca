// The editor's caret, selection and coordinates.
#include "EditorWidgetTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"

#include <QFocusEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using namespace qv::test;

namespace
{

// Adds to the shared editor fixture one helper that places a placeholder on a line by hand, after
// the text has been set.
class SelectionTest : public EditorWidgetTest
{
protected:
    // A placeholder covering columns from..from+length of the line, its
    // label the middle three characters.
    void addPlaceholder(LineIndex line, int32_t from, int32_t length)
    {
        // With the arguments 3 and 7 used below, the label part starts at column 5 and is 3 long,
        // the "lbl" inside "<#lbl#>". With 2 and 8 it starts at 4 and is 4 long, the "name" inside
        // "<#name#>".
        editor->lines().getLine(line)->placeholders.push_back(
            std::make_shared<TextPlaceholder>(from, length, from + 2, length - 4, 0, 0, false, false, false));
    }
};

TEST_F(SelectionTest, RangesAreBroughtIntoTheText)
{
    editor->setText(QStringLiteral("0123456789abcdefghij")); // 20 characters
    struct Case {
        CharPos start, length, selStart, selLength;
    };
    // Each row gives the requested start and length, then the selection the editor keeps. A
    // negative length counts back from the start, so 10 and -3 become 7 and 3. A start before the
    // text moves to 0 with its length kept. A start past the 20 characters goes to 20, and an end
    // past them is cut, so 15 and 10 become 15 and 5.
    const Case cases[] = {
        { 10, -3, 7, 3 },
        { -5, 4, 0, 4 },
        { 25, 0, 20, 0 },
        { 15, 10, 15, 5 },
        { 5, -9, 0, 9 }, // named from its end, then clamped at the start
        { 20, 0, 20, 0 },
    };
    for (const Case& c : cases) {
        // A different selection comes first, so each case really changes the selection instead of
        // repeating the one the last case left.
        editor->changeSelection(0, 1);
        editor->changeSelection(c.start, c.length);
        EXPECT_EQ(editor->SelStart(), c.selStart) << c.start << "," << c.length;
        EXPECT_EQ(editor->SelLength(), c.selLength) << c.start << "," << c.length;
    }
}

TEST_F(SelectionTest, TheSameSelectionAgainChangesNothing)
{
    // 200 lines of 50 characters each, enough for the view to scroll.
    editor->setText(QString(50, QLatin1Char('x')).append(QStringLiteral("\n")).repeated(200));
    editor->changeSelection(3, 4);
    const auto events = owner.selections.size();
    // The view is scrolled away from the selection, so a repeat that brought the caret back into
    // view would change the scroll position.
    editor->setScrollPosition(150);
    const int32_t top = editor->ScrollPosition();
    ASSERT_GT(top, 0);
    editor->changeSelection(3, 4);
    EXPECT_EQ(owner.selections.size(), events);
    EXPECT_EQ(editor->ScrollPosition(), top);
}

TEST_F(SelectionTest, SelChangedReportsLineFromOneColumnAndLength)
{
    editor->setText(QStringLiteral("ab\ncdef\n"));
    owner.selections.clear();
    editor->changeSelection(5, 2);
    ASSERT_EQ(owner.selections.size(), 1u);
    EXPECT_EQ(owner.selections[0].line, 2);
    EXPECT_EQ(owner.selections[0].column, 2);
    EXPECT_EQ(owner.selections[0].length, 2);
    editor->changeSelection(0, 0);
    EXPECT_EQ(owner.selections.back().line, 1);
    EXPECT_EQ(owner.selections.back().column, 0);
    EXPECT_EQ(owner.selections.back().length, 0);
}

TEST_F(SelectionTest, TheCaretIsTheAnchorOfAGrowingSelection)
{
    editor->setText(QStringLiteral("0123456789\n0123456789\n0123456789"));
    editor->setCaretPos(10);
    // The widget is painted once, so the invalid-line checks below start from a drawn widget.
    editor->grab();
    // The caret at 10 lies inside the new selection 0..20 and stays where it is.
    editor->changeSelection(0, 20);
    EXPECT_EQ(editor->CaretPos(), 10);
    EXPECT_EQ(editor->CaretLine(), 0);
    editor->changeSelection(12, 5);
    EXPECT_EQ(editor->CaretPos(), 12);
    // The old caret line is marked only when the caret changes lines.
    EXPECT_TRUE(editor->invalidLines().contains(0));
    editor->invalidLines().clear();
    editor->changeSelection(14, 0);
    EXPECT_EQ(editor->CaretLine(), 1);
    EXPECT_FALSE(editor->invalidLines().contains(1));
    EXPECT_FALSE(editor->invalidLines().contains(0));

    // Setting the caret where it is keeps the selection; elsewhere drops it.
    editor->changeSelection(14, 3);
    editor->setCaretPos(14);
    EXPECT_EQ(editor->SelLength(), 3);
    editor->setCaretPos(2);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->SelStart(), 2);
}

TEST_F(SelectionTest, NeverStopsBetweenCarriageReturnAndLineFeed)
{
    // Offsets are "a" 0, "b" 1, CR 2, LF 3 and "c" 4, so offset 3 splits the pair.
    editor->setText(QStringLiteral("ab\r\ncd"));
    editor->changeSelection(2, 0);
    editor->changeSelection(3, 0);
    EXPECT_EQ(editor->SelStart(), 4);
    EXPECT_EQ(editor->CaretLine(), 1);
    editor->changeSelection(3, 0);
    EXPECT_EQ(editor->SelStart(), 2);
    EXPECT_EQ(editor->CaretLine(), 0);
    // The same for a selection starting there.
    editor->changeSelection(3, 2);
    EXPECT_EQ(editor->SelStart(), 4);
}

TEST_F(SelectionTest, APlaceholderIsSelectedWhole)
{
    // Line 1 starts at offset 100; its placeholder spans 103 to 110.
    editor->setText(QString(99, QLatin1Char('x')) + QStringLiteral("\nabc<#lbl#>def"));
    addPlaceholder(1, 3, 7);

    // The caret starts at the placeholder's first offset, so the move to 104 goes one character
    // into it.
    editor->setCaretPos(103);
    owner.selections.clear();
    editor->changeSelection(104, 0);
    EXPECT_EQ(editor->SelStart(), 103);
    EXPECT_EQ(editor->SelLength(), 7);
    EXPECT_EQ(editor->CaretPos(), 103);
    ASSERT_EQ(owner.selections.size(), 1u);
    EXPECT_EQ(owner.selections[0].column, 3);
    EXPECT_EQ(owner.selections[0].length, 7);
    EXPECT_EQ(owner.placeholders, QStringList { QStringLiteral("lbl@1") });

    // From its far end, a step back to 109 also selects it whole.
    editor->setCaretPos(110);
    editor->changeSelection(109, 0);
    EXPECT_EQ(editor->SelStart(), 103);
    EXPECT_EQ(editor->SelLength(), 7);

    // Its two ends are not inside it.
    for (CharPos end : { 103, 110 }) {
        // The caret is put far off first, so each end is reached by a jump, not by a step.
        editor->setCaretPos(50);
        editor->changeSelection(end, 0);
        EXPECT_EQ(editor->SelStart(), end);
        EXPECT_EQ(editor->SelLength(), 0);
    }

    // A selection end moving one character into it jumps across it.
    editor->changeSelection(100, 3);
    // The end moves to 104, inside the placeholder, and is carried on to 110, giving length 10.
    editor->changeSelection(100, 4);
    EXPECT_EQ(editor->SelLength(), 10);
    // From 110, a move back to 109 makes the end fall back to 103, giving length 3.
    editor->changeSelection(100, 9);
    EXPECT_EQ(editor->SelLength(), 3);
}

TEST_F(SelectionTest, ACaretOnAFoldedLineGoesToTheNearestShownLine)
{
    QString text;
    // 15 lines of 13 characters each: "line NN text" and a line feed.
    for (int i = 0; i < 15; ++i)
        text += QStringLiteral("line %1 text\n").arg(i, 2, 10, QLatin1Char('0'));
    editor->setText(text);
    editor->foldingOn = true;
    LineManager& table = editor->lines();
    table.getLine(4)->isBlockStart = true;
    table.getLine(9)->isBlockEnd = true;
    ASSERT_EQ(table.toggleLineFolding(4), 4);
    ASSERT_FALSE(table.getLine(5)->visible);
    ASSERT_FALSE(table.getLine(9)->visible);

    const auto columnOf = [&](LineIndex line, int32_t column) { return table.getLine(line)->offset() + column; };
    editor->setCaretPos(columnOf(4, 3));
    editor->updateDesiredColumn(-1);
    editor->changeSelection(columnOf(6, 3), 0);
    EXPECT_EQ(editor->CaretLine(), 10);
    EXPECT_EQ(editor->CaretPos(), columnOf(10, 3));
    editor->changeSelection(columnOf(7, 3), 0);
    EXPECT_EQ(editor->CaretLine(), 4);
    EXPECT_EQ(editor->CaretPos(), columnOf(4, 3));

    // Nothing shown after the fold: a move forward stays before it.
    editor->setText(QStringLiteral("a\nb\nc\nd"));
    editor->lines().getLine(1)->isBlockStart = true;
    editor->lines().getLine(3)->isBlockEnd = true;
    ASSERT_EQ(editor->lines().toggleLineFolding(1), 1);
    editor->changeSelection(2, 0);
    editor->changeSelection(5, 0);
    EXPECT_EQ(editor->CaretLine(), 1);
}

TEST_F(SelectionTest, SelectLineRevealsAndSelectsTheTextWithoutItsBreak)
{
    editor->setText(QStringLiteral("ab\r\ncd\nef\ngh"));
    editor->foldingOn = true;
    LineManager& table = editor->lines();
    table.getLine(0)->isBlockStart = true;
    table.getLine(2)->isBlockEnd = true;
    table.toggleLineFolding(0);
    ASSERT_FALSE(table.getLine(1)->visible);
    editor->SelectLine(1, true);
    EXPECT_TRUE(table.getLine(1)->visible);
    EXPECT_EQ(editor->SelStart(), 4);
    EXPECT_EQ(editor->SelLength(), 2);

    editor->SelectLine(9, true);
    EXPECT_EQ(editor->SelStart(), 4);
    EXPECT_EQ(editor->SelLength(), 2);
    EXPECT_EQ(editor->CharPosAtLineNum(1), 4);
    EXPECT_EQ(editor->CharPosAtLineNum(9), -1);
    EXPECT_EQ(editor->LineNumAtCharPos(5), 1);
}

// Every offset drawn maps back to itself, at any scroll position and with
// the gutter shown.
TEST_F(SelectionTest, PointsAndOffsetsRoundTrip)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("\tline %1: some words, WIDE ones and \U0001F600 too\r\n").arg(i);
    editor->setText(text);
    editor->setDisplayLineNumbers(true);
    editor->setLeftMarginOffset(4);
    // Each pair is a scroll row and a horizontal offset. The last pair also scrolls sideways,
    // which pushes text under the gutter.
    for (const auto& [row, x] : { std::pair { 0, 0 }, std::pair { 20, 0 }, std::pair { 30, 12 } }) {
        editor->setScrollPosition(row);
        editor->setScrollPositionX(x);
        ASSERT_EQ(editor->ScrollPosition(), row);
        ASSERT_EQ(editor->ScrollPositionX(), x);
        for (LineIndex l = row; l < row + 5; ++l) {
            const auto line = editor->lines().getLine(l);
            // Every offset from the line's start to the end of its content is checked, including
            // the position just before the break.
            for (CharPos p = line->offset(); p <= line->offset() + line->contentLength(); ++p) {
                int32_t px = -1;
                int32_t py = -1;
                ASSERT_TRUE(editor->XYAtCharPos(p, px, py));
                EXPECT_EQ(py, (l - row + 1) * editor->TextHeight());
                if (px < editor->LineNumOffset())
                    continue; // scrolled under the gutter
                // One pixel above the bottom edge, so the point falls inside the row and not on
                // the next one.
                EXPECT_EQ(editor->CharPosAtXY(px, py - 1), p) << "line " << l << " offset " << p;
            }
        }
    }
}

TEST_F(SelectionTest, PointsOutsideTheTextFallOnItsEdges)
{
    // Offsets: "first line" is 0..9, CR LF 10 and 11, "second" 12..17, LF 18, "last" 19..22, and
    // the text ends at 23.
    editor->setText(QStringLiteral("first line\r\nsecond\nlast"));
    const int32_t h = editor->TextHeight();
    // A point above and left of everything gives the first offset.
    EXPECT_EQ(editor->CharPosAtXY(-50, -50), 0);
    EXPECT_EQ(editor->CharPosAtXY(5000, h / 2), 10); // before the CR LF
    // Far below the text is the last line: its end when the point is far right, its start 19 when
    // x is 0.
    EXPECT_EQ(editor->CharPosAtXY(5000, h * 50), 23);
    EXPECT_EQ(editor->CharPosAtXY(0, h * 50), 19);

    // Left half of a character: before it; right half: after it.
    auto line = editor->lines().getLine(0);
    const int32_t left = editor->offsetForXPos(*line, 0);
    EXPECT_EQ(left, 0);
    int32_t x1 = 0, x2 = 0, y = 0;
    editor->XYAtCharPos(3, x1, y);
    editor->XYAtCharPos(4, x2, y);
    // The character must be wider than two pixels, so that one pixel in from each edge lands in a
    // different half.
    ASSERT_GT(x2 - x1, 2);
    EXPECT_EQ(editor->CharPosAtXY(x1 + 1, h / 2), 3);
    EXPECT_EQ(editor->CharPosAtXY(x2 - 1, h / 2), 4);
}

TEST_F(SelectionTest, ThePlaceholderUnderThePointIsTakenAsOne)
{
    // The placeholder covers offsets 2..10, the "<#name#>".
    editor->setText(QStringLiteral("ab<#name#>cd"));
    addPlaceholder(0, 2, 8);
    int32_t x = 0, y = 0;
    // x is that of offset 4, the start of the label. y is the row's bottom, hence the minus one
    // below.
    editor->XYAtCharPos(4, x, y);
    const CharPos hit = editor->CharPosAtXY(x, y - 1);
    EXPECT_EQ(hit, 6); // its middle, which a selection turns into all of it
    editor->changeSelection(hit, 0);
    // The selection widens to the whole placeholder: start 2, length 8.
    EXPECT_EQ(editor->SelStart(), 2);
    EXPECT_EQ(editor->SelLength(), 8);
}

TEST_F(SelectionTest, MovingTheCaretKeepsItInView)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    // A last line of 600 characters, wider than the window, for the sideways check.
    text += QString(600, QLatin1Char('w'));
    editor->setText(text);
    // Painted once before the row count is read.
    editor->grab();
    const int32_t rows = editor->MaxVisibleLines();
    ASSERT_GT(rows, 3);

    // The targets lie far apart and in both directions, so scrolling down, scrolling up and going
    // to the very top are all checked.
    for (LineIndex target : { 150, 299, 5, 0, 220 }) {
        editor->setSelStart(editor->CharPosAtLineNum(target));
        editor->grab();
        // The caret's line must fall within the rows shown from the scroll position on.
        EXPECT_GE(target, editor->ScrollPosition());
        EXPECT_LT(target, editor->ScrollPosition() + rows) << target;
    }

    // Sideways: the end of the long last line, then its start.
    editor->setSelStart(editor->TextLength());
    int32_t x = 0, y = 0;
    editor->XYAtCharPos(editor->CaretPos(), x, y);
    EXPECT_GT(editor->ScrollPositionX(), 0);
    EXPECT_GE(x, editor->LineNumOffset());
    EXPECT_LT(x, editor->width());
    // Back at that line's start, the horizontal scroll returns to 0.
    editor->setSelStart(editor->CharPosAtLineNum(300));
    EXPECT_EQ(editor->ScrollPositionX(), 0);
}

TEST_F(SelectionTest, BlinkingFollowsFocusSelectionAndReadOnly)
{
    editor->setText(QStringLiteral("abc"));
    // The event is sent straight to the widget, so no real window focus is needed.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(editor.get(), &in);
    EXPECT_TRUE(editor->blinking());
    editor->changeSelection(0, 2);
    // A non-empty selection stops the blinking, and an empty one starts it again.
    EXPECT_FALSE(editor->blinking());
    editor->changeSelection(1, 0);
    EXPECT_TRUE(editor->blinking());
    // Read-only stops it too; turning read-only off restores blinking while the focus lasts.
    editor->setReadOnly(true);
    EXPECT_FALSE(editor->blinking());
    editor->setReadOnly(false);
    EXPECT_TRUE(editor->blinking());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(editor.get(), &out);
    EXPECT_FALSE(editor->blinking());
}

} // namespace
