// The editor control's highlighting: installing a definition, colouring
// edited lines, re-highlighting after context changes, document symbols and
// dirty-line marks.
#include "EditorMoreTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/DocumentSymbol.h"
#include "editor/GapBuffer.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/TextSegment.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

constexpr Colour kCommentColour = 0x236E25;

QString repeatLines(const QString& line, int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += line + QLatin1Char('\r');
    return text;
}

// Whether every visible character of the line is drawn in the colour.
bool lineInColour(MoreEditField& editor, LineIndex i, Colour colour)
{
    const auto line = editor.lines().getLine(i);
    bool any = false;
    for (const auto& w : line->words) {
        if (w.Type != TextSegment::kText)
            continue;
        any = true;
        if (w.textColor() != colour)
            return false;
    }
    return any;
}

// Whether the line, as it stands, was highlighted: the line table makes a
// new, unhighlighted line for every edit of several characters.
bool highlightedAsItStands(MoreEditField& editor, LineIndex i)
{
    const auto line = editor.lines().getLine(i);
    CharPos n = 0;
    for (const auto& w : line->words)
        n += w.length();
    return line->highlighted && n == line->length();
}

class EditorHighlightingTest : public MoreEditorTest
{
};

TEST_F(EditorHighlightingTest, NoDefinitionCompletesAtOnceADefinitionLater)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(repeatLines(QStringLiteral("<p>x</p>"), 50));
    editor->setSyntaxDefinition(nullptr);
    EXPECT_EQ(owner.completed, 1);

    const int before = owner.completed;
    editor->setSyntaxDefinition(HtmlDefinition());
    EXPECT_EQ(owner.completed, before) << "raised from the event loop, after the work";
    ASSERT_TRUE(RunUntil([&] { return owner.completed > before; }));
    for (LineIndex i = 0; i < editor->lines().Count() - 1; ++i)
        EXPECT_TRUE(editor->lines().getLine(i)->highlighted) << i;
}

TEST_F(EditorHighlightingTest, SettingTheSameDefinitionAgainUnfoldsAndHighlightsEverything)
{
    auto editor = OpenMoreEditor(owner);
    editor->setEnableLineFoldings(true);
    editor->setText(QStringLiteral("<div>\r<p>a</p>\r</div>\r<p>b</p>"));
    const auto html = HtmlDefinition();
    ASSERT_TRUE(HighlightWith(*editor, owner, html));
    editor->ToggleLineFold(0);
    ASSERT_FALSE(editor->lines().getLine(1)->visible);

    editor->highlightedCount = 0;
    ASSERT_TRUE(HighlightWith(*editor, owner, html));
    EXPECT_TRUE(editor->lines().getLine(1)->visible);
    EXPECT_FALSE(editor->lines().getLine(0)->folded);
    EXPECT_GE(editor->highlightedCount, editor->lines().Count() - 1);
}

TEST_F(EditorHighlightingTest, TheEditedCaretLineIsColouredBeforeTheEditReturns)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(repeatLines(QStringLiteral("<p>x</p>"), 3000));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));

    // The caret line.
    const CharPos at = editor->lines().lineStart(2000) + 3;
    editor->setSelStart(at);
    editor->Insert(at, QStringLiteral("abc"));
    editor->Highlight();
    EXPECT_TRUE(highlightedAsItStands(*editor, 2000));

    // Lines made elsewhere wait for the background pass.
    const CharPos elsewhere = editor->lines().lineStart(10) + 3;
    editor->setSelStart(editor->lines().lineStart(2500));
    editor->Insert(elsewhere, QStringLiteral("abc\rdef"));
    editor->Highlight();
    EXPECT_FALSE(highlightedAsItStands(*editor, 10));
    EXPECT_FALSE(highlightedAsItStands(*editor, 11));
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    EXPECT_TRUE(highlightedAsItStands(*editor, 10));
    EXPECT_TRUE(highlightedAsItStands(*editor, 11));
}

TEST_F(EditorHighlightingTest, ACommentOpenerTypedAboveManyLinesRecoloursThemAll)
{
    auto editor = OpenMoreEditor(owner);
    const int n = 800;
    editor->setText(repeatLines(QStringLiteral("<p class=\"a\">text</p>"), n));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    ASSERT_FALSE(lineInColour(*editor, n - 1, kCommentColour));

    editor->setSelStart(0);
    editor->Insert(0, QStringLiteral("<!--"));
    editor->Highlight();
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    for (LineIndex i = 0; i < n; ++i)
        ASSERT_TRUE(lineInColour(*editor, i, kCommentColour)) << "line " << i;

    // Closing it half-way gives the lines below their own colours back.
    const CharPos middle = editor->lines().lineStart(n / 2);
    editor->setSelStart(middle);
    editor->Insert(middle, QStringLiteral("-->"));
    editor->Highlight();
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    EXPECT_TRUE(lineInColour(*editor, n / 2 - 1, kCommentColour));
    for (LineIndex i = n / 2 + 1; i < n; ++i)
        ASSERT_FALSE(lineInColour(*editor, i, kCommentColour)) << "line " << i;

    // Removing the opener uncolours the first half too.
    editor->Remove(0, 4, false);
    editor->Highlight();
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    for (LineIndex i = 0; i < n / 2; ++i)
        ASSERT_FALSE(lineInColour(*editor, i, kCommentColour)) << "line " << i;
}

