/*
 * Checks HighlightDefinition as a whole. A new definition holds only the whitespace pattern.
 * highlight continues an open context passed in and returns the one still open at the line's end.
 * Segments tile the text counted in characters. Block markers decide starts and ends, symbol
 * scanning trims names, and contexts and keywords are filtered and sorted as they are added. The
 * helpers wrap highlight to return Describe strings and the open result, and build start/end
 * contexts.
 */
#include "HighlightTestSupport.h"

#include "editor/DocumentSymbol.h"
#include "editor/HighlightDefinition.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
// open is the context left open by the previous line; result receives the one still open after
// this line, or null.
QStringList run(HighlightDefinition& d, const QString& text, std::shared_ptr<HighlightContext>* result = nullptr,
    std::shared_ptr<HighlightContext> open = nullptr)
{
    SegmentList segments;
    PlaceholderList placeholders;
    auto r = d.highlight(text, segments, placeholders, std::move(open));
    if (result)
        *result = r;
    return Describe(segments);
}

std::shared_ptr<HighlightContext> delimited(const QString& start, const QString& end, Colour colour)
{
    // The true second argument adds a whitespace subcontext, so spaces inside become their own
    // segments.
    auto c = std::make_shared<HighlightContext>(false, true);
    c->StartRegEx = start;
    c->EndRegEx = end;
    c->HighlightColor = colour;
    return c;
}
} // namespace

TEST(HighlightDefinition, NewDefinitionHoldsOnlyWhitespace)
{
    HighlightDefinition d;
    EXPECT_TRUE(d.Contexts().empty());
    EXPECT_TRUE(d.Keywords().isEmpty());
    EXPECT_FALSE(d.SupportsCodeBlocks());
    EXPECT_EQ(d.isBlockStart(QStringLiteral("<div>")), 0);
    EXPECT_FALSE(d.isBlockEnd(QStringLiteral("</div>")));
    EXPECT_TRUE(d.ScanSymbols(QStringLiteral("x")).isEmpty());
    // Even with no contexts the search pattern holds the whitespace group; that pattern's own
    // inner group makes the count 2.
    EXPECT_EQ(d.searchPattern(), QStringLiteral("(") + QString::fromLatin1(HighlightContext::kWhitespacePattern) + ")");
    EXPECT_EQ(d.subExpressionIndex(), (std::vector<int32_t> { 1 }));
    EXPECT_EQ(d.subExpressionCount(), 2);

    std::shared_ptr<HighlightContext> result;
    // Nothing matches, so the whole word is one default-coloured segment and no context is left
    // open.
    EXPECT_EQ(run(d, QStringLiteral("word"), &result), QStringList { "0,4,0,#000000" });
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(run(d, QString()).isEmpty());
}

TEST(HighlightDefinition, OpenContextContinuesFirstAndAnEarlierOpenAnswerStays)
{
    HighlightDefinition d;
    auto comment = delimited(QStringLiteral("<!--"), QStringLiteral("-->"), 0x00AA00);
    auto code = delimited(QStringLiteral("<\\?"), QStringLiteral("\\?>"), 0x0000AA);
    d.addContext(comment);
    d.addContext(code);

    std::shared_ptr<HighlightContext> result;
    // Continues the comment, which ends before "x"; no default segment first.
    EXPECT_EQ(run(d, QStringLiteral("a-->x"), &result, comment), (QStringList { "0,4,0,#00AA00", "4,1,0,#000000" }));
    // The comment closed on this line, so nothing is open afterwards.
    EXPECT_EQ(result, nullptr);

    // The comment stays open: nothing after it can close the answer.
    run(d, QStringLiteral("<!-- never closed"), &result);
    EXPECT_EQ(result, comment);
    // An earlier open answer stays even when a later context closes.
    const QStringList got = run(d, QStringLiteral("<? open"), &result);
    EXPECT_EQ(result, code);
}

TEST(HighlightDefinition, SegmentsCoverTheTextWithoutEmptyOnes)
{
    HighlightDefinition d;
    auto tag = std::make_shared<HighlightContext>(false, true);
    tag->EntryRegEx = QStringLiteral("<[^>]*>");
    tag->HighlightColor = 0x881280;
    d.addContext(tag);
    // Two adjacent tags give two segments with no empty one between them.
    EXPECT_EQ(run(d, QStringLiteral("<a><b>")), (QStringList { "0,3,0,#881280", "3,3,0,#881280" }));
    // Offsets count characters: a surrogate pair is one.
    EXPECT_EQ(run(d, QStringLiteral("\U0001F600<a>")), (QStringList { "0,1,0,#000000", "1,3,0,#881280" }));
}

