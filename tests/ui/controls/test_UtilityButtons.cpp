// The add/remove/action button under lists and the flat bar beside it.
#include "ControlsTestSupport.h"

#include "framework/Exceptions.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
namespace g = qv::SharedGlobals;

namespace
{

// Each test gets a new 200x100 window holding one button at (10,10), sized 33x23, of Type 0 with a
// border. The window is the button's Qt parent, so the button is destroyed along with the
// fixture's window.
class UtilityButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rendering checks compare pixels with the shared pictures in g::, so those pictures
        // must be loaded before any button paints.
        LoadInterfacePictures();
        window.resize(200, 100);
        button = new UtilityButton(&window);
        button->setGeometry(10, 10, 33, 23);
        button->Type = 0;
        button->HasBorder = true;
    }
    QWidget window;
    UtilityButton* button = nullptr;
};

// The picture drawn at (x0, y0), checked at its centre.
bool showsPicture(const QImage& shown, const QImage& picture, int x0, int y0)
{
    // Only the centre pixel is compared, shifted by the drawing offset. For example, a 20x15
    // picture drawn at (1,0) is checked at shown(11,7) against picture(10,7).
    const int cx = picture.width() / 2;
    const int cy = picture.height() / 2;
    return shown.pixel(x0 + cx, y0 + cy) == picture.pixel(cx, cy);
}

} // namespace

// With the left border on Type 0, the picture is drawn one column right at (1,0). Pressing darkens
// both the picture and the border. Dragging out restores the normal look, and dragging back in
// restores the pressed look.
TEST_F(UtilityButtonTest, PressDragOutAndBackReleaseInsideActsOnce)
{
    ShowActive(&window);
    QSignalSpy action(button, &UtilityButton::Action);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QImage shown = Render(*button);
    EXPECT_TRUE(showsPicture(shown, g::borderlessAddPressed, 1, 0));
    EXPECT_EQ(shown.pixel(0, 5), Opaque(0x787878)); // the darker left border

    QTest::mouseMove(button, QPoint(-5, 5));
    // The event names LeftButton as the held button, so the button sees a drag with the mouse down
    // rather than a hover.
    QMouseEvent out(QEvent::MouseMove, QPointF(-5, 5), QPointF(-5, 5), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &out);
    shown = Render(*button);
    EXPECT_TRUE(showsPicture(shown, g::borderlessAddImage, 1, 0));
    // Once the pointer is outside, the left border is back to 0xB8B8B8, the colour the other tests
    // expect of an unpressed border.
    EXPECT_EQ(shown.pixel(0, 5), Opaque(0xB8B8B8));

    QMouseEvent in(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &in);
    EXPECT_TRUE(showsPicture(Render(*button), g::borderlessAddPressed, 1, 0));

    // The far corner counts as inside.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(33, 23));
    ASSERT_EQ(action.size(), 1);
    // The Action arguments are the release point in button coordinates. Here they are (33,23),
    // equal to the width and height, not clamped to 32 and 22.
    EXPECT_EQ(action[0][0].toInt(), 33);
    EXPECT_EQ(action[0][1].toInt(), 23);
}

// A release just one pixel left of the button, at x = -1, emits nothing even without a move first,
// and the press look is cleared.
TEST_F(UtilityButtonTest, ReleaseOutsideActsNotAndShowsNormal)
{
    ShowActive(&window);
    QSignalSpy action(button, &UtilityButton::Action);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-1, 5));
    EXPECT_EQ(action.size(), 0);
    EXPECT_TRUE(showsPicture(Render(*button), g::borderlessAddImage, 1, 0));
}

TEST_F(UtilityButtonTest, InactiveWindowOrDisabledShowsTheDisabledPicture)
{
    // The button is enabled but its window is inactive, so it draws the disabled picture.
    // Activating the window switches it to the normal picture, and disabling the button switches
    // it back even while the window stays active.
    window.show(); // not active
    EXPECT_TRUE(showsPicture(Render(*button), g::borderlessAddImageDisabled, 1, 0));
    ShowActive(&window);
    EXPECT_TRUE(showsPicture(Render(*button), g::borderlessAddImage, 1, 0));
    button->SetEnabled(false);
    EXPECT_TRUE(showsPicture(Render(*button), g::borderlessAddImageDisabled, 1, 0));
}

