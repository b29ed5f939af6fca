// What the editor puts on its lines besides the text: highlighted ranges,
// bookmarks (also set from the gutter), line icons and placeholders, how each
// follows the text through edits and how it shows; and the block framed while
// the pointer rests over the fold column.
#include "EditorMoreTestSupport.h"
#include "editor/PaintTestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/CharSelection.h"
#include "editor/CharSelectionManager.h"
#include "editor/TextPlaceholder.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kGutter = 0xDDDDDD;
constexpr Colour kGreen = 0x00FF00;
constexpr Colour kRed = 0xFF0000;
// The blue of the standard bookmark picture.
constexpr Colour kBookmarkBlue = 0x2580B8;

// Toggles a bookmark on the line of every gutter click, as a host does.
class BookmarkingOwner : public MoreEditorOwner
{
public:
    void GutterClicked(LineIndex line, int32_t, int32_t) override
    {
        clicked.push_back(line);
        if (editor->LineHasBookmark(line))
            editor->ClearBookmark(line);
        else
            editor->AddBookmark(line);
    }
    // The host's own mark for line 0.
    Picture UseBookmarkIconForLine(LineIndex line) override { return line == 0 ? ownMark : nullptr; }
    CustomEditField* editor = nullptr;
    std::vector<LineIndex> clicked;
    Picture ownMark;
};

// "<#label#>" is a placeholder whose label is the word inside; "{" and "}"
// open and close foldable blocks.
std::shared_ptr<HighlightDefinition> PlaceholderDefinition()
{
    auto d = std::make_shared<HighlightDefinition>();
    EXPECT_TRUE(d->loadFromXml(
        QStringLiteral("<?xml version=\"1.0\"?><highlightDefinition><name>P</name>"
                       "<blockStartMarker indent=\"1\">\\{</blockStartMarker><blockEndMarker>\\}</blockEndMarker>"
                       "<placeholders highlightColor=\"#0000FF\">&lt;#(\\w+)#&gt;</placeholders>"
                       "<contexts defaultColor=\"#000000\" caseSensitive=\"no\"></contexts></highlightDefinition>")));
    return d;
}

class EditorRangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = OpenMoreEditor(owner);
        owner.editor = editor.get();
        editor->setTextSize(14);
        editor->setBackColor(kWhite);
        editor->setTextColor(0);
        editor->setGutterBackgroundColor(kGutter);
        editor->setLineNumbersColor(0);
    }
    void TearDown() override
    {
        editor.reset();
        CloseAllWindows();
    }
    QImage shot() { return editor->grab().toImage(); }
    int top(LineIndex i) { return editor->lines().getNumberOfVisibleLinesUpToLine(i) * editor->TextHeight(); }
    // A point (in points: these tests run at scale 1) in the middle of line i's
    // row, at x.
    QPoint rowPoint(LineIndex i, int x) { return QPoint(x, top(i) + editor->TextHeight() / 2); }
    QRect gutterRow(LineIndex i) { return QRect(0, top(i), editor->LineNumOffset() - 1, editor->TextHeight()); }
    QRect textRow(LineIndex i)
    {
        const int left = editor->LineNumOffset();
        return QRect(left, top(i), editor->width() - left - 1, editor->TextHeight());
    }
    void moveTo(QPoint p)
    {
        QMouseEvent move(
            QEvent::MouseMove, QPointF(p), editor->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor.get(), &move);
    }
    void click(QPoint p)
    {
        QTest::mousePress(editor.get(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(editor.get(), Qt::LeftButton, Qt::NoModifier, p);
    }
    std::vector<std::pair<CharPos, CharPos>> ranges()
    {
        std::vector<std::pair<CharPos, CharPos>> out;
        for (const auto& r : editor->HighlightedRanges().selections())
            out.emplace_back(r->offset(), r->length());
        std::sort(out.begin(), out.end());
        return out;
    }
    using Ranges = std::vector<std::pair<CharPos, CharPos>>;

    BookmarkingOwner owner;
    std::unique_ptr<MoreEditField> editor;
};

} // namespace

// ---- Highlighted ranges ----

