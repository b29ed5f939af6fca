/*
 * GUI tests for MegaListbox, run in a real shown window so mouse and key events pass through Qt as
 * they would for a user. ListWindow builds the fixture and turns a row and column into a viewport
 * point. SelectionLog records the selection callbacks so tests can assert their exact order. The
 * tests cover click, keyboard and code-driven selection, multi-select, row removal, searches,
 * check-box columns, per-column option menus driven through a static popup hook, row buttons and
 * Open/Close timing.
 */
#include "ui/controls/MegaListbox.h"

#include "framework/Exceptions.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// A shown window holding one list of three 100-pixel columns.
struct ListWindow {
    QWidget window;
    // Owned by window through Qt parenting, so it is deleted along with the fixture.
    MegaListbox* list;

    explicit ListWindow(int rows = 0, int columns = 3)
    {
        window.resize(420, 300);
        list = new MegaListbox(&window);
        list->setGeometry(0, 0, 420, 300);
        list->SetColumnCount(columns);
        QStringList widths;
        for (int c = 0; c < columns; ++c)
            widths << QStringLiteral("100");
        // Widths go in as one comma-separated string, "100,100,100" for three columns.
        list->SetColumnWidths(widths.join(QLatin1Char(',')));
        for (int r = 0; r < rows; ++r)
            list->AddRow(QStringLiteral("row %1").arg(r), QStringLiteral("b%1").arg(r));
        window.show();
        // Waits until the window is on screen, so visualRect and clicks hit real geometry.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A point inside a cell, in viewport coordinates (where mouse events go).
    QPoint CellPoint(int row, int column, int dx = -1) const
    {
        const QRect r = list->visualRect(list->Model()->index(row, column));
        // A dx of 0 or more gives a point that many pixels right of the cell's left edge, at
        // mid-height; used to probe zones within a cell.
        return dx < 0 ? r.center() : QPoint(r.left() + dx, r.center().y());
    }
    QWidget* Viewport() const { return list->viewport(); }
};

// Records the selection events in the order they arrive.
struct SelectionLog {
    std::vector<std::string> events;
    bool stop = false;

    void Attach(MegaListbox* list)
    {
        list->On.LastSelectedRow = [this](int previous) {
            events.push_back("LastSelectedRow " + std::to_string(previous));
            // Returning true makes the list refuse the pending selection change, as the stop case
            // below checks.
            return stop;
        };
        list->On.SelectionChanged = [this](int row) { events.push_back("SelectionChanged " + std::to_string(row)); };
        list->On.Change = [this] { events.push_back("Change"); };
    }
};

} // namespace

TEST(MegaListbox, SelectionEventsComeInOrderForClickKeyboardAndCode)
{
    ListWindow w(4);
    SelectionLog log;
    log.Attach(w.list);
    w.list->On.MouseDown = [&](int, int) {
        log.events.push_back("MouseDown");
        return false;
    };
    w.list->On.CellClick = [&](int row, int column, int, int) {
        log.events.push_back("CellClick " + std::to_string(row) + "," + std::to_string(column));
        return false;
    };
    w.list->On.MouseUp = [&](int, int) { log.events.push_back("MouseUp"); };
    w.list->OpenList();

    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(1, 1));
    // A click fires MouseDown and CellClick first, then the selection chain, and MouseUp last.
    // Nothing was selected before, so previous is -1.
    EXPECT_EQ(log.events,
        (std::vector<std::string> {
            "MouseDown", "CellClick 1,1", "LastSelectedRow -1", "SelectionChanged 1", "Change", "MouseUp" }));
    EXPECT_EQ(w.list->LastRow, 1);

    log.events.clear();
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 1", "SelectionChanged 2", "Change" }));

    log.events.clear();
    w.list->SetListIndex(0);
    // Setting the index from code fires the same chain as a click or key.
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 2", "SelectionChanged 0", "Change" }));

    // A handler that stops the change leaves LastRow as it was.
    log.events.clear();
    log.stop = true;
    w.list->SetListIndex(3);
    // Only the query fires, and neither SelectionChanged nor Change follows.
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 0" }));
    EXPECT_EQ(w.list->LastRow, 0);
    log.stop = false;
    log.events.clear();
    w.list->SetListIndex(2);
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 0", "SelectionChanged 2", "Change" }));

    // The same row and count as last handled: Change without SelectionChanged.
    log.events.clear();
    w.list->Event_Change();
    // Calling Event_Change with the row and count unchanged still asks LastSelectedRow but skips
    // SelectionChanged.
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 2", "Change" }));

    // DontFireChange keeps SelectionChanged and LastRow following.
    log.events.clear();
    w.list->DontFireChange = true;
    w.list->SetListIndex(1);
    // Change is suppressed, but SelectionChanged still fires and LastRow still follows.
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 2", "SelectionChanged 1" }));
    EXPECT_EQ(w.list->LastRow, 1);
}

