#include "FakeEditorControl.h"

#include "editor/BuiltInHtmlDefinition.h"
#include "editor/MessageQueue.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
class Highlighter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageRouter::ResetForTesting();
        auto def = std::make_shared<HighlightDefinition>();
        ASSERT_TRUE(def->loadFromXml(BuiltInHtmlDefinition()));
        html = def;
    }
    void TearDown() override { MessageRouter::ResetForTesting(); }

    // A control with n lines of plain text, highlighted once, nothing queued
    // and nothing on screen pending.
    std::unique_ptr<FakeEditorControl> make(int n, std::shared_ptr<HighlightDefinition> def)
    {
        auto c = std::make_unique<FakeEditorControl>(def);
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("<p>line %1</p>").arg(i) + (i + 1 < n ? QStringLiteral("\r") : QString());
        c->setText(text);
        c->drain();
        c->visible.CurrentIndex(); // the new range hands out line 0 once
        c->highlightedLines.clear();
        c->invalidated.clear();
        deliverPosted();
        c->completed = 0;
        return c;
    }
    static void deliverPosted()
    {
        if (auto* q = MessageRouter::SharedQueue())
            while (q->waiting() > 0)
                q->Event_Action();
    }
    std::shared_ptr<HighlightDefinition> html;
};
} // namespace

TEST_F(Highlighter, EmptyQueueOnlyReportsCompletion)
{
    auto c = make(3, html);
    c->Highlight();
    c->drain();
    EXPECT_TRUE(c->highlightedLines.empty());
    EXPECT_EQ(c->completed, 0); // posted: not before the queue's tick
    deliverPosted();
    EXPECT_EQ(c->completed, 1);
}

TEST_F(Highlighter, RangeLinesInOrderAndScreenLinesFirst)
{
    auto c = make(120, html);
    c->modifiedLines.AddRange(std::make_shared<ModifiedLineRange>(5, 3));
    c->Highlight();
    c->drain();
    EXPECT_EQ(c->highlightedLines, (std::vector<LineIndex> { 5, 6, 7 }));

    c->highlightedLines.clear();
    c->visible = ModifiedLineRange(0, 40);
    c->modifiedLines.AddRange(std::make_shared<ModifiedLineRange>(100, 1));
    c->Highlight();
    c->drain();
    std::vector<LineIndex> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back(i);
    expected.push_back(-2);
    expected.push_back(100);
    EXPECT_EQ(c->highlightedLines, expected);

    // A line both on screen and in the range is highlighted once.
    c->highlightedLines.clear();
    c->visible = ModifiedLineRange(10, 2);
    c->modifiedLines.AddRange(std::make_shared<ModifiedLineRange>(10, 3));
    c->Highlight();
    c->drain();
    EXPECT_EQ(c->highlightedLines, (std::vector<LineIndex> { 10, 11, -2, 12 }));
}

TEST_F(Highlighter, AnOpenedCommentFlowsIntoTheLinesBelow)
{
    auto c = make(15, html);
    const auto line = [&](int i) { return c->lines.getLine(i); };
    const auto comment = html->Contexts()[0];
    // The closer on line 9.
    c->Insert(line(9)->offset(), QStringLiteral("-->"));
    c->drain();
    c->highlightedLines.clear();
    c->invalidated.clear();

    // The opener typed on line 5.
    c->Insert(line(5)->offset() + 3, QStringLiteral("<!--"));
    c->drain();
    EXPECT_EQ(c->highlightedLines, (std::vector<LineIndex> { 5, 6, 7, 8, 9, 10 }));
    EXPECT_TRUE(c->invalidated.contains(10)); // queued as a range of its own after the closer
    for (int i = 5; i <= 8; ++i)
        EXPECT_EQ(line(i)->Context, comment) << i;
    EXPECT_EQ(line(9)->Context, nullptr);
    EXPECT_EQ(line(7)->words.front().textColor(), 0x236E25u);

    // Deleting the opener: the lines that ended in the comment are coloured again.
    c->highlightedLines.clear();
    c->Remove(line(5)->offset() + 3, 4, false);
    c->drain();
    EXPECT_EQ(c->highlightedLines, (std::vector<LineIndex> { 5, 6, 7, 8, 9 }));
    for (int i = 5; i <= 9; ++i)
        EXPECT_EQ(line(i)->Context, nullptr) << i;
    EXPECT_EQ(line(7)->words.front().textColor(), 0x881280u);
}

TEST_F(Highlighter, AnUnclosedCommentReachesTheEnd)
{
    auto c = make(30, html);
    c->Insert(c->lines.getLine(20)->offset(), QStringLiteral("<!--"));
    c->drain();
    // Lines 19 (rebuilt with the edited line, which follows its lone CR) to
    // 29, the end of the text; nothing is left queued.
    EXPECT_EQ(c->highlightedLines.front(), 19);
    EXPECT_EQ(c->highlightedLines.size(), 11u);
    EXPECT_EQ(c->lines.getLine(29)->Context, html->Contexts()[0]);
    EXPECT_EQ(c->modifiedLines.RangeCount(), 0);
}