// Type 1 with a top border draws the picture at (0,1) instead of (1,0). It colours row 0 and row
// 22 at x = 10 but leaves column 0 without the border colour.
TEST_F(UtilityButtonTest, BordersAndPictureOffsets)
{
    ShowActive(&window);
    // Remove button with a top border: no left line, picture one row lower.
    button->Type = 1;
    button->HasTopBorder = true;
    button->resize(32, 23);
    const QImage shown = Render(*button);
    EXPECT_TRUE(showsPicture(shown, g::borderlessRemoveImage, 0, 1));
    EXPECT_EQ(shown.pixel(10, 0), Opaque(0xB8B8B8));
    EXPECT_EQ(shown.pixel(10, 22), Opaque(0xB8B8B8));
    EXPECT_NE(shown.pixel(0, 10), Opaque(0xB8B8B8));
}

// The first Render fixes the picture for Type 0. After switching to Type 1, the add picture is
// kept, but it is drawn at (0,0) with no left line, as Type 1 lays it out without a top border.
TEST_F(UtilityButtonTest, PicturesAreChosenOnceButBorderFollowsType)
{
    ShowActive(&window);
    Render(*button);
    button->Type = 1;
    const QImage shown = Render(*button);
    // Still the add picture, but no left line and no offset any more.
    EXPECT_TRUE(showsPicture(shown, g::borderlessAddImage, 0, 0));
    EXPECT_NE(shown.pixel(0, 5), Opaque(0xB8B8B8));
}

// The button is never shown or rendered here, so the PaintTo call with Type 3 is its first paint,
// and it throws. With Type 2, a zero width paints without throwing.
TEST_F(UtilityButtonTest, UnknownTypeFailsAtFirstPaintAndEmptySizeDrawsNothing)
{
    button->Type = 3;
    QImage img(10, 10, QImage::Format_ARGB32);
    QPainter p(&img);
    EXPECT_THROW(button->PaintTo(p, QSize(10, 10)), UnsupportedFormatException);
    button->Type = 2;
    EXPECT_NO_THROW(button->PaintTo(p, QSize(0, 10)));
}

namespace
{

// Each test gets a bar 120x23 at the origin of a 300x100 window, with every property left at its
// default.
class UtilityButtonBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadInterfacePictures();
        window.resize(300, 100);
        bar = new UtilityButtonBar(&window);
        bar->setGeometry(0, 0, 120, 23);
    }
    QWidget window;
    UtilityButtonBar* bar = nullptr;
};

} // namespace

// A bar left as a plain bar emits Action neither on a click nor on Push. Its fill at (5,5) matches
// column 0, row 5 of the repeat picture, so the fill has no vertical offset without a top border.
TEST_F(UtilityButtonBarTest, PlainBarIgnoresClicksAndPush)
{
    ShowActive(&window);
    QSignalSpy action(bar, &UtilityButtonBar::Action);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
    bar->Push();
    EXPECT_EQ(action.size(), 0);
    EXPECT_EQ(Render(*bar).pixel(5, 5), g::borderlessRepeat.pixel(0, 5));
}

