// The editor control's drawing, sampled from shots of the widget: line
// backgrounds, highlighted text, the gutter, character ranges, invisible
// characters, placeholders, the marks over the text, which lines a paint
// draws again, and that keys that scroll sideways (where a paint moves the
// picture and draws only what comes into view) show what a full paint shows.
// Every position here is in device pixels, so the same tests
// hold at scale 1 and (run again with QT_SCALE_FACTOR=2) at scale 2.
#include "EditorWidgetTestSupport.h"
#include "editor/PaintTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/CharSelection.h"
#include "editor/CharSelectionManager.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorPaintUtils.h"
#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineManager.h"
#include "editor/ModifiedLineRange.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using namespace qv::test;
using EditorPaintUtils::DarkenColor;

namespace
{

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kGutter = 0xDDDDDD;
constexpr Colour kNumbers = 0x0000C0;
constexpr Colour kSeparator = 0x00A000;
constexpr Colour kSelection = 0x80C0FF;
constexpr Colour kCaretLine = 0xFFFEE4;

// Tints the caret's line, as the document window does.
class CaretLineOwner : public CustomEditFieldEvents
{
public:
    bool UseBackgroundColorForLine(LineIndex line, Colour& colour) override
    {
        ++asked;
        if (editor && line == editor->CaretLine()) {
            colour = kCaretLine;
            return true;
        }
        colour = 0xFF0000; // changed, but not taken: the line stays BackColor
        return false;
    }
    void PaintOver(QPainter&) override { ++paintedOver; }
    CustomEditField* editor = nullptr;
    int asked = 0;
    int paintedOver = 0;
};

class DrawEditField : public TestEditField
{
public:
    using CustomEditField::AutocompleteSuggestionInsertionX;
    using CustomEditField::blockBeginPosX;
    using CustomEditField::blockBeginPosY;
    using CustomEditField::fullRefresh;
    using CustomEditField::HighlightOpeningBlock;
    using CustomEditField::MatchingBlockHighlight;
    using CustomEditField::trailingSuggestion;
    int32_t gutterWidth() { return LineNumOffset(); }
    void setFocusFlag(bool on) { mHasFocus = on; }
    // Device pixels per control unit.
    double scale() const { return devicePixelRatioF(); }
    // Highlights every line with the built-in HTML definition, as the
    // background highlighter would.
    void highlightAll()
    {
        static HighlightDefinition html;
        static const bool loaded = html.loadFromXml(BuiltInHtmlDefinition());
        ASSERT_TRUE(loaded);
        std::shared_ptr<HighlightContext> context;
        for (LineIndex i = 0; i < lines().Count(); ++i)
            context = lines().getLine(i)->Highlight(&html, TextStorage(), context, 0);
        InvalidateAllLines();
    }
    // The x at which offset is drawn on its line.
    int xAt(CharPos offset)
    {
        int32_t x = 0;
        int32_t y = 0;
        XYAtCharPos(offset, x, y);
        return x;
    }
    // Top of line i's row.
    int top(LineIndex i) { return i * TextHeight(); }
};

class EditorDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<DrawEditField>();
        owner.editor = editor.get();
        editor->setEventHandler(&owner);
        editor->resize(300, 160);
        editor->show();
        editor->setTextSize(16);
        editor->setBackColor(kWhite);
        editor->setTextColor(0);
        editor->setTextSelectionColor(kSelection);
        editor->setGutterBackgroundColor(kGutter);
        editor->setLineNumbersColor(kNumbers);
        editor->setGutterSeparationLineColor(kSeparator);
    }
    void TearDown() override
    {
        editor.reset();
        CloseAllWindows();
    }
    QImage shot() { return editor->grab().toImage(); }
    // Row i of the text area (right of the gutter, left of the border).
    QRect textRow(LineIndex i)
    {
        const int left = editor->gutterWidth();
        return QRect(
            left, editor->top(i), static_cast<int>(editor->width() * editor->scale()) - left - 1, editor->TextHeight());
    }

    CaretLineOwner owner;
    std::unique_ptr<DrawEditField> editor;
};

} // namespace

