#include "EditorTestSupport.h"

#include "editor/HighlightContext.h"
#include "editor/MessageQueue.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
class LineTable : public ::testing::Test
{
protected:
    void SetUp() override { MessageRouter::ResetForTesting(); }
    void TearDown() override { MessageRouter::ResetForTesting(); }
};

// Exposes the protected slice removal.
class OpenTable : public LineManager
{
public:
    using LineManager::LineManager;
    using LineManager::RemoveLineSlice;
};

QString numbered(int lines, const QString& eol = QStringLiteral("\r"))
{
    QString s;
    for (int i = 0; i < lines; ++i)
        s += QStringLiteral("line %1").arg(i) + (i + 1 < lines ? eol : QString());
    return s;
}

void expectInStep(const Editor& e)
{
    e.table.checkInvariants();
    EXPECT_EQ(Shapes(e.table), PlainSplit(e.store.getText(0, e.store.Length())));
}
} // namespace

TEST_F(LineTable, LoadingSplitsAtEveryKindOfDelimiter)
{
    struct Case {
        QString text;
        std::vector<LineShape> lines;
    } cases[] = {
        { QStringLiteral("ab"), { { 0, 2, 0 } } },
        { QStringLiteral("ab\n"), { { 0, 3, 1 }, { 3, 0, 0 } } },
        { QString(), { { 0, 0, 0 } } },
        { QStringLiteral("a\r\nb"), { { 0, 3, 2 }, { 3, 1, 0 } } },
        { QStringLiteral("a\n\rb"), { { 0, 2, 1 }, { 2, 1, 1 }, { 3, 1, 0 } } },
        { QStringLiteral("\U0001F600\r"), { { 0, 2, 1 }, { 2, 0, 0 } } },
    };
    for (const auto& c : cases) {
        Editor e(c.text);
        EXPECT_EQ(Shapes(e.table), c.lines) << c.text.toStdString();
        e.table.checkInvariants();
        ASSERT_FALSE(e.receiver.got.empty());
        const auto& lastMessage = e.receiver.got.back();
        EXPECT_EQ(lastMessage.kind, 3);
        if (c.text.isEmpty()) {
            EXPECT_EQ(lastMessage.a.toInt(), -1);
        }
    }
}

TEST_F(LineTable, LoadingSendsChangedRangeCountAndLongest)
{
    Editor e(QStringLiteral("a\rbbb\rcc"));
    std::vector<int> kinds;
    for (const auto& r : e.receiver.got)
        kinds.push_back(r.kind);
    // The longest line is told once for the load, not at every longer line.
    EXPECT_EQ(kinds, (std::vector<int> { 3, 2, 1, 3 }));
    EXPECT_EQ(e.receiver.got[0].a.toInt(), 1);
    EXPECT_EQ(e.receiver.got[1].a.toInt(), 0);
    EXPECT_EQ(e.receiver.got[1].b.toInt(), 3);
    EXPECT_EQ(e.receiver.got[2].a.toInt(), 3);
    EXPECT_EQ(e.receiver.got.back().a.toInt(), 1);
}

TEST_F(LineTable, TypingACharacterGrowsOneLineAndShiftsTheRest)
{
    Editor e(numbered(10));
    const int line6Before = e.table.getLine(6)->offset();
    e.receiver.got.clear();
    e.insert(e.table.getLine(5)->offset() + 2, QStringLiteral("x"));
    EXPECT_EQ(e.table.getLine(5)->length(), 8);
    EXPECT_TRUE(e.table.getLine(5)->isDirty);
    EXPECT_EQ(e.table.getLine(6)->offset(), line6Before + 1);
    // One changed line, and line 5 is now the longest; no count change.
    ASSERT_EQ(e.receiver.got.size(), 2u);
    EXPECT_EQ(e.receiver.got[0].kind, 2);
    EXPECT_EQ(e.receiver.got[1].kind, 3);
    EXPECT_EQ(e.receiver.got[1].a.toInt(), 5);
    EXPECT_EQ(e.receiver.got[0].a.toInt(), 5);
    EXPECT_EQ(e.receiver.got[0].b.toInt(), 1);
    expectInStep(e);
}

