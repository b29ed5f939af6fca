// The action bar and its buttons.
#include "ControlsTestSupport.h"

#include "ui/controls/ActionBar.h"
#include "util/gui/ResourcePictures.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace
{

// Solid-colour picture, so pixel tests can tell the faces apart by colour.
QImage face(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Builds a 22-high button with a green first face and a red second face; the pixel test shows
// green when off and red when a toggle is on. Align 1 places it in the right group.
std::shared_ptr<ActionButton> button(const char* id, int width, int align = 0, bool toggle = false)
{
    auto b = std::make_shared<ActionButton>();
    b->Identifier = QString::fromLatin1(id);
    b->SetPicture(face(width, 22, Qt::green), face(width, 22, Qt::red), QImage());
    b->Align = align;
    b->Toggle = toggle;
    return b;
}

// The bar is 300 by 22 at the top left of a 400 by 100 window; cached ResourcePictures are reset
// before and after each test, so no picture carries over between tests.
class ActionBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResourcePictures::ResetForTesting();
        window.resize(400, 100);
        bar = new ActionBar(&window);
        bar->setGeometry(0, 0, 300, 22);
    }
    void TearDown() override { ResourcePictures::ResetForTesting(); }
    // Draws the bar into a throwaway image; the layout tests read button positions only after this
    // call.
    void paint()
    {
        QImage img(bar->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        bar->DrawActionBar(p, bar->size());
    }
    // Declared before window and bar, so the data folder override is in place while SetUp builds
    // them.
    DataDirOverride data { SourceResources() };
    QWidget window;
    ActionBar* bar = nullptr;
};

} // namespace

// Trace on the 300-wide bar: bold at 0 and 32 wide, italic at 31; rtags is 40 wide at 300 - 40 =
// 260, date is 30 wide at 260 - 30 = 230. Hits at x 31 and 32 still go to bold, 33 to italic, and
// 150 falls between the groups.
TEST_F(ActionBarTest, LayoutOfTheTwoGroups)
{
    auto a = button("bold", 32);
    auto b = button("italic", 32);
    auto r1 = button("rtags", 40, 1);
    auto r2 = button("date", 30, 1);
    for (const auto& x : { a, b, r1, r2 })
        bar->AddButton(x);
    window.show();
    paint();
    EXPECT_EQ(a->Left(), 0);
    EXPECT_EQ(b->Left(), 31); // neighbours share a pixel column
    EXPECT_EQ(r1->Left(), 260); // the first of the right group is the rightmost
    EXPECT_EQ(r2->Left(), 230);
    EXPECT_EQ(bar->InTab(31), a.get());
    EXPECT_EQ(bar->InTab(32), a.get());
    EXPECT_EQ(bar->InTab(33), b.get());
    EXPECT_EQ(bar->InTab(150), nullptr);
    // Identifier lookup ignores case; an empty identifier matches nothing, even once a nameless
    // button exists.
    EXPECT_EQ(bar->GetButtonByIdentifier(QStringLiteral("BOLD")), a.get());
    EXPECT_EQ(bar->GetButtonByIdentifier(QString()), nullptr);
    auto unnamed = button("", 10);
    bar->AddButton(unnamed);
    EXPECT_EQ(bar->GetButtonByIdentifier(QString()), nullptr);
    EXPECT_EQ(bar->ButtonCount(), 5);
}

TEST_F(ActionBarTest, ClicksTogglesAndFarReleases)
{
    auto plain = button("image", 32);
    auto bold = button("bold", 32, 0, true);
    bar->AddButton(plain);
    bar->AddButton(bold);
    window.show();
    paint();
    QList<std::pair<QString, bool>> actions;
    // Each action is recorded with the button's VALUE at signal time, so a pressed plain button
    // shows true.
    QObject::connect(bar, &ActionBar::ButtonAction, bar,
        [&](ActionButton* b) { actions << std::make_pair(b->Identifier, b->VALUE()); });

    // A plain button is seen pressed by the handler and ends up.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(bar->ButtonPressed(), plain.get());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(15, 15));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0], std::make_pair(QStringLiteral("image"), true));
    EXPECT_FALSE(plain->VALUE());
    EXPECT_EQ(bar->ButtonPressed(), nullptr);

    // A toggle flips once per click and keeps it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_TRUE(bold->VALUE());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_FALSE(bold->VALUE());
    EXPECT_EQ(actions.size(), 3);

    // Released 6 points away: no action, and the toggle is as before.
    bold->SetVALUE(true);
    // Released 6 pixels to the right and, next, 6 pixels lower: both count as too far, so no
    // action fires and no value changes.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(46, 10));
    EXPECT_EQ(actions.size(), 3);
    EXPECT_TRUE(bold->VALUE());
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 11));
    EXPECT_EQ(actions.size(), 3);
    EXPECT_FALSE(plain->VALUE());
}

TEST_F(ActionBarTest, PressedAndOnButtonsShowTheirDownFace)
{
    auto bold = button("bold", 32, 0, true);
    bar->AddButton(bold);
    window.show();
    QImage img(bar->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&img);
        bar->DrawActionBar(p, bar->size());
    }
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 255, 0));
    bold->SetVALUE(true);
    {
        QPainter p(&img);
        bar->DrawActionBar(p, bar->size());
    }
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
    // The right border line.
    EXPECT_EQ(img.pixel(299, 10), Opaque(0xCACACA));
}

