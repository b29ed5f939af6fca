// The striped list: type-to-select, Ctrl-click, numeric sorting, painting
// and the column helpers.
#include "ControlsTestSupport.h"

#include "ui/controls/AppearanceTheme.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/shell/SharedState.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <random>

using namespace qv;
using namespace qv::test;

namespace
{

// Each test gets a 400 by 300 list under the blue theme. The list reads its time from the ticks
// field, and KeyDown records each key and returns false so the list goes on.
class ListBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SharedGlobals::SetAppearanceThemeOverride(QStringLiteral("com.apple.theme.appearance.aqua.blue"));
        window.resize(400, 300);
        list = new ListBoxStriped(&window);
        list->setGeometry(0, 0, 400, 300);
        // Tests move time forward by adding to ticks, which keeps the type-to-select timing exact.
        list->SetTickSource([this] { return ticks; });
        list->KeyDown = [this](const QString& key) {
            ownerKeys << key;
            return false;
        };
    }
    void TearDown() override { SharedGlobals::SetAppearanceThemeOverride(QString()); }

    void fill(const QStringList& rows)
    {
        for (const QString& r : rows)
            list->AddRow(r);
    }
    void type(const QString& text, Qt::KeyboardModifiers mods = {})
    {
        for (const QChar c : text)
            QTest::keyClick(list, c.toLatin1(), mods);
    }
    // Empty when nothing is selected, that is when ListIndex is -1.
    QString selectedText() const { return list->ListIndex() < 0 ? QString() : list->Cell(list->ListIndex(), 0); }

    // One painted cell.
    QImage cell(int row, int column = 0, QSize size = QSize(60, 18))
    {
        QImage img(size, QImage::Format_ARGB32);
        // Magenta marks pixels that PaintCell left unpainted.
        img.fill(Qt::magenta); // shows where nothing was painted
        QPainter p(&img);
        // Paints straight into the image rectangle, so no window has to be shown.
        list->PaintCell(p, QRect(QPoint(0, 0), size), row, column);
        return img;
    }

    QWidget window;
    ListBoxStriped* list = nullptr;
    double ticks = 1000;
    QStringList ownerKeys;
};

} // namespace

TEST_F(ListBoxTest, TypeToSelectFollowsTheTickTimings)
{
    list->KeydownSearch = true;
    fill({ "Alpha", "beta", "Bravo" });
    // The match ignores letter case and takes the first row in list order, so "b" selects beta,
    // not Bravo.
    type("b");
    EXPECT_EQ(selectedText(), "beta");
    // 30 ticks later "r" extends the search to "br", which only Bravo matches.
    ticks += 30;
    type("r");
    EXPECT_EQ(selectedText(), "Bravo");
    // 60 ticks after "r" the search starts over, so "a" alone selects Alpha.
    ticks += 60;
    type("a");
    EXPECT_EQ(selectedText(), "Alpha");
    // Every key reaches the owner after the search.
    EXPECT_EQ(ownerKeys, (QStringList { "b", "r", "a" }));

    // A doubled key within 20 ticks does not extend the search.
    ticks += 100;
    // A 100-tick pause starts a new search.
    type("b");
    ticks += 10;
    // The repeated "b" 10 ticks later is not added, so the search stays "b", not "bb".
    type("b");
    EXPECT_EQ(selectedText(), "beta");
    ticks += 15; // still within 60 of the first b: "b" + "r"
    type("r");
    EXPECT_EQ(selectedText(), "Bravo");
}

TEST_F(ListBoxTest, NoMatchClearsUnlessASelectionIsRequired)
{
    list->KeydownSearch = true;
    fill({ "Alpha", "beta" });
    list->SetListIndex(1);
    // No row starts with "z", so the selection is cleared.
    type("z");
    EXPECT_EQ(list->ListIndex(), -1);
    list->RequiresSelection = true;
    list->SetListIndex(1);
    ticks += 100;
    // With RequiresSelection a failed search keeps row 1 selected.
    type("z");
    EXPECT_EQ(list->ListIndex(), 1);
}