TEST_F(LineTable, LineBreaksSplitAndJoinLines)
{
    Editor e(numbered(4));
    e.receiver.got.clear();
    e.insert(3, e.table.lineEnding); // Return inside line 0
    EXPECT_EQ(e.table.Count(), 5);
    EXPECT_EQ(e.receiver.count(1), 1);
    EXPECT_EQ(e.receiver.got.back().kind, 1);
    EXPECT_EQ(e.receiver.got.back().a.toInt(), 5);
    expectInStep(e);

    // A lone LF (pasted) splits the line too.
    e.insert(e.table.getLine(2)->offset() + 1, QStringLiteral("\n"));
    EXPECT_EQ(e.table.Count(), 6);
    expectInStep(e);

    // An LF typed right after a lone CR makes one CR LF delimiter.
    e.insert(e.table.getLine(4)->offset(), QStringLiteral("\n"));
    EXPECT_EQ(e.table.Count(), 6);
    EXPECT_EQ(e.table.getLine(3)->delimiterLength, 2);
    expectInStep(e);

    // Deleting the CR of that pair leaves a LF line end.
    const int crAt = e.table.getLine(4)->offset() - 2;
    e.remove(crAt, 1);
    EXPECT_EQ(e.table.getLine(3)->delimiterLength, 1);
    expectInStep(e);

    // Deleting a one-character delimiter joins two lines.
    e.receiver.got.clear();
    const auto line1 = e.table.getLine(1);
    e.remove(line1->offset() + line1->length() - 1, 1);
    EXPECT_EQ(e.table.Count(), 5);
    EXPECT_EQ(e.receiver.got.back().kind, 1);
    expectInStep(e);

    // Deleting a letter between a lone CR and a LF joins them.
    e.load(QStringLiteral("a\rX\nb"));
    e.remove(2, 1);
    EXPECT_EQ(Shapes(e.table), (std::vector<LineShape> { { 0, 3, 2 }, { 3, 1, 0 } }));
    expectInStep(e);
}

TEST_F(LineTable, RemovalsAcrossLines)
{
    Editor e(numbered(10));
    // All of line 3, delimiter included: the removal ends at line 4's start.
    const auto line3 = e.table.getLine(3);
    e.receiver.got.clear();
    e.remove(line3->offset(), line3->length());
    EXPECT_EQ(e.table.Count(), 9);
    EXPECT_EQ(e.receiver.got.back().a.toInt(), 9);
    expectInStep(e);

    // From inside line 2 to inside line 6, replaced by text with one break:
    // the first rebuilt line takes over the context line 6 ended in.
    const auto context = std::make_shared<HighlightContext>();
    e.table.getLine(6)->Context = context;
    const int from = e.table.getLine(2)->offset() + 2;
    const int to = e.table.getLine(6)->offset() + 3;
    e.receiver.got.clear();
    e.replace(from, to - from, QStringLiteral("X\rY"));
    EXPECT_EQ(e.table.Count(), 6);
    EXPECT_EQ(e.table.getLine(2)->Context, context);
    EXPECT_EQ(e.receiver.got.back().a.toInt(), 6);
    expectInStep(e);

    // Everything.
    e.remove(0, e.store.Length());
    EXPECT_EQ(Shapes(e.table), (std::vector<LineShape> { { 0, 0, 0 } }));
    e.table.checkInvariants();
}

TEST_F(LineTable, LongestLineFollowsEdits)
{
    Editor e(QStringLiteral("aaaa\rbb\rcccc\rd"));
    EXPECT_EQ(e.table.LongestLineIdx(), 0);
    e.receiver.got.clear();
    e.remove(0, 5); // the longest line goes
    EXPECT_EQ(e.table.LongestLineIdx(), 1); // "cccc", first of the longest
    ASSERT_GE(e.receiver.count(3), 1);
    e.insert(e.table.getLine(2)->offset(), QStringLiteral("dddddd"));
    EXPECT_EQ(e.table.LongestLineIdx(), 2);
    e.remove(e.table.getLine(2)->offset(), 1);
    e.remove(e.table.getLine(2)->offset(), 1);
    e.remove(e.table.getLine(2)->offset(), 1);
    EXPECT_EQ(e.table.LongestLineIdx(), 1);
    // A line inserted above the longest one keeps the record on that line.
    e.insert(0, QStringLiteral("z\r"));
    EXPECT_EQ(e.table.LongestLineIdx(), 2);
    expectInStep(e);
}

TEST_F(LineTable, LineOfAnOffset)
{
    Editor e(numbered(10));
    EXPECT_EQ(e.table.getLineNumberForOffset(0), 0);
    EXPECT_EQ(e.table.getLineNumberForOffset(e.table.getLine(7)->offset()), 7);
    EXPECT_EQ(e.table.getLineNumberForOffset(e.table.getLine(7)->offset() - 1), 6);
    EXPECT_EQ(e.table.getLineNumberForOffset(e.store.Length()), 9);
    GapBuffer empty;
    LineManager none(empty, 4);
    EXPECT_EQ(none.getLineNumberForOffset(0), 0);
}

TEST_F(LineTable, SliceRemovalCountsFromTheEnd)
{
    GapBuffer store;
    store.setText(numbered(6));
    OpenTable t(store, 4);
    t.setText(store.Length());
    t.RemoveLineSlice(2, 0);
    EXPECT_EQ(t.Count(), 2);
}

