/*
 * Drives the list through input in a shown window: pointer cell events, help tags, its own
 * double-click timing, wheel passing and scroll-bar hiding, drag feedback, drops and reordering,
 * column operations, heading sorts, type selection, keys, Tab editing, check boxes and the Select
 * All menu item. InputWindow fixes the geometry, row height and column widths, so pixel positions
 * and row numbers are predictable. It also supplies the list's tick clock, so timing tests set
 * ticks before each click or key instead of waiting. SendDrag builds the drag events that Qt would
 * otherwise deliver only during a real drag.
 */
#include "ui/controls/MegaListbox.h"
#include "ui/shell/menuMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// A shown window holding one list with a heading, rows 18 pixels high and
// three 100-pixel columns; the list's clock is the test's.
struct InputWindow {
    QWidget window;
    MegaListbox* list;
    // This is the value the list reads as the current tick. Tests set it before each timed action.
    int64_t ticks = 1000;

    explicit InputWindow(int rows, QStringList texts = {})
    {
        window.resize(360, 200);
        list = new MegaListbox(&window);
        list->setGeometry(0, 0, 360, 200);
        list->SetColumnCount(3);
        list->SetColumnWidths(QStringLiteral("100,100,100"));
        list->SetHasHeading(true);
        list->SetHeading(0, QStringLiteral("Name"));
        list->SetHeading(1, QStringLiteral("Status"));
        list->SetHeading(2, QStringLiteral("Note"));
        list->SetDefaultRowHeight(18);
        // The lambda reads ticks through this, so each change a test makes is seen at once.
        list->SetTickSource([this] { return ticks; });
        for (int r = 0; r < rows; ++r)
            list->AddRow(r < texts.size() ? texts[r] : QStringLiteral("row %1").arg(r), QStringLiteral("s%1").arg(r),
                { QStringLiteral("n%1").arg(r) });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget* Viewport() const { return list->viewport(); }
    QPoint CellPoint(int row, int column, int dx = -1) const
    {
        // visualRect is in viewport coordinates. A negative dx gives the cell centre, otherwise dx
        // pixels in from the cell's left edge at centre height.
        const QRect r = list->visualRect(list->Model()->index(row, column));
        return dx < 0 ? r.center() : QPoint(r.left() + dx, r.center().y());
    }
    // List coordinates of a viewport point.
    QPoint ToList(QPoint p) const { return p + Viewport()->geometry().topLeft(); }
};

// Drop gets a QDropEvent. Any other type, such as DragEnter or DragMove, is sent as a
// QDragMoveEvent carrying that type. Both offer a copy with the left button.
void SendDrag(QWidget* target, QEvent::Type type, QPoint at, QMimeData* data)
{
    if (type == QEvent::Drop) {
        QDropEvent e(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    } else {
        QDragMoveEvent e(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier, type);
        QApplication::sendEvent(target, &e);
    }
}

} // namespace

TEST(MegaListboxInput, PointerReportsCellsAsItMoves)
{
    InputWindow w(4);
    std::vector<std::string> events;
    w.list->On.CellMouseEnter = [&](int r, int c) { events.push_back("Enter " + std::to_string(r) + "," + std::to_string(c)); };
    w.list->On.CellMouseOut = [&] { events.push_back("Out"); };
    int overs = 0, moves = 0;
    w.list->On.CellMouseOver = [&](int, int) { ++overs; };
    w.list->On.MouseMove = [&](int, int) { ++moves; };

    QTest::mouseMove(w.Viewport(), w.CellPoint(0, 0));
    QTest::mouseMove(w.Viewport(), w.CellPoint(0, 0, 10));
    QTest::mouseMove(w.Viewport(), w.CellPoint(1, 2));
    // The second move stays in cell 0,0, so only a change of cell raises Enter.
    EXPECT_EQ(events, (std::vector<std::string> { "Enter 0,0", "Enter 1,2" }));
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(overs, 6); // twice per move over a cell

    // Right of the last column: the move and nothing else.
    overs = 0;
    // The columns end at 300 pixels, so x 310 is over no cell.
    QTest::mouseMove(w.Viewport(), QPoint(310, w.CellPoint(1, 0).y()));
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(overs, 0);
    EXPECT_EQ(events.size(), 2u);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w.list, &leave);
    EXPECT_EQ(events.back(), "Out");
    // After leaving, the same cell is entered anew.
    QTest::mouseMove(w.Viewport(), w.CellPoint(1, 2));
    EXPECT_EQ(events.back(), "Enter 1,2");
}

