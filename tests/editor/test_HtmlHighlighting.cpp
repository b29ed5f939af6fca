#include "HighlightTestSupport.h"

#include "../support/TestSupport.h"
#include "editor/BuiltInHtmlDefinition.h"
#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineManager.h"
#include "editor/MessageRouter.h"
#include "editor/TextLine.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

class HtmlHighlighting : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(html.loadFromXml(BuiltInHtmlDefinition())); }

    // Highlights every line of text in order, as the highlighter does.
    void highlightAll(const QString& text)
    {
        store.setText(text);
        table.setText(store.Length());
        std::shared_ptr<HighlightContext> context;
        for (LineIndex i = 0; i < table.Count(); ++i)
            context = table.getLine(i)->Highlight(&html, store, context, 0);
    }

    // The colour of every character of line i: text colour, "/" background.
    QString colourAt(LineIndex i, int offset)
    {
        for (const auto& s : table.getLine(i)->words) {
            if (offset >= s.offset() && offset < s.EndOffset())
                return Describe(s).section(QLatin1Char(','), 3);
        }
        return QStringLiteral("none");
    }

    HighlightDefinition html;
    GapBuffer store;
    LineManager table { store, 4 };
};

QString goldenDir() { return qEnvironmentVariable("QV_TEST_SOURCE_DIR") + QStringLiteral("/tests/editor/golden/"); }

} // namespace

// The colours of the built-in definition, token by token.
TEST_F(HtmlHighlighting, TokensTakeTheirContextsColours)
{
    struct Case {
        const char* line;
        const char* token;
        const char* colour;
    } cases[] = {
        { "<!-- note -->", "note", "#236E25" },
        { "<!-- TODO later -->", "TODO", "#FF0000/#FFFF00" },
        { "<!-- todo later -->", "todo", "#FF0000/#FFFF00" },
        { "<a href=\"x.html\">", "<a", "#881280" },
        { "<a href=\"x.html\">", "href", "#994500" },
        { "<a href=\"x.html\">", "\"x.html\"", "#1A1AA6" },
        { "<a title='it'>", "'it'", "#1A1AA6" },
        { "a &amp; b", "&amp;", "#881280/#FFFF00" },
        { "a &amp; b", "a", "#000000" },
        { "<![CDATA[ x < y ]]>", "x", "#FF0000" },
        { "<!DOCTYPE html>", "DOCTYPE", "#236E25" },
        { "<?php echo 1; ?>", "echo", "#236E25" },
        { "plain text", "text", "#000000" },
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        highlightAll(line);
        const int at = line.indexOf(QString::fromUtf8(c.token));
        ASSERT_GE(at, 0);
        for (int k = 0; k < static_cast<int>(QString::fromUtf8(c.token).size()); ++k)
            EXPECT_EQ(colourAt(0, at + k), QString::fromUtf8(c.colour)) << c.line << " at " << at + k;
    }
}

TEST_F(HtmlHighlighting, CommentsAndCdataCarryAcrossLines)
{
    highlightAll(QStringLiteral("x <!-- open\rstill TODO\rdone --> <b>\r<![CDATA[ a\rb ]]> c"));
    EXPECT_EQ(table.getLine(0)->Context, html.Contexts()[0]);
    EXPECT_EQ(colourAt(1, 0), QStringLiteral("#236E25"));
    EXPECT_EQ(colourAt(1, 6), QStringLiteral("#FF0000/#FFFF00"));
    EXPECT_EQ(colourAt(2, 0), QStringLiteral("#236E25"));
    EXPECT_EQ(colourAt(2, 9), QStringLiteral("#881280"));
    EXPECT_EQ(table.getLine(2)->Context, nullptr);
    EXPECT_EQ(table.getLine(3)->Context, html.Contexts()[1]);
    EXPECT_EQ(colourAt(4, 0), QStringLiteral("#FF0000"));
    EXPECT_EQ(colourAt(4, 6), QStringLiteral("#000000"));
}

TEST_F(HtmlHighlighting, BlockStartsAndEnds)
{
    struct Case {
        const char* line;
        bool start;
        bool end;
    } cases[] = {
        { "<div class=\"a\">", true, false },
        { "</DIV>", false, true },
        { "<TABLE>", true, false },
        { "<p>x</p>", false, false },
        { "<!-- open", true, false },
        { "<!-- closed -->", false, false },
        { "  more -->", false, true },
        { "<?php if ($a): ?>", true, false },
        { "<?php endif; ?>", false, true },
        { "{{if x}}", true, false },
        { "{{/if}}", false, true },
        { "function f() {", true, false },
        { "}", false, true },
        { "</div><div>", true, true },
        { "<li>a</li>", false, false }, // a block of its own
        { "<tr><td>x</td></tr>", false, false },
        { "<ul><li>a</li>", true, false },
        { "</li></ul>", false, true },
    };
    for (const auto& c : cases) {
        highlightAll(QString::fromUtf8(c.line));
        EXPECT_EQ(table.getLine(0)->isBlockStart, c.start) << c.line;
        EXPECT_EQ(table.getLine(0)->isBlockEnd, c.end) << c.line;
    }
}