TEST_F(ListBoxTest, SpecialKeysAndModifiedKeysNeverSearch)
{
    list->KeydownSearch = true;
    fill({ "Alpha", "beta" });
    list->SetListIndex(0);
    // Each key reaches the owner as the one-character string the table gives, and none moves the
    // selection.
    const struct {
        Qt::Key key;
        QString expected;
    } keys[] = {
        { Qt::Key_Return, QString(QChar(13)) },
        { Qt::Key_Enter, QString(QChar(3)) },
        { Qt::Key_Backspace, QString(QChar(8)) },
        { Qt::Key_Delete, QString(QChar(127)) },
        { Qt::Key_Left, QString(QChar(28)) },
        { Qt::Key_Right, QString(QChar(29)) },
    };
    for (const auto& k : keys) {
        ownerKeys.clear();
        // A 100-tick pause before each key keeps searches apart.
        ticks += 100;
        QTest::keyClick(list, k.key);
        EXPECT_EQ(ownerKeys, QStringList { k.expected });
        EXPECT_EQ(list->ListIndex(), 0);
    }
    // "b" would match beta, yet with Ctrl, Alt or Meta held the selection stays on row 0.
    for (const Qt::KeyboardModifier m : { Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier }) {
        ticks += 100;
        QTest::keyClick(list, Qt::Key_B, m);
        EXPECT_EQ(list->ListIndex(), 0) << m;
    }
    // Off: plain letters go to the owner only.
    list->KeydownSearch = false;
    ticks += 100;
    type("b");
    EXPECT_EQ(list->ListIndex(), 0);
}

TEST_F(ListBoxTest, SearchColumnIsTheSortedOneOrTheDefault)
{
    list->KeydownSearch = true;
    // Three columns. The search first uses DefaultSearchColumn.
    list->SetColumnCount(3);
    list->AddRowVRX({ "a1", "b1", "zeta" });
    list->AddRowVRX({ "a2", "b2", "yak" });
    list->DefaultSearchColumn = 1;
    // "b2" is looked up in column 1 and found in row 1.
    type("b2");
    EXPECT_EQ(list->ListIndex(), 1);
    list->DefaultSearchColumn = 7; // beyond the last: the last column
    ticks += 100;
    type("z");
    EXPECT_EQ(list->ListIndex(), 0);
    // A sorted column takes the place of the default. SetSortedColumn alone leaves the rows in
    // place, so "y" finds yak in row 1.
    list->SetSortedColumn(2);
    list->DefaultSearchColumn = 0;
    ticks += 100;
    type("y");
    EXPECT_EQ(list->ListIndex(), 1);
}

TEST_F(ListBoxTest, EnhancedSortingComparesNumbersByValue)
{
    // As plain text "10" and "100" would come before "2". Enhanced sorting compares them by value.
    fill({ "10", "9", "abc", "100", "2" });
    list->UseEnhancedSorting = true;
    list->SetSortedColumn(0);
    list->Sort();
    QStringList order;
    for (int r = 0; r < list->RowCount(); ++r)
        order << list->Cell(r, 0);
    EXPECT_EQ(order, (QStringList { "2", "9", "10", "100", "abc" }));

    // Two texts go to the owner, a number and a text never: every number
    // comes before every text. The column -1 call is never answered.
    list->AddRow(QStringLiteral("Abd"));
    std::vector<std::pair<QString, QString>> asked;
    // Returning false leaves the comparison to the list. The owner is called only for pairs of
    // texts.
    list->CompareRows = [&](int a, int b, int, int&) {
        asked.emplace_back(list->Cell(a, 0), list->Cell(b, 0));
        return false;
    };
    // 5 is a value no comparison writes, so it shows when result is left untouched.
    int result = 5;
    list->SetSortedColumn(0);
    list->SetColumnSortDirection(-1);
    list->Sort();
    ASSERT_FALSE(asked.empty());
    for (const auto& [a, b] : asked)
        EXPECT_TRUE(a.startsWith(u'A', Qt::CaseInsensitive) && b.startsWith(u'A', Qt::CaseInsensitive))
            << a.toStdString() << " / " << b.toStdString();
    QStringList descending;
    for (int r = 0; r < list->RowCount(); ++r)
        descending << list->Cell(r, 0);
    // Descending puts the texts first, "Abd" before "abc", then the numbers from largest to
    // smallest.
    EXPECT_EQ(descending, (QStringList { "Abd", "abc", "100", "10", "9", "2" }));
    // Exposes the protected Event_CompareRows so it can be called with chosen rows and columns.
    struct Probe : ListBoxStriped {
        bool compare(int a, int b, int c, int& r) { return Event_CompareRows(a, b, c, r); }
    } probe;
    probe.UseEnhancedSorting = true;
    probe.AddRow(QStringLiteral("1"));
    probe.AddRow(QStringLiteral("2"));
    probe.AddRow(QStringLiteral("+0"));
    probe.AddRow(QStringLiteral("1e5"));
    // For column -1 the call answers false and leaves result at 5.
    EXPECT_FALSE(probe.compare(0, 1, -1, result));
    EXPECT_EQ(result, 5);
    // Row 0 ("1") against row 1 ("2") answers true with -1, since 1 is less than 2.
    EXPECT_TRUE(probe.compare(0, 1, 0, result));
    EXPECT_EQ(result, -1);
    // "+0" before "1e5" though "+" < "0" < "1" as text: the number first.
    EXPECT_TRUE(probe.compare(3, 2, 0, result));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(probe.compare(2, 3, 0, result));
    EXPECT_EQ(result, -1);
}

