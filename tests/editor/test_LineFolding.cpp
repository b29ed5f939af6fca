/*
 * Checks line folding in the line table of an Editor: folding and unfolding from either end of a
 * block, nested folds, clearing of unmatched marks, searches for matching starts and ends, and the
 * mapping between screen rows and lines. Edits and a long random run must leave no hidden line
 * without a fold that can show it. Block marks are set by hand after loading, and a receiver
 * subscribed through MessageRouter counts the messages the table sends.
 */
#include "EditorTestSupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
class Folding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before subscribing and again in TearDown, so each test's subscription is set up
        // afresh.
        MessageRouter::ResetForTesting();
        MessageRouter::Subscribe(&e.receiver, &e.table);
    }
    void TearDown() override { MessageRouter::ResetForTesting(); }

    // n lines; starts and ends marked as given.
    void make(int n, std::initializer_list<int> starts, std::initializer_list<int> ends)
    {
        QString text;
        // Lines are "L0" to "L<n-1>" joined by "\r" with no break after the last, so the table
        // holds n lines.
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("L%1").arg(i) + (i + 1 < n ? QStringLiteral("\r") : QString());
        e.load(text);
        for (int s : starts)
            e.table.getLine(s)->isBlockStart = true;
        for (int x : ends)
            e.table.getLine(x)->isBlockEnd = true;
    }
    std::vector<int> hidden()
    {
        std::vector<int> out;
        for (int i = 0; i < e.table.Count(); ++i)
            if (!e.table.getLine(i)->visible)
                out.push_back(i);
        return out;
    }
    Editor e;
};
} // namespace

TEST_F(Folding, FoldAndUnfoldOneBlockFromEitherEnd)
{
    make(8, { 2 }, { 5 });
    EXPECT_EQ(e.table.toggleLineFolding(0), -1);
    e.receiver.got.clear();
    EXPECT_EQ(e.table.toggleLineFolding(2), 2);
    EXPECT_EQ(hidden(), (std::vector<int> { 3, 4, 5 }));
    EXPECT_EQ(e.table.invisibleLines(), 3);
    EXPECT_EQ(e.receiver.count(1), 1);
    // Toggling from the end line acts on the same block and still returns its start, 2.
    EXPECT_EQ(e.table.toggleLineFolding(5), 2);
    EXPECT_TRUE(hidden().empty());
    EXPECT_EQ(e.table.invisibleLines(), 0);
    EXPECT_EQ(e.table.toggleLineFolding(5), 2);
    EXPECT_EQ(hidden(), (std::vector<int> { 3, 4, 5 }));
}

