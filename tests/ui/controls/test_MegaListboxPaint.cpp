/*
 * Grabs the list as an image and checks pixels for alternating rows and borders, the selection
 * gradient with and without focus, owner paint events, the dragged column, option arrows and row
 * buttons. PaintWindow places a line edit below the list and gives it focus, so the list starts
 * unfocused. RowTop and X turn rows and column offsets into list pixels by adding the viewport's
 * offset. Rgb turns 0xRRGGBB into a QRgb. Mix blends two such colours linearly with truncation: i
 * = 0 gives start, i = h gives end, and i = h/2 gives their average.
 */
#include "ui/controls/MegaListbox.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

struct PaintWindow {
    QWidget window;
    MegaListbox* list;

    // This widget holds focus at start, so the list's HasFocus is false until a test moves the
    // focus.
    QLineEdit* other;

    PaintWindow()
    {
        window.resize(360, 270);
        other = new QLineEdit(&window);
        other->setGeometry(0, 240, 360, 30);
        list = new MegaListbox(&window);
        list->setGeometry(0, 0, 360, 240);
        list->SetColumnCount(3);
        list->SetColumnWidths(QStringLiteral("120,120,100"));
        list->SetHasHeading(true);
        list->SetHeading(0, QStringLiteral("Name"));
        list->SetHeading(1, QStringLiteral("E-mail Address"));
        list->SetHeading(2, QStringLiteral("Status"));
        list->SetDefaultRowHeight(20);
        for (int r = 0; r < 5; ++r)
            list->AddRow(QStringLiteral("Name %1").arg(r), QStringLiteral("person%1@example.org").arg(r),
                { QStringLiteral("OK") });
        window.show();
        other->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The list as painted, and the top of a row in it.
    QImage Grab() const { return list->grab().toImage(); }
    int RowTop(int row) const { return list->viewport()->geometry().top() + row * list->GetRowHeight(); }
    int X(int column, int dx) const { return list->viewport()->geometry().left() + list->ColumnLeft(column) + dx; }
};

QRgb Rgb(uint32_t c)
{
    return qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

QRgb Mix(uint32_t start, uint32_t end, int i, int h)
{
    const double a = double(h - i) / h, b = double(i) / h;
    auto ch = [&](int s) { return static_cast<int>(((start >> s) & 0xFF) * a + ((end >> s) & 0xFF) * b); };
    return qRgb(ch(16), ch(8), ch(0));
}

} // namespace

TEST(MegaListboxPaint, AlternatingRowsAndBordersAlsoBelowTheLastRow)
{
    PaintWindow w;
    w.list->UseAlternateRows = true;
    const QImage img = w.Grab();
    // Five rows exist, so rows 6 and 7 test the fill painted below the last row.
    for (int row : { 0, 1, 2, 6, 7 }) { // rows 6 and 7 are empty rows
        const uint32_t fill = row % 2 == 0 ? w.list->EvenColor : w.list->OddColor;
        EXPECT_EQ(img.pixel(w.X(0, 40), w.RowTop(row) + 10), Rgb(fill)) << row;
        EXPECT_EQ(img.pixel(w.X(2, 40), w.RowTop(row) + 10), Rgb(fill)) << row;
        // The top pixel line of each row is the border and the line below it is the highlight.
        // Both are fixed colours.
        EXPECT_EQ(img.pixel(w.X(0, 40), w.RowTop(row)), Rgb(0xEDEDED)) << row;
        EXPECT_EQ(img.pixel(w.X(0, 40), w.RowTop(row) + 1), Rgb(0xF7F9FC)) << row;
    }
    // Borders need alternating rows.
    w.list->UseAlternateRows = false;
    const QImage plain = w.Grab();
    // Without alternating rows, the row's top line matches the fill 5 pixels lower, so no border
    // is drawn.
    EXPECT_EQ(plain.pixel(w.X(0, 40), w.RowTop(1)), plain.pixel(w.X(0, 40), w.RowTop(1) + 5));
}

TEST(MegaListboxPaint, SelectionGradientFollowsFocusAndTheOwnersColours)
{
    PaintWindow w;
    w.list->UseGradient = true;
    w.list->SetListIndex(1);
    const int h = w.list->GetRowHeight();
    // Not focused: the fixed grey-blue gradient whatever the owner's colours.
    w.list->SelectionGradientStart = 0xFF0000;
    QImage img = w.Grab();
    ASSERT_FALSE(w.list->HasFocus);
    // While unfocused, the red start colour is ignored: the top line is 0x91A0C0 and the rest
    // blends from 0xA1B0CF to 0x7185AB.
    EXPECT_EQ(img.pixel(w.X(2, 60), w.RowTop(1)), Rgb(0x91A0C0));
    for (int i : { 1, 7, 13, 19 })
        EXPECT_EQ(img.pixel(w.X(2, 60), w.RowTop(1) + i), Mix(0xA1B0CF, 0x7185AB, i, h)) << i;
    // Unselected rows keep the plain background.
    EXPECT_EQ(img.pixel(w.X(2, 60), w.RowTop(2) + 10), qRgb(255, 255, 255));

    // Focused in the active window: the owner's colours.
    w.window.activateWindow();
    w.list->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    ASSERT_TRUE(w.list->HasFocus);
    w.list->SelectionGradientStart = 0x5D94D6;
    img = w.Grab();
    // When focused, the top line is SelectionGradientTop and the gradient starts at
    // SelectionGradientStart and ends at 0x1956AD.
    EXPECT_EQ(img.pixel(w.X(0, 110), w.RowTop(1)), Rgb(w.list->SelectionGradientTop));
    for (int i : { 1, 10, 19 })
        EXPECT_EQ(img.pixel(w.X(0, 110), w.RowTop(1) + i), Mix(0x5D94D6, 0x1956AD, i, h)) << i;
    // The selected row's text is white: some pixel of the text is white.
    bool white = false;
    for (int x = w.X(0, 4); x < w.X(0, 40); ++x)
        for (int y = w.RowTop(1) + 4; y < w.RowTop(1) + 16; ++y)
            white = white || img.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST(MegaListboxPaint, PaintEventsDraggedColumnArrowsAndButtons)
{
    PaintWindow w;
    int background = 0, text = 0, pre = 0;
    w.list->On.PreBackGroundPaint = [&](ListCellGraphics&, int, int column) { pre += column == 1; };
    w.list->On.CellBackgroundPaint = [&](ListCellGraphics&, int, int column) {
        background += column == 1;
        return false;
    };
    w.list->On.CellTextPaint = [&](ListCellGraphics&, int, int column, int, int) {
        text += column == 1;
        return false;
    };
    w.list->SetDraggingColumn(1);
    w.list->SetColumnOptions(2, std::make_shared<MegaListOptions>(QStringList { "a" }));
    auto pill = std::make_shared<cListButton>();
    pill->Caption = QStringLiteral("Go");
    w.list->AddButton(pill);
    QImage img = w.Grab();
    // The counters count only column 1, the dragged column, so the owner gets no paint events for
    // it.
    EXPECT_EQ(pre + background + text, 0);
    EXPECT_EQ(img.pixel(w.X(1, 60), w.RowTop(2) + 10), Rgb(0xB0B0B0));
    // The dragged column is grey even in empty row 8, below the last row.
    EXPECT_EQ(img.pixel(w.X(1, 60), w.RowTop(8) + 10), Rgb(0xB0B0B0));
    // Arrows 4 to 8 pixels in from the right edge, centred on the row.
    const int right = w.X(2, 100);
    // Two black pixels 6 pixels in from the right edge, 3 above and 3 below the row centre, come
    // from the option arrow of column 2.
    EXPECT_EQ(img.pixel(right - 6, w.RowTop(0) + 10 - 3), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(right - 6, w.RowTop(0) + 10 + 3), qRgb(0, 0, 0));
    // The plain pill, right-aligned 5 pixels from the cell's edge.
    const auto place = w.list->RowButtonLayout(0, 120)[0];
    EXPECT_EQ(img.pixel(w.X(0, place.Rect.left() + 3), w.RowTop(0) + place.Rect.center().y()), Rgb(0x8899BC));
    // A pixel 3 in from the pill's left edge has the pill colour. A pixel 3 in from the 120-pixel
    // cell edge does not, because the pill stops 5 pixels short of that edge.
    EXPECT_NE(img.pixel(w.X(0, 120 - 3), w.RowTop(0) + place.Rect.center().y()), Rgb(0x8899BC));

    // Without a dragged column the owner sees the cells; its background
    // event is raised twice when it answers false.
    w.list->SetDraggingColumn(-1);
    pre = background = text = 0;
    w.Grab();
    const int h = w.list->GetRowHeight();
    // Owner events cover every row slot in the viewport, rounded up, including empty slots below
    // the data. Text events come only for the 5 real rows.
    EXPECT_EQ(pre, (w.list->viewport()->height() + h - 1) / h); // the 5 rows and the empty ones below
    EXPECT_EQ(background, 2 * pre);
    EXPECT_EQ(text, 5);

    // When the variable is set, the test saves a sample image that combines several features.
    if (qEnvironmentVariableIsSet("QV_GRAB_DIR")) {
        w.list->UseAlternateRows = true;
        w.list->UseGradient = true;
        w.list->SetListIndex(2);
        w.list->On = MegaListboxEvents();
        w.list->SetColumnType(1, 2);
        w.list->SetCellCheck(0, 1, true);
        w.list->SetCellState(3, 1, 2);
        w.Grab().save(qEnvironmentVariable("QV_GRAB_DIR") + QStringLiteral("/megalist.png"));
    }
}
