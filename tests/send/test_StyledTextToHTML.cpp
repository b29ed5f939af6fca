/*
 * Checks how styled text runs become an HTML style sheet and body, and how a later pass turns the
 * bracketed link and image tags in that body into HTML elements. Runs of equal style share one
 * span class, numbered in order of first use, while blank runs join the preceding span and create
 * no class. Tag parsing accepts http, https and mailto links, refuses javascript and file URLs,
 * percent-encodes spaces and derives content IDs for local images from the file name. The last
 * tests check that a tag split across runs is merged into one run before conversion, and that runs
 * are read back from a QTextDocument.
 */
#include "SendTestSupport.h"
#include "send/StyledLinksAndImages.h"
#include "send/modStyledTextToHTML.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

using namespace qv;
using namespace qv::modStyledTextToHTML;

namespace
{

// Builds a run with defaults of black, regular, Helvetica at size 12, so each case names only what
// it varies.
StyledRun R(
    const QString& text, uint32_t color = 0, bool bold = false, const QString& font = "Helvetica", float size = 12)
{
    StyledRun r;
    r.Text = text;
    r.Font = font;
    r.Size = size;
    r.TextColor = color;
    r.Bold = bold;
    return r;
}

TEST(StyledTextToHTML, ClassesSpansAndBody)
{
    StyledText t;
    t.Runs = { R("Hello", 0xFF0000, true), R(" world") };
    // Each distinct style takes the next class number: the red bold run becomes text0, and the
    // black default becomes text1 with no font-weight entry.
    const StyledHTML h = StyledTextToHTML(t);
    EXPECT_EQ(h.StyleSheet,
        "    span.text0{font-family: \"Helvetica\";font-size: 12px;color: #FF0000;font-weight: bold;}\n"
        "    span.text1{font-family: \"Helvetica\";font-size: 12px;color: #000000;}");
    EXPECT_EQ(h.Body, "<span class='text0'>Hello</span><span class='text1'> world</span>");
}

TEST(StyledTextToHTML, EdgeCases)
{
    // Each case pins one rule. Blank runs of spaces, tabs or newlines create no class and join the
    // preceding span, which keeps its style even when the next run matches it. A repeated style
    // reuses its class, including a font name that differs only in case. HTML specials are
    // escaped, CR LF becomes <br> plus a newline, and the inert bracket is written as &#91;.
    const struct {
        const char* what;
        std::vector<StyledRun> runs;
        QString sheetLines; // the number of style-sheet lines, as text
        QString body;
    } cases[] = {
        { "empty", {}, "0", "" },
        { "all blank", { R(" \n", 0xFF), R("\t", 0xFF00) }, "0", " <br>\n\t" },
        { "blank between styles goes into the first span", { R("a", 1), R("  ", 2), R("b", 3) }, "2",
            "<span class='text0'>a  </span><span class='text1'>b</span>" },
        { "blank of another style does not move the reference", { R("a", 1), R(" ", 2), R("b", 1) }, "1",
            "<span class='text0'>a b</span>" },
        { "a style met again reuses its class", { R("a", 1), R("b", 2), R("c", 1) }, "2",
            "<span class='text0'>a</span><span class='text1'>b</span><span class='text0'>c</span>" },
        { "font names differing in case give one class",
            { R("a", 1, false, "Arial"), R("b", 2), R("c", 1, false, "ARIAL") }, "2",
            "<span class='text0'>a</span><span class='text1'>b</span><span class='text0'>c</span>" },
        { "escaping and line breaks", { R("<b>&\"x\"\r\ny[\t]") }, "1",
            "<span class='text0'>&lt;b&gt;&amp;&quot;x&quot;<br>\ny[\t]</span>" },
        { "an inert bracket is a character reference", { R(QString(QChar(kInertBracket)) + "X") }, "1",
            "<span class='text0'>&#91;X</span>" },
    };
    for (const auto& c : cases) {
        StyledText t;
        t.Runs = c.runs;
        const StyledHTML h = StyledTextToHTML(t);
        // An empty sheet counts as 0 lines, otherwise the newlines plus one, since each class
        // takes one line.
        EXPECT_EQ(QString::number(h.StyleSheet.isEmpty() ? 0 : h.StyleSheet.count(u'\n') + 1), c.sheetLines) << c.what;
        EXPECT_EQ(h.Body, c.body) << c.what;
    }
}

TEST(StyledTextToHTML, StyleStrings)
{
    // The font name loses its double quote, angle brackets and braces, so it can neither end the
    // quoted value nor close the style element; 10.5 keeps its fraction, and the properties come
    // in the order weight, decoration, style.
    StyledRun r = R("x", 0x0A00FF, true, "Bad\"Font</style>{}", 10.5f);
    r.Italic = true;
    r.Underline = true;
    StyledText t;
    t.Runs = { r };
    EXPECT_EQ(StyledTextToHTML(t).StyleSheet,
        "    span.text0{font-family: \"BadFont/style\";font-size: 10.5px;color: #0A00FF;font-weight: bold;"
        "text-decoration: underline;font-style: italic;}");
    EXPECT_EQ(ColorToHex(0), "000000");
    EXPECT_EQ(ColorToHex(0xFF0000), "FF0000");
    // PadHex left-pads a single hex digit to two.
    EXPECT_EQ(PadHex("A"), "0A");
    EXPECT_EQ(PadHex("AB"), "AB");
    // The top byte is ignored, so 0x01123456 matches 0x123456.
    EXPECT_TRUE(SameColor(0x01123456, 0x123456));
}

// A refused link keeps only its text and a refused image vanishes. An empty text or a missing url
// drops the whole tag, and spaces in URLs become %20, so an injected attribute stays inside href.
// An unclosed tag is left as typed. Link text stops at its first closing parenthesis, and the rest
// up to the bracket is discarded. &#91; and lower-case tag names are not parsed.
TEST(StyledLinksAndImages, TagsBecomeSafeElements)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { "[HYPERLINK url=(http://a.test/?x=1&amp;y=2) text=(Click)]",
            "<a href=\"http://a.test/?x=1&amp;y=2\">Click</a>" },
        { "[HYPERLINK url=(https://a.test/my page) text=(T)]", "<a href=\"https://a.test/my%20page\">T</a>" },
        { "[HYPERLINK url=(mailto:a@b.test) text=(Mail)]", "<a href=\"mailto:a@b.test\">Mail</a>" },
        { "[HYPERLINK url=(javascript:alert(1)) text=(Bad)]", "Bad" },
        { "a[HYPERLINK url=(http://a.test) text=()]b", "ab" },
        { "a[HYPERLINK text=(x)]b", "ab" },
        { "[HYPERLINK url=(http://a.test&quot; onclick=&quot;x) text=(T)]",
            "<a href=\"http://a.test&quot;%20onclick=&quot;x\">T</a>" },
        { "[LOCALIMAGE name=(My Photo.jpg) description=(A &quot;pic&quot;)]",
            "<img src=\"cid:MyPhoto.jpg@quillvane.invalid\" alt=\"A &quot;pic&quot;\">" },
        { "[LOCALIMAGE name=() description=(x)]", "" },
        { "[REMOTEIMAGE name=(http://i.test/a b.png) description=()]",
            "<img src=\"http://i.test/a%20b.png\" alt=\"\">" },
        { "[REMOTEIMAGE name=(file:///etc/passwd) description=(x)]", "" },
        { "[HYPERLINK url=(http://a.test) text=(1)] and [HYPERLINK url=(http://b.test) text=(2)]",
            "<a href=\"http://a.test\">1</a> and <a href=\"http://b.test\">2</a>" },
        { "[HYPERLINK url=(http://a.test) text=(no close", "[HYPERLINK url=(http://a.test) text=(no close" },
        { "[HYPERLINK url=(http://a.test) text=(x [REMOTEIMAGE name=(http://i.test/p.png) description=(d)]",
            "<a href=\"http://a.test\">x [REMOTEIMAGE name=(http://i.test/p.png</a>" },
        { "&#91;HYPERLINK url=(http://evil.test) text=(x)]", "&#91;HYPERLINK url=(http://evil.test) text=(x)]" },
        { "[hyperlink url=(http://a.test) text=(x)]", "[hyperlink url=(http://a.test) text=(x)]" },
    };
    for (const auto& c : cases) {
        QString body = c.in;
        // Rewrites body in place.
        ParseWYSIWYGLinksAndImages(body);
        EXPECT_EQ(body, c.out) << c.in.toStdString();
    }
    // A msg-id made from the name; names that lose characters keep a hash
    // of the whole name, so that they stay apart.
    const struct {
        QString name;
        QString id;
    } ids[] = {
        { QStringLiteral("My Photo.jpg"), QStringLiteral("MyPhoto.jpg@quillvane.invalid") },
        { QStringLiteral("a\r\nX-Evil: <1>.png"), QStringLiteral("aX-Evil1.png.e76db5a4@quillvane.invalid") },
        { QStringLiteral("\u00e9\u00e9"), QStringLiteral("attachment.81e28dd5@quillvane.invalid") },
        { QStringLiteral("\u65e5\u672c\u8a9e\u30d5\u30a1\u30a4\u30eb.txt"),
            QStringLiteral("txt.baf556e6@quillvane.invalid") },
        { QStringLiteral("\u4e2d\u6587\u30d5\u30a1\u30a4\u30eb.txt"),
            QStringLiteral("txt.aa9af399@quillvane.invalid") },
        { QStringLiteral("..a..b.."), QStringLiteral("a.b@quillvane.invalid") },
    };
    // The hash suffixes are pinned exactly. A name with no usable characters becomes attachment.
    // The two non-ASCII .txt names both reduce to txt but keep different hashes. Runs of dots
    // collapse and are trimmed, so ..a..b.. gives a.b.
    for (const auto& c : ids)
        EXPECT_EQ(ContentIDForFileName(c.name), c.id) << c.name.toStdString();
}