TEST_F(EditorRangesTest, RangesAreCutToTheTextAndMergeOrGiveWay)
{
    editor->setText(QString(20, QLatin1Char('a')) + QStringLiteral("\r") + QString(9, QLatin1Char('b'))); // 30
    struct Case {
        CharPos start, length;
        Ranges expected;
    };
    const Case cases[] = {
        { 10, 50, { { 10, 20 } } }, // cut at the end of the text
        { 30, 5, {} }, // starts at the end
        { 5, 0, {} },
        { -1, 5, {} },
        { 5, -3, {} },
        { 29, 1, { { 29, 1 } } },
    };
    for (const Case& c : cases) {
        editor->ClearHighlightedCharacterRanges();
        editor->HighlightCharacterRange(c.start, c.length, kGreen, false);
        EXPECT_EQ(ranges(), c.expected) << c.start << "," << c.length;
    }

    // The range spans the lines of its ends, keeps its colour without the
    // focus, and asks for no repaint of its own.
    editor->ClearHighlightedCharacterRanges();
    const int requests = editor->redrawRequests();
    editor->HighlightCharacterRange(18, 5, kGreen, true);
    EXPECT_EQ(editor->redrawRequests(), requests);
    const auto& stored = *editor->HighlightedRanges().selections().front();
    EXPECT_EQ(stored.StartLine, 0);
    EXPECT_EQ(stored.EndLine, 1);
    EXPECT_TRUE(stored.Rounded);
    EXPECT_FALSE(stored.LosesFocus);
    EXPECT_TRUE(editor->invalidLines().contains(0) && editor->invalidLines().contains(1));

    // Same colour: one range over both. Another colour in the middle: split.
    editor->HighlightCharacterRange(2, 6, kGreen, false);
    EXPECT_EQ(ranges(), (Ranges { { 2, 6 }, { 18, 5 } }));
    editor->HighlightCharacterRange(6, 6, kGreen, false);
    EXPECT_EQ(ranges(), (Ranges { { 2, 10 }, { 18, 5 } }));
    editor->HighlightCharacterRange(5, 2, kRed, false);
    EXPECT_EQ(ranges(), (Ranges { { 2, 3 }, { 5, 2 }, { 7, 5 }, { 18, 5 } }));
}

TEST_F(EditorRangesTest, EditsClearRangesUnlessToldToMoveThem)
{
    editor->setText(QStringLiteral("alpha beta gamma\rdelta"));
    editor->HighlightCharacterRange(6, 4, kGreen, false); // "beta"
    // A new text keeps them; an edit clears them.
    editor->setText(QStringLiteral("alpha beta gamma\rdelta"));
    EXPECT_EQ(ranges(), (Ranges { { 6, 4 } }));
    editor->Insert(0, QStringLiteral("x"));
    EXPECT_TRUE(ranges().empty());

    editor->setText(QStringLiteral("alpha beta gamma\rdelta"));
    editor->ClearHighlightedRangesOnTextChange = false;
    editor->HighlightCharacterRange(6, 4, kGreen, false);
    editor->HighlightCharacterRange(17, 5, kRed, false); // "delta"
    struct Step {
        CharPos offset, length;
        const char* text;
        Ranges expected;
    };
    const Step steps[] = {
        { 0, 0, "xx", { { 8, 4 }, { 19, 5 } } }, // before both: shifted
        { 12, 0, "!", { { 8, 4 }, { 20, 5 } } }, // at a range's end: outside it
        { 8, 0, "(", { { 9, 4 }, { 21, 5 } } }, // at its start: outside it
        { 11, 0, "--", { { 9, 6 }, { 23, 5 } } }, // inside: widened
        { 7, 4, "", { { 7, 4 }, { 19, 5 } } }, // its head removed
        { 9, 4, "Q", { { 7, 2 }, { 16, 5 } } }, // its tail replaced
        { 16, 5, "", { { 7, 2 } } }, // all of it removed: gone
    };
    for (const Step& s : steps) {
        editor->Replace(s.offset, s.length, QString::fromLatin1(s.text), 0);
        EXPECT_EQ(ranges(), s.expected) << s.offset << " " << s.text;
    }
    EXPECT_EQ(editor->Text().mid(7, 3), QStringLiteral("--Q"));

    // A new line above moves the range's lines, and it is drawn there.
    editor->Insert(0, QStringLiteral("first\r"));
    const auto& moved = *editor->HighlightedRanges().selections().front();
    EXPECT_EQ(moved.offset(), 13);
    EXPECT_EQ(moved.StartLine, 1);
    EXPECT_EQ(moved.EndLine, 1);
    const QImage image = shot();
    EXPECT_GT(CountColour(image, textRow(1), Rgb(kGreen), 0), 40);
    EXPECT_EQ(CountColour(image, textRow(0), Rgb(kGreen), 0), 0);
}