TEST(MegaListbox, ExtendingASelectionWithoutMovingListIndexIsASelectionChange)
{
    ListWindow w(5);
    // Selection type 1 lets several rows be selected at once.
    w.list->SetSelectionType(1);
    SelectionLog log;
    log.Attach(w.list);
    w.list->SetListIndex(1);
    log.events.clear();
    w.list->SetSelected(3, true);
    // ListIndex stays at 1, yet adding row 3 still counts as a change, so SelectionChanged reports
    // the unmoved row 1.
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 1", "SelectionChanged 1", "Change" }));
    EXPECT_EQ(w.list->SelCount(), 2);
    QStringList texts { QStringLiteral("kept") };
    w.list->GetSelectedRows(0, texts);
    // Column-0 texts of selected rows are appended after the existing entry, row 3 before row 1.
    EXPECT_EQ(texts, (QStringList { "kept", "row 3", "row 1" }));
}

TEST(MegaListbox, SelectAllFollowsTheSelectionType)
{
    ListWindow w(5);
    SelectionLog log;
    log.Attach(w.list);
    // With the default selection type, Select All is refused: it returns false, selects nothing
    // and fires nothing.
    EXPECT_FALSE(w.list->_EditSelectAll_Action());
    EXPECT_EQ(w.list->SelCount(), 0);
    EXPECT_TRUE(log.events.empty());

    w.list->SetSelectionType(1);
    EXPECT_TRUE(w.list->_EditSelectAll_Action());
    EXPECT_EQ(w.list->SelCount(), 5);
    // Select All fires only Change, without the LastSelectedRow query or SelectionChanged.
    EXPECT_EQ(log.events, (std::vector<std::string> { "Change" }));
    EXPECT_EQ(w.list->LastRow, -1); // untouched by Select All
}

TEST(MegaListbox, RemoveSingleRowMovesTheSelection)
{
    struct Case {
        int rows, selected, removed, expectIndex;
    };
    // Each case is {rows, selected, removed, expected index}. Removing the selected last row of
    // three moves the selection up to 1. Removing the only row leaves -1. Removing selected row 0
    // of three keeps index 0.
    for (const Case c : { Case { 3, 2, 2, 1 }, Case { 1, 0, 0, -1 }, Case { 3, 0, 0, 0 } }) {
        ListWindow w(c.rows);
        w.list->SetListIndex(c.selected);
        w.list->RemoveSingleRow(c.removed);
        EXPECT_EQ(w.list->ListIndex(), c.expectIndex) << c.rows << " " << c.removed;
        EXPECT_EQ(w.list->ListCount(), c.rows - 1);
    }
    ListWindow w(3);
    w.list->SetListIndex(0);
    w.list->RemoveSingleRow(0);
    // Index 0 now points at the row that was row 1.
    EXPECT_EQ(w.list->Cell(0, 0), QStringLiteral("row 1"));

    ListWindow many(5);
    many.list->SetSelectionType(1);
    many.list->SetSelected(1, true);
    many.list->SetSelected(3, true);
    SelectionLog log;
    log.Attach(many.list);
    many.list->RemoveSelectedRows();
    EXPECT_EQ(many.list->GetColumnAsArray(0), (QStringList { "row 0", "row 2", "row 4" }));
    // Removing rows 1 and 3 clears the selection, so SelectionChanged reports -1; previous is 1,
    // the last row chosen.
    EXPECT_EQ(log.events, (std::vector<std::string> { "LastSelectedRow 1", "SelectionChanged -1", "Change" }));
}