TEST_F(EditorDrawing, PaintsAtTheWindowsScale)
{
    const QImage image = shot();
    const double expected = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? 2 : 1;
    EXPECT_EQ(editor->scale(), expected);
    EXPECT_EQ(image.width(), static_cast<int>(300 * expected));
    // Font sizes are device pixels: the row is twice as tall at scale 2.
    EXPECT_EQ(editor->TextSize(), static_cast<int>(16 * expected));
}

TEST_F(EditorDrawing, HighlightedTokensTakeTheirColours)
{
    editor->setText(QStringLiteral("<b>bold</b>\rplain text"));
    editor->highlightAll();
    const QImage image = shot();
    const int tagEnd = editor->xAt(3);
    const QRect tag(editor->xAt(0), editor->top(0), tagEnd - editor->xAt(0), editor->TextHeight());
    EXPECT_GT(CountColour(image, tag, Rgb(0x881280), 40), 5);
    // The word between the tags is black, not tag-coloured.
    const QRect word(tagEnd + 1, editor->top(0), editor->xAt(7) - tagEnd - 2, editor->TextHeight());
    EXPECT_GT(CountColour(image, word, Rgb(0), 40), 5);
    EXPECT_EQ(CountColour(image, word, Rgb(0x881280), 40), 0);
}

TEST_F(EditorDrawing, OwnerTintsTheCaretLineAndOnlyWhenItSaysSo)
{
    editor->setText(QStringLiteral("one\rtwo\rthree"));
    editor->setSelStart(5);
    const QImage image = shot();
    EXPECT_GT(owner.asked, 0);
    EXPECT_EQ(editor->CaretLine(), 1);
    // The right end of each row: background only.
    const auto strip = [&](LineIndex i) {
        QRect r = textRow(i);
        return QRect(r.right() - 20, r.top() + 1, 10, r.height() - 2);
    };
    EXPECT_EQ(CountColour(image, strip(1), Rgb(kCaretLine), 0), 10 * (editor->TextHeight() - 2));
    EXPECT_EQ(CountColour(image, strip(0), Rgb(kWhite), 0), 10 * (editor->TextHeight() - 2));
    EXPECT_EQ(CountColour(image, strip(2), Rgb(kWhite), 0), 10 * (editor->TextHeight() - 2));
    // Below the last line: BackColor.
    const QRect below(textRow(3).left(), editor->top(3) + 1, 20, 10);
    EXPECT_EQ(CountColour(image, below, Rgb(kWhite), 0), 200);
    EXPECT_GE(owner.paintedOver, 1);

    // The tint goes with the caret as arrow keys move it down and up.
    for (const auto& [key, caretLine] : { std::pair { Qt::Key_Down, 2 }, std::pair { Qt::Key_Up, 1 } }) {
        QTest::keyClick(editor.get(), key);
        ASSERT_EQ(editor->CaretLine(), caretLine);
        const QImage moved = shot();
        for (LineIndex i = 0; i < 3; ++i)
            EXPECT_EQ(CountColour(moved, strip(i), Rgb(i == caretLine ? kCaretLine : kWhite), 0),
                10 * (editor->TextHeight() - 2))
                << "row " << i << " after " << (key == Qt::Key_Down ? "Down" : "Up");
    }
}