// An editor whose text drags end at the start of its text: the user drags
// upwards, the view scrolls to the top on the way, and the text is dropped
// there.
class DropAtTopField : public MoreEditField
{
protected:
    void runTextDrag(QDrag& drag) override
    {
        setScrollPosition(0);
        int32_t x = 0, y = 0;
        XYAtCharPos(0, x, y);
        DropOnto(*this, drag.mimeData(), QPoint(x + 1, y - TextHeight() / 2));
    }
};

// A drop makes two edits (the text leaves its place, then arrives at the
// other): the lines queued for the first edit follow the second, and a line
// whose end context changed passes it on to every line below.
TEST_F(EditorHighlightingTest, DraggingACommentsEndAboveItRecoloursEveryLineBelow)
{
    const int n = 299;
    DropAtTopField field;
    field.setEventHandler(&owner);
    field.resize(600, 400);
    field.show();
    MoreEditField* editor = &field;
    editor->setText(QStringLiteral("<p>before</p>\r<!--\r") + repeatLines(QStringLiteral("<p class=\"a\">x</p>"), n)
        + QStringLiteral("-->\r<p>after</p>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    const LineIndex closing = n + 2;
    ASSERT_TRUE(lineInColour(*editor, 100, kCommentColour));
    ASSERT_FALSE(lineInColour(*editor, closing + 1, kCommentColour));

    // The line holding "-->" selected and dragged to the top of the text.
    const CharPos start = editor->lines().lineStart(closing);
    editor->setScrollPosition(closing - 5);
    editor->changeSelection(start, 4);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(editor->XYAtCharPos(start + 1, x, y));
    const QPoint press(x + 1, y - editor->TextHeight() / 2);
    QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, press);
    QMouseEvent drag(QEvent::MouseMove, QPointF(press + QPoint(0, -30)),
        editor->mapToGlobal(QPointF(press + QPoint(0, -30))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drag);
    ASSERT_TRUE(editor->Text().startsWith(QStringLiteral("-->\r<p>before</p>\r<!--\r")));

    // The comment now runs to the end of the text.
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    for (LineIndex i = 3; i < editor->lines().Count(); ++i)
        ASSERT_TRUE(lineInColour(*editor, i, kCommentColour)) << "line " << i;
    EXPECT_FALSE(lineInColour(*editor, 1, kCommentColour));
}

// A key typed into a very long line (a minified page) moves the line's
// segments instead of colouring the whole line again; the background pass,
// after a pause in the typing, colours it as it stands.
TEST_F(EditorHighlightingTest, KeysInAVeryLongLineMoveItsSegmentsAndTheLineIsColouredAfterwards)
{
    auto editor = OpenMoreEditor(owner);
    QString line;
    for (int i = 0; line.size() < 30000; ++i)
        line += QStringLiteral("<a href=\"p%1\">x</a> ").arg(i);
    editor->setText(QStringLiteral("<p>top</p>\r") + line + QStringLiteral("\r<p>end</p>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    QApplication::setActiveWindow(editor.get());
    editor->setFocus();
    const auto covered = [&] {
        CharPos n = 0;
        for (const auto& w : editor->lines().getLine(1)->words)
            n += w.length();
        return n;
    };
    const CharPos middle = editor->lines().lineStart(1) + line.indexOf(QStringLiteral("x</a>"), 15000);
    for (const CharPos at : { middle, editor->lines().lineStart(1) + static_cast<CharPos>(line.size()) }) {
        editor->setCaretPos(at);
        QTest::keyClicks(editor.get(), QStringLiteral("yz"));
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
        EXPECT_EQ(editor->lines().getLine(1)->length(), covered());
        EXPECT_EQ(editor->TextStorage().getText(at, 1), QStringLiteral("y"));
    }
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    EXPECT_TRUE(highlightedAsItStands(*editor, 1));
    // The typed letters inside the link text are link text; the ones after
    // the last tag are plain text.
    const auto colourAt = [&](CharPos offset) {
        const auto l = editor->lines().getLine(1);
        for (const auto& w : l->words)
            if (offset - l->offset() >= w.offset() && offset - l->offset() < w.EndOffset())
                return w.textColor();
        return Colour(0xFFFFFFFF);
    };
    EXPECT_EQ(colourAt(middle), colourAt(middle + 1));
}

// Larger edits in a very long line are not coloured on the spot either
// (that is a whole pass over the line while the window waits): a letter
// typed over a selection across several words and a Backspace that takes a
// whole one-character word move the segments; a text with a line break
// dropped into the line leaves a long piece that the background pass colours
// in parts. Each comes out coloured as it stands afterwards.
TEST_F(EditorHighlightingTest, LargerEditsInAVeryLongLineAreColouredInTheBackground)
{
    auto editor = OpenMoreEditor(owner);
    QString line;
    for (int i = 0; line.size() < 80000; ++i)
        line += QStringLiteral("<a href=\"p%1\">x</a> ").arg(i);
    editor->setText(QStringLiteral("<p>top</p>\r") + line + QStringLiteral("\r<p>end</p>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    QApplication::setActiveWindow(editor.get());
    editor->setFocus();
    const auto segmentAt = [&](LineIndex i, CharPos offset) {
        const auto l = editor->lines().getLine(i);
        for (const auto& w : l->words)
            if (offset - l->offset() >= w.offset() && offset - l->offset() < w.EndOffset())
                return w;
        return TextSegment();
    };

    // Backspace after a one-character word (a link's "x"): the word goes
    // from the segments.
    const CharPos middle = editor->lines().lineStart(1) + line.indexOf(QStringLiteral(">x<"), 40000) + 1;
    ASSERT_EQ(segmentAt(1, middle).length(), 1);
    const size_t before = editor->lines().getLine(1)->words.size();
    int coloured = editor->highlightedCount;
    editor->setCaretPos(middle + 1);
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    EXPECT_EQ(editor->highlightedCount, coloured) << "not coloured again on the spot";
    EXPECT_TRUE(highlightedAsItStands(*editor, 1)) << "the segments follow the edit";
    EXPECT_EQ(editor->lines().getLine(1)->words.size(), before - 1);

    // A letter typed over "</a> <a " (a selection made with the keys).
    for (int k = 0; k < 8; ++k)
        QTest::keyClick(editor.get(), Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(editor->SelLength(), 8);
    coloured = editor->highlightedCount;
    QTest::keyClick(editor.get(), Qt::Key_Q);
    ASSERT_EQ(editor->TextStorage().getText(middle, 7), QStringLiteral("qhref=\""));
    EXPECT_EQ(editor->highlightedCount, coloured) << "not coloured again on the spot";
    EXPECT_FALSE(editor->lines().getLine(1)->highlighted) << "left to the background pass";

    // A drop of two lines at the caret splits the line: the first piece is
    // short and coloured at once, the long rest waits for the background.
    const CharPos split = editor->lines().lineStart(1) + 50;
    editor->setCaretPos(split);
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(editor->XYAtCharPos(split, x, y));
    QMimeData dropped;
    dropped.setText(QStringLiteral("<b>bold</b>\r<i>"));
    DropOnto(*editor, &dropped, QPoint(x, y - editor->TextHeight() / 2));
    ASSERT_EQ(editor->lines().Count(), 4);
    ASSERT_GE(editor->lines().getLine(2)->length(), LineHighlighter::kLineInParts);
    EXPECT_TRUE(highlightedAsItStands(*editor, 1)) << "the short piece is coloured at once";
    EXPECT_FALSE(editor->lines().getLine(2)->highlighted) << "the long piece is left to the background pass";

    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    for (LineIndex i = 0; i < 4; ++i)
        EXPECT_TRUE(highlightedAsItStands(*editor, i)) << "line " << i;
    EXPECT_LT(segmentAt(2, editor->lines().lineStart(2)).length(), 4) << "<i> coloured as a tag";
}

TEST_F(EditorHighlightingTest, LoadingWithoutADefinitionQueuesNothingButEditsDo)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(repeatLines(QStringLiteral("a"), 10));
    EXPECT_EQ(editor->modifiedLines().RangeCount(), 0);
    editor->highlighter().Kill();
    editor->Insert(0, QStringLiteral("b\r"));
    EXPECT_GT(editor->modifiedLines().RangeCount(), 0);
}

std::shared_ptr<HighlightDefinition> symbolDefinition()
{
    auto d = std::make_shared<HighlightDefinition>();
    const bool loaded = d->loadFromXml(QStringLiteral(R"(<?xml version="1.0"?>
<highlightDefinition version="1.1">
  <name>Script</name>
  <blockStartMarker indent="1">\{\s*$</blockStartMarker>
  <blockEndMarker>^\s*\}</blockEndMarker>
  <symbols>
    <symbol type="function"><entryRegEx>fn\w+</entryRegEx></symbol>
  </symbols>
  <contexts defaultColor="#0" caseSensitive="no"/>
</highlightDefinition>)"));
    EXPECT_TRUE(loaded);
    return d;
}

TEST_F(EditorHighlightingTest, DocumentSymbolsCarryOffsetsInTheWholeText)
{
    auto editor = OpenMoreEditor(owner);
    EXPECT_FALSE(editor->DocumentSymbols().has_value());
    EXPECT_EQ(editor->SymbolCount(), 0);
    // Line 0: "x fnA fnB {" (two symbols), then a block without symbols, and
    // a free line.
    editor->setText(QStringLiteral("x fnA fnB {\r  a\r  b {\r    c\r  }\r}\rfree\r  fnC\r"));
    ASSERT_TRUE(HighlightWith(*editor, owner, symbolDefinition()));

    ASSERT_TRUE(editor->DocumentSymbols().has_value());
    EXPECT_EQ(editor->SymbolCount(), 2) << "lines, not symbols";
    auto symbols = *editor->DocumentSymbols();
    ASSERT_EQ(symbols.size(), 3u);
    QStringList names;
    for (const auto& s : symbols)
        names << QStringLiteral("%1@%2:%3").arg(s.Name).arg(s.Offset).arg(s.Type);
    names.sort();
    const CharPos fnC = editor->lines().lineStart(7) + 2;
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("fnA@2:function"), QStringLiteral("fnB@6:function"),
            QStringLiteral("fnC@%1:function").arg(fnC) }));

    // Lines inside the block, however deep, belong to the opening line's
    // symbol; a free line to none.
    for (LineIndex i : { 1, 3, 4 }) {
        const auto s = editor->SymbolAtLine(i);
        ASSERT_TRUE(s.has_value()) << i;
        EXPECT_TRUE(s->Name == QLatin1String("fnA") || s->Name == QLatin1String("fnB")) << i;
        EXPECT_LT(s->Offset, 10);
    }
    EXPECT_FALSE(editor->SymbolAtLine(6).has_value());
    EXPECT_FALSE(editor->SymbolAtLine(-1).has_value());
    EXPECT_FALSE(editor->SymbolAtLine(100).has_value());
    editor->setSelStart(fnC);
    ASSERT_TRUE(editor->CaretSymbol().has_value());
    EXPECT_EQ(editor->CaretSymbol()->Offset, fnC);

    // Lines move: offsets follow.
    editor->Insert(0, QStringLiteral("\r\r"));
    editor->Highlight();
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    const auto moved = editor->SymbolAtLine(9);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->Offset, fnC + 2);

    // Every symbol line removed: an empty list, not none.
    editor->setSelStart(0);
    editor->Remove(0, editor->TextLength(), false);
    editor->Highlight();
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    ASSERT_TRUE(editor->DocumentSymbols().has_value());
    EXPECT_TRUE(editor->DocumentSymbols()->empty());
    EXPECT_EQ(editor->SymbolCount(), 0);
}

TEST_F(EditorHighlightingTest, ASymbolOnTheLineAboveABlockOwnsIt)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(QStringLiteral("fnMain()\r{\r  body\r}\r"));
    ASSERT_TRUE(HighlightWith(*editor, owner, symbolDefinition()));
    for (LineIndex i : { 1, 2 }) {
        const auto s = editor->SymbolAtLine(i);
        ASSERT_TRUE(s.has_value()) << i;
        EXPECT_EQ(s->Name, QStringLiteral("fnMain"));
    }
}

TEST_F(EditorHighlightingTest, ClearingDirtyLinesRepaintsAndEditsMarkAgain)
{
    auto editor = OpenMoreEditor(owner);
    editor->setText(QStringLiteral("one\rtwo\rthree"));
    editor->Insert(1, QStringLiteral("x"));
    EXPECT_TRUE(editor->lines().getLine(0)->isDirty);
    const int before = editor->redrawRequests();
    editor->ClearDirtyLines();
    EXPECT_FALSE(editor->DisplayDirtyLines());
    EXPECT_GT(editor->redrawRequests(), before);
    EXPECT_FALSE(editor->lines().getLine(0)->isDirty);
    editor->Insert(5, QStringLiteral("y"));
    EXPECT_TRUE(editor->lines().getLine(1)->isDirty);
    EXPECT_FALSE(editor->lines().getLine(0)->isDirty);

    editor->setDisplayDirtyLines(true);
    editor->setDirtyLinesColor(0x00FF00);
    EXPECT_TRUE(editor->DisplayDirtyLines());
    EXPECT_EQ(editor->DirtyLinesColor(), 0x00FF00u);
}

} // namespace