TEST(MegaListbox, SearchesAndRowsAdded)
{
    ListWindow w;
    w.list->AddRow(QStringLiteral("x"), QStringLiteral("ABC"));
    // Cells after the first two fill columns 2 onwards.
    w.list->AddRow(QStringLiteral("a"), QStringLiteral("b"), { QStringLiteral("c"), QStringLiteral("d") });
    EXPECT_EQ(w.list->Cell(1, 2), QStringLiteral("c"));
    EXPECT_EQ(w.list->Model()->CellView(1, 0), QStringLiteral("a"));
    EXPECT_EQ(w.list->LastIndex(), 1);
    // Matching ignores case, and a start of -5 is treated as the first row.
    EXPECT_EQ(w.list->IndexOf(QStringLiteral("abc"), 1, -5), 0);
    EXPECT_EQ(w.list->IndexOf(QStringLiteral("abc"), 1, 2), -1);
    // A start past the last row, whether just past or far past, finds nothing.
    EXPECT_EQ(w.list->IndexOf(QStringLiteral("abc"), 1, 7), -1);
    EXPECT_EQ(w.list->IndexOfInstr(QStringLiteral("b"), 1, 0), 0);
    // IndexOfInstr matches a part of the text ignoring case: "ABC" contains "b", and row 1 is "b"
    // itself.
    EXPECT_EQ(w.list->IndexOfInstr(QStringLiteral("b"), 1, 1), 1);
    // No match is -1: row 0 is a real row.
    EXPECT_EQ(w.list->getRowByText(QStringLiteral("nothing"), 0), -1);
    EXPECT_EQ(w.list->getRowByText(QStringLiteral("X"), 0), 0);
    w.list->SetCellTag(1, 0, 7);
    // The integer tag 7 is matched by its text "7".
    EXPECT_EQ(w.list->getRowByTag(QStringLiteral("7"), 0), 1);
    EXPECT_EQ(w.list->getRowByTag(QStringLiteral("8"), 0), -1);

    ListWindow a;
    // With true, a text already in the list or earlier in the array is skipped, ignoring case. "A"
    // matches "a", so only 2 of 3 rows are added and the return is the added count.
    EXPECT_EQ(a.list->AddArray({ "a", "b", "A" }, true), 2);
    EXPECT_EQ(a.list->AddArray({ "a", "b", "a" }, false), 3);
    EXPECT_EQ(a.list->ListCount(), 5);
    // "B" matches an existing "b" and is skipped; only "c" is added.
    EXPECT_EQ(a.list->AddArray({ "B", "c" }, true), 1);
}

TEST(MegaListbox, CheckBoxHelpersAndDraggingColumn)
{
    ListWindow w(4);
    EXPECT_FALSE(w.list->HasACheckedRow(1));
    w.list->SetCellCheck(2, 1, true);
    EXPECT_TRUE(w.list->HasACheckedRow(1));
    // SelectAll with a column checks every row in that column.
    w.list->SelectAll(1, true);
    EXPECT_EQ(w.list->GetNumberOfCheckedRows(1), 4);
    EXPECT_EQ(w.list->GetNumberOfCheckedRows(0), 0);
    w.list->DeselectAllCheckedItems(1);
    EXPECT_EQ(w.list->GetNumberOfCheckedRows(1), 0);
    // Column 5 is past the three columns and throws.
    EXPECT_THROW(w.list->HasACheckedRow(5), OutOfBoundsException);

    MegaListbox fresh;
    fresh.SetDraggingColumn(0);
    fresh.OpenList();
    // On a list with no columns, the dragging column reads -1 after OpenList, and LastRow starts
    // at -1.
    EXPECT_EQ(fresh.DraggingColumn(), -1);
    EXPECT_EQ(fresh.LastRow, -1);
}