TEST_F(UtilityButtonBarTest, ButtonBarPressLookClickAndPush)
{
    ShowActive(&window);
    // IsButton makes the bar react to the mouse. IsPopupButton adds the arrow at the right end,
    // which is checked while the bar is pressed.
    bar->IsButton = true;
    bar->IsPopupButton = true;
    QSignalSpy action(bar, &UtilityButtonBar::Action);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
    const QImage pressed = Render(*bar);
    EXPECT_EQ(pressed.pixel(5, 5), g::borderlessRepeatPressed.pixel(0, 5));
    // The pressed arrow at the right end, where it is opaque.
    const QImage& arrow = g::picCustomPopupPressed;
    QPoint opaque(-1, -1);
    // The first fully opaque pixel of the pressed arrow is found, so the comparison does not
    // depend on blending. The inner break ends the row, and the outer condition stops the scan.
    for (int y = 0; y < arrow.height() && opaque.x() < 0; ++y)
        for (int x = 0; x < arrow.width(); ++x)
            if (qAlpha(arrow.pixel(x, y)) == 255) {
                opaque = QPoint(x, y);
                break;
            }
    ASSERT_GE(opaque.x(), 0);
    // The arrow is drawn one pixel in from the right end, starting at x = 120 - width - 1, with no
    // vertical offset. For example, a 9-pixel arrow starts at x = 110.
    EXPECT_EQ(pressed.pixel(120 - arrow.width() - 1 + opaque.x(), opaque.y()), arrow.pixel(opaque));
    // As with UtilityButton, the corner one past the last pixel counts as inside, and Action
    // carries x = 120.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(120, 23));
    ASSERT_EQ(action.size(), 1);
    EXPECT_EQ(action[0][0].toInt(), 120);

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
    // A release one row above the bar, at y = -1, adds no Action, so the count stays at 1.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, -1));
    EXPECT_EQ(action.size(), 1);

    // Push emits Action for a button bar with (0,0) as the point, since there is no mouse position
    // to report.
    bar->Push();
    ASSERT_EQ(action.size(), 2);
    EXPECT_EQ(action[1][0].toInt(), 0);
    EXPECT_EQ(action[1][1].toInt(), 0);
}

TEST_F(UtilityButtonBarTest, BordersAndCaptionColour)
{
    // All four borders are tested at the middle of each edge. The caption is set before showing,
    // and the inactive window greys only the caption.
    bar->HasTopBorder = true;
    bar->HasBottomBorder = true;
    bar->HasLeftBorder = true;
    bar->HasRightBorder = true;
    bar->SetCaption(QStringLiteral("MMMMMMMM"));
    window.show(); // inactive: the caption turns grey, background stays
    QImage shown = Render(*bar);
    EXPECT_EQ(shown.pixel(50, 0), Opaque(0xB8B8B8));
    EXPECT_EQ(shown.pixel(50, 22), Opaque(0xB8B8B8));
    EXPECT_EQ(shown.pixel(0, 10), Opaque(0xB8B8B8));
    EXPECT_EQ(shown.pixel(119, 10), Opaque(0xB8B8B8));
    // With a top border the fill moves down one row, so bar row 5 shows picture row 4.
    EXPECT_EQ(shown.pixel(3, 5), g::borderlessRepeat.pixel(0, 4)); // one row lower
    // The darkest grey inside the borders, over x 2..117 and y 2..20, comes from the caption. A
    // lower minimum when active means the caption is drawn darker there.
    const auto darkest = [](const QImage& img) {
        int d = 255;
        for (int y = 2; y < 21; ++y)
            for (int x = 2; x < 118; ++x)
                d = std::min(d, qGray(img.pixel(x, y)));
        return d;
    };
    const int inactive = darkest(shown);
    ShowActive(&window);
    const int active = darkest(Render(*bar));
    EXPECT_LT(active, inactive);
}

TEST_F(UtilityButtonBarTest, LeftAlignedCaptionNeedsMoreThan24Pixels)
{
    ShowActive(&window);
    bar->CaptionAlignment = 1;
    // Each width is rendered once with no caption and once with one. The result differs only if
    // the caption is drawn, so at 24 pixels a left-aligned caption is left out, while at 60 it
    // appears.
    const auto drawsText = [&](int width) {
        bar->resize(width, 23);
        bar->SetCaption(QString());
        const QImage plain = Render(*bar);
        bar->SetCaption(QStringLiteral("0 contacts"));
        return Render(*bar) != plain;
    };
    EXPECT_FALSE(drawsText(24));
    EXPECT_TRUE(drawsText(60));
    QImage none(QSize(1, 1), QImage::Format_ARGB32);
    QPainter p(&none);
    // A zero-width PaintTo on a left-aligned bar returns without throwing.
    EXPECT_NO_THROW(bar->PaintTo(p, QSize(0, 23)));
}