// The grip drags the bar's right edge between Minimum and Maximum, and the added controls follow
// by the width change: widened, moved by half of it, or with their left edge moved.
TEST_F(ActionBarTest, GripResizesTheBarAndItsControls)
{
    bar->IncludeResizer = true;
    bar->SetResizerPic(face(16, 22, Qt::gray));
    bar->Minimum = 200;
    bar->Maximum = 350;
    auto* list = new QWidget(&window);
    list->setGeometry(0, 30, 250, 50); // starts left of the bar's right edge: widens
    auto* centred = new QWidget(&window);
    centred->setGeometry(320, 30, 20, 20);
    auto* narrowed = new QWidget(&window);
    narrowed->setGeometry(300, 60, 50, 20);
    bar->AddControl(list, false, false);
    bar->AddControl(centred, false, true);
    bar->AddControl(narrowed, true, false);
    QList<int> resized;
    QObject::connect(bar, &ActionBar::ControlsResized, bar, [&](int d) { resized << d; });
    window.show();

    // A press away from any button and outside the grip is declined.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_EQ(bar->ButtonPressed(), nullptr);

    // A press at 295 on the 300-wide bar lands on the grip; AnchorOffset is 300 - 295 = 5.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(295, 10));
    EXPECT_EQ(bar->AnchorOffset, 5);
    const auto drag = [&](int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 10), QPointF(x, 10), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(bar, &e);
    };
    drag(294); // moving left but still right of width - 8: nothing
    EXPECT_EQ(bar->width(), 300);
    // Trace: the edge goes to 291 + 5 + 1 = 297, a change of -3. The list shrinks from 250 to 247,
    // the centred control moves by -1, and the third control's left edge moves from 300 to 297 as
    // its width grows from 50 to 53.
    drag(291);
    EXPECT_EQ(bar->width(), 297);
    EXPECT_EQ(resized, QList<int> { -3 });
    EXPECT_EQ(list->width(), 247);
    EXPECT_EQ(centred->x(), 319); // -3 / 2 rounds toward zero
    EXPECT_EQ(narrowed->geometry(), QRect(297, 60, 53, 20));
    // 100 + 5 + 1 would be far below 200, so the width stops at Minimum.
    drag(100); // limited by Minimum
    EXPECT_EQ(bar->width(), 200);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, 10));

    // Collecting starts all three lists again.
    bar->CollectNearbyControls(25, 85);
    // The list and the narrowed control start within the bar's extent (plus
    // 5); the centred one lies beyond it.
    EXPECT_EQ(bar->ResizeControlCount(), 2);
}

// With the grip on and no resizer picture set, showing the window gives exactly one message to the
// user.
TEST_F(ActionBarTest, AGripWithoutItsPictureTellsTheUser)
{
    MessageRecorder messages;
    bar->IncludeResizer = true;
    window.show();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.endsWith(
        " could not load the required resources\n\nYou may need to download a new version"));
}

TEST(ActionButton, StandardFacesFromAnIcon)
{
    DataDirOverride data(SourceResources());
    ResourcePictures::ResetForTesting();
    const QImage strip = *ResourcePictures::ActionBar();
    const QImage strip2x = *ResourcePictures::background_2x();

    ActionButton b;
    // With 0 as the width, a 16-wide icon gives a 26-wide face as tall as the strip; the icon is
    // centred (column 13, row top), both edge columns carry the grey border, and no hover face is
    // made.
    b.CreateStandardButtonWithImage(face(16, 20, Qt::blue), 0);
    EXPECT_EQ(b.pWidth, 26);
    EXPECT_EQ(b.GetPictureNormal().size(), QSize(26, strip.height()));
    EXPECT_TRUE(b.GetPictureOver().isNull());
    const int top = (strip.height() - 20) / 2;
    EXPECT_EQ(b.GetPictureNormal().pixel(13, top), qRgb(0, 0, 255));
    EXPECT_EQ(b.GetPictureDown().pixel(13, top), qRgb(0, 0, 255));
    EXPECT_EQ(b.GetPictureNormal().pixel(0, 1), Opaque(0xCACACA));
    EXPECT_EQ(b.GetPictureNormal().pixel(25, 1), Opaque(0xCACACA));

    // A tall icon goes on the double-resolution strip, two pixels higher on
    // the normal face than on the pressed one.
    ActionButton tall;
    // With 64 given, the face is 64 wide on the double-resolution strip. Normal face: the icon
    // covers rows y - 2 to y + 18, so y - 2 is blue and y + 19 is not; pressed face: rows y to y +
    // 20.
    tall.CreateStandardButtonWithImage(face(30, 21, Qt::blue), 64);
    EXPECT_EQ(tall.GetPictureNormal().size(), QSize(64, strip2x.height()));
    const int y = (strip2x.height() - 21) / 2;
    EXPECT_EQ(tall.GetPictureNormal().pixel(32, y - 2), qRgb(0, 0, 255));
    EXPECT_NE(tall.GetPictureNormal().pixel(32, y + 19), qRgb(0, 0, 255));
    EXPECT_EQ(tall.GetPictureDown().pixel(32, y + 20), qRgb(0, 0, 255));

    // Width in points.
    ActionButton w;
    w.pWidth = 65;
    EXPECT_EQ(w.GetWidth(), 65);
    w.scaleFactor = 2;
    // GetWidth divides pWidth by scaleFactor in integers: 65 / 2 gives 32.
    EXPECT_EQ(w.GetWidth(), 32);
}