TEST(MegaListboxInput, HelpTagShowsTextsTooWideForTheirColumn)
{
    // Sixty w's are too wide for a 100-pixel column, while "short" fits.
    InputWindow w(3, { QStringLiteral("short"), QString(60, u'w') });
    w.list->ShowHelpTag = true;
    QTest::mouseMove(w.Viewport(), w.CellPoint(1, 0));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(QToolTip::text(), QString(60, u'w'));
    QTest::mouseMove(w.Viewport(), w.CellPoint(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST(MegaListboxInput, OwnDoubleClickCountsTicksFromTheFirstClick)
{
    InputWindow w(3);
    w.list->UseDoubleClick = true;
    // This makes 500 ms equal 30 ticks: 1030 minus 1000 is within it, and 1061 minus 1030 is not.
    QApplication::setDoubleClickInterval(500); // 30 ticks
    std::vector<std::string> events;
    w.list->On.CellClick = [&](int r, int, int, int) {
        events.push_back("Click " + std::to_string(r));
        return false;
    };
    w.list->On.CellDoubleClick = [&](int r, int) {
        events.push_back("Double " + std::to_string(r));
        return false;
    };
    auto clickAt = [&](int64_t t, int row) {
        w.ticks = t;
        w.list->Event_CellClick(row, 0, 5, 5);
    };
    clickAt(1000, 1);
    clickAt(1030, 1); // within 30 ticks: a double click
    clickAt(1030, 2); // another cell: a click
    clickAt(1040, 2);
    // The window is measured from the click at 1030, not from the double click at 1040. So 1060 is
    // still a double click and 1061, at 31 ticks, is a click.
    clickAt(1060, 2); // 30 ticks after the click: still a double click
    clickAt(1061, 2); // 31 ticks: a click
    EXPECT_EQ(events,
        (std::vector<std::string> { "Click 1", "Double 1", "Click 2", "Double 2", "Double 2", "Click 2" }));

    events.clear();
    w.list->UseDoubleClick = false;
    // With UseDoubleClick off, every click is reported as a click, however close together they
    // are.
    clickAt(2000, 1);
    clickAt(2001, 1);
    EXPECT_EQ(events, (std::vector<std::string> { "Click 1", "Click 1" }));

    // Through real mouse clicks the same rule holds.
    events.clear();
    w.list->UseDoubleClick = true;
    w.ticks = 3000;
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 1));
    w.ticks = 3010;
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 1));
    EXPECT_EQ(events, (std::vector<std::string> { "Click 2", "Double 2" }));
}

TEST(MegaListboxInput, WheelPassesOnWhereTheListCannotScroll)
{
    InputWindow few(2);
    std::vector<std::string> events;
    few.list->On.PassToWindowMouseWheel = [&](int, int, int, int dy) { events.push_back("Pass " + std::to_string(dy)); };
    few.list->On.MouseWheel = [&](int, int, int, int dy) {
        events.push_back("Wheel " + std::to_string(dy));
        return false;
    };
    // Two rows cannot scroll, so the turn goes only to PassToWindowMouseWheel and MouseWheel is
    // not raised.
    few.list->Event_MouseWheel(50, 50, 0, 1);
    EXPECT_EQ(events, (std::vector<std::string> { "Pass 1" }));

    InputWindow many(50);
    // This copies every handler, so both lists report to the same events vector.
    many.list->On = few.list->On;
    events.clear();
    many.list->Event_MouseWheel(50, 50, 0, -1); // at the top, turning up
    many.list->Event_MouseWheel(50, 50, 0, 1);
    many.list->SetScrollPosition(many.list->verticalScrollBar()->maximum());
    many.list->Event_MouseWheel(50, 50, 0, 1); // at the bottom, turning down
    many.list->Event_MouseWheel(50, 50, 0, -1);
    // Negative dy turns up. A turn the list can follow goes to MouseWheel, and one past the top or
    // bottom is passed on.
    EXPECT_EQ(events, (std::vector<std::string> { "Pass -1", "Wheel 1", "Pass 1", "Wheel -1" }));
    // Without hiding, the wheel leaves the bars the window gave the list.
    many.list->SetScrollBarHorizontal(false);
    many.list->Event_MouseWheel(50, 50, 0, 1);
    EXPECT_FALSE(many.list->ScrollBarHorizontal());
}