// ---- Bookmarks ----

TEST_F(EditorRangesTest, BookmarksAreASortedSetOfLines)
{
    editor->setText(QStringLiteral("a\rb\rc"));
    for (LineIndex i : { 9, 2, 5, 2 })
        editor->AddBookmark(i);
    EXPECT_EQ(editor->BookmarkList(), (std::vector<LineIndex> { 2, 5, 9 }));
    editor->ClearBookmark(2);
    EXPECT_FALSE(editor->LineHasBookmark(2));
    EXPECT_TRUE(editor->LineHasBookmark(9)); // past the text, as asked

    // Clearing a line without one does nothing, not even a repaint.
    const int requests = editor->redrawRequests();
    editor->ClearBookmark(1);
    EXPECT_EQ(editor->redrawRequests(), requests);
    editor->ClearBookmarks();
    EXPECT_TRUE(editor->BookmarkList().empty());
    EXPECT_GT(editor->redrawRequests(), requests);
}

TEST_F(EditorRangesTest, BookmarksFollowTheirLines)
{
    // Lines 0..5 "l0".."l5".
    const QString text = QStringLiteral("l0\rl1\rl2\rl3\rl4\rl5");
    struct Case {
        const char* what;
        CharPos offset, length;
        const char* inserted;
        std::vector<LineIndex> expected; // where the bookmarks of 1, 3 and 5 are
    };
    const Case cases[] = {
        { "two lines above", 0, 0, "x\ry\r", { 3, 5, 7 } },
        { "a Return at the start of line 3", 9, 0, "\r", { 1, 4, 6 } },
        { "a Return at the end of line 3", 11, 0, "\r", { 1, 3, 6 } },
        { "a Return inside line 3", 10, 0, "\r", { 1, 3, 6 } },
        { "line 3 deleted", 9, 3, "", { 1, 4 } },
        { "line 2 deleted", 6, 3, "", { 1, 2, 4 } },
        { "lines 2 and 3 joined", 8, 1, "", { 1, 2, 4 } },
        { "lines 1 to 4 replaced by one", 3, 12, "new\r", { 2 } },
        { "a character typed in line 3", 10, 0, "z", { 1, 3, 5 } },
    };
    for (const Case& c : cases) {
        editor->setText(text);
        editor->ClearBookmarks();
        for (LineIndex i : { 1, 3, 5 })
            editor->AddBookmark(i);
        editor->Replace(c.offset, c.length, QString::fromLatin1(c.inserted), 0);
        EXPECT_EQ(editor->BookmarkList(), c.expected) << c.what;
    }

    // Undoing a Return moves the bookmark back with its text.
    editor->setText(text);
    editor->ClearBookmarks();
    editor->AddBookmark(3);
    editor->Insert(9, QStringLiteral("\r"));
    EXPECT_EQ(editor->BookmarkList(), std::vector<LineIndex> { 4 });
    editor->Undo();
    EXPECT_EQ(editor->Text(), text);
    EXPECT_EQ(editor->BookmarkList(), std::vector<LineIndex> { 3 });
}