TEST_F(EditorDrawing, GutterShowsNumbersAndTheCaretsCell)
{
    editor->setText(QStringLiteral("a\rb\rc"));
    editor->setDisplayLineNumbers(true);
    editor->setSelStart(2);
    const QImage image = shot();
    const int w = editor->gutterWidth();
    ASSERT_GT(w, 10);
    for (LineIndex i = 0; i < 3; ++i) {
        const QRect cell(0, editor->top(i), w - 1, editor->TextHeight());
        EXPECT_GT(CountColour(image, cell, Rgb(kNumbers), 60), 3) << "number of line " << i + 1;
        const Colour back = i == 1 ? DarkenColor(kGutter, 20) : kGutter;
        EXPECT_GT(CountColour(image, QRect(1, editor->top(i) + 1, 3, 3), Rgb(back), 0), 8) << i;
    }
    // The separation line and, beyond the last line, the bare gutter.
    EXPECT_EQ(CountColour(image, QRect(w - 1, 0, 1, image.height()), Rgb(kSeparator), 0), image.height());
    EXPECT_EQ(CountColour(image, QRect(0, editor->top(3) + 2, w - 1, 10), Rgb(kGutter), 0), (w - 1) * 10);
    // The text starts after the gutter and the left margin.
    EXPECT_EQ(editor->xAt(0), w + editor->LeftMarginOffset());

    // Numbers are right-aligned 2 pixels before the separation line: the
    // caret line's bold number ends there too.
    const QRect right(w - 3, editor->top(1), 1, editor->TextHeight());
    EXPECT_EQ(CountColour(image, right, Rgb(kNumbers), 60), 0);
}

TEST_F(EditorDrawing, BookmarksAndIconsInTheGutter)
{
    editor->setText(QStringLiteral("a\rb\rc"));
    editor->setDisplayLineNumbers(true);
    auto icon = std::make_shared<QImage>(6, 6, QImage::Format_ARGB32);
    icon->fill(QColor(0x00, 0xFF, 0x00));
    editor->lines().getLine(2)->icon = icon;
    editor->BookmarkTable().insert(0);
    const QImage image = shot();
    const int w = editor->gutterWidth();
    // The icon stands in for the number, 2 pixels before the separation line.
    const QRect cell(0, editor->top(2), w - 1, editor->TextHeight());
    EXPECT_EQ(CountColour(image, cell, Rgb(0x00FF00), 0), 36);
    EXPECT_EQ(CountColour(image, cell, Rgb(kNumbers), 60), 0);
    // The bookmark picture at the gutter's left edge, and the number beside it.
    const QRect left(0, editor->top(0), 6, editor->TextHeight());
    EXPECT_GT(CountInk(image, left, Rgb(kGutter)), 0);
    EXPECT_GT(CountColour(image, QRect(0, editor->top(0), w - 1, editor->TextHeight()), Rgb(kNumbers), 60), 3);
}

TEST_F(EditorDrawing, SelectionAndRangesFillBehindTheText)
{
    editor->setText(QStringLiteral("abcdef\rghijkl\rmnopqr"));
    // A range of the control's own keeps its colour without the focus.
    auto range = std::make_shared<CharSelection>(1, 2, 0, 0, 0x00FF00);
    range->LosesFocus = false;
    editor->HighlightedRanges().AddSelection(range);
    editor->setSelStart(4);
    editor->setSelLength(7); // "ef\r" ... "ghij"
    editor->setFocusFlag(true);
    QImage image = shot();
    const int h = editor->TextHeight();
    const auto fill
        = [&](int x1, int x2, LineIndex i) { return QRect(x1 + 1, editor->top(i) + 1, x2 - x1 - 2, h - 2); };
    const auto area = [](QRect r) { return r.width() * r.height(); };
    const auto colourIn = [&](QRect r, Colour c) { return CountColour(image, r, Rgb(c), 0); };
    // The range on line 0; the selection from "e" to the end of line 0 and
    // from the start of line 1 to "j".
    EXPECT_GT(
        colourIn(fill(editor->xAt(1), editor->xAt(3), 0), 0x00FF00), area(fill(editor->xAt(1), editor->xAt(3), 0)) / 3);
    const QRect tail = fill(editor->xAt(4), textRow(0).right(), 0);
    EXPECT_GT(colourIn(tail, kSelection), area(tail) / 2);
    const QRect head = fill(editor->gutterWidth(), editor->xAt(11), 1);
    EXPECT_GT(colourIn(head, kSelection), area(head) / 3);
    const QRect after = fill(editor->xAt(11) + 2, textRow(1).right(), 1);
    EXPECT_EQ(colourIn(after, kSelection), 0);
    EXPECT_EQ(colourIn(textRow(2), kSelection), 0);

    // Without the focus the selection turns neutral; the range does not.
    editor->setFocusFlag(false);
    editor->InvalidateAllLines();
    image = shot();
    EXPECT_EQ(colourIn(tail, kSelection), 0);
    EXPECT_GT(colourIn(tail, DarkenColor(kWhite, 30)), area(tail) / 2);
    EXPECT_GT(colourIn(fill(editor->xAt(1), editor->xAt(3), 0), 0x00FF00), 0);
}