TEST(MegaListboxInput, ScrollBarsHideASecondAfterTheLastWheel)
{
    QWidget window;
    auto* list = new MegaListbox(&window);
    list->resize(300, 200);
    list->AutoHideScrollBarLion = true;
    // A style of 1 makes the list use overlay bars, so it creates a hide timer and starts with
    // both bars hidden.
    list->SetScrollerStyleSource([] { return 1; });
    for (int r = 0; r < 50; ++r)
        list->AddRow(QStringLiteral("row %1").arg(r));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(list->HideScrollBarsTimer());
    EXPECT_FALSE(list->ScrollBarVertical());
    EXPECT_FALSE(list->ScrollBarHorizontal());

    QWheelEvent wheel(QPointF(50, 50), list->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_TRUE(list->ScrollBarVertical());
    EXPECT_TRUE(list->ScrollBarHorizontal());
    // The wheel shows both bars and restarts a one-second timer that hides them again.
    EXPECT_TRUE(list->HideScrollBarsTimer()->isActive());
    EXPECT_EQ(list->HideScrollBarsTimer()->interval(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->ScrollBarVertical(); }, 5000));
    EXPECT_FALSE(list->ScrollBarHorizontal());

    // A list on a system without overlay bars has no timer.
    MegaListbox plain;
    plain.AutoHideScrollBarLion = true;
    plain.SetScrollerStyleSource([] { return 0; });
    // With style 0, OpenList creates no timer and the vertical bar stays visible.
    plain.OpenList();
    EXPECT_EQ(plain.HideScrollBarsTimer(), nullptr);
    EXPECT_TRUE(plain.ScrollBarVertical());
}

TEST(MegaListboxInput, DragFeedbackScrollsAndDropsReachTheOwnerOncePerItem)
{
    InputWindow w(40);
    w.list->EnableDragFeedback = true;
    w.list->SetAcceptsDrops(true);
    const int h = w.list->GetRowHeight();
    std::vector<int> over;
    w.list->On.DraggingOverRow = [&](int row) { over.push_back(row); };
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile("/tmp/a.csv"), QUrl::fromLocalFile("/tmp/b.csv"),
        QUrl::fromLocalFile("/tmp/c.csv") });

    const QPoint onRow2 = w.CellPoint(2, 0);
    SendDrag(w.Viewport(), QEvent::DragEnter, onRow2, &data);
    // Entering over row 2 sets both the highlighted row and the row a drop would land on.
    EXPECT_EQ(w.list->dragOverRow, 2);
    EXPECT_EQ(w.list->droppedOnRow, 2);

    // Inside the bottom band: one row per pixel into it.
    const int listY = w.list->height() - 3;
    const int vpY = listY - w.Viewport()->geometry().top();
    SendDrag(w.Viewport(), QEvent::DragMove, QPoint(20, vpY), &data);
    // The band is the last row height of the list. A point 3 pixels above the bottom lies h - 3
    // pixels into it, so the list scrolls to row h - 3.
    EXPECT_EQ(w.list->ScrollPosition(), listY - (w.list->height() - h));
    const int scrolled = w.list->ScrollPosition();
    // Above the rows (in list coordinates inside the heading) scrolls back up.
    w.list->Event_DragOver(20, w.list->HeaderHeight() - 2, ListDragItem());
    EXPECT_EQ(w.list->ScrollPosition(), std::max(0, scrolled - 2));

    // The owner may refuse the highlight: no target, the drop is refused.
    w.list->On.PreventHighlightOnDragOver = [](int, const ListDragItem&) { return true; };
    // The target row is given in absolute rows. CellPoint finds it at its scrolled position.
    SendDrag(w.Viewport(), QEvent::DragMove, w.CellPoint(w.list->ScrollPosition() + 1, 0), &data);
    EXPECT_EQ(w.list->dragOverRow, -1);
    EXPECT_EQ(w.list->droppedOnRow, -1);
    w.list->On.PreventHighlightOnDragOver = nullptr;

    std::vector<std::pair<int, QString>> drops;
    w.list->On.DroppedOnRow = [&](int row, const ListDragItem& item) { drops.emplace_back(row, item.Text); };
    const int target = w.list->ScrollPosition() + 1;
    SendDrag(w.Viewport(), QEvent::DragMove, w.CellPoint(target, 0), &data);
    SendDrag(w.Viewport(), QEvent::Drop, w.CellPoint(target, 0), &data);
    // Three URLs make three DroppedOnRow calls, all for the same row, each with one file path as
    // text.
    ASSERT_EQ(drops.size(), 3u);
    for (const auto& d : drops)
        EXPECT_EQ(d.first, target);
    EXPECT_EQ(drops[2].second, QStringLiteral("/tmp/c.csv"));
    // The drop clears both the highlight and the target row.
    EXPECT_EQ(w.list->dragOverRow, -1);
    EXPECT_EQ(w.list->droppedOnRow, -1);
    EXPECT_FALSE(over.empty());
}