TEST_F(EditorRangesTest, AGutterClickTogglesABookmarkThroughTheHost)
{
    editor->setText(QStringLiteral("one\rtwo\rthree"));
    editor->setDisplayLineNumbers(true);
    ASSERT_TRUE(editor->BookmarkImage());
    const QRect mark(0, top(1), editor->BookmarkImage()->width(), editor->TextHeight());
    EXPECT_EQ(CountColour(shot(), mark, Rgb(kBookmarkBlue)), 0);

    click(rowPoint(1, 2));
    EXPECT_EQ(owner.clicked, std::vector<LineIndex> { 1 });
    EXPECT_EQ(editor->BookmarkList(), std::vector<LineIndex> { 1 });
    EXPECT_GT(CountColour(shot(), mark, Rgb(kBookmarkBlue)), 10);
    // It moves down with its line.
    editor->Insert(0, QStringLiteral("zero\r"));
    const QRect movedMark(0, top(2), editor->BookmarkImage()->width(), editor->TextHeight());
    QImage image = shot();
    EXPECT_GT(CountColour(image, movedMark, Rgb(kBookmarkBlue)), 10);
    EXPECT_EQ(CountColour(image, mark, Rgb(kBookmarkBlue)), 0);

    click(rowPoint(2, 2));
    EXPECT_TRUE(editor->BookmarkList().empty());
    EXPECT_EQ(CountColour(shot(), movedMark, Rgb(kBookmarkBlue)), 0);

    // The host may draw a mark of its own.
    owner.ownMark = std::make_shared<QImage>(5, 5, QImage::Format_ARGB32);
    owner.ownMark->fill(QColor(0xFF, 0x00, 0x00));
    click(rowPoint(0, 2));
    click(rowPoint(1, 2));
    image = shot();
    EXPECT_EQ(CountColour(image, QRect(0, top(0), 5, editor->TextHeight()), Rgb(kRed), 0), 25);
    EXPECT_EQ(CountColour(image, QRect(0, top(0), 10, editor->TextHeight()), Rgb(kBookmarkBlue)), 0);
    EXPECT_GT(CountColour(image, mark, Rgb(kBookmarkBlue)), 10);
}

// ---- Line icons ----

TEST_F(EditorRangesTest, LineIconsStayWithTheirLines)
{
    editor->setText(QStringLiteral("l0\rl1\rl2\rl3\rl4"));
    editor->setDisplayLineNumbers(true);
    auto icon = std::make_shared<QImage>(6, 6, QImage::Format_ARGB32);
    icon->fill(QColor(0x00, 0xFF, 0x00));
    editor->setLineIcon(3, icon);
    EXPECT_EQ(editor->LineIcon(3), icon);
    EXPECT_EQ(editor->LineIcon(99), nullptr);
    editor->setLineIcon(99, icon); // no such line: nothing
    EXPECT_EQ(CountColour(shot(), gutterRow(3), Rgb(kGreen), 0), 36);

    // A line inserted above moves it; so does a Return at the line's start.
    editor->Insert(0, QStringLiteral("new\r"));
    EXPECT_EQ(editor->LineIcon(3), nullptr);
    EXPECT_EQ(editor->LineIcon(4), icon);
    editor->Insert(editor->lines().lineStart(4), QStringLiteral("\r"));
    EXPECT_EQ(editor->LineIcon(5), icon);
    QImage image = shot();
    EXPECT_EQ(CountColour(image, gutterRow(5), Rgb(kGreen), 0), 36);
    EXPECT_EQ(CountColour(image, gutterRow(3), Rgb(kGreen), 0), 0);
    // A Return inside the line leaves the icon on its first part.
    editor->Insert(editor->lines().lineStart(5) + 1, QStringLiteral("\r"));
    EXPECT_EQ(editor->LineIcon(5), icon);
    EXPECT_EQ(editor->LineIcon(6), nullptr);

    // Deleting the line takes the icon with it.
    editor->Remove(editor->lines().lineStart(5), editor->lines().getLine(5)->length(), false);
    for (LineIndex i = 0; i < editor->lines().Count(); ++i)
        EXPECT_EQ(editor->LineIcon(i), nullptr) << i;

    editor->setLineIcon(0, icon);
    editor->setLineIcon(2, icon);
    editor->ClearLineIcons();
    EXPECT_EQ(editor->LineIcon(0), nullptr);
    EXPECT_EQ(editor->LineIcon(2), nullptr);
    EXPECT_EQ(CountColour(shot(), gutterRow(0), Rgb(kGreen), 0), 0);
}

