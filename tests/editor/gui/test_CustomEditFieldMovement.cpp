/*
 * Checks keyboard caret movement and selection in the editor: arrow keys alone, with Option (Alt)
 * for words, with Command (Control) for line and text ends, and with Shift to extend the
 * selection. Vertical moves keep a goal column that a horizontal move sets, and Up and Down clamp
 * at the first and last line. Double-click selection is tested both directly and through its
 * timing: handleDoubleClick picks the run at the caret, and checkDoubleClick decides from the
 * position and the fixture's tick count whether two mouse-ups make a double click. Each test sets
 * the text and caret itself and then sends keys through the fixture's key helper.
 */
#include "EditingTestSupport.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

using CaretMoves = EditFieldTest;

TEST_F(CaretMoves, TheCaretStopsAtTheEndsOfTheText)
{
    editor->setText(QStringLiteral("abc"));
    editor->setCaretPos(0);
    // The caret does not wrap past either end.
    key(Qt::Key_Left);
    EXPECT_EQ(editor->CaretPos(), 0);
    editor->setCaretPos(3);
    key(Qt::Key_Right);
    EXPECT_EQ(editor->CaretPos(), 3);
}

TEST_F(CaretMoves, OptionMovesByWords)
{
    // Each row gives the text, the key, the starting caret and the expected caret after Option
    // plus that key. For example, Right from 3 in "abc def" skips the space and the word to reach
    // 7, while Left from 4 skips back over " abc" to 0.
    const struct {
        const char* text;
        Qt::Key key;
        CharPos from, to;
    } cases[] = {
        { "abc def", Qt::Key_Left, 5, 4 },
        { "abc def", Qt::Key_Left, 4, 0 },
        { "abc  def", Qt::Key_Left, 5, 4 },
        { "abc def", Qt::Key_Right, 2, 3 },
        { "abc def", Qt::Key_Right, 3, 7 },
    };
    for (const auto& c : cases) {
        editor->setText(QString::fromLatin1(c.text));
        editor->setCaretPos(c.from);
        key(c.key, Qt::AltModifier);
        EXPECT_EQ(editor->CaretPos(), c.to) << c.text << " from " << c.from;
    }
}

TEST_F(CaretMoves, ShiftArrowsMoveOneEndOfTheSelection)
{
    editor->setText(QStringLiteral("abcdefgh"));
    editor->setCaretPos(5);
    // Two Shift-Left presses from 5 select 3..5. Shift-Right then shrinks the selection from its
    // left end until it is empty at 5.
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editor->SelStart(), 3);
    EXPECT_EQ(editor->SelLength(), 2);
    EXPECT_EQ(editor->CaretPos(), 5);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor->SelStart(), 4);
    EXPECT_EQ(editor->SelLength(), 1);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(editor->SelStart(), 5);
    EXPECT_EQ(editor->SelLength(), 0);
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Shift-Right first takes 5..6; Shift+Option-Right then extends to the end of "abcdefgh" at 8.
    key(Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(editor->SelStart(), 5);
    EXPECT_EQ(editor->SelLength(), 3) << "Shift+Option takes the rest of the word";

    // Without Shift a selection collapses to the side of the arrow.
    key(Qt::Key_Left);
    EXPECT_EQ(editor->CaretPos(), 5);
    EXPECT_EQ(editor->SelLength(), 0);
}

TEST_F(CaretMoves, CommandGoesToTheEndsOfTheLine)
{
    // "first" is 0..4 and "\r\n" takes 5 and 6, so "second line" runs 7..17 and its "\n" sits at
    // 18.
    editor->setText(QStringLiteral("first\r\nsecond line\nthird"));
    editor->setCaretPos(10);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editor->CaretPos(), 18) << "before the line break";
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(editor->CaretPos(), 7);
    editor->setCaretPos(10);
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->SelStart(), 10);
    EXPECT_EQ(editor->SelLength(), 8);
}

