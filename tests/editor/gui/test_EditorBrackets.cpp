// Matching brackets and the block under the mouse in the editor control.
#include "EditorMoreTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/CharSelection.h"
#include "editor/EditorGraphics.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// The shared fixture under this suite's name. owner comes from it.
class EditorBracketsTest : public MoreEditorTest
{
};

TEST_F(EditorBracketsTest, AClosingBracketShowsItsPartnerOrBeeps)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(QStringLiteral("a(b[c]d)"));
    // The ")" at 7 is looked up backwards. The "(" at 1 is its partner; the "[c]" pair between
    // them is skipped.
    editor->HighlightOpeningBlock(QStringLiteral(")"), 7);
    ASSERT_EQ(owner.matches.size(), 1u);
    EXPECT_EQ(owner.matches[0].opening, QStringLiteral("("));
    EXPECT_EQ(owner.matches[0].openingOffset, 1);
    EXPECT_EQ(owner.matches[0].closingOffset, 7);
    int32_t x = 0;
    int32_t y = 0;
    editor->XYAtCharPos(1, x, y);
    // The partner's position is stored for the circle drawn at paint time.
    EXPECT_EQ(editor->blockBeginPosX, x);
    EXPECT_EQ(editor->blockBeginPosY, y);
    EXPECT_EQ(editor->beepCount(), 0);

    // Unmatched: a closing bracket beeps, an opening one is silent; no event.
    editor->setText(QStringLiteral("x) (y"));
    // The ")" at 1 has nothing before it to match.
    editor->HighlightOpeningBlock(QStringLiteral(")"), 1);
    EXPECT_EQ(editor->beepCount(), 1);
    // The "(" at 3 has no partner after it, and an opening bracket does not beep.
    editor->HighlightClosingBlock(QStringLiteral("("), 3);
    EXPECT_EQ(editor->beepCount(), 1);
    EXPECT_EQ(owner.matches.size(), 1u);
}

TEST_F(EditorBracketsTest, WithMatchingOffNothingIsCheckedAndNothingBeeps)
{
    auto editor = OpenMoreEditor(owner);
    // No check is made at all. Neither the lone ")" nor the matched one at 5 beeps or is reported,
    // and the circle position keeps its unset -1.
    editor->HighlightMatchingBrackets = false;
    editor->setText(QStringLiteral("x) (y)"));
    editor->HighlightOpeningBlock(QStringLiteral(")"), 1);
    editor->HighlightOpeningBlock(QStringLiteral(")"), 5);
    EXPECT_EQ(editor->beepCount(), 0);
    EXPECT_TRUE(owner.matches.empty());
    EXPECT_EQ(editor->blockBeginPosX, -1);
}

TEST_F(EditorBracketsTest, BackgroundModeMarksThePartnersCharacter)
{
    auto editor = OpenMoreEditor(owner);
    // Mode 1 marks the partner's character with a background instead of drawing a circle.
    editor->HighlightMatchingBracketsMode = 1;
    editor->setText(QStringLiteral("(x\r(y)z)"));
    // Cleared so the check below sees only the line this call marks.
    editor->invalidLines().clear();
    // The "(" at 0 is looked up forwards, past the inner pair, to the ")" at 7.
    editor->HighlightClosingBlock(QStringLiteral("("), 0);
    ASSERT_TRUE(editor->MatchingBlockHighlight);
    EXPECT_EQ(editor->MatchingBlockHighlight->offset(), 7);
    EXPECT_EQ(editor->MatchingBlockHighlight->length(), 1);
    EXPECT_EQ(editor->MatchingBlockHighlight->StartLine, 1);
    EXPECT_EQ(editor->MatchingBlockHighlight->SelectionColor, 0xFFFF00u);
    // The partner's line is marked for repainting.
    EXPECT_TRUE(editor->invalidLines().contains(1));
    EXPECT_EQ(editor->blockBeginPosX, -1) << "no circle in this mode";
    ASSERT_EQ(owner.matches.size(), 1u);
    EXPECT_EQ(owner.matches[0].closingOffset, 7);
}

TEST_F(EditorBracketsTest, TheCircleIsABlueOvalAroundThePartner)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(QStringLiteral("(abc)"));
    editor->HighlightOpeningBlock(QStringLiteral(")"), 4);
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto blue = [&] {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0x44, 0x44, 0xFF) ? 1 : 0;
        return n;
    };
    {
        // The painter lives in its own scope, so painting ends before the image is read or
        // refilled.
        QPainter p(&image);
        EditorGraphics g(&p, image.size());
        editor->PaintHighlightedBlock(g);
    }
    // More than ten such pixels means an outline was drawn.
    EXPECT_GT(blue(), 10);
    image.fill(Qt::white);
    // With matching off, the same stored partner is not painted.
    editor->HighlightMatchingBrackets = false;
    {
        QPainter p(&image);
        EditorGraphics g(&p, image.size());
        editor->PaintHighlightedBlock(g);
    }
    EXPECT_EQ(blue(), 0);
}