TEST(StyledLinksAndImages, UnifyGivesEachTagOneStyle)
{
    StyledText t;
    // One tag is split over three runs of different colour; after unifying, the whole tag sits in
    // the first run's style, and the closing bracket has left the third run, which keeps colour 3.
    t.Runs = { R("see [HYPER", 1), R("LINK url=(http://a.test) text=(x)", 2), R("] end", 3) };
    UnifyWYSIWYGLinksAndImagesStyles(t);
    ASSERT_EQ(t.Runs.size(), 2u);
    EXPECT_EQ(t.Runs[0].Text, "see [HYPERLINK url=(http://a.test) text=(x)]");
    EXPECT_EQ(t.Runs[1].Text, " end");
    EXPECT_EQ(t.Runs[1].TextColor, 3u);
    // Because the tag now sits in one span, the parser, run afterwards on the HTML body, sees it
    // whole and puts the link inside text0.
    const StyledHTML h = StyledTextToHTML(t);
    QString body = h.Body;
    ParseWYSIWYGLinksAndImages(body);
    EXPECT_EQ(body, "<span class='text0'>see <a href=\"http://a.test\">x</a></span><span class='text1'> end</span>");
}

TEST(StyledText, FromTextDocumentKeepsRunsAndParagraphs)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name };
    std::unique_ptr<QGuiApplication> app;
    // QTextDocument needs a QGuiApplication; one is made only if none exists, since Qt allows a
    // single application object per process.
    if (!QGuiApplication::instance())
        app = std::make_unique<QGuiApplication>(argc, argv);
    QTextDocument doc;
    QTextCursor cur(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({ QStringLiteral("Arial") });
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(0xFF, 0, 0));
    cur.insertText(QStringLiteral("Hello "), plain);
    cur.insertText(QStringLiteral("world"), bold);
    // insertBlock starts a second paragraph, which PlainText joins with a newline.
    cur.insertBlock();
    cur.insertText(QStringLiteral("line two"), plain);
    const StyledText t = StyledText::FromTextDocument(doc);
    EXPECT_EQ(t.PlainText(), "Hello world\nline two");
    // At least three runs are expected, the plain piece, the bold red piece and the second
    // paragraph; only the first two are checked in detail.
    ASSERT_GE(t.Runs.size(), 3u);
    EXPECT_EQ(t.Runs[0].Text, "Hello ");
    EXPECT_EQ(t.Runs[0].Font, "Arial");
    EXPECT_EQ(t.Runs[0].Size, 12.0f);
    EXPECT_TRUE(t.Runs[1].Bold);
    EXPECT_EQ(t.Runs[1].TextColor, 0xFF0000u);
}

} // namespace