TEST_F(Folding, UnfoldingKeepsNestedFolds)
{
    make(10, { 0, 2 }, { 4, 9 });
    e.table.toggleLineFolding(2);
    e.table.toggleLineFolding(0);
    EXPECT_EQ(hidden(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    e.table.toggleLineFolding(0);
    // Unfolding 0 shows its body again except 3 and 4, which stay inside the still folded block at
    // 2.
    EXPECT_EQ(hidden(), (std::vector<int> { 3, 4 }));
}

TEST_F(Folding, UnmatchedMarksAreCleared)
{
    make(5, { 1, 3 }, {});
    // Start 1 has no matching end, so the toggle fails and its mark is removed; foldAll removes
    // the unmatched start at 3 the same way.
    EXPECT_EQ(e.table.toggleLineFolding(1), -1);
    EXPECT_FALSE(e.table.getLine(1)->isBlockStart);
    e.table.foldAll();
    EXPECT_FALSE(e.table.getLine(3)->isBlockStart);
    make(5, {}, { 2 });
    EXPECT_EQ(e.table.toggleLineFolding(2), -1);
    EXPECT_FALSE(e.table.getLine(2)->isBlockEnd);
}

TEST_F(Folding, BlockSearches)
{
    make(10, { 1, 3, 6 }, { 4, 6, 8 });
    EXPECT_EQ(e.table.nextBlockEndLine(1, false), 6); // 6 is both: ends the search at depth 0
    EXPECT_EQ(e.table.nextBlockEndLine(2, false), -1);
    EXPECT_EQ(e.table.nextBlockEndLine(2, true), 6);
    EXPECT_EQ(e.table.nextBlockEndLine(3, false), 4);
    EXPECT_EQ(e.table.previousBlockStartLine(8, false), 6);
    EXPECT_EQ(e.table.previousBlockStartLine(4, false), 3);
    // Going up from 5: end 4 opens a level, start 3 closes it, and start 1 is the answer.
    EXPECT_EQ(e.table.previousBlockStartLine(5, true), 1);
    EXPECT_EQ(e.table.nextBlockEndLine(42, true), -1);
    // A line that is both a start and an end toggles as a start.
    EXPECT_EQ(e.table.toggleLineFolding(6), 6);
    EXPECT_EQ(hidden(), (std::vector<int> { 7, 8 }));
}

TEST_F(Folding, RowsAndLines)
{
    make(5, { 1 }, { 3 });
    // With nothing hidden a row maps to the same line, even past the last line.
    EXPECT_EQ(e.table.getNumberOfLinesNeededToView(100), 100);
    e.table.toggleLineFolding(1); // hides 2 and 3
    const int rows[] = { 0, 1, 4, 4, 4 };
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(e.table.getNumberOfLinesNeededToView(r), rows[r]) << r;
    const int lineRows[] = { 0, 1, 1, 1, 2 };
    for (int l = 0; l < 5; ++l)
        EXPECT_EQ(e.table.getNumberOfVisibleLinesUpToLine(l), lineRows[l]) << l;
    EXPECT_EQ(e.table.nextVisibleLine(2), 4);
    EXPECT_EQ(e.table.previousVisibleLine(3), 1);
    EXPECT_EQ(e.table.previousVisibleLine(-1), -1);
}

TEST_F(Folding, NextVisibleFromAFoldAtTheEndGoesBack)
{
    make(5, { 2 }, { 4 });
    e.table.toggleLineFolding(2);
    // No visible line follows 3, so the search falls back to the folded start 2.
    EXPECT_EQ(e.table.nextVisibleLine(3), 2);
}

TEST_F(Folding, RevealAndUnfoldAll)
{
    make(10, { 0, 2 }, { 4, 9 });
    e.table.toggleLineFolding(2);
    e.table.toggleLineFolding(0);
    e.table.revealLine(3);
    EXPECT_TRUE(hidden().empty());
    e.receiver.got.clear();
    e.table.unfoldAll();
    // With nothing folded, unfoldAll sends nothing counted under 1; with one fold it sends one.
    EXPECT_EQ(e.receiver.count(1), 0);
    e.table.toggleLineFolding(2);
    e.receiver.got.clear();
    e.table.unfoldAll();
    EXPECT_EQ(e.receiver.count(1), 1);
    // revealLine on a visible folded start unfolds it.
    e.table.toggleLineFolding(2);
    e.table.revealLine(2);
    EXPECT_FALSE(e.table.getLine(2)->folded);
}

TEST_F(Folding, EditsNeverStrandHiddenLines)
{
    make(8, { 2 }, { 5 });
    e.table.toggleLineFolding(2);
    // One ordinary character at the end of the folded line keeps the fold.
    const auto line2 = e.table.getLine(2);
    e.insert(line2->offset() + line2->contentLength(), QStringLiteral("x"));
    EXPECT_TRUE(e.table.getLine(2)->folded);
    // A Return there rebuilds the line: its block is unfolded first.
    e.insert(line2->offset() + line2->contentLength(), e.table.lineEnding);
    EXPECT_TRUE(hidden().empty());
    EXPECT_EQ(e.table.invisibleLines(), 0);

    // Removing a folded start line together with text before it.
    make(8, { 2 }, { 5 });
    e.table.toggleLineFolding(2);
    // Offset 4 with length 4 removes "1\rL2", so the text of the folded start line goes with it.
    e.remove(e.table.getLine(1)->offset() + 1, 4);
    EXPECT_TRUE(hidden().empty());

    // Inserting lines above a fold resets the row caches.
    make(8, { 4 }, { 6 });
    e.table.toggleLineFolding(4);
    EXPECT_EQ(e.table.getNumberOfLinesNeededToView(5), 7);
    e.insert(0, QStringLiteral("new\r"));
    EXPECT_EQ(e.table.getNumberOfLinesNeededToView(5), 5);
    EXPECT_EQ(e.table.getNumberOfLinesNeededToView(6), 8);
    e.table.checkInvariants();
}

TEST_F(Folding, DirtyMarksClear)
{
    make(3, {}, {});
    e.insert(1, QStringLiteral("x"));
    EXPECT_TRUE(e.table.getLine(0)->isDirty);
    e.table.clearDirtyLines();
    EXPECT_FALSE(e.table.getLine(0)->isDirty);
}

// Random folds and edits: after every step each hidden line lies in the body
// of a folded block that can show it again, and the table matches the text.
TEST_F(Folding, RandomFoldsAndEditsLeaveNoStrandedLines)
{
    // A fixed seed makes a failing step repeat on every run.
    QRandomGenerator rng(99);
    make(60, {}, {});
    for (int step = 0; step < 3000; ++step) {
        const int op = rng.bounded(6);
        const int count = e.table.Count();
        if (op == 0) {
            // Marks change while nothing is folded (the highlighter repairs
            // folds whose marks moved; that is its test).
            if (e.table.invisibleLines() != 0)
                continue;
            const auto line = e.table.getLine(rng.bounded(count));
            (rng.bounded(2) ? line->isBlockStart : line->isBlockEnd) = true;
        } else if (op == 1) {
            e.table.toggleLineFolding(rng.bounded(count));
        } else {
            const int len = e.store.Length();
            const int at = rng.bounded(len + 1);
            // Op 2 replaces up to 19 characters, ops 3 to 5 at most one; the count is clamped to
            // what lies after at.
            const int n = std::min(rng.bounded(op == 2 ? 20 : 2), len - at);
            const QString texts[]
                = { QString(), QStringLiteral("x"), QStringLiteral("\r"), QStringLiteral("ab\rcd\r") };
            e.replace(at, n, texts[rng.bounded(4)]);
        }
        ASSERT_NO_THROW(e.table.checkInvariants()) << step;
        int hiddenCount = 0;
        for (int i = 0; i < e.table.Count(); ++i) {
            if (e.table.getLine(i)->visible)
                continue;
            ++hiddenCount;
            bool covered = false;
            // A hidden line counts as covered when some folded start above it has its block end at
            // or after it.
            for (int s = i - 1; s >= 0 && !covered; --s) {
                const auto start = e.table.getLine(s);
                covered = start->folded && e.table.nextBlockEndLine(s, false) >= i;
            }
            ASSERT_TRUE(covered) << "step " << step << ": line " << i << " hidden with no fold to show it";
        }
        ASSERT_EQ(e.table.invisibleLines(), hiddenCount) << step;
    }
}