// Enhanced sorting is an order: whatever order the rows come in, a column
// of numbers and texts sorts to one result, numbers by value before the
// texts by their text.
TEST_F(ListBoxTest, EnhancedSortingOfNumbersAndTextsIsOneOrder)
{
    // The expected order: numbers by value, then texts.
    const QStringList sorted { "-3", ".5", "2.5", "+4", "7.", "12", "1e5", "abc", "B", "x1" };
    // A fixed seed makes every run shuffle the same way, so a failure can be repeated.
    std::mt19937 rng(20261214);
    for (int round = 0; round < 200; ++round) {
        QStringList rows = sorted;
        std::shuffle(rows.begin(), rows.end(), rng);
        list->DeleteAllRows();
        fill(rows);
        list->UseEnhancedSorting = true;
        list->SetSortedColumn(0);
        // Even rounds sort up and odd rounds sort down, so both directions are checked against the
        // one order.
        list->SetColumnSortDirection(round % 2 == 0 ? 1 : -1);
        list->Sort();
        QStringList order;
        for (int r = 0; r < list->RowCount(); ++r)
            order.prepend(list->Cell(r, 0)); // read back to front
        if (round % 2 == 0)
            std::reverse(order.begin(), order.end());
        ASSERT_EQ(order, sorted) << "from " << rows.join(u' ').toStdString();
    }
}

TEST_F(ListBoxTest, OnlyDecimalNumbersSortAsNumbers)
{
    // Clicking the heading sorts; words the C library reads as numbers
    // (nan, inf, exponents) sort as text and break nothing.
    list->SetColumnCount(1);
    list->SetHeading(0, QStringLiteral("Name"));
    list->SetHasHeading(true);
    list->UseEnhancedSorting = true;
    fill({ "100", "Nan", "10", "inf", "-2.5", "9", "+3", ".5", "INFINITY" });
    window.show();
    QHeaderView* header = list->horizontalHeader();
    // Clicks 10 pixels into the first heading section, halfway down, which sorts the list by that
    // column.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QStringList order;
    for (int r = 0; r < list->RowCount(); ++r)
        order << list->Cell(r, 0);
    // Numbers by value, then the words by their text.
    EXPECT_EQ(order, (QStringList { "-2.5", ".5", "+3", "9", "10", "100", "inf", "INFINITY", "Nan" }));
}

TEST_F(ListBoxTest, SortKeepsTheSelectedRow)
{
    // "c" is selected in row 0. Sorting moves it to row 2, and the selection moves with it.
    fill({ "c", "a", "b" });
    list->SetListIndex(0);
    list->SetSortedColumn(0);
    list->Sort();
    EXPECT_EQ(selectedText(), "c");
    EXPECT_EQ(list->ListIndex(), 2);
}

