/*
 * Checks the Indentation helpers: the leading whitespace of a line, indentation adjusted by tab
 * steps, and, with the built-in HTML definition, the indent step after a line and whether the line
 * closes a block.
 */
#include "editor/BuiltInHtmlDefinition.h"
#include "editor/HighlightDefinition.h"
#include "editor/Indentation.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

TEST(Indentation, LeadingWhiteSpaceStopsAtTextAndLineBreak)
{
    EXPECT_EQ(Indentation::Leading(u"\t<div>\r"), QStringLiteral("\t"));
    EXPECT_EQ(Indentation::Leading(u"    x"), QStringLiteral("    "));
    // Spaces before a line break are kept; the break itself is not.
    EXPECT_EQ(Indentation::Leading(u"  \r\n"), QStringLiteral("  "));
    EXPECT_EQ(Indentation::Leading(u"x  "), QString());
    EXPECT_EQ(Indentation::Leading(u""), QString());
}

TEST(Indentation, AdjustedAddsTabsOrCutsCharacters)
{
    EXPECT_EQ(Indentation::Adjusted(QStringLiteral("\t"), 1), QStringLiteral("\t\t"));
    // A negative step removes characters whatever they are; cutting more than there is gives an
    // empty string.
    EXPECT_EQ(Indentation::Adjusted(QStringLiteral("    "), -1), QStringLiteral("   "));
    EXPECT_EQ(Indentation::Adjusted(QStringLiteral(" "), -3), QString());
    EXPECT_EQ(Indentation::Adjusted(QStringLiteral("  "), 0), QStringLiteral("  "));
    EXPECT_EQ(Indentation::Tabs(3), QStringLiteral("\t\t\t"));
    // A negative count gives no tabs.
    EXPECT_EQ(Indentation::Tabs(-1), QString());
}

TEST(Indentation, HtmlBlocksOpenAndCloseByTheLinesOwnText)
{
    HighlightDefinition html;
    ASSERT_TRUE(html.loadFromXml(BuiltInHtmlDefinition()));
    struct Case {
        const char16_t* text;
        int step;
        bool closes;
    } cases[] = {
        { u"\t<div class=\"a\">\r", 1, false },
        { u"<ul>", 1, false },
        { u"<li>a</li>\r", 0, false }, // opens and closes: the level stays
        { u"</td><td>", 0, false },
        { u"\t</div><div>", 1, true }, // closes one and opens the next
        { u"\t\t</div>\r", 0, true },
        { u"<p>text</p>", 0, false },
        { u"<!-- a comment that goes on", 1, false },
        { u"   -->", 0, true },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Step is 1 when the line leaves a block open, as "</div><div>" does after closing one,
        // and 0 when opens and closes balance, as in "<li>a</li>".
        EXPECT_EQ(Indentation::StepAfter(html, text), c.step) << text.toStdString();
        EXPECT_EQ(Indentation::ClosesBlock(html, text), c.closes) << text.toStdString();
    }
}

} // namespace
