// Measuring and painting of one editor line: segments, width caches, glyphs
// of invisible characters, placeholders, the folded-line marker, and the
// line's word backgrounds and placeholder queries.
#include "PaintTestSupport.h"

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/CharSelection.h"
#include "editor/EditorGraphics.h"
#include "editor/EditorPaintUtils.h"
#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/TextPlaceholder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

constexpr Colour kRed = 0xFF0000;

class TextLinePaint : public ::testing::Test
{
protected:
    void load(const QString& text)
    {
        store.setText(text);
        table.setText(store.Length());
    }
    std::shared_ptr<TextLine> line(LineIndex i) { return table.getLine(i); }
    // Line i of text, highlighted with the program's HTML definition.
    std::shared_ptr<TextLine> highlighted(const QString& text, LineIndex i)
    {
        if (!html)
            html = std::make_unique<HighlightDefinition>();
        EXPECT_TRUE(html->loadFromXml(BuiltInHtmlDefinition()));
        load(text);
        auto l = line(i);
        l->Highlight(html.get(), store, nullptr, 0);
        return l;
    }

    // A fresh white canvas and a graphics on it with a 20-pixel font.
    void canvas(int w = 400, int h = 60)
    {
        painter.reset();
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        g = std::make_unique<EditorGraphics>(painter.get(), image.size());
        g->setTextSize(20);
    }
    void finish() { painter->end(); }
    double widthOf(const QString& s)
    {
        EditorGraphics m;
        m.setTextSize(20);
        return m.StringWidth(s);
    }

    GapBuffer store;
    LineManager table { store, 4 };
    std::unique_ptr<HighlightDefinition> html;
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<EditorGraphics> g;
};

std::vector<std::pair<int, int>> Kinds(const TextLine& l)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& s : l.words)
        out.emplace_back(s.Type, s.length());
    return out;
}

} // namespace

TEST_F(TextLinePaint, PlainSplitGivesOneSegmentPerWordAndDelimiter)
{
    load(QStringLiteral("a  b\r\tx\r\n"));
    auto first = line(0);
    first->ParseLine(store.getText(first->offset(), first->length()), 0);
    EXPECT_EQ(Kinds(*first), (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 1 }, { 1, 1 }, { 0, 1 }, { 3, 1 } }));
    auto second = line(1);
    second->ParseLine(store.getText(second->offset(), second->length()), 0);
    EXPECT_EQ(Kinds(*second), (std::vector<std::pair<int, int>> { { 2, 1 }, { 0, 1 }, { 3, 2 } }));
    EXPECT_EQ(second->words[2].offset(), 2);
    // The last line, empty, gets no segment at all.
    auto last = line(2);
    EXPECT_EQ(last->delimiterLength, 0);
    EXPECT_TRUE(Kinds(*last).empty());
}

TEST_F(TextLinePaint, NewLineIsCleanUntilItsLengthChanges)
{
    TextLine l(0, 5, 1, 4);
    EXPECT_FALSE(l.isDirty);
    EXPECT_EQ(l.width, 0);
    l.setLength(5);
    EXPECT_FALSE(l.isDirty);
    l.setLength(6);
    EXPECT_TRUE(l.isDirty);
}

