// The link label and the splitter.
#include "ControlsTestSupport.h"
#include "support/DesktopOpenerStandIn.h"

#include "ui/controls/LinkText.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/Splitter.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace
{

// Each test gets a 120 by 20 link label placed at (10, 10) in an unshown window.
class LinkTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        link = new LinkText(&window);
        link->setText(QStringLiteral("Subscribe here"));
        link->setGeometry(10, 10, 120, 20);
    }

    // Records what the link asks the desktop to open. The tests read it through
    // OpenedWhenAnswered.
    DesktopOpenerStandIn desktop { 0 };
    QWidget window;
    LinkText* link = nullptr;
};

} // namespace

TEST_F(LinkTextTest, LooksFollowTheAddress)
{
    // With text but no address set, the label already has the link look: blue and underlined.
    EXPECT_EQ(link->TextColor(), QColor::fromRgb(0x0000FF));
    EXPECT_TRUE(link->font().underline());
    QSignalSpy open(link, &LinkText::Open);
    window.show();
    // Showing the window raises Open once, before any click.
    EXPECT_EQ(open.size(), 1);
    link->SetsURL(QString());
    EXPECT_EQ(link->TextColor(), QColor::fromRgb(0x000000));
    EXPECT_FALSE(link->font().underline());
    link->SetsURL(QStringLiteral("https://example.com/s"));
    EXPECT_EQ(link->TextColor(), QColor::fromRgb(0x0000FF));
    EXPECT_TRUE(link->font().underline());
}

TEST_F(LinkTextTest, ReleaseInsideOpensReleaseOutsideOrOnTheEdgeDoesNot)
{
    window.show();
    link->SetsURL(QStringLiteral("https://example.com/s?list=1"));
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
    // While pressed the text takes 0x3366FF. After a release outside, it stays 0x006699 although
    // nothing was opened.
    EXPECT_EQ(link->TextColor(), QColor::fromRgb(0x3366FF));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_TRUE(desktop.OpenedWhenAnswered().isEmpty());
    EXPECT_EQ(link->TextColor(), QColor::fromRgb(0x006699));
    // Releases on the left edge (x 0), the top edge (y 0) and at x 120, one past the last column
    // of a 120-wide label, all count as outside.
    for (const QPoint p : { QPoint(0, 5), QPoint(5, 0), QPoint(120, 5) }) {
        QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(link, Qt::LeftButton, {}, p);
    }
    EXPECT_TRUE(desktop.OpenedWhenAnswered().isEmpty());
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(desktop.OpenedWhenAnswered(), QStringList { QStringLiteral("https://example.com/s?list=1") });
}