TEST_F(EditorBracketsTest, TheBlockUnderTheMouseIsFramedOnce)
{
    auto editor = OpenMoreEditor(owner);
    // 0 <div>, 1..2 inside, 3 </div>, 4 outside.
    editor->setText(QStringLiteral("<div>\r<p>a</p>\r<p>b</p>\r</div>\r<p>c</p>"));
    // The HTML definition supplies the blocks.
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    editor->CreateMouseOverBlockHighlight(1);
    ASSERT_TRUE(editor->MouseOverBlock.has_value());
    EXPECT_EQ(editor->MouseOverBlockStartLine(), 0);
    const int32_t th = editor->TextHeight();
    int32_t x = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    editor->XYAtCharPos(0, 0, x, top);
    editor->XYAtCharPos(editor->lines().lineStart(3), 3, x, bottom);
    EXPECT_EQ(editor->MouseOverBlock->y(), top - th - 2);
    EXPECT_EQ(editor->MouseOverBlock->height(), bottom - top + th + 4);
    // The frame starts 3 pixels left of the margin.
    EXPECT_EQ(editor->MouseOverBlock->x(), editor->LeftMarginOffset() - 3);

    // Further inside the same block: no new repaint.
    const int requests = editor->redrawRequests();
    editor->CreateMouseOverBlockHighlight(2);
    editor->CreateMouseOverBlockHighlight(3);
    EXPECT_EQ(editor->redrawRequests(), requests);
    // Outside every block: the frame stays.
    const QRect framed = *editor->MouseOverBlock;
    editor->CreateMouseOverBlockHighlight(4);
    EXPECT_EQ(*editor->MouseOverBlock, framed);
    EXPECT_EQ(editor->redrawRequests(), requests);
}

TEST_F(EditorBracketsTest, ATypedBracketShowsItsPartnerAndAnUnmatchedClosingOneBeeps)
{
    auto editor = OpenMoreEditor(owner);
    // Typed at the caret. The "]" typed at offset 5 finds the "[" at 3.
    QTest::keyClicks(editor.get(), QStringLiteral("a(b[c]d"));
    ASSERT_EQ(owner.matches.size(), 1u) << "the typed ] found its [";
    EXPECT_EQ(owner.matches[0].openingOffset, 3);
    owner.matches.clear();
    // The ")" lands at 7 and finds the "(" at 1.
    QTest::keyClicks(editor.get(), QStringLiteral(")"));
    ASSERT_EQ(owner.matches.size(), 1u);
    EXPECT_EQ(owner.matches[0].opening, QStringLiteral("("));
    EXPECT_EQ(owner.matches[0].openingOffset, 1);
    EXPECT_EQ(owner.matches[0].closingOffset, 7);
    int32_t x = 0;
    int32_t y = 0;
    editor->XYAtCharPos(1, x, y);
    EXPECT_EQ(editor->blockBeginPosX, x) << "the partner is circled at the next paint";
    EXPECT_EQ(editor->blockBeginPosY, y);
    EXPECT_EQ(editor->beepCount(), 0);

    // No partner: a closing bracket beeps, an opening one is silent.
    QTest::keyClicks(editor.get(), QStringLiteral(")"));
    EXPECT_EQ(editor->beepCount(), 1);
    QTest::keyClicks(editor.get(), QStringLiteral("("));
    EXPECT_EQ(editor->beepCount(), 1);
    EXPECT_EQ(owner.matches.size(), 1u);

    // Matching off: nothing is looked for, nothing beeps.
    editor->HighlightMatchingBrackets = false;
    editor->setText(QStringLiteral("x"));
    editor->setSelStart(1);
    // Reset so the check below can show that nothing set the circle.
    editor->blockBeginPosX = editor->blockBeginPosY = -1;
    // Two closing brackets without partners give no new beep and no report.
    QTest::keyClicks(editor.get(), QStringLiteral(")(])"));
    EXPECT_EQ(editor->beepCount(), 1);
    EXPECT_EQ(owner.matches.size(), 1u);
    EXPECT_EQ(editor->blockBeginPosX, -1);
}

TEST_F(EditorBracketsTest, BracketsPutInTogetherAreNotMatched)
{
    auto editor = OpenMoreEditor(owner);
    editor->AutoCloseBrackets = true;
    // With auto-close, the typed "(" brings its ")", and neither is reported as a match.
    QTest::keyClicks(editor.get(), QStringLiteral("("));
    EXPECT_EQ(editor->Text(), QStringLiteral("()"));
    // Text put in through Insert is not checked for partners.
    editor->Insert(2, QStringLiteral("])"));
    EXPECT_TRUE(owner.matches.empty());
    EXPECT_EQ(editor->beepCount(), 0);
    // An undone bracket is not matched either.
    editor->setText(QStringLiteral("(x"));
    editor->setSelStart(2);
    QTest::keyClicks(editor.get(), QStringLiteral(")"));
    owner.matches.clear();
    // Undo and redo restore the ")" without a check.
    editor->Undo();
    editor->Redo();
    EXPECT_TRUE(owner.matches.empty());
}

