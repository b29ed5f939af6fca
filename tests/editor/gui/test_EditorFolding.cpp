// Folding of HTML blocks in the editor control, and automatic indentation.
#include "EditorMoreTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/GapBuffer.h"
#include "editor/UndoManager.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// 0 <div>          block 0..6
// 1 \t<p>a</p>
// 2 \t<ul>         block 2..5
// 3 \t\t<li>b</li>
// 4 \t\t<li>c</li>
// 5 \t</ul>
// 6 </div>
// 7 <p>end</p>
const QString kNested
    = QStringLiteral("<div>\r\t<p>a</p>\r\t<ul>\r\t\t<li>b</li>\r\t\t<li>c</li>\r\t</ul>\r</div>\r<p>end</p>");

class EditorFoldingTest : public MoreEditorTest
{
protected:
    std::unique_ptr<MoreEditField> openHtml(const QString& text, bool foldings = true)
    {
        auto editor = OpenMoreEditor(owner);
        editor->setEnableLineFoldings(foldings);
        editor->setText(text);
        EXPECT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
        return editor;
    }
    static QString visibility(MoreEditField& editor)
    {
        QString out;
        for (LineIndex i = 0; i < editor.lines().Count(); ++i) {
            const auto l = editor.lines().getLine(i);
            out += !l->visible ? QLatin1Char('h') : l->folded ? QLatin1Char('F') : QLatin1Char('.');
        }
        return out;
    }
};

TEST_F(EditorFoldingTest, TogglingABlockHidesItAndKeepsInnerFoldsOnUnfold)
{
    auto editor = openHtml(kNested);
    editor->ToggleLineFold(2);
    EXPECT_EQ(visibility(*editor), QStringLiteral("..Fhhh.."));
    editor->ToggleLineFold(0);
    EXPECT_EQ(visibility(*editor), QStringLiteral("Fhhhhhh."));
    EXPECT_TRUE(NoStrandedLines(*editor));
    // Unfolding the outer block leaves the inner one folded.
    editor->ToggleLineFold(6); // by its end line
    EXPECT_EQ(visibility(*editor), QStringLiteral("..Fhhh.."));
    editor->ToggleLineFold(2);
    EXPECT_EQ(visibility(*editor), QStringLiteral("........"));
    // A line that opens or closes nothing only repaints.
    editor->invalidLines().clear();
    editor->ToggleLineFold(1);
    EXPECT_EQ(visibility(*editor), QStringLiteral("........"));
    EXPECT_TRUE(editor->invalidLines().contains(1));
}

TEST_F(EditorFoldingTest, FoldingMovesTheCaretOutOfHiddenLines)
{
    auto editor = openHtml(kNested);
    editor->setSelStart(editor->lines().lineStart(3) + 4);
    editor->ToggleLineFold(2);
    EXPECT_EQ(editor->CaretPos(), editor->lines().lineStart(2));
    EXPECT_EQ(editor->SelLength(), 0);

    editor->UnfoldAllLines();
    editor->setSelStart(editor->lines().lineStart(4) + 1);
    editor->FoldAllLines();
    EXPECT_EQ(visibility(*editor), QStringLiteral("Fhhhhhh."));
    EXPECT_EQ(editor->CaretPos(), 0) << "to the outermost folded block";

    // A caret outside every block stays.
    editor->UnfoldAllLines();
    const CharPos end = editor->lines().lineStart(7) + 2;
    editor->setSelStart(end);
    editor->FoldAllLines();
    EXPECT_EQ(editor->CaretPos(), end);
}

TEST_F(EditorFoldingTest, FoldAllAndUnfoldAll)
{
    auto editor = openHtml(kNested);
    editor->FoldAllLines();
    EXPECT_EQ(visibility(*editor), QStringLiteral("Fhhhhhh."));
    editor->UnfoldAllLines();
    EXPECT_EQ(visibility(*editor), QStringLiteral("........"));
    // Turning folding off shows everything again.
    editor->FoldAllLines();
    editor->setEnableLineFoldings(false);
    EXPECT_EQ(visibility(*editor), QStringLiteral("........"));
}

TEST_F(EditorFoldingTest, NothingFoldsWhileFoldingIsOff)
{
    auto editor = openHtml(kNested, false);
    editor->ToggleLineFold(0);
    editor->FoldAllLines();
    editor->setSelStart(editor->lines().lineStart(3));
    editor->FoldBlockAtCaretPos();
    EXPECT_EQ(visibility(*editor), QStringLiteral("........"));
    editor->setEnableLineFoldings(true);
    editor->ToggleLineFold(0);
    EXPECT_EQ(visibility(*editor), QStringLiteral("Fhhhhhh."));
}