TEST(MegaListboxInput, DraggedRowsMoveWithinTheList)
{
    InputWindow w(5);
    w.list->EnableDragReorder = true;
    w.list->EnableDragFeedback = true;
    w.list->SetAcceptsDrops(true);
    w.list->SetSelectionType(1);
    w.list->SetSelected(0, true);
    w.list->SetSelected(1, true);
    std::unique_ptr<QMimeData> data(
        w.list->Model()->mimeData({ w.list->Model()->index(0, 0), w.list->Model()->index(1, 0) }));
    // Cells are joined by tabs and rows by newlines.
    EXPECT_EQ(data->text(), QStringLiteral("row 0\ts0\tn0\nrow 1\ts1\tn1"));
    int dropped = 0;
    w.list->On.DroppedOnRow = [&](int, const ListDragItem&) { ++dropped; };
    SendDrag(w.Viewport(), QEvent::DragEnter, w.CellPoint(4, 0), data.get());
    SendDrag(w.Viewport(), QEvent::Drop, w.CellPoint(4, 0), data.get());
    // Rows 0 and 1 move to just above row 4, giving the order 2, 3, 0, 1, 4. The selection stays
    // on the moved rows, and the owner's drop handler is not called.
    EXPECT_EQ(w.list->GetColumnAsArray(0), (QStringList { "row 2", "row 3", "row 0", "row 1", "row 4" }));
    EXPECT_EQ(w.list->ListIndex(), 2);
    EXPECT_EQ(w.list->SelCount(), 2);
    EXPECT_EQ(dropped, 0);

    // The same rows dropped on another list are an ordinary drop there.
    InputWindow other(2);
    other.list->SetAcceptsDrops(true);
    other.list->On.DroppedOnRow = [&](int, const ListDragItem& item) {
        ++dropped;
        EXPECT_FALSE(item.FromSameList);
    };
    SendDrag(other.Viewport(), QEvent::DragEnter, other.CellPoint(1, 0), data.get());
    SendDrag(other.Viewport(), QEvent::Drop, other.CellPoint(1, 0), data.get());
    // Another list treats the rows as one foreign drop and leaves adding them to its owner, so its
    // row count stays 2.
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(other.list->ListCount(), 2);
}