TEST_F(EditorBracketsTest, MovingTheCaretPastABracketShowsItsPartner)
{
    auto editor = OpenMoreEditor(owner);
    // "(" is at 0, ")" at 4, "x" at 6, and an unmatched ")" at 7.
    editor->setText(QStringLiteral("(abc) x)"));
    // Right passes the ")" at 4 (the check comes before the move).
    editor->setSelStart(4);
    // Right from 4 passes the ")" there. Its partner is found, and the caret then moves to 5.
    QTest::keyClick(editor.get(), Qt::Key_Right);
    ASSERT_EQ(owner.matches.size(), 1u);
    EXPECT_EQ(owner.matches[0].openingOffset, 0);
    EXPECT_EQ(owner.matches[0].closingOffset, 4);
    EXPECT_EQ(editor->CaretPos(), 5);
    // Left onto the "(" at 0 shows the ")" at 4.
    editor->setSelStart(1);
    // Left from 1 lands on the "(" at 0, which finds the ")" at 4.
    QTest::keyClick(editor.get(), Qt::Key_Left);
    ASSERT_EQ(owner.matches.size(), 2u);
    EXPECT_EQ(owner.matches[1].openingOffset, 0);
    EXPECT_EQ(owner.matches[1].closingOffset, 4);
    // Passing plain characters or moving with Shift looks for nothing.
    editor->setSelStart(2);
    // Right passes "b" and Shift+Right passes "c"; neither move is looked at.
    QTest::keyClick(editor.get(), Qt::Key_Right);
    QTest::keyClick(editor.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(owner.matches.size(), 2u);
    EXPECT_EQ(editor->beepCount(), 0);
    // Onto the unmatched ")" at 7: a beep; with matching off, none.
    editor->setSelStart(8);
    // Left from 8 lands on the ")" at 7, which has no partner.
    QTest::keyClick(editor.get(), Qt::Key_Left);
    EXPECT_EQ(editor->beepCount(), 1);
    editor->HighlightMatchingBrackets = false;
    // With matching off, neither the unmatched bracket nor the matched one is checked.
    editor->setSelStart(8);
    QTest::keyClick(editor.get(), Qt::Key_Left);
    editor->setSelStart(4);
    QTest::keyClick(editor.get(), Qt::Key_Right);
    EXPECT_EQ(editor->beepCount(), 1);
    EXPECT_EQ(owner.matches.size(), 2u);
}

TEST_F(EditorBracketsTest, TheFramedBlockFollowsTheCaret)
{
    auto editor = OpenMoreEditor(owner);
    // 0 <div>, 1 inside, 2 </div>, 3 <ul>, 4 <li>, 5 </ul>
    editor->setText(QStringLiteral("<div>\r<p>a</p>\r</div>\r<ul>\r<li>b</li>\r</ul>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    editor->setSelStart(editor->lines().lineStart(1));
    // Nothing framed: keys frame nothing.
    QTest::keyClick(editor.get(), Qt::Key_Down);
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
    editor->CreateMouseOverBlockHighlight(1);
    ASSERT_EQ(editor->MouseOverBlockStartLine(), 0);
    QTest::keyClick(editor.get(), Qt::Key_Down);
    QTest::keyClick(editor.get(), Qt::Key_Down);
    EXPECT_EQ(editor->CaretLine(), 4);
    EXPECT_EQ(editor->MouseOverBlockStartLine(), 3);
}

TEST_F(EditorBracketsTest, OpeningBlockLineForLine)
{
    auto editor = OpenMoreEditor(owner);
    // 0 <div>, 1 <p>, 2 <ul> (inside 0), 3 <li> ..., 6 </ul>, 7 </div>
    editor->setText(QStringLiteral(
        "<div>\r<p>x</p>\r<ul>\r<li>a</li>\r<li>b</li>\r<li>c</li>\r</ul>\r</div>\r<p>out</p>\r<ul>\r</ul>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    // Lines: 0 div, 1 paragraph, 2 list, 3 to 5 items, 6 list end, 7 div end, 8 a paragraph
    // outside, 9 and 10 an empty list.
    EXPECT_EQ(editor->OpeningBlockLineForLine(1), 0);
    EXPECT_EQ(editor->OpeningBlockLineForLine(4), 2);
    EXPECT_EQ(editor->OpeningBlockLineForLine(2), 2) << "enclosing block starts at line 0";
    EXPECT_EQ(editor->OpeningBlockLineForLine(0), 0);
    EXPECT_EQ(editor->OpeningBlockLineForLine(8), -1);
    EXPECT_EQ(editor->OpeningBlockLineForLine(9), 9);
    EXPECT_EQ(editor->OpeningBlockLineForLine(99), -1);
}

} // namespace
