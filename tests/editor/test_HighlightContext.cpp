/*
 * Checks how a HighlightContext builds its own pattern from keywords, regexes and entry or start
 * patterns, how capture groups are counted and numbered across subcontexts, and how highlight
 * splits a line into coloured segments and reports whether the context stays open. The helpers
 * build a bare context and drive highlight over one whole line with a fresh RegexScanner. They
 * return the segments as Describe strings of offset, length, a kind field and colour. Further
 * cases follow background colours and placeholder definitions down the subcontext tree.
 */
#include "HighlightTestSupport.h"

#include "editor/HighlightContext.h"
#include "editor/LineText.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
// Contexts built with true as the second argument hold a whitespace subcontext first, as the
// grouping and background cases show, so expected patterns are built from this text.
const QString kWs = QString::fromLatin1(HighlightContext::kWhitespacePattern);

std::shared_ptr<HighlightContext> entry(const QString& pattern, Colour colour = 0x123456)
{
    // The second argument is false, so no whitespace subcontext is added and the context's own
    // pattern decides every segment.
    auto c = std::make_shared<HighlightContext>(false, false);
    c->EntryRegEx = pattern;
    c->HighlightColor = colour;
    return c;
}

// Highlights text with c as if the definition had matched all of it.
QStringList run(HighlightContext& c, const QString& text, bool* open = nullptr, qsizetype* next = nullptr)
{
    LineText line(text);
    RegexScanner caller;
    caller.setTarget(line.text(), 0, line.size());
    SegmentList segments;
    PlaceholderList placeholders;
    // The scanner targets the same text, so its SearchStartPosition afterwards tells where the
    // caller would resume searching.
    const bool o = c.highlight(line, 0, line.size(), 0, line.size(), caller, segments, placeholders);
    if (open)
        *open = o;
    if (next)
        *next = caller.SearchStartPosition;
    return Describe(segments);
}
} // namespace

TEST(HighlightContext, OwnPatternFollowsWhichRulesAreSet)
{
    struct Case {
        QStringList keywords;
        QStringList regexes;
        QString entry;
        QString start;
        QString expected;
    } cases[] = {
        { { "TODO", "HACK" }, {}, {}, {}, "\\b(TODO|HACK)\\b" },
        { { "TODO" }, {}, {}, {}, "\\b(TODO)\\b" },
        { {}, { "a+", "b?" }, {}, {}, "(a+|b?)" },
        { { "x" }, { "a+" }, {}, {}, "\\b(x)\\b" },
        { { "x" }, {}, "e", {}, "e" },
        { { "x" }, {}, "e", "s", "s" },
        { {}, {}, {}, {}, "" },
    };
    // Traced through the table: keywords become one word-bounded group, regexes alternate in a
    // plain group, keywords win over regexes, an entry pattern wins over keywords, a start pattern
    // wins over the entry, and with nothing set the pattern is empty.
    for (const auto& c : cases) {
        HighlightContext ctx(false, false);
        for (const auto& k : c.keywords)
            ctx.addKeyword(k);
        for (const auto& r : c.regexes)
            ctx.addRegEx(r);
        ctx.EntryRegEx = c.entry;
        ctx.StartRegEx = c.start;
        EXPECT_EQ(ctx.contextRegEx(), c.expected);
    }
    HighlightContext parent(false, false);
    // An empty subcontext still gets its own group in the search pattern, giving "()" and a count
    // of one.
    parent.addSubContext(std::make_shared<HighlightContext>(false, false));
    EXPECT_EQ(parent.searchPattern(), QStringLiteral("()"));
    EXPECT_EQ(parent.subExpressionCount(), 1);

    HighlightContext grouping(false, true);
    // The whitespace subcontext comes first, so its pattern precedes x+ in the alternation.
    grouping.addSubContext(entry(QStringLiteral("x+")));
    EXPECT_EQ(grouping.contextRegEx(), QStringLiteral("(") + kWs + QStringLiteral("|x+)"));
}

