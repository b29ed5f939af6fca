/*
 * Unit tests for MegaListModel, the row and cell store behind the list control. They cover cell
 * text, tags, check states, types and bounds errors, a stable sort that ignores case and reports
 * row origins, and row moves and removals. The randomized test runs hundreds of mixed edits. After
 * each edit it checks IndexOf against the row-by-row scan in ScanIndexOf and calls
 * checkInvariants.
 */
#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "ui/controls/MegaListModel.h"

#include <gtest/gtest.h>
#include <random>

using namespace qv;

namespace
{

// The first row at or after start whose cell equals text, by a plain scan.
int ScanIndexOf(const MegaListModel& m, const QString& text, int column, int start)
{
    // A negative start is read as 0, and a start at or past ListCount finds nothing. This gives
    // the reference answer that the randomized test compares IndexOf against.
    for (int r = std::max(start, 0); r < m.ListCount(); ++r)
        if (TextEquals(m.Cell(r, column), text))
            return r;
    return -1;
}

} // namespace

TEST(MegaListModel, CellsTagsChecksAndTypesPerCell)
{
    MegaListModel m;
    m.SetColumnCount(3);
    m.AddRow({ QStringLiteral("a"), QString(), QStringLiteral("c") });
    // Row 1 gets only two of the three cells, and the test expects its third cell to read as an
    // empty string.
    m.AddRow({ QStringLiteral("long text é"), QStringLiteral("x") });
    EXPECT_EQ(m.Cell(0, 2), QStringLiteral("c"));
    EXPECT_EQ(m.Cell(0, 1), QString());
    EXPECT_EQ(m.Cell(1, 2), QString());
    m.SetCell(1, 2, QStringLiteral("z"));
    m.SetCell(1, 0, QString());
    EXPECT_EQ(m.Cell(1, 0), QString());
    EXPECT_EQ(m.Cell(1, 1), QStringLiteral("x"));
    EXPECT_EQ(m.Cell(1, 2), QStringLiteral("z"));
    m.SetCellTag(0, 1, 42);
    m.SetRowTag(1, QStringLiteral("row"));
    m.SetCellState(1, 2, 2);
    m.SetCellType(0, 0, 3);
    EXPECT_EQ(m.CellTag(0, 1).toInt(), 42);
    // A cell whose tag was never set yields an invalid QVariant.
    EXPECT_FALSE(m.CellTag(1, 1).isValid());
    EXPECT_EQ(m.RowTag(1).toString(), QStringLiteral("row"));
    EXPECT_EQ(m.CellState(1, 2), 2);
    // A cell state of 2 is not read as checked: CellCheck is expected to be false for it.
    EXPECT_FALSE(m.CellCheck(1, 2));
    // Cell (0,0) was given type 3 and is expected to be editable, while (1,0) was not. Setting
    // type 3 on column 1 later makes (1,1) editable without any per-cell type.
    EXPECT_TRUE(m.IsEditable(0, 0));
    EXPECT_FALSE(m.IsEditable(1, 0));
    m.SetColumnType(1, 3);
    EXPECT_TRUE(m.IsEditable(1, 1));
    // Row 2 and column 3 are each one past the last valid index; a negative row throws too.
    EXPECT_THROW(m.Cell(2, 0), OutOfBoundsException);
    EXPECT_THROW(m.Cell(0, 3), OutOfBoundsException);
    EXPECT_THROW(m.SetCellCheck(-1, 0, true), OutOfBoundsException);
}