TEST_F(LineTable, TabWidthReachesEveryLine)
{
    Editor e(numbered(3));
    e.table.setTabWidth(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(e.table.getLine(i)->TABCHAR, QStringLiteral("  "));
    e.insert(0, QStringLiteral("\r"));
    EXPECT_EQ(e.table.getLine(0)->TABCHAR, QStringLiteral("  "));
}

TEST_F(LineTable, SymbolLinesAreReportedBeforeTheyGo)
{
    Editor e(numbered(10));
    for (int i = 0; i < 10; ++i)
        e.table.getLine(i)->LineSymbols.insert(QStringLiteral("s"), nullptr);
    e.receiver.got.clear();
    // Three lines: delivered at once.
    e.remove(e.table.getLine(4)->offset() + 1, e.table.getLine(6)->offset() - e.table.getLine(4)->offset());
    ASSERT_EQ(e.receiver.count(4), 1);
    EXPECT_EQ(e.receiver.got[0].a.value<TextLineSet>().size(), 3u);
    // Four or more: posted.
    e.receiver.got.clear();
    e.remove(e.table.getLine(1)->offset() + 1, e.table.getLine(4)->offset() - e.table.getLine(1)->offset());
    EXPECT_EQ(e.receiver.count(4), 0);
    ASSERT_NE(MessageRouter::SharedQueue(), nullptr);
    MessageRouter::SharedQueue()->Event_Action();
    EXPECT_EQ(e.receiver.count(4), 1);
}

// Thousands of random inserts, deletes and replaces with CR, LF and CR LF
// among the characters; after each, the store matches a plain string and the
// table (checked every lookEvery edits line by line, which makes every line's
// object) a straightforward split of it.
void RandomEdits(quint32 seed, int lookEvery)
{
    QRandomGenerator rng(seed);
    Editor e;
    std::u32string plain;
    const QString pieces[] = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\r"), QStringLiteral("\n"),
        QStringLiteral("\r\n"), QStringLiteral("\U0001F600"), QStringLiteral(" ") };
    e.load(QString());
    for (int step = 0; step < 6000; ++step) {
        const int len = static_cast<int>(plain.size());
        const int at = rng.bounded(len + 1);
        const int op = rng.bounded(3);
        QString text;
        const int parts = op == 1 ? 0 : (rng.bounded(4) == 0 ? rng.bounded(12) + 1 : 1);
        for (int i = 0; i < parts; ++i)
            text += pieces[rng.bounded(7)];
        const int n = op == 0 ? 0 : std::min(rng.bounded(4) == 0 ? rng.bounded(30) : 1, len - at);
        const LineIndex countBefore = e.table.Count();
        e.receiver.got.clear();
        e.replace(at, n, text);
        plain.replace(static_cast<size_t>(at), static_cast<size_t>(n), text.toStdU32String());
        const QString expected = QString::fromUcs4(plain.data(), static_cast<qsizetype>(plain.size()));
        ASSERT_EQ(e.store.getText(0, e.store.Length()), expected) << "step " << step;
        ASSERT_NO_THROW(e.table.checkInvariants()) << "step " << step;
        if (step % lookEvery == 0) {
            ASSERT_EQ(Shapes(e.table), PlainSplit(expected)) << "step " << step;
        }
        ASSERT_EQ(e.receiver.count(1), e.table.Count() != countBefore ? 1 : 0) << "step " << step;
    }
}

TEST_F(LineTable, RandomEditsKeepTheTableInStep) { RandomEdits(424242, 1); }

// The same with most lines never asked for, so edits meet lines whose
// objects are not made yet.
TEST_F(LineTable, RandomEditsAmongLinesNotMadeYet) { RandomEdits(171717, 97); }

// A loaded text makes no line object but the last; a line is made when it
// is asked for, and questions about folding and visibility make none.
TEST_F(LineTable, LoadedLinesAreMadeWhenFirstAskedFor)
{
    Editor e(numbered(1000, QStringLiteral("\r\n")));
    EXPECT_EQ(e.table.Count(), 1000);
    EXPECT_EQ(e.table.MadeLineCount(), 1);
    // "line 0" to "line 9" take 8 characters with CR LF, then 9, then 10.
    EXPECT_EQ(e.table.lineStart(500), 10 * 8 + 90 * 9 + 400 * 10);
    EXPECT_EQ(e.table.lineEnd(9), e.table.lineStart(10));
    EXPECT_EQ(e.table.getLineNumberForOffset(e.table.lineStart(700) + 2), 700);
    EXPECT_EQ(e.table.nextBlockEndLine(3, true), -1);
    EXPECT_EQ(e.table.getNumberOfLinesNeededToView(600), 600);
    e.table.unfoldAll();
    e.table.clearDirtyLines();
    EXPECT_EQ(e.table.MadeLineCount(), 1);

    const auto line = e.table.getLine(500);
    ASSERT_TRUE(line);
    EXPECT_EQ(e.table.MadeLineCount(), 2);
    EXPECT_EQ(line->offset(), e.table.lineStart(500));
    EXPECT_EQ(line->length(), QStringLiteral("line 500\r\n").size());
    EXPECT_EQ(line->delimiterLength, 2);
    EXPECT_TRUE(line->visible);
    EXPECT_FALSE(line->isBlockStart);
    // Asked again: the same object.
    EXPECT_EQ(e.table.getLine(500), line);
    // The longest line is found without making lines.
    EXPECT_EQ(e.table.LongestLineIdx(), 100);
    e.table.checkInvariants();
    EXPECT_EQ(e.table.MadeLineCount(), 2);
}