TEST(HighlightContext, GroupNumbering)
{
    struct Case {
        const char* pattern;
        int groups;
    } cases[] = {
        { "(a)(?:b)[(]\\(", 1 },
        { "((a))", 2 },
        { "[](]x)]", 0 },
        { "\\\\(a)", 1 },
        { "(a", 1 },
        { "(?<name>a)(b)", 2 },
        { "\\b(TODO|HACK)\\b", 1 },
        { HighlightContext::kWhitespacePattern, 1 },
    };
    // Non-capturing groups, brackets inside a character class, escaped brackets and a ] right
    // after [ are not counted; an escaped backslash leaves the next ( as a group; an unclosed (
    // and a named group each count once.
    for (const auto& c : cases)
        EXPECT_EQ(HighlightContext::CountGroups(QString::fromLatin1(c.pattern)), c.groups) << c.pattern;

    // The comment context of the HTML definition: whitespace, then keywords.
    HighlightContext comment(false, true);
    comment.StartRegEx = QStringLiteral("<!--");
    comment.EndRegEx = QStringLiteral("-->");
    auto todos = std::make_shared<HighlightContext>(false, true);
    todos->addKeyword(QStringLiteral("TODO"));
    todos->addKeyword(QStringLiteral("HACK"));
    comment.addSubContext(todos);
    // Each subcontext takes one enclosing group: whitespace at 1 with its inner group at 2, the
    // keywords at 3 with their inner group at 4, so the count is 4.
    EXPECT_EQ(comment.subExpressionIndex(), (std::vector<int32_t> { 1, 3 }));
    EXPECT_EQ(comment.subExpressionCount(), 4);
}

TEST(HighlightContext, ContextWithoutSubContextsMakesOneSegment)
{
    auto c = entry(QStringLiteral("x"), 0xAA0000);
    c->Bold = true;
    // The third field is 1 for a space, 2 for a tab and 3 for a line break, and these whitespace
    // segments show no bold mark; only the text segment carries B.
    EXPECT_EQ(run(*c, QStringLiteral(" ")), QStringList { "0,1,1,#AA0000" });
    EXPECT_EQ(run(*c, QStringLiteral("\t")), QStringList { "0,1,2,#AA0000" });
    EXPECT_EQ(run(*c, QStringLiteral("\r\n")), QStringList { "0,2,3,#AA0000" });
    EXPECT_TRUE(run(*c, QString()).isEmpty());
    EXPECT_EQ(run(*c, QStringLiteral("abc")), QStringList { "0,3,0,#AA0000 B" });
}

TEST(HighlightContext, DelimitedContextStaysOpenAcrossLines)
{
    HighlightContext comment(false, true);
    comment.StartRegEx = QStringLiteral("<!--");
    comment.EndRegEx = QStringLiteral("-->");
    comment.HighlightColor = 0x236E25;

    // Found at the start of "<!-- open": the end is not on the line.
    const QString first = QStringLiteral("<!-- open");
    LineText line(first);
    RegexScanner caller;
    caller.setTarget(line.text(), 0, line.size());
    SegmentList segments;
    PlaceholderList placeholders;
    // The end pattern is not on the line, so highlight returns true (still open) and moves the
    // search start to the end of the line, 9.
    EXPECT_TRUE(comment.highlight(line, 0, line.size(), 0, 4, caller, segments, placeholders));
    EXPECT_EQ(caller.SearchStartPosition, first.size());
    EXPECT_EQ(Describe(segments), (QStringList { "0,4,0,#236E25", "4,1,1,#000000", "5,4,0,#236E25" }));

    // Continued on the next line: the end is searched from its first character.
    const QString second = QStringLiteral("still --> after");
    LineText next(second);
    caller.setTarget(next.text(), 0, next.size());
    segments.clear();
    // Match span 0,0 continues the context; "-->" ends at 9, so it returns false and " after" is
    // left unsegmented for the caller to search from 9.
    EXPECT_FALSE(comment.highlight(next, 0, next.size(), 0, 0, caller, segments, placeholders));
    EXPECT_EQ(caller.SearchStartPosition, 9);
    EXPECT_EQ(Describe(segments), (QStringList { "0,5,0,#236E25", "5,1,1,#000000", "6,3,0,#236E25" }));
}