// ---- Placeholders ----

TEST_F(EditorRangesTest, PlaceholdersAreOneUnitFromTypingToDeleting)
{
    // 0 "a <#one#> b <#two#>"   placeholders at 2 (7 long) and 12
    // 1 "plain"
    // 2 "<#three#>"             at 26
    editor->setText(QStringLiteral("a <#one#> b <#two#>\rplain\r<#three#>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, PlaceholderDefinition()));
    ASSERT_EQ(editor->lines().getLine(0)->placeholders.size(), 2u);

    struct Step {
        CharPos caret;
        CharPos selStart, selLength;
    };
    const Step steps[] = {
        { 0, 2, 7 }, { 2, 12, 7 }, // at a placeholder's start: the next one
        { 20, 26, 9 }, // on to a later line
        { 30, 2, 7 }, // inside the last: round to the first
    };
    for (const Step& s : steps) {
        editor->setSelStart(s.caret);
        owner.placeholders.clear();
        editor->SelectNextPlaceholder();
        EXPECT_EQ(editor->SelStart(), s.selStart) << s.caret;
        EXPECT_EQ(editor->SelLength(), s.selLength) << s.caret;
        EXPECT_EQ(owner.placeholders.size(), 1u) << s.caret;
    }

    // Typed text becomes a placeholder once highlighted, drawn as a capsule.
    editor->setSelStart(editor->lines().lineStart(1) + 5);
    for (const QChar c : QStringLiteral(" <#four#>"))
        editor->Insert(editor->CaretPos(), QString(c));
    ASSERT_TRUE(WaitForHighlighting(*editor, owner));
    const auto line = editor->lines().getLine(1);
    ASSERT_EQ(line->placeholders.size(), 1u);
    const CharPos four = line->offset() + line->placeholders[0]->offset();
    EXPECT_EQ(four, 26);
    editor->setSelStart(0);
    const QImage image = shot();
    int32_t x1 = 0, x2 = 0, y = 0;
    editor->XYAtCharPos(four, x1, y);
    editor->XYAtCharPos(four + 8, x2, y);
    const QRect capsule(x1 + 1, top(1), x2 - x1 - 2, editor->TextHeight());
    EXPECT_GT(CountColour(image, capsule, Rgb(TextPlaceholder::kDefaultBackground), 0), 20);
    EXPECT_GT(CountColour(image, capsule, Rgb(0x0000FF), 60), 3);

    // Selected as a whole by the search; a Backspace after it takes it whole.
    editor->setSelStart(22);
    editor->SelectNextPlaceholder();
    EXPECT_EQ(editor->SelStart(), 26);
    EXPECT_EQ(editor->SelLength(), 8);
    editor->setSelStart(34);
    QApplication::setActiveWindow(editor.get());
    editor->setFocus();
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    EXPECT_EQ(editor->lines().getLine(1)->length(), 7); // "plain \r"
    editor->Undo();
    EXPECT_EQ(editor->Text().mid(26, 8), QStringLiteral("<#four#>"));
}

TEST_F(EditorRangesTest, HiddenPlaceholdersAreSkippedAndALoneOneIsSelectedAgain)
{
    editor->setEnableLineFoldings(true);
    // 0 "{"  1 "<#a#>" (folded away)  2 "}"  3 "x <#b#>"
    editor->setText(QStringLiteral("{\r<#a#>\r}\rx <#b#>"));
    ASSERT_TRUE(HighlightWith(*editor, owner, PlaceholderDefinition()));
    ASSERT_EQ(editor->lines().getLine(1)->placeholders.size(), 1u);
    ASSERT_EQ(editor->lines().getLine(3)->placeholders.size(), 1u);
    const CharPos b = editor->lines().lineStart(3) + 2;

    editor->setSelStart(0);
    editor->SelectNextPlaceholder();
    EXPECT_EQ(editor->SelStart(), 2);
    editor->ToggleLineFold(0);
    ASSERT_FALSE(editor->lines().getLine(1)->visible);
    for (int round = 0; round < 2; ++round) {
        editor->SelectNextPlaceholder();
        EXPECT_EQ(editor->SelStart(), b) << round;
        EXPECT_EQ(editor->SelLength(), 5) << round;
    }
    // Without any shown placeholder nothing moves and nothing is repainted.
    editor->setText(QStringLiteral("none here"));
    editor->setSelStart(3);
    const int requests = editor->redrawRequests();
    editor->SelectNextPlaceholder();
    EXPECT_EQ(editor->CaretPos(), 3);
    EXPECT_EQ(editor->redrawRequests(), requests);
}

// ---- The fold column ----

TEST_F(EditorRangesTest, HoveringTheFoldColumnFramesTheBlock)
{
    // 0 <div>, 1..2 inside, 3 </div>, 4 outside.
    editor->setText(QStringLiteral("<div>\r<p>a</p>\r<p>b</p>\r</div>\r<p>c</p>"));
    editor->setDisplayLineNumbers(true);
    editor->setEnableLineFoldings(true);
    editor->HighlightBlocksOnMouseOverGutter = true;
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    const int foldX = editor->LineNumOffset() - 3;
    const int numberX = 2;
    const int textX = editor->LineNumOffset() + 20;

    moveTo(rowPoint(2, foldX));
    ASSERT_TRUE(editor->MouseOverBlock.has_value());
    EXPECT_EQ(editor->MouseOverBlockStartLine(), 0);
    // Outside the block the text area is dimmed, inside it is not.
    QImage image = shot();
    EXPECT_EQ(CountColour(image, textRow(4), Rgb(kWhite), 0), 0);
    EXPECT_GT(CountColour(image, textRow(1).adjusted(editor->width() / 2, 2, -10, -2), Rgb(kWhite), 0), 50);

    // Over a line in no block, left of the fold column, and out of the
    // control, the frame goes.
    moveTo(rowPoint(4, foldX));
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
    EXPECT_GT(CountColour(shot(), textRow(4), Rgb(kWhite), 0), 50);
    moveTo(rowPoint(1, foldX));
    ASSERT_TRUE(editor->MouseOverBlock.has_value());
    moveTo(rowPoint(1, numberX));
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
    moveTo(rowPoint(1, foldX));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(editor.get(), &leave);
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
    // Into the text once the arrow shows.
    moveTo(rowPoint(1, foldX));
    moveTo(rowPoint(1, textX));
    EXPECT_FALSE(editor->MouseOverBlock.has_value());

    // Without the setting the column frames nothing.
    editor->HighlightBlocksOnMouseOverGutter = false;
    moveTo(rowPoint(1, foldX));
    EXPECT_FALSE(editor->MouseOverBlock.has_value());
}

TEST_F(EditorRangesTest, AClickInTheFoldColumnFoldsWithoutSelecting)
{
    editor->setText(QStringLiteral("<div>\r<p>a</p>\r<p>b</p>\r</div>\r<p>c</p>"));
    editor->setDisplayLineNumbers(true);
    editor->setEnableLineFoldings(true);
    ASSERT_TRUE(HighlightWith(*editor, owner, HtmlDefinition()));
    editor->setSelStart(editor->lines().lineStart(2) + 2);
    const int foldX = editor->LineNumOffset() - 3;

    click(rowPoint(0, foldX));
    EXPECT_TRUE(editor->lines().getLine(0)->folded);
    EXPECT_FALSE(editor->lines().getLine(2)->visible);
    EXPECT_TRUE(owner.clicked.empty());
    EXPECT_TRUE(editor->BookmarkList().empty());
    // The caret left the hidden lines.
    EXPECT_EQ(editor->CaretPos(), 0);
    EXPECT_EQ(editor->SelLength(), 0);

    click(rowPoint(0, foldX));
    EXPECT_FALSE(editor->lines().getLine(0)->folded);
    EXPECT_TRUE(editor->lines().getLine(2)->visible);
}