TEST_F(CaretMoves, UpAndDownStopAtTheFirstAndLastLine)
{
    // A lone "\r" breaks lines, so the lines start at 0, 4 and 8 and the text ends at 13. Up on
    // the first line goes to offset 0, and Down on the last line goes to the end.
    editor->setText(QStringLiteral("one\rtwo\rthree"));
    editor->setCaretPos(5);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(editor->CaretPos(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(editor->CaretPos(), 13);
    EXPECT_EQ(editor->CaretLine(), 2);
}

TEST_F(CaretMoves, VerticalMovesKeepTheirColumn)
{
    editor->setText(QStringLiteral("abcdefgh\rab\rabcdefgh"));
    editor->setCaretPos(5);
    key(Qt::Key_Right); // a horizontal move sets the column to aim for
    key(Qt::Key_Down);
    EXPECT_EQ(editor->CaretPos(), 11) << "the end of the short line";
    key(Qt::Key_Down);
    EXPECT_EQ(editor->CaretPos(), 18) << "back at the column of the start";
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(editor->CaretPos(), 18) << "the caret is the anchor";
    EXPECT_EQ(editor->SelStart(), 11);
    EXPECT_EQ(editor->SelLength(), 7);
}

TEST_F(CaretMoves, CommandUpAndDownGoToTheStartAndEndOfTheText)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\r").arg(i);
    text += QStringLiteral("end");
    editor->setText(text);
    // The caret starts mid-text; with 201 lines, both ends lie well off the view, so the scroll
    // position is checked too.
    editor->setCaretPos(text.size() / 2);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(editor->CaretPos(), editor->TextLength());
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(editor->CaretPos(), 0);
    EXPECT_EQ(editor->ScrollPosition(), 0);
    key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), editor->TextLength());
}

TEST_F(CaretMoves, TheWordAtTheCaret)
{
    editor->setText(QStringLiteral("foo.bar baz  q"));
    editor->setCaretPos(4);
    // The caret at 4 is inside "foo.bar", and the word found is all seven characters, period
    // included. At 12, between two spaces, the word is empty.
    auto w = editor->CurrentWord();
    EXPECT_EQ(w->offset(), 0);
    EXPECT_EQ(w->length(), 7);
    editor->setCaretPos(12);
    w = editor->CurrentWord();
    EXPECT_EQ(w->length(), 0);
}

TEST_F(CaretMoves, DoubleClicksSelectTheRunAtTheCaret)
{
    // Each row gives the text, the caret and the expected selection start and length.
    // handleDoubleClick acts on the caret alone, with no mouse events.
    const struct {
        const char* text;
        CharPos caret;
        CharPos start, length;
    } cases[] = {
        { "one two three", 5, 4, 3 }, // inside a word
        { "one two three", 4, 4, 3 }, // at its start
        { "one two three", 7, 4, 3 }, // just after it
        { "a   b", 2, 1, 3 }, // between the first and second of three spaces
        { "a,;.b", 2, 1, 3 }, // punctuation
        { "f(ab[c]d) x", 1, 2, 6 }, // in front of an opening bracket: up to its partner
        { "f(ab[c]d) x", 4, 5, 1 },
        { "f(ab[c]d) x", 8, 2, 6 }, // in front of a closing bracket: back to its partner
        { "f(ab[c]d) x", 9, 2, 6 }, // after it, before white space
        { "a) b", 1, 1, 0 }, // a bracket without a partner selects nothing
        { "a( b", 1, 1, 0 },
    };
    for (const auto& c : cases) {
        editor->setText(QString::fromLatin1(c.text));
        editor->setCaretPos(c.caret);
        editor->handleDoubleClick();
        EXPECT_EQ(editor->SelStart(), c.start) << c.text << " at " << c.caret;
        EXPECT_EQ(editor->SelLength(), c.length) << c.text << " at " << c.caret;
    }
}

TEST_F(CaretMoves, TwoMouseUpsMakeADoubleClickWhenCloseInPlaceAndTime)
{
    editor->setText(QStringLiteral("one two"));
    editor->setCaretPos(5);
    // This converts the system double-click interval from milliseconds to ticks at 60 per second;
    // for example, 400 ms gives 24 ticks.
    const int32_t interval = QApplication::doubleClickInterval() * 60 / 1000;
    ticks = 5000;
    EXPECT_FALSE(editor->checkDoubleClick(100, 10));
    // The second click is 5 points from the first, which is too far apart.
    EXPECT_FALSE(editor->checkDoubleClick(105, 10)) << "5 pixels apart";
    ticks += interval + 1;
    EXPECT_FALSE(editor->checkDoubleClick(104, 14)) << "too late";
    EXPECT_EQ(editor->SelLength(), 0);
    ticks += interval;
    // Exactly one interval after the last click still counts, while one tick more (above) does
    // not. The double click then selects the word at the caret at 5.
    EXPECT_TRUE(editor->checkDoubleClick(104, 14));
    EXPECT_EQ(editor->SelText(), QStringLiteral("two"));
    EXPECT_TRUE(editor->checkDoubleClick(104, 14)) << "a third quick click counts again";
}
