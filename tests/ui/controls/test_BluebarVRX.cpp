// The search bar pieces of the list editors.
#include "ControlsTestSupport.h"

#include "ui/controls/AppearanceTheme.h"
#include "ui/controls/BluebarVRX.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
namespace g = qv::SharedGlobals;

namespace
{

// Each test gets a 700 by 40 parent window, the interface pictures loaded and the blue appearance
// forced. TearDown clears the override so tests that follow see the default theme again.
class BluebarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pictures must be loaded before any piece paints, because the tests compare drawn
        // pixels with g::picRoundMiddle and g::picRoundLeft.
        LoadInterfacePictures();
        g::SetAppearanceThemeOverride(QStringLiteral("com.apple.theme.appearance.aqua.blue"));
        window.resize(700, 40);
    }
    void TearDown() override { g::SetAppearanceThemeOverride(QString()); }

    // Creates a piece of the given BlueType as a child of the window, so the window deletes it.
    // The top is always at y 0.
    BluebarVRX* piece(int type, int left, int width, int height)
    {
        auto* b = new BluebarVRX(&window);
        b->BlueType = type;
        b->setGeometry(left, 0, width, height);
        return b;
    }
    QWidget window;
};

// The whole 31-row bar of a piece (its buffer), drawn at full height.
QImage fullBar(BluebarVRX& b)
{
    // A 31-row image holds the whole bar, so pieces shorter than 31 rows can be checked against
    // the rows of the bar they show.
    QImage img(b.width(), 31, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    b.PaintTo(p, QSize(b.width(), 31));
    return img;
}

} // namespace

TEST_F(BluebarTest, GradientRowsAndAppearances)
{
    BluebarVRX* bar = piece(5, 0, 50, 31); // draws nothing of its own
    QImage img(50, 31, QImage::Format_ARGB32);
    img.fill(Qt::white);
    int painted = 0;
    // Counts the Paint signals. The pixel that stays white afterwards shows that type 5 paints
    // nothing but what the owner draws.
    QObject::connect(bar, &BluebarVRX::Paint, bar, [&](QPainter&) { ++painted; });
    {
        QPainter p(&img);
        bar->PaintTo(p, img.size());
    }
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));

    // Type 2 paints the gradient. Row 0 is a separate start line, row 1 is the gradient top and
    // row 30 is its bottom.
    bar->BlueType = 2;
    const struct {
        const char* theme;
        uint32_t start, top, bottom;
    } cases[] = {
        { "com.apple.theme.appearance.aqua.blue", 0x2882EA, 0x4291EC, 0x0150CD },
        { "com.apple.theme.appearance.aqua.graphite", 0x75879C, 0x8495A8, 0x455B73 },
        { "something.else", 0x2882EA, 0x4291EC, 0x0150CD },
    };
    // An unknown theme name falls back to the blue colours, as the third case expects.
    for (const auto& c : cases) {
        g::SetAppearanceThemeOverride(QString::fromLatin1(c.theme));
        const QImage full = fullBar(*bar);
        EXPECT_EQ(full.pixel(0, 0), Opaque(c.start)) << c.theme;
        EXPECT_EQ(full.pixel(0, 1), Opaque(c.top)) << c.theme;
        EXPECT_EQ(full.pixel(0, 30), Opaque(c.bottom)) << c.theme;
    }
}

TEST_F(BluebarTest, MiddlePiecesJoinAroundTheField)
{
    // Both pieces share a left edge and a width. The 7-row top piece shows rows 0 to 6 of the full
    // bar, and the 8-row bottom piece shows rows 23 to 30, hence 23 + y below.
    BluebarVRX* top = piece(2, 480, 185, 7);
    BluebarVRX* bottom = piece(3, 480, 185, 8);
    const QImage whole = fullBar(*top);
    const QImage topShown = Render(*top);
    const QImage bottomShown = Render(*bottom);
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(topShown.pixel(20, y), whole.pixel(20, y)) << y;
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(bottomShown.pixel(20, y), whole.pixel(20, 23 + y)) << y;
    // The box's white middle shows where the field is not.
    EXPECT_EQ(whole.pixel(20, 12), g::picRoundMiddle.pixel(0, 8));
}

TEST_F(BluebarTest, LabelEndsEightPixelsFromTheRightEdge)
{
    BluebarVRX* label = piece(0, 0, 459, 31);
    const QImage shown = Render(*label);
    // The gradient is the same in every column; the label is far right.
    int rightmost = -1;
    for (int x = 0; x < 459; ++x)
        for (int y = 2; y < 29; ++y)
            if (shown.pixel(x, y) != shown.pixel(0, y))
                rightmost = std::max(rightmost, x);
    // The shadow copies reach one pixel further right than the white text.
    EXPECT_GE(rightmost, 459 - 8 - 3);
    // Together with the line above, the last changed column must lie between 448 and 452 in a
    // 459-wide piece.
    EXPECT_LE(rightmost, 459 - 8 + 1);
}

TEST_F(BluebarTest, SearchMenuOnlyWithAMenu)
{
    // The window is shown and active so that the simulated clicks are delivered.
    ShowActive(&window);
    BluebarVRX* left = piece(1, 457, 23, 31);
    QSignalSpy menu(left, &BluebarVRX::ShowSearchMenu);
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(menu.size(), 0);
    const QImage without = Render(*left);
    // Without a menu the round left end is drawn against the piece's right edge. Picture column 5
    // lands at x = 23 - width + 5, and picture row 11 lands on row 15.
    EXPECT_EQ(without.pixel(23 - g::picRoundLeft.width() + 5, 15), g::picRoundLeft.pixel(5, 11));

    left->HasSearchMenu = true;
    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(menu.size(), 1);
    // The signal carries an int, which is 10 for this click at (10, 10).
    EXPECT_EQ(menu[0][0].toInt(), 10);
    EXPECT_NE(Render(*left), without); // the arrow shows
}

TEST_F(BluebarTest, ClearButtonPressDragAndRelease)
{
    ShowActive(&window);
    BluebarVRX* right = piece(4, 665, 22, 31);
    QSignalSpy stop(right, &BluebarVRX::StopSearch);
    const QImage plain = Render(*right);
    // Setting SearchActive alone changes what the right end draws; no call is needed to show the
    // clear button.
    right->SearchActive = true;
    const QImage clear = Render(*right);
    EXPECT_NE(clear, plain);

    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(10, 15));
    const QImage pressed = Render(*right);
    EXPECT_NE(pressed, clear);
    // Moving outside with the button still held gives the unpressed clear look, and moving back in
    // (below) restores the pressed one. The press follows the pointer until release.
    QMouseEvent out(QEvent::MouseMove, QPointF(40, 15), QPointF(40, 15), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(right, &out);
    EXPECT_EQ(Render(*right), clear);
    QMouseEvent in(QEvent::MouseMove, QPointF(10, 15), QPointF(10, 15), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(right, &in);
    EXPECT_EQ(Render(*right), pressed);
    // Released outside: nothing happens, the search stays on.
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_EQ(stop.size(), 0);
    EXPECT_TRUE(right->SearchActive);
    // Released inside: one StopSearch and the plain end.
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(10, 15));
    EXPECT_EQ(stop.size(), 1);
    EXPECT_FALSE(right->SearchActive);
    EXPECT_EQ(Render(*right), plain);
    // Once the search is off, a second click raises no StopSearch.
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(10, 15));
    EXPECT_EQ(stop.size(), 1);
}