TEST_F(ListBoxTest, CtrlClickDeselectsOnlyWhereAllowed)
{
    ShowActive(&window);
    fill({ "one", "two", "three" });
    list->SetListIndex(1);
    QApplication::processEvents();
    int ownerPresses = 0;
    list->MouseDown = [&](int, int) {
        ++ownerPresses;
        return false;
    };
    // A point 3 pixels inside row 1, which is selected.
    const QPoint rowOne(20, list->rowViewportPosition(1) + 3);
    // Ctrl-click on the selected row clears the selection without calling MouseDown, and the list
    // does not count the button as down.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowOne);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(ownerPresses, 0);
    EXPECT_FALSE(list->MouseIsDown());

    // An unselected row: the click reaches the owner (and selects it).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowOne);
    EXPECT_EQ(ownerPresses, 1);
    EXPECT_EQ(list->ListIndex(), 1);

    // A list that requires a selection keeps it.
    list->RequiresSelection = true;
    // When a selection is required, Ctrl-click on the selected row goes to the owner and the row
    // stays selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowOne);
    EXPECT_EQ(ownerPresses, 2);
    EXPECT_EQ(list->ListIndex(), 1);
}

TEST_F(ListBoxTest, ChangeSeesThePreviousIndexInLastListIndex)
{
    fill({ "one", "two" });
    QList<int> seen;
    // During Change, LastListIndex still holds the index from before. Afterwards it holds the
    // current one.
    QObject::connect(list, &ListBoxStriped::Change, list, [&] { seen << list->LastListIndex; });
    list->SetListIndex(0);
    list->SetListIndex(1);
    EXPECT_EQ(seen, (QList<int> { -1, 0 }));
    EXPECT_EQ(list->LastListIndex, 1);
}

TEST_F(ListBoxTest, StripesSelectionAndHeadingRows)
{
    fill({ "zero", "one", "two" });
    // Even rows get the stripe colour and odd rows white. Rows past the last one follow the same
    // parity, so 7 is white and 8 is striped.
    EXPECT_EQ(cell(0).pixel(30, 2), Opaque(0xEDF3FE));
    EXPECT_EQ(cell(1).pixel(30, 2), Opaque(0xFFFFFF));
    EXPECT_EQ(cell(7).pixel(30, 2), Opaque(0xFFFFFF)); // below the rows
    EXPECT_EQ(cell(8).pixel(30, 2), Opaque(0xEDF3FE));
    list->BackgroundMode = 2;
    EXPECT_EQ(cell(0).pixel(30, 2), Opaque(0xE8E8E8)); // not active
    list->BackgroundMode = 1;
    // Mode 1 paints no background, so the magenta shows through.
    EXPECT_EQ(cell(0).pixel(30, 2), QColor(Qt::magenta).rgb());
    list->BackgroundMode = 0;

    // A selected row in an inactive list: the dimmed gradient, top line
    // first, light text.
    list->SetListIndex(1);
    QImage sel = cell(1);
    EXPECT_EQ(sel.pixel(30, 0), Opaque(0x7E7E7E));
    // Row 1 of the 18-row cell blends 1/18 of 102 with 17/18 of 151: 5.7 + 142.6 = 148.3,
    // truncated to 148.
    const int grey = static_cast<int>(102 * 1 / 18.0 + 151 * 17 / 18.0);
    EXPECT_EQ(sel.pixel(30, 1), qRgb(grey, grey, grey));

    // Flat selection: unpainted while not focused...
    list->DoNotUseGradient = true;
    EXPECT_EQ(cell(1).pixel(30, 2), QColor(Qt::magenta).rgb());
    // ...and the theme's highlight while active and focused.
    SharedGlobals::ThemeHighlightColor = 0x3366CC;
    ShowActive(&window);
    list->setFocus();
    ASSERT_TRUE(list->HasFocus());
    EXPECT_EQ(cell(1).pixel(30, 2), Opaque(0x3366CC));

    // A heading row always gets the normal gradient, even unfocused.
    list->HasHeaders = true;
    list->SetCellBold(2, 0, true);
    list->clearFocus();
    EXPECT_EQ(cell(2).pixel(30, 0), Opaque(0x2D79DE));
    // Under graphite the heading gradient starts with the graphite colour instead.
    SharedGlobals::SetAppearanceThemeOverride(SharedGlobals::GraphiteAppearance);
    EXPECT_EQ(cell(2).pixel(30, 0), Opaque(0x68788C));
}