TEST_F(EditorFoldingTest, FoldBlockAtCaretFoldsTheEnclosingBlock)
{
    auto editor = openHtml(kNested);
    editor->setSelStart(editor->lines().lineStart(3));
    editor->FoldBlockAtCaretPos();
    EXPECT_EQ(visibility(*editor), QStringLiteral("..Fhhh.."));
    // On a block-start line whose enclosing block starts at line 0, its own
    // block is toggled.
    editor->UnfoldAllLines();
    editor->setSelStart(editor->lines().lineStart(2));
    editor->FoldBlockAtCaretPos();
    EXPECT_EQ(visibility(*editor), QStringLiteral("..Fhhh.."));
}

// Edits inside, at and around folded blocks, in a seeded random sequence:
// after each one (and the highlighting that follows it) no line may stay
// hidden without a folded line above to show it.
TEST_F(EditorFoldingTest, EditsAroundFoldedBlocksNeverStrandHiddenLines)
{
    QString text;
    for (int i = 0; i < 6; ++i)
        text += kNested + QLatin1Char('\r');
    auto editor = openHtml(text);
    QRandomGenerator random(20261213);
    const QStringList pieces { QStringLiteral("\r"), QStringLiteral("x"), QStringLiteral("<div>\r"),
        QStringLiteral("</div>"), QStringLiteral("\r</ul>\r"), QStringLiteral("<!--"), QStringLiteral("-->") };
    for (int step = 0; step < 120; ++step) {
        const int what = random.bounded(4);
        LineManager& table = editor->lines();
        if (what == 0) {
            editor->ToggleLineFold(random.bounded(table.Count()));
        } else if (what == 1) {
            editor->FoldAllLines();
        } else {
            const CharPos at = random.bounded(editor->TextLength() + 1);
            const CharPos length = std::min<CharPos>(random.bounded(12), editor->TextLength() - at);
            if (what == 2)
                editor->Replace(at, length, pieces[random.bounded(pieces.size())], -1);
            else if (length > 0)
                editor->Remove(at, length, false);
            editor->Highlight();
        }
        ASSERT_TRUE(NoStrandedLines(*editor)) << "step " << step;
        ASSERT_TRUE(WaitForHighlighting(*editor, owner)) << "step " << step;
        ASSERT_TRUE(NoStrandedLines(*editor)) << "after highlighting, step " << step;
        const auto caretLine = table.getLine(table.getLineNumberForOffset(editor->CaretPos()));
        if (what < 2 && caretLine) {
            ASSERT_TRUE(caretLine->visible) << "caret hidden after folding, step " << step;
        }
    }
}

// A folded block whose marks change under it (a comment opened above it or
// on its opening line, then taken away) and clicks on its marker: no line
// is ever left hidden without a marker on screen that shows it again.
TEST_F(EditorFoldingTest, AFoldWhoseMarksChangeNeverLeavesLinesHiddenWithoutAMarker)
{
    QString text = QStringLiteral("<p>top</p>\r<body>\r");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("\t<div>\r\t\t<p>%1</p>\r\t</div>\r").arg(i);
    text += QStringLiteral("</body>\r<p>end</p>");
    auto editor = openHtml(text);
    QApplication::setActiveWindow(editor.get());
    editor->setFocus();
    const auto clickMarker = [&](LineIndex line) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(editor->XYAtCharPos(editor->lines().lineStart(line), line, x, y));
        QTest::mouseClick(
            editor.get(), Qt::LeftButton, {}, QPoint(editor->LineNumOffset() - 3, y - editor->TextHeight() / 2));
    };
    const auto settle = [&](const char* step) {
        ASSERT_TRUE(WaitForHighlighting(*editor, owner)) << step;
        ASSERT_TRUE(NoStrandedLines(*editor)) << step;
    };

    // The body folded with one inner block folded too.
    editor->ToggleLineFold(2);
    clickMarker(1);
    ASSERT_TRUE(editor->lines().getLine(1)->folded);
    ASSERT_FALSE(editor->lines().getLine(2)->visible);

    // A comment opened on the line above and taken away again.
    editor->setCaretPos(0);
    QTest::keyClicks(editor.get(), QStringLiteral("<!--"));
    settle("comment opened above");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
    settle("comment removed above");
    if (editor->lines().getLine(1)->folded) {
        clickMarker(1);
        settle("clicked after the comment went");
    }

    // Folded again, then a comment opened at the start of its own line: its
    // block end is now comment text.
    if (!editor->lines().getLine(1)->folded)
        clickMarker(1);
    ASSERT_TRUE(editor->lines().getLine(1)->folded);
    editor->setCaretPos(editor->lines().lineStart(1));
    QTest::keyClicks(editor.get(), QStringLiteral("<!--"));
    settle("comment opened on the folded line");
    clickMarker(1);
    settle("clicked on the line");
    clickMarker(1);
    settle("clicked again");

    // Everything can be shown again.
    for (LineIndex i = 0; i < editor->lines().Count(); ++i)
        if (editor->lines().getLine(i)->folded)
            editor->ToggleLineFold(i);
    settle("all unfolded");
    for (LineIndex i = 0; i < editor->lines().Count(); ++i)
        EXPECT_TRUE(editor->lines().getLine(i)->visible) << i;
}