TEST_F(EditorDrawing, InvisibleCharactersAndPlaceholders)
{
    editor->setText(QStringLiteral("a b\rxx<#name#>yy"));
    editor->setDisplayInvisibleCharacters(true);
    auto line = editor->lines().getLine(1);
    auto p = std::make_shared<TextPlaceholder>(2, 8, 4, 4, 0x0000FF, 0, false, false, false);
    line->words = { TextSegment(0, 2, TextSegment::kText, 0, 0, false, false, false), p->segment(),
        TextSegment(10, 2, TextSegment::kText, 0, 0, false, false, false) };
    line->placeholders = { p };
    line->highlighted = true;
    const QImage image = shot();
    const QColor glyph = Rgb(
        DarkenColor(static_cast<Colour>(QGuiApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF), 50));
    // The middle dot in the space, the pilcrow after the line.
    EXPECT_GT(
        CountColour(image, QRect(editor->xAt(1), 0, editor->xAt(2) - editor->xAt(1), editor->TextHeight()), glyph, 60),
        0);
    EXPECT_GT(CountColour(image, QRect(editor->xAt(3), 0, 30, editor->TextHeight()), glyph, 60), 0);
    // The capsule: its fill between the first label character and the edge.
    const int left = editor->xAt(2);
    const int right = editor->xAt(10);
    EXPECT_GT(right - left, 20);
    const QRect capsule(left + 1, editor->top(1), right - left - 2, editor->TextHeight());
    EXPECT_GT(CountColour(image, capsule, Rgb(TextPlaceholder::kDefaultBackground), 0), 20);
    EXPECT_GT(CountColour(image, capsule, Rgb(0x0000FF), 60), 3);
}

TEST_F(EditorDrawing, APaintDrawsOnlyTheLinesThatNeedIt)
{
    editor->setText(QStringLiteral("first\rsecond\rthird"));
    shot();
    // Change what line 1 shows without telling the control: its pixels stay.
    auto line = editor->lines().getLine(1);
    line->ParseLine(QStringLiteral("second\r"), 0xFF0000);
    line->highlighted = true;
    QImage image = shot();
    EXPECT_EQ(CountColour(image, textRow(1), Rgb(0xFF0000), 60), 0);
    EXPECT_TRUE(editor->invalidLines().isEmpty());
    EXPECT_FALSE(editor->fullRefresh);
    // Once marked, it is drawn again.
    editor->InvalidateLine(1);
    image = shot();
    EXPECT_GT(CountColour(image, textRow(1), Rgb(0xFF0000), 60), 5);
    EXPECT_TRUE(editor->invalidLines().isEmpty());

    // The lines of a selection are drawn at every paint; those of the
    // previous one once more.
    editor->setSelStart(0);
    editor->setSelLength(3);
    shot();
    editor->setSelLength(0);
    auto first = editor->lines().getLine(0);
    first->ParseLine(QStringLiteral("first\r"), 0x00A0FF);
    first->highlighted = true;
    image = shot();
    EXPECT_GT(CountColour(image, textRow(0), Rgb(0x00A0FF), 60), 5);
    EXPECT_EQ(CountColour(image, textRow(0), Rgb(kSelection), 0), 0);
}