TEST(MegaListModel, SortIsStableIgnoresCaseAndReportsWhereRowsCameFrom)
{
    MegaListModel m;
    m.SetColumnCount(2);
    const QStringList names { "beta", "Alpha", "alpha", "Gamma", "ALPHA" };
    for (int i = 0; i < names.size(); ++i)
        m.AddRow({ names[i], QString::number(i) });
    m.SetCellTag(3, 0, QStringLiteral("g"));
    // Ignoring case, the three alpha rows tie and keep their input order 1, 2, 4, ahead of beta
    // (0) and Gamma (3). order[i] is the original index of the row now at i, so order reads {1, 2,
    // 4, 0, 3}.
    const std::vector<int> order = m.Sort(0, true);
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 4, 0, 3 }));
    EXPECT_EQ(m.Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(m.Cell(2, 1), QStringLiteral("4"));
    // The tag set on Gamma, old row 3, travels with it to row 4.
    EXPECT_EQ(m.CellTag(4, 0).toString(), QStringLiteral("g"));
    // Sorting the sorted list descending gives Gamma, beta, then Alpha, alpha, ALPHA still in that
    // order, so row 2 holds Alpha with "1".
    m.Sort(0, false);
    EXPECT_EQ(m.Cell(0, 0), QStringLiteral("Gamma"));
    EXPECT_EQ(m.Cell(2, 1), QStringLiteral("1")); // equal texts keep their order
}

TEST(MegaListModel, IndexesStayTrueThroughRandomEdits)
{
    // A fixed seed makes the 600 steps repeat exactly, so a reported failing step can be replayed.
    std::mt19937 rng(1234);
    MegaListModel m;
    m.SetColumnCount(3);
    auto word = [&] {
        static const char* words[] = { "ann", "ANN", "bob", "", "Cleo", "cleo", "dan", "é", "É" };
        return QString::fromUtf8(words[rng() % 9]);
    };
    for (int step = 0; step < 600; ++step) {
        const int op = static_cast<int>(rng() % 8);
        const int n = m.ListCount();
        // Only ops 0 to 2 add rows, so the list tends to grow. An empty list always adds, so the
        // later modulo by n never divides by zero.
        if (op <= 2 || n == 0) {
            m.AddRow({ word(), word(), word() });
        } else if (op == 3) {
            // n + 1 lets the row go after the last one; it gets two cells for three columns.
            m.InsertRow(static_cast<int>(rng() % (n + 1)), { word(), word() });
        } else if (op == 4) {
            m.RemoveRow(static_cast<int>(rng() % n));
        } else if (op == 5) {
            m.SetCell(static_cast<int>(rng() % n), static_cast<int>(rng() % 3), word());
        } else if (op == 6) {
            m.SwapColumnContents(0, static_cast<int>(rng() % 3));
        } else {
            m.Sort(static_cast<int>(rng() % 3), rng() % 2);
        }
        const QString probe = word();
        const int column = static_cast<int>(rng() % 3);
        // start runs from -1 to ListCount, covering both a negative start and one past the end.
        const int start = static_cast<int>(rng() % (m.ListCount() + 2)) - 1;
        ASSERT_EQ(m.IndexOf(probe, column, start), ScanIndexOf(m, probe, column, start)) << "step " << step;
        ASSERT_TRUE(m.checkInvariants()) << "step " << step;
    }
}

TEST(MegaListModel, MoveRowsAndRemoveRowsKeepTheOthersInOrder)
{
    MegaListModel m;
    for (int i = 0; i < 6; ++i)
        m.AddRow({ QString::number(i) });
    // Rows 1 and 3 are marked, and rows past the flag vector stay put. The marked rows move, in
    // order, to just before old row 5, and their new indexes 3 and 4 are returned.
    const std::vector<int> placed = m.MoveRows({ false, true, false, true }, 5);
    EXPECT_EQ(placed, (std::vector<int> { 3, 4 }));
    QStringList now;
    for (int r = 0; r < m.ListCount(); ++r)
        now << m.Cell(r, 0);
    EXPECT_EQ(now, (QStringList { "0", "2", "4", "1", "3", "5" }));
    // Removes the current rows 0 and 2, texts "0" and "4", and leaves the rest in order.
    m.RemoveRows({ true, false, true });
    now.clear();
    for (int r = 0; r < m.ListCount(); ++r)
        now << m.Cell(r, 0);
    EXPECT_EQ(now, (QStringList { "2", "1", "3", "5" }));
}