TEST_F(TextLinePaint, CharToDisplayAt)
{
    load(QStringLiteral("a \tb\r"));
    auto l = line(0);
    struct Case {
        int index;
        bool invisible;
        QString shown;
    } cases[] = {
        { 0, false, QStringLiteral("a") },
        { 1, false, QStringLiteral(" ") },
        { 1, true, QStringLiteral(" ") },
        { 2, false, QStringLiteral("    ") },
        { 4, true, QStringLiteral("\u00B6") },
        { 4, false, QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(l->CharToDisplayAt(store, c.index, c.invisible), c.shown) << c.index;
}

TEST_F(TextLinePaint, TextWidthMeasuresWhatTheLimitReaches)
{
    load(QStringLiteral("abcdef gh\r"));
    auto l = line(0);
    EditorGraphics m;
    m.setTextSize(20);

    // Limit 0 touches nothing.
    EXPECT_EQ(l->TextWidth(store, m, false, 0), 0);
    EXPECT_TRUE(l->lastFont().isEmpty());
    EXPECT_EQ(l->lastSize(), 0);
    EXPECT_TRUE(l->words.empty());

    EXPECT_NEAR(l->TextWidth(store, m, false, 3), widthOf(QStringLiteral("abc")), 0.01);
    // A cut segment is measured even when its whole width is cached.
    l->setSegmentWidth(0, 1000);
    l->setMeasuredWith(m.TextFont(), m.SizeKey());
    EXPECT_NEAR(l->TextWidth(store, m, false, 3), widthOf(QStringLiteral("abc")), 0.01);
    // A whole segment in front of the limit uses its cached width.
    EXPECT_NEAR(l->TextWidth(store, m, false, 8), 1000 + widthOf(QStringLiteral(" g")), 0.01);
    // A cache taken under another size is not used.
    m.setTextSize(30);
    const float at30 = l->TextWidth(store, m, false, 7);
    EXPECT_LT(at30, 1000);
    // The whole segments in front of the limit are cached in the new size;
    // the cut one and those after the limit are not measured.
    EXPECT_EQ(l->segmentWidth(0) + l->segmentWidth(1), at30);
    EXPECT_LT(l->segmentWidth(2), 0);
    EXPECT_LT(l->segmentWidth(3), 0);
    EXPECT_EQ(l->width, 0);
}

TEST_F(TextLinePaint, HighlightingAgainKeepsTheWidthsOfUnchangedSegments)
{
    auto l = highlighted(QStringLiteral("<b>bold</b> text &amp; more <i>x</i>"), 0);
    canvas();
    l->Paint(store, *g, 0, 20, 0, false, -1, 0, true);
    finish();
    const double before = l->width;
    // A key typed into "more" (the segments after it move along), then the
    // line highlighted again: only the segment the key went into is
    // measured anew.
    const CharPos at = static_cast<CharPos>(store.getText(0, store.Length()).indexOf(QStringLiteral("more")) + 2);
    store.insert(at, QStringLiteral("Z"));
    table.replace(at, 0, QStringLiteral("Z"));
    l = line(0);
    ASSERT_TRUE(l->FollowEdit(at, 0, 1));
    l->Highlight(html.get(), store, nullptr, 0);
    size_t unknown = 0;
    for (size_t i = 0; i < l->words.size(); ++i)
        unknown += l->segmentWidth(i) < 0 ? 1 : 0;
    EXPECT_EQ(unknown, 1u);
    EditorGraphics m;
    m.setTextSize(20);
    const float after = l->TextWidth(store, m, false, -1);
    EXPECT_NEAR(after, widthOf(QStringLiteral("<b>bold</b> text &amp; moZre <i>x</i>")), 0.01);
    EXPECT_GT(after, before);
    // Many segments: the caret's x is the same by the cached sums as by
    // measuring the text in front of it.
    for (const CharPos limit : { 1, 5, 12, 20, 27, l->length() })
        EXPECT_NEAR(l->TextWidth(store, m, false, limit), widthOf(store.getText(0, limit)), 0.01) << limit;
}

TEST_F(TextLinePaint, WholeLineWidthComesFromThePaintedCache)
{
    load(QStringLiteral("<b>bold</b> text\r"));
    auto l = line(0);
    canvas();
    l->Paint(store, *g, 0, 20, 0, false, -1, 0, true);
    finish();
    const double painted = l->width;
    EXPECT_NEAR(painted, widthOf(QStringLiteral("<b>bold</b> text")), 0.01);
    EXPECT_EQ(l->TotalWidth(), static_cast<int>(painted));
    EXPECT_EQ(l->ScreenWidth(), l->TotalWidth());
    EditorGraphics m;
    m.setTextSize(20);
    EXPECT_EQ(l->TextWidth(store, m, false, -1), static_cast<float>(l->TotalWidth()));
    // Another font size: the line is measured again.
    m.setTextSize(40);
    EXPECT_GT(l->TextWidth(store, m, false, -1), painted * 1.5);
}

TEST_F(TextLinePaint, TabsMeasureAsTheTabWidthInSpaces)
{
    load(QStringLiteral("\ta\tb"));
    auto l = line(0);
    EditorGraphics m;
    m.setTextSize(20);
    l->TabWidth(4);
    EXPECT_NEAR(l->TextWidth(store, m, false, -1), widthOf(QStringLiteral("    a    b")), 0.01);
    l->TabWidth(0);
    EXPECT_NEAR(l->TextWidth(store, m, false, -1), widthOf(QStringLiteral("ab")), 0.01);
}

TEST_F(TextLinePaint, SegmentUnderX)
{
    load(QStringLiteral("ab cd"));
    auto l = line(0);
    EXPECT_EQ(l->LocalSegmentForXPos(5), nullptr);
    canvas();
    l->Paint(store, *g, 0, 20, 0, false, -1, 0, true);
    finish();
    const double first = l->segmentWidth(0);
    EXPECT_EQ(l->LocalSegmentForXPos(first), &l->words[0]);
    EXPECT_EQ(l->LocalSegmentForXPos(first + 0.5), &l->words[1]);
    EXPECT_EQ(l->LocalSegmentForXPos(l->width + 50), &l->words[2]);
    EXPECT_EQ(l->LocalSegmentForXPos(-3), &l->words[2]);
}

TEST_F(TextLinePaint, TextIsDrawnInTheDefaultColourUntilHighlighted)
{
    load(QStringLiteral("<b>word</b>"));
    auto l = line(0);
    canvas();
    l->Paint(store, *g, 10, 30, kRed, false, -1, 0, true);
    finish();
    EXPECT_GT(CountColour(image, QRect(10, 5, static_cast<int>(l->width), 35), Rgb(kRed)), 20);

    HighlightDefinition html;
    ASSERT_TRUE(html.loadFromXml(BuiltInHtmlDefinition()));
    l->Highlight(&html, store, nullptr, 0);
    canvas();
    l->Paint(store, *g, 10, 30, kRed, false, -1, 0, true);
    finish();
    // Tags in the definition's tag colour, the word in its default black.
    const int tagEnd = 10 + static_cast<int>(widthOf(QStringLiteral("<b>")));
    const int wordEnd = 10 + static_cast<int>(widthOf(QStringLiteral("<b>word")));
    EXPECT_GT(CountColour(image, QRect(10, 5, tagEnd - 10, 35), Rgb(0x881280)), 10);
    EXPECT_EQ(CountColour(image, QRect(10, 5, tagEnd - 10, 35), Rgb(kRed)), 0);
    EXPECT_GT(CountColour(image, QRect(tagEnd + 1, 5, wordEnd - tagEnd - 2, 35), Rgb(0), 30), 10);
}

TEST_F(TextLinePaint, LeadingWhiteSpaceCanBeSkipped)
{
    load(QStringLiteral("\t\tabc\r \t\r"));
    auto l = line(0);
    canvas();
    l->Paint(store, *g, 0, 30, kRed, false, -1, 0, false);
    finish();
    EXPECT_NEAR(l->width, widthOf(QStringLiteral("abc")), 0.01);
    // "abc" starts at x itself.
    EXPECT_GT(CountColour(image, QRect(0, 5, 4, 35), Rgb(kRed), 80), 0);

    auto blank = line(1);
    canvas();
    blank->Paint(store, *g, 0, 30, kRed, true, -1, 0, false);
    finish();
    EXPECT_EQ(blank->width, 0);
    EXPECT_EQ(CountInk(image, image.rect(), Qt::white), 0);

    // An empty line draws nothing and gets width 0.
    auto empty = line(2);
    empty->width = 7;
    canvas();
    empty->Paint(store, *g, 0, 30, kRed, true, -1, 0, true);
    finish();
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(CountInk(image, image.rect(), Qt::white), 0);
}

TEST_F(TextLinePaint, InvisibleCharactersGetGlyphsWithoutMovingTheText)
{
    load(QStringLiteral("a b\tc\r"));
    auto l = line(0);
    canvas();
    l->Paint(store, *g, 0, 30, kRed, false, -1, 0, true);
    finish();
    const QImage plain = image;
    const double plainWidth = l->width;
    EXPECT_EQ(l->segmentWidth(l->words.size() - 1), 0);

    canvas();
    l->Paint(store, *g, 0, 30, kRed, true, -1, 0, true);
    finish();
    EXPECT_TRUE(l->showInvisible);
    // The line end now measures as "¶" and adds to the line's width.
    EXPECT_NEAR(l->segmentWidth(l->words.size() - 1), widthOf(QStringLiteral("\u00B6")), 0.01);
    EXPECT_NEAR(l->width, plainWidth + l->segmentWidth(l->words.size() - 1), 0.01);

    const QColor glyph = Rgb(EditorPaintUtils::DarkenColor(
        static_cast<Colour>(QGuiApplication::palette().color(QPalette::Highlight).rgb()), 50));
    const int space = static_cast<int>(widthOf(QStringLiteral("a")));
    const int tab = static_cast<int>(widthOf(QStringLiteral("a b")));
    const int tabEnd = static_cast<int>(widthOf(QStringLiteral("a b    ")));
    const int end = static_cast<int>(widthOf(QStringLiteral("a b    c")));
    EXPECT_GT(CountColour(image, QRect(space, 5, tab - space, 35), glyph, 60), 0) << "middle dot";
    EXPECT_GT(CountColour(image, QRect(tab, 5, tabEnd - tab, 35), glyph, 60), 0) << "tab arrow";
    EXPECT_GT(CountColour(image, QRect(end, 5, 40, 35), glyph, 60), 0) << "pilcrow";
    EXPECT_EQ(CountColour(plain, QRect(space, 5, 400, 35), glyph, 60), 0);
    // The text itself sits exactly where it did.
    for (const int x0 : { 0, tabEnd }) {
        const QRect word(x0, 0, space, 60);
        EXPECT_EQ(CountColour(image, word, Rgb(kRed), 10), CountColour(plain, word, Rgb(kRed), 10));
    }

    // Back without glyphs: every segment is measured anew, the line end to 0.
    canvas();
    l->Paint(store, *g, 0, 30, kRed, false, -1, 0, true);
    finish();
    EXPECT_EQ(l->segmentWidth(l->words.size() - 1), 0);
    EXPECT_NEAR(l->width, plainWidth, 0.01);
}

TEST_F(TextLinePaint, SegmentsOutsideTheAreaAreMeasuredButNotDrawn)
{
    load(QStringLiteral("one two three"));
    auto l = line(0);
    canvas(60, 60);
    l->Paint(store, *g, -widthOf(QStringLiteral("one ")), 30, kRed, false, -1, 0, true);
    finish();
    EXPECT_NEAR(l->width, widthOf(QStringLiteral("one two three")), 0.01);
    for (size_t i = 0; i < l->words.size(); ++i)
        EXPECT_GE(l->segmentWidth(i), 0) << i;
    // A baseline below the area plus one text height draws nothing.
    canvas(200, 20);
    l->Paint(store, *g, 0, 20 + g->TextHeight() + 1, kRed, false, -1, 0, true);
    finish();
    EXPECT_EQ(CountInk(image, image.rect(), Qt::white), 0);
    EXPECT_NEAR(l->width, widthOf(QStringLiteral("one two three")), 0.01);
}

TEST_F(TextLinePaint, PlaceholderCapsules)
{
    // "ab" then a placeholder over offsets 2..9 whose label is "name"
    // (offsets 4..8), then "cd".
    load(QStringLiteral("ab<#name#>cd"));
    auto l = line(0);
    auto p = std::make_shared<TextPlaceholder>(2, 8, 4, 4, 0x0000FF, 0, false, false, false);
    l->words = { TextSegment(0, 2, TextSegment::kText, 0, 0, false, false, false), p->segment(),
        TextSegment(10, 2, TextSegment::kText, 0, 0, false, false, false) };
    l->placeholders = { p };
    l->highlighted = true;

    canvas();
    l->Paint(store, *g, 0, 30, 0, false, -1, 0, true);
    finish();
    EXPECT_NEAR(l->segmentWidth(1), widthOf(QStringLiteral("  name  ")), 0.01);
    const int left = static_cast<int>(l->segmentWidth(0));
    const int capsuleW = static_cast<int>(l->segmentWidth(1));
    const int top = 30 - g->TextAscent();
    const int h = g->TextHeight() + 1;
    // Inside the padding: the fill colour; the label in the placeholder's colour.
    const QRect padding(left + h / 2, top + h / 2 - 2, 3, 4);
    EXPECT_EQ(CountColour(image, padding, Rgb(TextPlaceholder::kDefaultBackground), 2), 12);
    EXPECT_GT(CountColour(image, QRect(left, top, capsuleW, h), Rgb(0x0000FF), 40), 10);
    // The capsule is one pixel taller than the text.
    EXPECT_GT(CountInk(image, QRect(left + capsuleW / 2, top + h - 1, 1, 1), Qt::white), 0);
    EXPECT_EQ(CountInk(image, QRect(left + capsuleW / 2, top + h, 1, 1), Qt::white), 0);

    // Wholly selected: fill darkened by 50 and the label inverted.
    canvas();
    l->Paint(store, *g, 0, 30, 0, false, 1, 10, true);
    finish();
    EXPECT_EQ(
        CountColour(image, padding, Rgb(EditorPaintUtils::DarkenColor(TextPlaceholder::kDefaultBackground, 50)), 2),
        12);
    EXPECT_GT(CountColour(image, QRect(left, top, capsuleW, h), Rgb(0xFFFF00), 40), 10);

    // Selected only in part: drawn as not selected.
    canvas();
    l->Paint(store, *g, 0, 30, 0, false, 3, 10, true);
    finish();
    EXPECT_EQ(CountColour(image, padding, Rgb(TextPlaceholder::kDefaultBackground), 2), 12);
}

TEST_F(TextLinePaint, FoldedLineShowsItsTrailMarker)
{
    // A 4x4 red marker whose mask is black: opaque.
    EditorPaintUtils::SetTrailMarkerSource([]() {
        auto p = std::make_shared<QImage>(8, 4, QImage::Format_RGB32);
        p->fill(Qt::black);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p->setPixelColor(x, y, Qt::red);
        return p;
    });
    load(QStringLiteral("<div>"));
    auto l = line(0);
    l->folded = true;
    canvas();
    l->Paint(store, *g, 0, 30, 0, false, -1, 0, true);
    finish();
    const int x = static_cast<int>(l->width) + 3;
    const int top = 30 - g->TextAscent() + (g->TextHeight() - 4) / 2 + 1;
    EXPECT_EQ(CountColour(image, QRect(x, top, 4, 4), Qt::red, 2), 16);
    EXPECT_EQ(CountColour(image, QRect(x - 1, top - 1, 6, 6), Qt::red, 2), 16);
}

TEST_F(TextLinePaint, WordBackgroundsBecomeRanges)
{
    auto l = highlighted(QStringLiteral("x\ra &amp; b\r"), 1);
    std::vector<std::shared_ptr<CharSelection>> ranges;
    l->AppendHighlightedWords(ranges, 1);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0]->offset(), 4);
    EXPECT_EQ(ranges[0]->length(), 5);
    EXPECT_EQ(ranges[0]->StartLine, 1);
    EXPECT_EQ(ranges[0]->EndLine, 1);
    EXPECT_EQ(ranges[0]->SelectionColor, 0xFFFF00u);
    EXPECT_TRUE(ranges[0]->LosesFocus);

    ranges.clear();
    line(0)->Highlight(html.get(), store, nullptr, 0);
    line(0)->AppendHighlightedWords(ranges, 0);
    EXPECT_TRUE(ranges.empty());
}

TEST_F(TextLinePaint, PlaceholderQueriesUseAbsoluteOffsets)
{
    TextLine l(100, 20, 1, 4);
    EXPECT_FALSE(l.HasPlaceholders());
    EXPECT_EQ(l.NextPlaceholderFromOffset(0), nullptr);
    auto p = std::make_shared<TextPlaceholder>(4, 5, 6, 2, 0, 0, false, false, false);
    l.placeholders = { p };
    EXPECT_TRUE(l.HasPlaceholders());
    for (int at = 100; at <= 112; ++at) {
        EXPECT_EQ(l.PlaceholderForOffset(at), at >= 105 && at <= 108 ? p : nullptr) << at;
        EXPECT_EQ(l.NextPlaceholderFromOffset(at), at <= 103 ? p : nullptr) << at;
    }
}