TEST(MegaListbox, OptionsMenuWritesThePickedOptionAndTellsTheOwner)
{
    ListWindow w(3);
    auto options = std::make_shared<MegaListOptions>(QStringList { "text", "textarea", "checkbox", "popupmenu" });
    // Options can be stored for column 4 of a three-column list, while column 7, never set, gives
    // nullptr.
    w.list->SetColumnOptions(4, options);
    EXPECT_EQ(w.list->ColumnOptions(4), options);
    EXPECT_EQ(w.list->ColumnOptions(2), nullptr);
    EXPECT_EQ(w.list->ColumnOptions(7), nullptr);
    w.list->SetColumnOptions(4, nullptr);
    w.list->SetColumnOptions(2, options);

    std::vector<std::tuple<int, int, QString, int, QString>> changes;
    w.list->On.CellOptionChange = [&](int row, int column, const QString& value, int index) {
        // The cell is read inside the handler to show it already holds the picked value when
        // CellOptionChange runs.
        changes.emplace_back(row, column, value, index, w.list->Cell(row, column));
    };
    int clicks = 0;
    w.list->On.CellClick = [&](int, int, int, int) {
        ++clicks;
        return false;
    };
    int pick = 2;
    // The static hook runs when a popup is shown. It picks action pick, or none when pick is
    // negative, and closes the menu, so the test needs no user input.
    MegaListPopup::SetShownHook([&](MegaListPopup* menu) {
        if (pick >= 0)
            menu->actions().at(pick)->trigger();
        menu->close();
    });
    w.list->SetCell(1, 2, QStringLiteral("text"));
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(1, 2));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_tuple(1, 2, QString("checkbox"), 2, QString("checkbox")));
    // A click that opens the menu does not fire CellClick.
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(w.list->ActivePopupMenu);
    EXPECT_EQ(w.list->ActivePopupMenu->actions().size(), 4);

    // Dismissed: nothing changes.
    pick = -1;
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(1, 2));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(w.list->Cell(1, 2), QStringLiteral("checkbox"));

    // Equal texts are told apart by position.
    options->Options = QStringList { "same", "other", "same" };
    pick = 2;
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(0, 2));
    ASSERT_EQ(changes.size(), 2u);
    // Two options share the text "same", so the change reports index 2, not the first match.
    EXPECT_EQ(std::get<3>(changes[1]), 2);
    EXPECT_EQ(w.list->Cell(0, 2), QStringLiteral("same"));

    // Only the arrow zone opens the menu with OnlyAllowMenuFromArrows.
    w.list->OnlyAllowMenuFromArrows = true;
    // In a 100-pixel column, a click 80 pixels from the left is a plain click, firing CellClick
    // and no menu. A click at 81 opens the menu.
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 2, 80));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 2, 81));
    EXPECT_EQ(changes.size(), 3u);

    // A ShowMenuHere handler that answers true makes every click plain.
    w.list->On.ShowMenuHere = [](int, int, int, int) { return true; };
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 2, 90));
    EXPECT_EQ(changes.size(), 3u);
    // The hook captures locals by reference, so it is cleared before they go out of scope.
    MegaListPopup::SetShownHook(nullptr);
}