TEST(MegaListboxInput, ColumnOperations)
{
    InputWindow w(3);
    w.list->SetWidthActual(0, 120);
    w.list->SetCellTag(1, 0, QStringLiteral("tag0"));
    w.list->SetCellCheck(1, 0, true);
    w.list->SetDraggingColumn(0);
    w.list->SetSortedColumn(2);
    w.list->SetColumnSortDirection(2, 1);
    // The swap moves headings, widths, cells and tags between columns 0 and 2, along with the
    // dragging column, the sorted column and its direction. Check states stay where they were.
    w.list->SwapColumn(0, 2);
    EXPECT_EQ(w.list->DraggingColumn(), 2);
    EXPECT_EQ(w.list->SortedColumn(), 0);
    EXPECT_EQ(w.list->ColumnSortDirection(0), 1);
    EXPECT_EQ(w.list->Heading(0), QStringLiteral("Note"));
    EXPECT_EQ(w.list->WidthActual(2), 120);
    EXPECT_EQ(w.list->Cell(1, 0), QStringLiteral("n1"));
    EXPECT_EQ(w.list->Cell(1, 2), QStringLiteral("row 1"));
    EXPECT_EQ(w.list->CellTag(1, 2).toString(), QStringLiteral("tag0"));
    EXPECT_TRUE(w.list->CellCheck(1, 0)); // check boxes stay in place

    // The heading lookup ignores case.
    EXPECT_EQ(w.list->GetColumnFromHeader(QStringLiteral("status")), 1);
    EXPECT_EQ(w.list->GetColumnFromHeader(QStringLiteral("nothing")), -1);

    InputWindow v(0);
    v.list->SetWidthActual(0, 100);
    v.list->SetWidthActual(1, 50);
    // The widths are 100 and 50, so x 30 is in column 0 and x 110 in column 1. At x 50 and x 60
    // the result depends on the flag, so this is not a plain range lookup.
    EXPECT_EQ(v.list->isWithinColumn(30, 0, true), 0);
    EXPECT_EQ(v.list->isWithinColumn(50, 0, true), -1);
    EXPECT_EQ(v.list->isWithinColumn(50, 0, false), -1);
    EXPECT_EQ(v.list->isWithinColumn(60, 0, false), 0);
    EXPECT_EQ(v.list->isWithinColumn(110, 0, true), 1);

    // Rows from y: truncation toward zero just above the first row.
    const int top = w.list->HeaderHeight();
    // Row is (y - top) / 18, truncated toward zero. So top - 1 gives -1/18 = 0, top - 18 gives -1
    // and top + 18 gives 1.
    EXPECT_EQ(w.list->GetRowFromY(top), 0);
    EXPECT_EQ(w.list->GetRowFromY(top - 1), 0);
    EXPECT_EQ(w.list->GetRowFromY(top - 18), -1);
    EXPECT_EQ(w.list->GetRowFromY(top + 18), 1);
}