TEST_F(HtmlHighlighting, LongMinifiedLineHighlightsInOnePass)
{
    QString line;
    for (int i = 0; i < 4000; ++i)
        line += QStringLiteral("<a href=\"p%1\" class='c'>x &amp; y</a>").arg(i);
    highlightAll(line);
    const auto& words = table.getLine(0)->words;
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.back().EndOffset(), line.size());
    for (size_t i = 1; i < words.size(); ++i)
        ASSERT_EQ(words[i].offset(), words[i - 1].EndOffset());
}

// A long line of "<" with no ">" after them (half a minified page pasted):
// once the last ">" is behind, no tag can start any more, so the search
// reads the line once instead of once per "<" (time in the square of the
// line). The colours are those of the full search: the tags before the last
// ">" as tags, the entities after it as entities, the rest as text.
TEST_F(HtmlHighlighting, OpeningBracketsWithoutACloseAreTextAndReadOnce)
{
    QString tail;
    for (int i = 0; i < 100000; ++i)
        tail += QStringLiteral("<a ");
    const QString line = QStringLiteral("<b>x</b> &amp; ") + tail + QStringLiteral("&lt; <!- end");
    highlightAll(line);
    EXPECT_EQ(colourAt(0, 0), QStringLiteral("#881280"));
    EXPECT_EQ(colourAt(0, 4), QStringLiteral("#881280"));
    EXPECT_EQ(colourAt(0, 9), QStringLiteral("#881280/#FFFF00"));
    const int tailAt = line.indexOf(QLatin1Char('<'), 9);
    for (const int k : { 0, 1, 2, 150000, 299999 })
        EXPECT_EQ(colourAt(0, tailAt + k), QStringLiteral("#000000")) << k;
    EXPECT_EQ(colourAt(0, line.indexOf(QStringLiteral("&lt;"))), QStringLiteral("#881280/#FFFF00"));
    // "<!" opens a declaration that runs to the end of the line.
    EXPECT_EQ(colourAt(0, line.size() - 1), QStringLiteral("#236E25"));
    const auto& words = table.getLine(0)->words;
    for (size_t i = 1; i < words.size(); ++i)
        ASSERT_EQ(words[i].offset(), words[i - 1].EndOffset());
    EXPECT_EQ(words.back().EndOffset(), line.size());

    // A tag still reaches over "<" when a ">" follows somewhere.
    highlightAll(QStringLiteral("<a title=x<y>z"));
    EXPECT_EQ(colourAt(0, 11), QStringLiteral("#881280"));
    EXPECT_EQ(colourAt(0, 13), QStringLiteral("#000000"));
}

// A long line that makes the block markers backtrack is looked at only up
// to a limit, so it cannot freeze the editor; the result is "no marker".
TEST_F(HtmlHighlighting, BacktrackingMarkersAreBounded)
{
    QString line = QStringLiteral("<?php ");
    for (int i = 0; i < 50000; ++i)
        line += QStringLiteral("if <!-- ");
    highlightAll(line);
    EXPECT_TRUE(table.getLine(0)->isBlockStart); // "<!--" not closed within the limit
    EXPECT_FALSE(table.getLine(0)->isBlockEnd);
}

// Golden file: the highlighting of a sample page, one line of output per
// line of text. tests/editor/golden/regenerate.sh rewrites it on purpose.
TEST_F(HtmlHighlighting, GoldenSample)
{
    const QString input = goldenDir() + QStringLiteral("html_sample.html");
    const QString expectedPath = goldenDir() + QStringLiteral("html_sample.expected");
    const QString text = QString::fromUtf8(ReadAll(input));
    ASSERT_FALSE(text.isEmpty()) << input.toStdString();
    highlightAll(text);
    QString out;
    for (LineIndex i = 0; i < table.Count(); ++i) {
        const auto line = table.getLine(i);
        const QString lineText = store.getText(line->offset(), line->length());
        out += QStringLiteral("%1%2%3 ").arg(i + 1).arg(line->isBlockStart ? "+" : "").arg(line->isBlockEnd ? "-" : "");
        out += line->Context ? line->Context->Name : QStringLiteral(".");
        out += QLatin1Char('\n');
        const std::u32string chars = lineText.toStdU32String();
        for (const auto& s : line->words) {
            const QString piece = QString::fromStdU32String(
                chars.substr(static_cast<size_t>(s.offset()), static_cast<size_t>(s.length())));
            QString shown = piece;
            shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                .replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                .replace(QLatin1Char('\t'), QStringLiteral("\\t"));
            out += QStringLiteral("  %1 [%2]\n").arg(Describe(s), shown);
        }
    }
    if (qEnvironmentVariableIsSet("QV_REGENERATE_GOLDEN")) {
        WriteAll(expectedPath, out.toUtf8());
        GTEST_SKIP() << "regenerated " << expectedPath.toStdString();
    }
    const QString expected = QString::fromUtf8(ReadAll(expectedPath));
    ASSERT_FALSE(expected.isEmpty()) << "missing " << expectedPath.toStdString() << ": run golden/regenerate.sh";
    const QStringList got = out.split(QLatin1Char('\n'));
    const QStringList want = expected.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "first difference at output line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
}