TEST(HighlightContext, BackgroundReachesTheWhitespaceContext)
{
    HighlightContext c(false, true);
    c.setBackgroundColor(0x00FF00);
    EXPECT_TRUE(c.HasBackgroundColor());
    // The colour is passed on to the whitespace subcontext, and setting 0 turns the background off
    // again.
    EXPECT_EQ(c.subContexts()[0]->BackgroundColor(), 0x00FF00u);
    c.setBackgroundColor(0);
    EXPECT_FALSE(c.HasBackgroundColor());
}

TEST(HighlightContext, PlaceholdersReachTheWholeTree)
{
    auto p = std::make_shared<HighlightContext>(false, false);
    p->EntryRegEx = QStringLiteral("\\{\\{(\\w+)\\}\\}");
    p->isPlaceholder = true;
    p->HighlightColor = 0x0000FF;
    HighlightContext root(false, true);
    auto child = std::make_shared<HighlightContext>(false, true);
    child->EntryRegEx = QStringLiteral("<[^>]*>");
    root.addSubContext(child);
    root.setPlaceholderContextDef(p);
    // A second definition does not replace the first: PlaceholderContextDef still returns p.
    root.setPlaceholderContextDef(std::make_shared<HighlightContext>());
    EXPECT_EQ(root.PlaceholderContextDef(), p);
    EXPECT_EQ(root.subContexts().back(), p);
    // p is appended as the last subcontext of the root and of its child, so placeholders are found
    // at every depth.
    EXPECT_EQ(child->subContexts().back(), p);
    EXPECT_EQ(root.Contexts().size(), 2u);

    const QString text = QStringLiteral("ab {{name}} c");
    LineText line(text);
    RegexScanner caller;
    caller.setTarget(line.text(), 0, line.size());
    SegmentList segments;
    PlaceholderList placeholders;
    root.highlight(line, 0, line.size(), 0, line.size(), caller, segments, placeholders);
    ASSERT_EQ(placeholders.size(), 1u);
    // Offset 3 and length 8 cover "{{name}}"; the label 5,4 is the span of the captured "name".
    EXPECT_EQ(Describe(*placeholders[0]), QStringLiteral("3,8,4,#0000FF LABEL 5,4"));
    EXPECT_EQ(Describe(segments)[2], QStringLiteral("3,8,4,#0000FF"));
}

TEST(HighlightContext, KeywordsListedDepthFirst)
{
    HighlightContext c(false, true);
    c.addKeyword(QStringLiteral("b"));
    c.addKeyword(QStringLiteral("a"));
    auto sub = std::make_shared<HighlightContext>(false, true);
    sub->addKeyword(QStringLiteral("c"));
    c.addSubContext(sub);
    QStringList words;
    c.ListKeywords(words);
    // The context's own keywords come first in the order added, then those of its subcontexts.
    EXPECT_EQ(words, (QStringList { "b", "a", "c" }));
}

TEST(HighlightContext, KeywordsMatchWholeWordsOnly)
{
    HighlightContext c(false, true);
    auto words = std::make_shared<HighlightContext>(false, true);
    words->addKeyword(QStringLiteral("TODO"));
    words->addKeyword(QStringLiteral("a.c"));
    words->HighlightColor = 0xFF0000;
    c.addSubContext(words);
    const QStringList got = run(c, QStringLiteral("TODOS todo abc"));
    EXPECT_EQ(
        got, (QStringList { "0,5,0,#000000", "5,1,1,#000000", "6,4,0,#FF0000", "10,1,1,#000000", "11,3,0,#FF0000" }));
}

TEST(HighlightContext, OffsetsCountCharactersNotUnits)
{
    HighlightContext c(false, true);
    c.addSubContext(entry(QStringLiteral("x"), 0xFF0000));
    const QStringList got = run(c, QStringLiteral("\U0001F600 x"));
    // The emoji is two UTF-16 units but one character, so the space is at 1 and x at 2.
    EXPECT_EQ(got, (QStringList { "0,1,0,#000000", "1,1,1,#000000", "2,1,0,#FF0000" }));
}