TEST_F(EditorDrawing, MatchingBlockHighlightLastsOnePaint)
{
    editor->setText(QStringLiteral("(a)\rb"));
    editor->setFocusFlag(true);
    editor->MatchingBlockHighlight = std::make_shared<CharSelection>(0, 3, 0, 0, 0xFFFF00);
    QImage image = shot();
    const QRect r(editor->xAt(0) + 1, 1, editor->xAt(3) - editor->xAt(0) - 2, editor->TextHeight() - 2);
    EXPECT_GT(CountColour(image, r, Rgb(0xFFFF00), 0), r.width() * r.height() / 3);
    EXPECT_EQ(editor->MatchingBlockHighlight, nullptr);
    EXPECT_TRUE(editor->invalidLines().contains(0));
    image = shot();
    EXPECT_EQ(CountColour(image, r, Rgb(0xFFFF00), 0), 0);
}

TEST_F(EditorDrawing, MatchingBracketIsCircledForOnePaint)
{
    editor->setText(QStringLiteral("x(abc)\ry"));
    editor->setSelStart(6);
    // Around the "(" at offset 1, and nowhere near the ")" at offset 5.
    const int th = editor->TextHeight();
    const QRect partner(editor->xAt(1) - th, 0, th * 2, th * 2);
    const QRect closing(editor->xAt(5) + 2, 0, th, th * 2);
    const QColor blue = Rgb(0x4444FF);
    shot();

    editor->HighlightOpeningBlock(QStringLiteral(")"), 5);
    ASSERT_GE(editor->blockBeginPosX, 0);
    QImage image = shot();
    EXPECT_GT(CountColour(image, partner, blue, 30), 10);
    EXPECT_EQ(CountColour(image, closing, blue, 30), 0);
    EXPECT_EQ(editor->blockBeginPosX, -1);
    EXPECT_EQ(editor->blockBeginPosY, -1);
    // Shown by one paint only.
    image = shot();
    EXPECT_EQ(CountColour(image, partner, blue, 30), 0);

    // With matching off no circle is drawn, and the pending one is dropped.
    editor->HighlightOpeningBlock(QStringLiteral(")"), 5);
    ASSERT_GE(editor->blockBeginPosX, 0);
    editor->HighlightMatchingBrackets = false;
    image = shot();
    EXPECT_EQ(CountColour(image, partner, blue, 30), 0);
    EXPECT_EQ(editor->blockBeginPosX, -1);
}

TEST_F(EditorDrawing, FoldedBlockShowsItsEndLineBehindTheFold)
{
    editor->setText(QStringLiteral("<div>\r  inside\r  </div>\rafter"));
    editor->highlightAll();
    auto opener = editor->lines().getLine(0);
    ASSERT_TRUE(opener->isBlockStart);
    opener->folded = true;
    editor->lines().getLine(1)->visible = false;
    editor->lines().getLine(2)->visible = false;
    const QImage image = shot();
    // Row 1 shows "after"; row 0 carries "</div>" in tag colour after the
    // fold, and row 0's tag colour reaches past the "<div>" itself.
    const int end = editor->xAt(5);
    EXPECT_GT(CountColour(image, QRect(end + 4, 0, 200, editor->TextHeight()), Rgb(0x881280), 40), 5);
    EXPECT_EQ(editor->shownLines(), 4);
    EXPECT_EQ(editor->VisibleLineRange().length(), 4);
    EXPECT_FALSE(editor->lines().getLine(2)->italic);
}