TEST_F(ListBoxTest, TextColourFollowsSelectionFocusAndHeadings)
{
    fill({ "zero", "one" });
    QColor colour;
    // Records the text colour the list chose for the cell. Returning true means the test has
    // handled the text.
    list->CellTextPaint = [&](ListBoxStriped::CellGraphics& g, int, int, int, int) {
        colour = g.ForeColor;
        return true;
    };
    cell(0);
    EXPECT_EQ(colour, QColor(Qt::black));
    list->SetListIndex(1);
    cell(1);
    EXPECT_EQ(colour, QColor(Qt::white)); // gradient, not focused
    list->DoNotUseGradient = true;
    cell(1);
    EXPECT_EQ(colour, QColor(Qt::black)); // flat, not focused
    list->HasHeaders = true;
    list->SetCellBold(0, 0, true);
    cell(0);
    // A heading row gets white text even without a selection.
    EXPECT_EQ(colour, QColor(Qt::white));
}

TEST_F(ListBoxTest, EmptyRowsBelowTheListAreStripedOnScreen)
{
    ShowActive(&window);
    fill({ "zero" });
    QApplication::processEvents();
    // Grabs what is actually on screen, including the rows below the only real row.
    const QImage shown = list->viewport()->grab().toImage();
    // One row's height. Rows 1 and 2 below the list alternate white and striped.
    const int h = list->verticalHeader()->defaultSectionSize();
    EXPECT_EQ(shown.pixel(200, h + 2), Opaque(0xFFFFFF));
    EXPECT_EQ(shown.pixel(200, 2 * h + 2), Opaque(0xEDF3FE));
}