TEST(MegaListbox, RowButtonsArePillsOfCaptionPlusSixteenAndAnswerPressAndRelease)
{
    ListWindow w(3);
    w.list->SetWidthActual(0, 300);
    auto first = std::make_shared<cListButton>();
    first->Caption = QStringLiteral("Edit");
    auto skipped = std::make_shared<cListButton>();
    auto third = std::make_shared<cListButton>();
    third->Caption = QStringLiteral("Remove");
    w.list->AddButton(first);
    w.list->AddButton(skipped);
    w.list->AddButton(third);
    // Row 1 answers "*NoButton*" for the button with no caption of its own.
    w.list->On.GetButtonCaption = [](int row) { return row == 1 ? QStringLiteral("*NoButton*") : QStringLiteral("Row"); };

    const QFontMetrics fm(w.list->ButtonFont());
    auto widthOf = [&](const QString& s) { return fm.horizontalAdvance(s) + 16; };
    auto places = w.list->RowButtonLayout(0, 300);
    ASSERT_EQ(places.size(), 3u);
    // Buttons are laid out right to left from 5 pixels inside the right edge, each as wide as its
    // caption's advance plus 16, 16 high, with 5-pixel gaps.
    int right = 300 - 5;
    for (const auto& p : places) {
        EXPECT_EQ(p.Rect.width(), widthOf(p.Caption));
        EXPECT_EQ(p.Rect.left() + p.Rect.width(), right);
        EXPECT_EQ(p.Rect.height(), 16);
        right = p.Rect.left() - 5;
    }
    // "*nobutton*" takes no room: the third button moves up.
    places = w.list->RowButtonLayout(1, 300);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1].Button, third.get());
    // QRect::right() is left + width - 1, hence + 1. Only "Edit" and a gap lie to the right of the
    // third button.
    EXPECT_EQ(places[1].Rect.right() + 1, 300 - 5 - widthOf("Edit") - 5);

    EXPECT_EQ(w.list->getButtonCaptionForRow(2), QStringLiteral("Row"));
    EXPECT_EQ(w.list->getButtonWidthForRow(2), widthOf("Row"));
    MegaListbox bare;
    EXPECT_EQ(bare.getButtonCaptionForRow(0), QString());
    // With no handler and no captions, the caption is empty and the width is the bare 16.
    EXPECT_EQ(bare.getButtonWidthForRow(0), 16);

    std::vector<std::string> events;
    w.list->On.MouseDown = [&](int, int) {
        events.push_back("MouseDown");
        return false;
    };
    w.list->On.MouseUp = [&](int, int) { events.push_back("MouseUp"); };
    w.list->On.ListButtonAction = [&](cListButton* b, int row) {
        events.push_back("ListButtonAction " + b->Caption.toStdString() + " " + std::to_string(row));
    };
    // Hit tests use the painted layout.
    const QRect cell = w.list->visualRect(w.list->Model()->index(2, 0));
    const QRect pill = w.list->RowButtonLayout(2, 300)[2].Rect.translated(cell.topLeft());
    const QPoint at = pill.center();
    // InButton takes list coordinates, so the viewport's offset inside the list is added to the
    // viewport point.
    const QPoint list = at + w.Viewport()->geometry().topLeft();
    EXPECT_EQ(w.list->InButton(list.x(), list.y()), third.get());
    QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, at + QPoint(5, 0));
    // A press on a button fires no MouseDown. A release 5 pixels right counts as a button action,
    // reported before MouseUp.
    EXPECT_EQ(events, (std::vector<std::string> { "ListButtonAction Remove 2", "MouseUp" }));
    events.clear();
    QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, at + QPoint(-6, 0));
    // A release 6 pixels to the left fires no button action, only MouseUp.
    EXPECT_EQ(events, (std::vector<std::string> { "MouseUp" }));
    events.clear();
    QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.CellPoint(2, 0, 5));
    // A click in the cell away from the buttons gets the normal MouseDown and MouseUp.
    EXPECT_EQ(events, (std::vector<std::string> { "MouseDown", "MouseUp" }));
}

TEST(MegaListbox, OpenRunsAtTheFirstShowAndCloseWhenTheWindowCloses)
{
    auto* window = new QWidget;
    auto* list = new MegaListbox(window);
    std::vector<std::string> events;
    list->On.Open = [&] { events.push_back("Open " + std::to_string(list->LastRow)); };
    list->On.Close = [&] { events.push_back("Close"); };
    window->show();
    window->hide(); // a hide alone is no close
    window->show();
    // Open fires once, at the first show, before any row is chosen; the second show does not fire
    // it again.
    EXPECT_EQ(events, (std::vector<std::string> { "Open -1" }));
    window->close();
    EXPECT_EQ(events, (std::vector<std::string> { "Open -1", "Close" }));
    // Handlers are replaced with an empty set before the window, and with it the child list, is
    // deleted.
    list->On = MegaListboxEvents();
    delete window;
}