TEST_F(EditorDrawing, MarksOverTheTextUseDevicePixels)
{
    editor->setText(QStringLiteral("abc"));
    editor->setRightMarginAtPixel(100);
    editor->setDisplayRightMarginMarker(true);
    QImage image = shot();
    // The margin line: red through a third, 100 pixels after the text's start.
    const int mx = 100 + editor->LeftMarginOffset() + editor->gutterWidth();
    const int y = editor->top(2);
    const QColor marker = image.pixelColor(mx, y);
    EXPECT_EQ(marker.red(), 255);
    EXPECT_LT(marker.green(), 200);
    EXPECT_EQ(image.pixelColor(mx + 1, y).rgb(), Rgb(kWhite).rgb());
    EXPECT_EQ(image.pixelColor(mx - 1, y).rgb(), Rgb(kWhite).rgb());

    // The block under the mouse stays bright; the rest of the text area dims.
    editor->setDisplayRightMarginMarker(false);
    editor->MouseOverBlock = QRect(40, 0, 60, editor->TextHeight());
    image = shot();
    const int gx = editor->gutterWidth();
    const int mid = editor->TextHeight() / 2;
    EXPECT_EQ(image.pixelColor(gx + 70, mid).red(), 255);
    EXPECT_EQ(image.pixelColor(gx + 70, y).red(), 170);
    EXPECT_EQ(image.pixelColor(gx + 20, y).red(), 170);
}

TEST_F(EditorDrawing, AutocompleteSuggestionTrailsTheCaret)
{
    editor->setText(QStringLiteral("ab"));
    editor->setSelStart(2);
    editor->trailingSuggestion = QStringLiteral("cdef");
    editor->AutocompleteSuggestionInsertionX = editor->xAt(2);
    editor->InvalidateLine(0);
    const QImage image = shot();
    const QRect after(editor->xAt(2), 0, 100, editor->TextHeight());
    EXPECT_GT(CountColour(image, after, Rgb(0xAAAAAA), 30), 5);
}

namespace
{

// Tints the caret line, counts sideways scrolls and hears when the
// highlighting is done.
class ScrollingOwner : public CaretLineOwner
{
public:
    void HorizontalScrollValueChanged() override { ++sideways; }
    void HighlightingComplete() override { ++completed; }
    int sideways = 0;
    int completed = 0;
};

// line 0: a long paragraph with a rounded range on it
// line 1: a long <ul> opening, folded (its "</ul>" trails it)
// lines 2-4: the folded block
// line 5: a comment
// line 6: where the typing goes
const QString kSidewaysText
    = QStringLiteral("<p class=\"intro\">A paragraph long enough to run past the right edge of the view, twice over, "
                     "and then some more words to be sure.</p>\r"
                     "<ul class=\"a list of things whose opening tag alone reaches far to the right\">\r"
                     "  <li>one</li>\r"
                     "  <li>two</li>\r"
                     "</ul>\r"
                     "<!-- a comment in its own colour -->\r"
                     "<i>typed:</i> ");

// Two controls given the same text and the same keys: `shown` paints as it
// does on screen, `full` is made to paint every line at every shot. After
// every key both pictures must be the same pixel for pixel.
class SidewaysScrolling : public ::testing::Test
{
protected:
    struct Side {
        std::unique_ptr<DrawEditField> editor;
        ScrollingOwner owner;
    };

    void SetUp() override
    {
        for (Side* s : { &shown, &full }) {
            s->editor = std::make_unique<DrawEditField>();
            DrawEditField& e = *s->editor;
            s->owner.editor = &e;
            e.setEventHandler(&s->owner);
            e.resize(300, 160);
            e.show();
            e.setTextSize(16);
            e.setBackColor(kWhite);
            e.setTextColor(0);
            e.setTextSelectionColor(kSelection);
            e.setGutterBackgroundColor(kGutter);
            e.setLineNumbersColor(kNumbers);
            e.setGutterSeparationLineColor(kSeparator);
            e.setDisplayLineNumbers(true);
            e.setEnableLineFoldings(true);
            e.setBorder(true);
            e.setText(kSidewaysText);
            auto html = std::make_shared<HighlightDefinition>();
            ASSERT_TRUE(html->loadFromXml(BuiltInHtmlDefinition()));
            const int before = s->owner.completed;
            e.setSyntaxDefinition(html);
            ASSERT_TRUE(RunUntil([&] { return s->owner.completed > before; }));
            ASSERT_TRUE(e.lines().getLine(1)->isBlockStart);
            e.ToggleLineFold(1);
            ASSERT_TRUE(e.lines().getLine(1)->folded);
            auto range = std::make_shared<CharSelection>(20, 70, 0, 0, 0x00FF00);
            range->Rounded = true;
            range->LosesFocus = false;
            e.HighlightedRanges().AddSelection(range);
        }
    }
    void TearDown() override
    {
        shown.editor.reset();
        full.editor.reset();
        CloseAllWindows();
    }