// ---- Indentation ----

TEST_F(EditorFoldingTest, ANewLineTakesTheIndentationAboveOneStepDeeperUnderABlock)
{
    struct Case {
        const char* above;
        const char* expected;
    } cases[] = {
        { "\t<div>", "\t\t" }, // opens a block: one tab more
        { "    <p>x</p>", "    " }, // spaces are copied as they are
        { "  ", "  " }, // white space only
        { "\t<li>a</li>", "\t" }, // opens and closes: the same level
        { "plain", "" },
    };
    for (const Case& c : cases) {
        auto editor = openHtml(QString::fromUtf8(c.above));
        const CharPos end = editor->TextLength();
        editor->setSelStart(end);
        editor->CurrentEventID = 4242;
        editor->Insert(end, QStringLiteral("\r"));
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(editor->IndentNewLine(1, editor->lines().getLine(1), true), expected.size()) << c.above;
        EXPECT_EQ(editor->Text(), QString::fromUtf8(c.above) + QLatin1Char('\r') + expected) << c.above;
        EXPECT_EQ(editor->CaretPos(), editor->TextLength()) << c.above;
        // One undo takes back the Return and its indentation.
        editor->UndoMgr().Undo();
        EXPECT_EQ(editor->Text(), QString::fromUtf8(c.above)) << c.above;
    }
}

TEST_F(EditorFoldingTest, ANegativeIndentValueRemovesCharacters)
{
    auto d = std::make_shared<HighlightDefinition>();
    d->setBlockStartMarker(QStringLiteral("begin"), -1);
    d->setBlockEndMarker(QStringLiteral("end"));
    auto editor = OpenMoreEditor(owner);
    editor->setText(QStringLiteral("    begin\r"));
    ASSERT_TRUE(HighlightWith(*editor, owner, d));
    editor->setSelStart(editor->TextLength());
    EXPECT_EQ(editor->IndentNewLine(1, editor->lines().getLine(1), true), 3);
    EXPECT_EQ(editor->Text(), QStringLiteral("    begin\r   "));
}

TEST_F(EditorFoldingTest, ABlockEndLineTakesTheIndentationOfItsOpener)
{
    auto editor = openHtml(QStringLiteral("\t<div>\r\t\t<p>a</p>\r\t\t</div>"));
    const CharPos caret = editor->lines().lineStart(2) + 4;
    editor->setSelStart(caret);
    EXPECT_EQ(editor->IndentBlockEndLine(2, true), 1);
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<div>\r\t\t<p>a</p>\r\t</div>"));
    EXPECT_EQ(editor->CaretPos(), caret - 1);
    // Already right: nothing changes.
    EXPECT_EQ(editor->IndentBlockEndLine(2, true), 0);
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<div>\r\t\t<p>a</p>\r\t</div>"));
    // Not a block end, or indentation off.
    EXPECT_EQ(editor->IndentBlockEndLine(1, true), 0);
    editor->AutoIndentNewLines = false;
    editor->Replace(editor->lines().lineStart(2), 1, QStringLiteral("\t\t\t"), -1);
    EXPECT_EQ(editor->IndentBlockEndLine(2, true), 0);
}