TEST(HighlightDefinition, BlockMarkersUseTheFirstEntryOnly)
{
    HighlightDefinition d;
    d.setBlockStartMarker(QStringLiteral("<div"), 1);
    // Only the first start marker is kept, so "<ul" never matches.
    d.setBlockStartMarker(QStringLiteral("<ul"), 1);
    EXPECT_FALSE(d.SupportsCodeBlocks());
    d.setBlockEndMarker(QStringLiteral("</div>"));
    // Code blocks need both a start and an end marker.
    EXPECT_TRUE(d.SupportsCodeBlocks());
    // Matching ignores case, and the result is the indent given with the marker.
    EXPECT_EQ(d.isBlockStart(QStringLiteral("<DIV class=x>")), 1);
    EXPECT_EQ(d.isBlockStart(QStringLiteral("<ul>")), 0);
    // The end marker is still found after leading spaces.
    EXPECT_TRUE(d.isBlockEnd(QStringLiteral("  </div>")));
    HighlightDefinition zero;
    zero.setBlockStartMarker(QStringLiteral("<div"), 0);
    EXPECT_EQ(zero.isBlockStart(QStringLiteral("<div>")), 0);
}

TEST(HighlightDefinition, AStartMarkerWithIndentZeroNeverOpensABlock)
{
    // Set in code with 0, or read from a document without an indent: the
    // lines it matches are marked as no block start, so nothing folds there.
    HighlightDefinition set;
    set.setBlockStartMarker(QStringLiteral("<div"), 0);
    set.setBlockEndMarker(QStringLiteral("</div>"));
    HighlightDefinition read;
    // The XML gives the start marker no indent, which behaves like an indent of 0.
    ASSERT_TRUE(
        read.loadFromXml(QStringLiteral("<highlightDefinition version=\"1.2\">"
                                        "<blockStartMarker>&lt;div</blockStartMarker>"
                                        "<blockEndMarker>&lt;/div&gt;</blockEndMarker></highlightDefinition>")));
    HighlightDefinition one;
    one.setBlockStartMarker(QStringLiteral("<div"), 1);
    one.setBlockEndMarker(QStringLiteral("</div>"));
    const struct {
        const char* line;
        bool startWithIndent;
        bool end;
    } cases[] = { { "<div>", true, false }, { "</div><div>", true, true }, { "<div><div></div>", true, false },
        { "</div>", false, true }, { "<div></div>", false, false } };
    // With indent 1, opens and closes on one line cancel: "<div></div>" is neither,
    // "<div><div></div>" is still a start, and "</div><div>" closes first and then opens, so it is
    // both.
    for (const auto& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        for (HighlightDefinition* d : { &set, &read }) {
            const auto marks = d->blockMarks(line);
            EXPECT_FALSE(marks.start) << c.line;
            EXPECT_EQ(d->isBlockStart(line), 0) << c.line;
        }
        EXPECT_EQ(one.blockMarks(line).start, c.startWithIndent) << c.line;
        EXPECT_EQ(one.blockMarks(line).end, c.end) << c.line;
    }
}

TEST(HighlightDefinition, SymbolsAreTrimmedAndLaterOnesWin)
{
    HighlightDefinition d;
    auto rule = std::make_shared<SymbolsDefinition>();
    rule->Type = QStringLiteral("function");
    rule->EntryRegex = QStringLiteral("\\s*fn\\w+");
    d.addSymbol(rule);
    // "\s*fn\w+" matches "  fnOne" at 5 and " fnOne" at 14; both trim to "fnOne", so one entry
    // remains, the later one.
    const SymbolTable found = d.ScanSymbols(QStringLiteral("a b c  fnOne x fnOne"));
    ASSERT_EQ(found.size(), 1);
    const auto& symbol = found.value(QStringLiteral("fnOne"));
    // Offset is where the untrimmed match starts, the space at 14, not the name at 15.
    EXPECT_EQ(symbol->Offset, 14);
    EXPECT_EQ(symbol->Type, QStringLiteral("function"));
    EXPECT_TRUE(d.ScanSymbols(QStringLiteral("none here")).isEmpty());
    auto spaces = std::make_shared<SymbolsDefinition>();
    spaces->EntryRegex = QStringLiteral("\\s+");
    HighlightDefinition blanks;
    blanks.addSymbol(spaces);
    // Matches of whitespace alone trim to an empty name and are not recorded.
    EXPECT_TRUE(blanks.ScanSymbols(QStringLiteral("a  b")).isEmpty());
}

TEST(HighlightDefinition, KeywordsAreSortedAndContextsSkipWhitespace)
{
    HighlightDefinition d;
    auto c = std::make_shared<HighlightContext>(false, true);
    c->addKeyword(QStringLiteral("zeta"));
    c->addKeyword(QStringLiteral("alpha"));
    d.addContext(c);
    auto odd = std::make_shared<HighlightContext>(false, true);
    odd->Name = QStringLiteral("FieldWhiteSpace");
    odd->EntryRegEx = QStringLiteral("q");
    d.addContext(odd);
    // Keywords come back sorted, not in the order they were added.
    EXPECT_EQ(d.Keywords(), (QStringList { "alpha", "zeta" }));
    // The context named FieldWhiteSpace is not kept, even though it has its own entry pattern.
    EXPECT_EQ(d.Contexts().size(), 1u);
}