    // The key to both controls, then a shot of each; false (with what
    // differs) when the pictures differ.
    ::testing::AssertionResult press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QImage shots[2];
        int i = 0;
        for (Side* s : { &shown, &full }) {
            const int32_t before = s->editor->ScrollPositionX();
            QTest::keyClick(s->editor.get(), key, modifiers);
            // Scrolled sideways with nothing else to repaint in full: the
            // paint moves the picture.
            if (s == &shown && s->editor->ScrollPositionX() != before && !s->editor->fullRefreshPending())
                ++moved;
            s->editor->setFocusFlag(true);
            if (s == &full)
                s->editor->InvalidateAllLines();
            shots[i++] = s->editor->grab().toImage();
        }
        EXPECT_EQ(shown.editor->ScrollPositionX(), full.editor->ScrollPositionX());
        if (shots[0] == shots[1])
            return ::testing::AssertionSuccess();
        int differ = 0;
        QPoint at(-1, -1);
        for (int y = 0; y < shots[0].height(); ++y)
            for (int x = 0; x < shots[0].width(); ++x)
                if (shots[0].pixel(x, y) != shots[1].pixel(x, y) && ++differ == 1)
                    at = QPoint(x, y);
        return ::testing::AssertionFailure() << differ << " pixels differ from a full paint, the first at (" << at.x()
                                             << ", " << at.y() << "), scrolled to " << shown.editor->ScrollPositionX();
    }

    // The key n times, up to the first picture that differs.
    ::testing::AssertionResult pressTimes(Qt::Key key, int n)
    {
        for (int k = 0; k < n; ++k) {
            ::testing::AssertionResult same = press(key);
            if (!same)
                return same << " (press " << k + 1 << " of " << n << ")";
        }
        return ::testing::AssertionSuccess();
    }

    Side shown;
    Side full;
    int moved = 0;
};

} // namespace

TEST_F(SidewaysScrolling, KeysThatScrollSidewaysShowWhatAFullPaintShows)
{
    // Down over the fold to the last line, to its end (Ctrl+Right).
    ASSERT_TRUE(pressTimes(Qt::Key_Down, 3));
    ASSERT_TRUE(press(Qt::Key_Right, Qt::ControlModifier));
    ASSERT_EQ(shown.editor->CaretPos(), shown.editor->TextLength());
    // Typing at the end of the line scrolls right again and again.
    for (int k = 0; k < 90; ++k)
        ASSERT_TRUE(press(static_cast<Qt::Key>(Qt::Key_A + k % 26))) << "key " << k;
    EXPECT_GE(moved, 4);
    const int typedMoves = moved;
    // A selection back to the line's start, then the caret back at its end.
    ASSERT_TRUE(press(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_GT(shown.editor->SelLength(), 90);
    ASSERT_TRUE(press(Qt::Key_Right, Qt::ControlModifier));
    // Left through the line: the view follows in steps to the left.
    ASSERT_TRUE(pressTimes(Qt::Key_Left, 70));
    // Up over the comment and the fold to the long first line, along it to
    // its end, some way back and forth, and to its start.
    ASSERT_TRUE(pressTimes(Qt::Key_Up, 3));
    ASSERT_EQ(shown.editor->CaretLine(), 0);
    ASSERT_TRUE(press(Qt::Key_Right, Qt::ControlModifier));
    ASSERT_TRUE(pressTimes(Qt::Key_Left, 40));
    ASSERT_TRUE(pressTimes(Qt::Key_Right, 40));
    ASSERT_TRUE(press(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(shown.editor->ScrollPositionX(), 0);
    EXPECT_GE(moved, typedMoves + 3);
    EXPECT_TRUE(shown.editor->lines().getLine(1)->folded);
}