TEST_F(LinkTextTest, OnlyWebAddressesAreOpenedAndAnEmptyOneIgnoresClicks)
{
    window.show();
    // None of these open, whether a different scheme, an address without a host, or not an address
    // at all. The http address below is opened.
    for (const char* url : { "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "http://", "not a url" }) {
        link->SetsURL(QString::fromLatin1(url));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_TRUE(desktop.OpenedWhenAnswered().isEmpty());
    link->SetsURL(QString());
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    // With no address a click leaves the text black, so no pressed colour is shown.
    EXPECT_EQ(link->TextColor(), QColor::fromRgb(0x000000));
    EXPECT_TRUE(desktop.OpenedWhenAnswered().isEmpty());
    link->SetsURL(QStringLiteral("http://example.com/"));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(desktop.OpenedWhenAnswered(), QStringList { QStringLiteral("http://example.com/") });
}

namespace
{

// Each splitter test gets a 600 by 400 window. Controls are direct children of that window, which
// deletes them.
class SplitterTest : public ::testing::Test
{
protected:
    void SetUp() override { window.resize(600, 400); }
    QWidget* control(int x, int y, int w, int h)
    {
        auto* c = new QWidget(&window);
        c->setGeometry(x, y, w, h);
        return c;
    }
    QWidget window;
};

} // namespace

TEST_F(SplitterTest, HorizontalDragMovesAndResizesWhatLiesWithinItsExtent)
{
    // A divider wider than it is tall is horizontal, so it drags up and down.
    auto* split = new Splitter(&window);
    split->setGeometry(0, 200, 600, 6);
    QWidget* above = control(0, 0, 600, 200);
    QWidget* below = control(0, 206, 600, 194);
    QWidget* sameTop = control(10, 200, 100, 3);
    QWidget* wider = control(-1, 250, 100, 20); // one pixel beyond the left edge
    auto* wheel = new ProgressWheel(&window);
    wheel->setGeometry(300, 300, 16, 16);
    QWidget* avoided = control(400, 300, 50, 50);
    split->AvoidControls << avoided;
    QList<QWidget*> asked;
    split->PreventMoving = [&](QWidget* c) {
        asked << c;
        return false;
    };
    QSignalSpy split_(split, &Splitter::Split);

    // Moving 30 down puts the divider at 230. The control ending at its top grows to 230, and the
    // one starting at its bottom moves to 236 and shrinks from 194 to 164.
    split->DragBy(30);
    EXPECT_EQ(split->y(), 230);
    EXPECT_EQ(above->geometry(), QRect(0, 0, 600, 230));
    EXPECT_EQ(below->geometry(), QRect(0, 236, 600, 164));
    EXPECT_EQ(sameTop->geometry(), QRect(10, 200, 100, 33)); // treated as above
    // This control starts at x -1, outside the divider's 0 to 600 extent, so it keeps its place.
    EXPECT_EQ(wider->geometry(), QRect(-1, 250, 100, 20));
    // The wheel lies below the divider, so it moves down by 30.
    EXPECT_EQ(wheel->geometry(), QRect(300, 330, 16, 16)); // moves, keeps its height
    // The avoided control keeps its place.
    EXPECT_EQ(avoided->geometry(), QRect(400, 300, 50, 50));
    EXPECT_TRUE(asked.contains(avoided)); // still asked about
    EXPECT_EQ(split_.size(), 1);

    // A drag of no distance still asks and still reports.
    asked.clear();
    split->DragBy(0);
    // All six sibling controls are asked, including the one outside the extent and the avoided
    // one. A zero drag still raises Split.
    EXPECT_EQ(asked.size(), 6);
    EXPECT_EQ(split_.size(), 2);

    // The owner keeps a control where it is.
    split->PreventMoving = [&](QWidget* c) { return c == below; };
    split->DragBy(-10);
    EXPECT_EQ(below->geometry(), QRect(0, 236, 600, 164));
    // Moving up by 10 from 230 leaves the control above 220 tall.
    EXPECT_EQ(above->height(), 220);
}

TEST_F(SplitterTest, LimitsStopTheDividerAtTheEdges)
{
    auto* split = new Splitter(&window);
    split->setGeometry(0, 200, 600, 6);
    // Without limits the divider stops at 0 and at 400 - 6 = 394, keeping its whole height inside
    // the window.
    split->DragBy(-500);
    EXPECT_EQ(split->y(), 0);
    split->DragBy(1000);
    EXPECT_EQ(split->y(), 394);
    // Minimum keeps the top at least 50. Maximum keeps the divider 100 from the bottom: 400 - 100
    // - 6 = 294.
    split->Minimum = 50;
    split->Maximum = 100;
    split->DragBy(-1000);
    EXPECT_EQ(split->y(), 50);
    split->DragBy(1000);
    EXPECT_EQ(split->y(), 294);
}

TEST_F(SplitterTest, NoControlIsMadeSmallerThanItsMinimum)
{
    auto* split = new Splitter(&window);
    split->setGeometry(0, 200, 600, 6);
    QWidget* above = control(0, 0, 600, 200);
    QWidget* below = control(0, 206, 600, 194);
    below->setMinimumHeight(100);
    above->setMinimumHeight(40);
    // Moving 150 down would leave the lower control 44 tall. It stops at its minimum of 100, so
    // its top is at 300 and the divider is at 294.
    split->DragBy(150);
    EXPECT_EQ(below->geometry(), QRect(0, 300, 600, 100));
    EXPECT_EQ(split->y(), 294);
    EXPECT_EQ(above->height(), 294);
    // Moving up stops when the upper control reaches its minimum of 40. The lower control then
    // spans 46 to 400.
    split->DragBy(-400);
    EXPECT_EQ(above->height(), 40);
    EXPECT_EQ(split->y(), 40);
    EXPECT_EQ(below->geometry(), QRect(0, 46, 600, 354));
}

TEST_F(SplitterTest, VerticalDragKeepsScrollBarsAndOtherContainersAlone)
{
    auto* split = new Splitter(&window);
    split->setGeometry(200, 0, 6, 400);
    // Six wide and 400 tall, so the divider drags left and right.
    ASSERT_TRUE(split->IsVertical());
    QWidget* left = control(0, 0, 200, 400);
    QWidget* right = control(206, 0, 394, 400);
    auto* bar = new QScrollBar(Qt::Vertical, &window);
    bar->setGeometry(185, 10, 15, 300);
    auto* hbar = new QScrollBar(Qt::Horizontal, &window);
    hbar->setGeometry(0, 380, 100, 15);
    QWidget* box = control(300, 10, 200, 200);
    auto* inner = new QWidget(box);
    inner->setGeometry(0, 0, 50, 50);
    split->DragBy(20);
    EXPECT_EQ(left->width(), 220);
    EXPECT_EQ(right->geometry(), QRect(226, 0, 374, 400));
    // The vertical scroll bar ends at the divider (185 + 15 = 200), yet it moves by 20 instead of
    // growing.
    EXPECT_EQ(bar->geometry(), QRect(205, 10, 15, 300)); // moves, keeps its width
    EXPECT_EQ(hbar->geometry(), QRect(0, 380, 120, 15)); // resized like any control
    // Only siblings of the divider are handled. A control inside another keeps its place in its
    // parent.
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 50, 50));
    EXPECT_EQ(split->x(), 220);
}

TEST_F(SplitterTest, CursorAndHandleFollowShapeAndActivation)
{
    auto* split = new Splitter(&window);
    // A square divider counts as horizontal, so it gets the up-down split cursor.
    split->setGeometry(0, 100, 20, 20); // square: horizontal
    window.show();
    EXPECT_EQ(split->cursor().shape(), Qt::SplitVCursor);
    QImage inactive(split->size(), QImage::Format_ARGB32);
    inactive.fill(Qt::white);
    split->render(&inactive);
    // No handle is drawn while the window is inactive.
    EXPECT_NE(inactive.pixel(10, 10), Opaque(0x333333)); // no handle while inactive
    ShowActive(&window);
    QImage active(split->size(), QImage::Format_ARGB32);
    active.fill(Qt::white);
    split->render(&active);
    // The handle pixels below are drawn only once the window is active.
    EXPECT_EQ(active.pixel(10, 10), Opaque(0x333333));
    EXPECT_EQ(active.pixel(11, 11), Opaque(0xFFFFFF));
    EXPECT_EQ(active.pixel(14, 10), Opaque(0x333333));
    EXPECT_EQ(active.pixel(5, 0), Opaque(0xA5A5A5));
}