TEST(MegaListboxInput, HeadingClickSortsUnlessTheOwnerOrTheListSaysNo)
{
    InputWindow w(3, { "b", "C", "a" });
    w.list->SetListIndex(1);
    std::vector<int> asked;
    w.list->On.SortColumn = [&](int column) {
        asked.push_back(column);
        return false;
    };
    emit w.list->header()->sectionClicked(0);
    // The handler returns false, so the list sorts by itself, ignoring case: a, b, C.
    EXPECT_EQ(w.list->GetColumnAsArray(0), (QStringList { "a", "b", "C" }));
    // Row 1 held "C", which is now at row 2.
    EXPECT_EQ(w.list->ListIndex(), 2); // the selection follows its row
    // A second click on the same heading reverses the order.
    emit w.list->header()->sectionClicked(0);
    EXPECT_EQ(w.list->GetColumnAsArray(0), (QStringList { "C", "b", "a" }));
    w.list->disableHeaders = true;
    emit w.list->header()->sectionClicked(1);
    // With disableHeaders set, the third click neither asks the owner nor sorts.
    EXPECT_EQ(asked, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(w.list->GetColumnAsArray(0), (QStringList { "C", "b", "a" }));
}

TEST(MegaListboxInput, TypeSelectFindsTheFirstTextThatBeginsWithTheKeys)
{
    InputWindow w(4, { "beta", "Alpha", "alpine", "Gamma" });
    w.list->EnableTypeSelection = true;
    w.list->setFocus();
    auto type = [&](int64_t t, const char* keys) {
        w.ticks = t;
        QTest::keyClicks(w.list, QString::fromLatin1(keys));
    };
    type(1000, "a");
    type(1010, "l");
    // "l" comes 10 ticks after "a", so the buffer is "al" and Alpha, row 1, is chosen.
    EXPECT_EQ(w.list->ListIndex(), 1);
    // This comes 90 ticks after the last key, so it starts a new buffer, "alpi", which gives
    // alpine.
    type(1100, "alpi");
    EXPECT_EQ(w.list->ListIndex(), 2);
    type(1200, "z"); // sorts after every text: nothing new
    EXPECT_EQ(w.list->ListIndex(), 2);
    type(1229, "b"); // 29 ticks: "zb"
    EXPECT_EQ(w.list->ListIndex(), 2);
    type(1259, "b"); // 30 ticks: a new sequence
    // At 30 ticks after "z" the buffer restarts as "b", which finds beta. At 29 ticks it had been
    // "zb", which matched nothing new.
    EXPECT_EQ(w.list->ListIndex(), 0);
    type(1400, "ALP");
    EXPECT_EQ(w.list->ListIndex(), 1);
    // A text changed in the list is found at once.
    w.list->SetCell(3, 0, QStringLiteral("Zeta"));
    type(1500, "ze");
    EXPECT_EQ(w.list->ListIndex(), 3);
    // An arrow key starts the buffer; a letter right after sorts first.
    w.ticks = 1600;
    QTest::keyClick(w.list, Qt::Key_Down);
    type(1601, "g");
    // Row 3 is now Zeta, so no text begins with g. The buffer started by the arrow key sorts
    // before every text, so Alpha, first in case-insensitive order, is chosen.
    EXPECT_EQ(w.list->ListIndex(), 1);
}

TEST(MegaListboxInput, KeysFoldRowsAndReachTheOwner)
{
    InputWindow w(3);
    std::vector<std::string> keys;
    w.list->On.KeyDown = [&](const QString& k) {
        keys.push_back(std::to_string(k.at(0).unicode()));
        return false;
    };
    int deletes = 0;
    w.list->On.DeleteKey = [&] {
        ++deletes;
        return true;
    };
    w.list->setFocus();
    w.list->SetListIndex(1);
    QTest::keyClick(w.list, Qt::Key_Right);
    // A flat list passes Right to KeyDown, whose first character code is 29.
    EXPECT_EQ(keys, (std::vector<std::string> { "29" }));
    w.list->Hierarchical = true;
    // In a hierarchical list, Right expands and Left collapses the current row without reaching
    // KeyDown.
    QTest::keyClick(w.list, Qt::Key_Right);
    EXPECT_TRUE(w.list->Expanded(1));
    QTest::keyClick(w.list, Qt::Key_Left);
    EXPECT_FALSE(w.list->Expanded(1));
    QTest::keyClick(w.list, Qt::Key_Backspace);
    // Backspace goes to DeleteKey, which takes it by returning true, so KeyDown is not raised.
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(keys.size(), 1u);
}

TEST(MegaListboxInput, TabMovesEditingBetweenEditableCells)
{
    InputWindow w(3);
    w.list->EnableTabColumns = true;
    // Type 3 makes column 0 the only editable column for now.
    w.list->SetColumnType(0, 3);
    std::vector<std::pair<int, int>> actions;
    w.list->On.CellAction = [&](int r, int c) { actions.emplace_back(r, c); };
    w.list->setFocus();
    // With no cell being edited, Tab starts at the first cell.
    QTest::keyClick(w.list, Qt::Key_Tab);
    ASSERT_TRUE(w.list->ActiveCell());
    QTest::keyClicks(w.list->ActiveCell(), QStringLiteral("X"));
    QTest::keyClick(w.list->ActiveCell(), Qt::Key_Tab);
    // Tab commits "X" to cell 0,0, raises CellAction for it, and opens the next editable cell,
    // 1,0, with its text selected.
    EXPECT_EQ(w.list->Cell(0, 0), QStringLiteral("X"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(0, 0));
    ASSERT_TRUE(w.list->ActiveCell());
    EXPECT_EQ(w.list->ActiveCell()->text(), QStringLiteral("row 1"));
    EXPECT_EQ(w.list->ActiveCell()->selectedText(), QStringLiteral("row 1"));
    QTest::keyClick(w.list->ActiveCell(), Qt::Key_Tab);
    QTest::keyClick(w.list->ActiveCell(), Qt::Key_Tab); // past the last editable cell
    // The Tabs go to cell 2,0 and then past it, which closes the editor and clears the current
    // row.
    EXPECT_EQ(w.list->ActiveCell(), nullptr);
    EXPECT_EQ(w.list->ListIndex(), -1);

    // Backwards through every editable cell.
    w.list->SetColumnType(1, 3);
    w.list->SetColumnType(2, 3);
    w.list->EditCell(2, 0);
    QTest::keyClick(w.list->ActiveCell(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(w.list->ActiveCell());
    // With all three columns editable, Shift-Tab from 2,0 goes back to the last column of row 1.
    EXPECT_EQ(w.list->ActiveCell()->text(), QStringLiteral("n1"));

    // An owner that takes Tab keeps the editing where it is.
    w.list->On.CellKeyDown = [](int, int, const QString& key) { return key == QStringLiteral("\t"); };
    QLineEdit* editor = w.list->ActiveCell();
    QTest::keyClick(editor, Qt::Key_Tab);
    // CellKeyDown returning true for a tab keeps the editor on its cell.
    EXPECT_EQ(w.list->ActiveCell(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(w.list->ActiveCell(), nullptr);

    w.list->doEditCell(0, 1);
    // Opening an editor directly selects all of its text.
    EXPECT_EQ(w.list->ActiveCell()->selectedText(), QStringLiteral("s0"));
}

TEST(MegaListboxInput, CheckBoxClicksDoubleClicksAndSelectAllInTheMenu)
{
    InputWindow w(3);
    w.list->SetColumnType(1, 2);
    std::vector<std::pair<int, int>> actions;
    w.list->On.CellAction = [&](int r, int c) { actions.emplace_back(r, c); };
    // Type 2 makes column 1 a check box. A click 8 pixels into the cell toggles it and raises
    // CellAction.
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(1, 1, 8));
    EXPECT_TRUE(w.list->CellCheck(1, 1));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(1, 1));
    w.list->preventCellAction = true;
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(1, 1, 8));
    // With preventCellAction set, the click still toggles the box but raises no action.
    EXPECT_FALSE(w.list->CellCheck(1, 1));
    EXPECT_EQ(actions.size(), 1u);

    std::vector<int> doubles;
    w.list->On.DoubleClick = [&](int row) { doubles.push_back(row); };
    w.list->Hierarchical = true;
    QTest::mouseDClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 0));
    EXPECT_TRUE(w.list->Expanded(2));
    w.list->PreventExpandingOnDBClick = true;
    QTest::mouseDClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 0));
    // PreventExpandingOnDBClick keeps the second double click from toggling the row back to
    // collapsed.
    EXPECT_TRUE(w.list->Expanded(2));
    w.list->CallDoubleClick();
    // Both double clicks and CallDoubleClick report the current row, 2.
    EXPECT_EQ(doubles, (std::vector<int> { 2, 2, 2 }));

    menuMain::SetApplicationMenuBar(menuMain::Instance());
    w.list->EnableMenuItems();
    // Select All is enabled only for selection type 1.
    EXPECT_FALSE(menuMain::EditSelectAll()->isEnabled());
    w.list->SetSelectionType(1);
    w.list->EnableMenuItems();
    EXPECT_TRUE(menuMain::EditSelectAll()->isEnabled());
    menuMain::SetApplicationMenuBar(nullptr);
    menuMain::ReleaseInstance();
}