TEST_F(ListBoxTest, ColumnUnderAPoint)
{
    list->SetColumnCount(2);
    list->horizontalHeader()->setStretchLastSection(false);
    // Two 100-pixel columns: x 0 to 100 is column 0, 101 to 200 is column 1, and anything beyond
    // gives -1.
    list->SetColumnWidths(QStringLiteral("100,100"));
    const struct {
        int x;
        int column;
    } cases[] = { { 0, 0 }, { 100, 0 }, { 101, 1 }, { 200, 1 }, { 201, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(list->ColumnFromXY_VRX(c.x, 0), c.column) << c.x;
    // Narrowing the list to 120 lets it scroll. After scrolling 50, the boundary between the
    // columns moves to x 50.
    list->resize(120, 100);
    QApplication::processEvents();
    list->horizontalScrollBar()->setValue(50);
    ASSERT_EQ(list->ScrollPositionX(), 50);
    EXPECT_EQ(list->ColumnFromXY_VRX(50, 0), 0);
    EXPECT_EQ(list->ColumnFromXY_VRX(51, 0), 1);
}

TEST_F(ListBoxTest, ColumnWidthHelpers)
{
    list->SetColumnCount(3);
    list->horizontalHeader()->setStretchLastSection(false);
    list->SetColumnWidths(QStringLiteral("120,80,200"));
    EXPECT_EQ(list->GetActualColumnWidths(0), "120,80,200");
    // With 100 passed, the 80-pixel column is reported as 100, and the wider columns are
    // unchanged.
    EXPECT_EQ(list->GetActualColumnWidths(100), "120,100,200");

    // Fitting: 12 beyond the widest cell, 24 beyond the heading.
    const QFontMetrics fm(list->font());
    QString wide = QStringLiteral("W");
    // Builds the longest run of W characters that fits within 80 pixels.
    while (fm.horizontalAdvance(wide + QLatin1Char('W')) <= 80)
        wide += QLatin1Char('W');
    const int cellW = fm.horizontalAdvance(wide);
    list->AddRow(wide);
    list->SetHeading(0, QStringLiteral("i"));
    list->AdjustColumnWidths();
    // A short heading: the width is the larger of the cell text and the heading plus 12, plus 12
    // more.
    EXPECT_EQ(list->WidthActual(0), std::max(cellW, fm.horizontalAdvance("i") + 12) + 12);
    list->SetHeading(0, wide + wide);
    list->AdjustColumnWidths();
    // A heading wider than any cell sets the width: its text plus 24.
    EXPECT_EQ(list->WidthActual(0), fm.horizontalAdvance(wide + wide) + 24);
    // A maximum caps the fitted width at 90. The minimum below raises the empty column 1 to 70.
    list->SetMaxWidthActual(0, 90);
    list->AdjustColumnWidths();
    EXPECT_EQ(list->WidthActual(0), 90);
    list->SetMinWidthActual(1, 70);
    list->AdjustColumnWidths();
    EXPECT_EQ(list->WidthActual(1), 70);
}

TEST_F(ListBoxTest, RowsWithTagsAndSelectionByTag)
{
    list->SetColumnCount(2);
    // One tag per column: column 0 is tagged 1 and column 1 is tagged "x".
    QVariantList tags { 1, QStringLiteral("x") };
    list->AddRowWithTagVRX(QStringLiteral("a"), &tags);
    tags = { 2, QStringLiteral("fb") };
    list->AddRowWithTagVRX(QStringLiteral("b"), &tags);
    // Rows b, c and d share the tags 2 and "fb". Row d also carries a picture.
    list->AddRowWithTagVRX(QStringLiteral("c"), &tags);
    QImage pic(8, 8, QImage::Format_ARGB32);
    pic.fill(Qt::green);
    list->AddRowWithTagPicVRX(QStringLiteral("d"), pic, &tags);
    EXPECT_EQ(list->CellTag(0, 1).toString(), "x");
    EXPECT_FALSE(list->RowPicture(3).isNull());
    // An empty list of cells adds no row, so the count stays at 4.
    list->AddRowVRX({});
    EXPECT_EQ(list->RowCount(), 4);

    // Three rows carry tag 2 in column 0. The first of them, row 1, is selected, and the fallback
    // is not needed.
    list->SetListboxSelection(2, 0, 99);
    EXPECT_EQ(list->ListIndex(), 1);
    // No tag equals the value: the last row carrying the fallback.
    list->SetListboxSelection(QStringLiteral("none"), 1, QStringLiteral("fb"));
    EXPECT_EQ(list->ListIndex(), 3);
    // Neither the value nor the fallback is found, so the selection is cleared. With
    // RequiresSelection, row 0 is selected instead.
    list->SetListboxSelection(QStringLiteral("none"), 1, QStringLiteral("nope"));
    EXPECT_EQ(list->ListIndex(), -1);
    list->RequiresSelection = true;
    list->SetListboxSelection(QStringLiteral("none"), 1, QStringLiteral("nope"));
    EXPECT_EQ(list->ListIndex(), 0);
}

TEST_F(ListBoxTest, ManyRowsFillScrollAndSelect)
{
    // Fills 100000 rows one at a time. The view's model must report every one of them.
    for (int i = 0; i < 100000; ++i)
        list->AddRow(QString::number(i));
    EXPECT_EQ(list->RowCount(), 100000);
    EXPECT_EQ(list->LastIndex(), 99999);
    list->SetListIndex(99999);
    EXPECT_EQ(list->ListIndex(), 99999);
    EXPECT_TRUE(list->Selected(99999));
    EXPECT_EQ(list->model()->rowCount(), 100000);
}

// Emptying a long list is immediate; the old rows are freed between events,
// and the list fills again meanwhile, or is destroyed, without harm.
TEST_F(ListBoxTest, EmptyingManyRowsIsImmediateAndTheListStaysUsable)
{
    QStringList cells;
    for (int c = 0; c < 18; ++c)
        cells << QStringLiteral("cell %1").arg(c);
    // 18 columns of text per row, so each round has many cells to free.
    list->SetColumnCount(18);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; ++i)
            list->AddRow(cells);
        // Selects the last row, so that emptying the list must also clear the selection.
        list->SetListIndex(19999);
        list->DeleteAllRows();
        EXPECT_EQ(list->RowCount(), 0);
        EXPECT_EQ(list->model()->rowCount(), 0);
        EXPECT_EQ(list->ListIndex(), -1);
        list->AddRow(QStringLiteral("fresh"));
        EXPECT_EQ(list->Cell(0, 0), QStringLiteral("fresh"));
        // A column the new row was not given reads as an empty string.
        EXPECT_EQ(list->Cell(0, 5), QString());
        if (round == 1) {
            // Some of the old rows freed, then the list emptied again.
            QCoreApplication::processEvents();
            list->DeleteAllRows();
        }
    }
    // The list (and what it has not freed yet) goes with its window.
    delete list;
    list = nullptr;
}