TEST_F(Highlighter, KillStopsAtOnceWithoutCompletion)
{
    auto c = make(50, html);
    c->modifiedLines.AddRange(std::make_shared<ModifiedLineRange>(0, 50));
    c->Highlight();
    for (int i = 0; i < 10; ++i)
        c->highlighter().runStep();
    c->highlighter().Kill();
    EXPECT_FALSE(c->highlighter().IsRunning());
    EXPECT_LT(c->highlightedLines.size(), 50u);
    deliverPosted();
    EXPECT_EQ(c->completed, 0);
    // Started again, a new run finishes and reports.
    c->modifiedLines.AddRange(std::make_shared<ModifiedLineRange>(0, 1));
    c->Highlight();
    c->drain();
    deliverPosted();
    EXPECT_EQ(c->completed, 1);
}

TEST_F(Highlighter, FoldsAreRepairedWhenTheirMarksMove)
{
    auto c = make(10, html);
    c->setText(QStringLiteral("<div>\ra\rb\r</div>\rc"));
    c->drain();
    auto start = c->lines.getLine(0);
    ASSERT_TRUE(start->isBlockStart);
    c->lines.toggleLineFolding(0);
    ASSERT_FALSE(c->lines.getLine(3)->visible);

    // The fold's end line shows again (edited elsewhere): highlighting the
    // start line unfolds the block.
    c->lines.getLine(3)->visible = true;
    c->highlighter().HighlightLine(0, nullptr);
    EXPECT_FALSE(start->folded);
    EXPECT_TRUE(c->lines.getLine(1)->visible);

    // Folding off: nothing is toggled.
    c->lines.toggleLineFolding(0);
    c->lines.getLine(3)->visible = true;
    c->foldings = false;
    c->highlighter().HighlightLine(0, nullptr);
    EXPECT_TRUE(start->folded);
}

TEST_F(Highlighter, WithoutADefinitionLinesAreSplitIntoWords)
{
    auto c = make(3, nullptr);
    const auto line = c->lines.getLine(1);
    ASSERT_FALSE(line->words.empty());
    EXPECT_EQ(line->words[0].length(), 7); // "<p>line"
    EXPECT_EQ(line->Context, nullptr);
}

namespace
{

// A minified page on one line: tags, strings, entities and comments, with a
// comment left open at its end.
QString LongLine(qsizetype size)
{
    QString s;
    for (int i = 0; s.size() < size; ++i)
        s += QStringLiteral("<div class=\"c%1\"><a href='/p/%1'>Item %1</a> &amp; <!-- note %1 --> text</div>").arg(i);
    return s + QStringLiteral("<!-- open");
}

// The segments of line i of text highlighted line by line at once.
struct Expected {
    SegmentList words;
    std::shared_ptr<HighlightContext> end;
};
Expected HighlightedAtOnce(HighlightDefinition& def, const QString& text, LineIndex i)
{
    GapBuffer store;
    LineManager table(store, 4);
    store.setText(text);
    table.setText(store.Length());
    std::shared_ptr<HighlightContext> context;
    for (LineIndex k = 0; k <= i; ++k)
        context = table.getLine(k)->Highlight(&def, store, context, 0);
    return { table.getLine(i)->words, context };
}

bool SameSegments(const SegmentList& a, const SegmentList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].offset() != b[k].offset() || a[k].length() != b[k].length() || a[k].Type != b[k].Type
            || a[k].textColor() != b[k].textColor() || a[k].backgroundColor() != b[k].backgroundColor())
            return false;
    }
    return true;
}

} // namespace

TEST_F(Highlighter, ALongLineIsHighlightedInPartsWithTheSameResult)
{
    auto c = make(3, html);
    const QString text = QStringLiteral("<p>a</p>\r") + LongLine(200000) + QStringLiteral("\r<b>x</b>");
    const Expected expected = HighlightedAtOnce(*html, text, 1);
    c->setText(text);
    const auto longLine = c->lines.getLine(1);
    // Each step does a part: the line keeps its old state (here: none)
    // until the last part, and other lines may be highlighted in between.
    int steps = 0;
    while (c->highlighter().IsRunning() && !longLine->highlighted && steps < 1000) {
        c->highlighter().runStep();
        if (++steps % 3 == 0)
            c->highlighter().HighlightLine(0, nullptr);
    }
    EXPECT_GE(steps, 200000 / LineHighlighter::kPartLength);
    EXPECT_TRUE(longLine->highlighted);
    EXPECT_TRUE(SameSegments(longLine->words, expected.words));
    EXPECT_EQ(longLine->Context, expected.end);
    EXPECT_EQ(longLine->Context, html->Contexts()[0]); // the comment left open
    c->drain();
    EXPECT_EQ(c->lines.getLine(2)->Context, html->Contexts()[0]);
}

TEST_F(Highlighter, AnEditOfALongLineHalfDoneStartsItAfresh)
{
    auto c = make(3, html);
    c->setText(QStringLiteral("<p>a</p>\r") + LongLine(120000) + QStringLiteral("\r<b>x</b>"));
    for (int i = 0; i < 5; ++i)
        c->highlighter().runStep();
    ASSERT_FALSE(c->lines.getLine(1)->highlighted);
    // Typed into the line while its parts are under way: the result of the
    // old text is never applied, and the new text ends highlighted.
    c->Insert(c->lines.getLine(1)->offset() + 10, QStringLiteral("<!--"));
    c->drain();
    const Expected expected = HighlightedAtOnce(*html, c->text(), 1);
    EXPECT_TRUE(SameSegments(c->lines.getLine(1)->words, expected.words));
    EXPECT_EQ(c->lines.getLine(1)->Context, expected.end);
}