TEST_F(EditorFoldingTest, ReindentTextGivesEveryLineItsPlaceInOneUndoStep)
{
    const QString flat = QStringLiteral("<div>\r<p>a</p>\r<ul>\r<li>b</li>\r<li>c</li>\r</ul>\r</div>\r<p>end</p>");
    auto editor = openHtml(flat);
    const CharPos caret = 9;
    editor->setSelStart(caret);
    editor->ReindentText();
    EXPECT_EQ(editor->Text(), kNested);
    EXPECT_EQ(editor->CaretPos(), caret);
    EXPECT_FALSE(editor->IgnoreRepaint());

    editor->UndoMgr().Undo();
    EXPECT_EQ(editor->Text(), flat);

    // Wrong indentation is mended too, and a range re-indents only its lines.
    const QString messy = QStringLiteral("<div>\r      <p>a</p>\r  </div>\r  x");
    editor->setText(messy);
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    editor->ReindentText(0, 2);
    EXPECT_EQ(editor->Text(), QStringLiteral("<div>\r\t<p>a</p>\r</div>\r  x"));
}

TEST_F(EditorFoldingTest, ReturnAfterAListOpenerIndentsTheNewLineInTheKeysUndoStep)
{
    auto editor = openHtml(QStringLiteral("\t<ul>"));
    editor->setSelStart(editor->TextLength());
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t"));
    EXPECT_EQ(editor->CaretPos(), editor->TextLength());
    // Ctrl+Z takes back the line break and its indentation at once.
    editor->_EditUndo_Action();
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>"));
    EXPECT_FALSE(editor->CanUndo());

    // Enter does the same; without automatic indentation the line stays bare.
    QTest::keyClick(editor.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t"));
    editor->Undo();
    editor->AutoIndentNewLines = false;
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r"));
}

TEST_F(EditorFoldingTest, TypingAClosingTagOnItsOwnLineMovesItToItsOpener)
{
    auto editor = openHtml(QStringLiteral("\t<ul>"));
    int32_t ticks = 1000;
    editor->undoRuns().SetTickSource([&] { return ticks; });
    editor->setSelStart(editor->TextLength());
    QTest::keyClick(editor.get(), Qt::Key_Return);
    QTest::keyClicks(editor.get(), QStringLiteral("<li>x</li>"));
    QTest::keyClick(editor.get(), Qt::Key_Return);
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t<li>x</li>\r\t\t"));
    ticks += 200; // the closing tag is an undo step of its own
    QTest::keyClicks(editor.get(), QStringLiteral("</ul"));
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t<li>x</li>\r\t\t</ul"));
    QTest::keyClicks(editor.get(), QStringLiteral(">"));
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t<li>x</li>\r\t</ul>"));
    EXPECT_EQ(editor->CaretPos(), editor->TextLength()) << "the caret keeps its place in the line";
    // Typing on inside the closed line changes no indentation.
    QTest::keyClick(editor.get(), Qt::Key_Left);
    QTest::keyClicks(editor.get(), QStringLiteral(" "));
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t<li>x</li>\r\t</ul >"));
    editor->Undo();
    editor->Undo();
    EXPECT_EQ(editor->Text(), QStringLiteral("\t<ul>\r\t\t<li>x</li>\r\t\t"));
}

TEST_F(EditorFoldingTest, FindWithWrapRevealsTextInFoldedBlocks)
{
    auto editor = openHtml(kNested);
    editor->FoldAllLines();
    ASSERT_EQ(visibility(*editor), QStringLiteral("Fhhhhhh."));
    editor->setSelStart(editor->lines().lineStart(7));
    const int beeps = editor->beepCount();
    const CharPos found = editor->Find(QStringLiteral("<li>c"), false, true, true, -1);
    EXPECT_EQ(found, editor->lines().lineStart(4) + 2);
    EXPECT_EQ(editor->beepCount(), beeps + 1) << "the search wrapped";
    EXPECT_EQ(editor->SelText(), QStringLiteral("<li>c"));
    EXPECT_TRUE(editor->lines().getLine(4)->visible);
    EXPECT_TRUE(NoStrandedLines(*editor));
    EXPECT_EQ(visibility(*editor), QStringLiteral("........"));
}

TEST_F(EditorFoldingTest, ReindentLineTakesTheLineAbove)
{
    auto editor = openHtml(QStringLiteral("<div>\r<p>a</p>"));
    EXPECT_EQ(editor->ReindentLine(0), 0);
    EXPECT_EQ(editor->ReindentLine(1), 1);
    EXPECT_EQ(editor->Text(), QStringLiteral("<div>\r\t<p>a</p>"));
}

} // namespace
