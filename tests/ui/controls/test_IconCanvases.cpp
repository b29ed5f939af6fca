// The canvases that only show an icon.
#include "ControlsTestSupport.h"

#include "ui/controls/AlertCanvas.h"
#include "ui/controls/ApplicationIconCanvas.h"
#include "ui/controls/cAppIcon.h"

using namespace qv;
using namespace qv::test;
namespace g = qv::SharedGlobals;

namespace
{

QImage grab(QWidget& w)
{
    w.setAttribute(Qt::WA_TranslucentBackground);
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

} // namespace

TEST(IconCanvases, AlertShowsTheAlertSignUnscaled)
{
    LoadInterfacePictures();
    AlertCanvas alert;
    alert.resize(16, 16);
    const QImage shown = grab(alert);
    for (int y = 0; y < 16; y += 3)
        for (int x = 0; x < 16; x += 3)
            EXPECT_EQ(shown.pixel(x, y), g::picTypeAlert.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(x, y));
}

TEST(IconCanvases, ApplicationIconLetsTheOwnerDrawOnTop)
{
    DataDirOverride data(SourceResources());
    ApplicationIconCanvas icon;
    icon.resize(64, 64);
    const QImage alone = grab(icon);
    EXPECT_NE(qAlpha(alone.pixel(32, 32)), 0);
    QObject::connect(&icon, &ApplicationIconCanvas::Paint, &icon, [](QPainter& g) { g.fillRect(0, 0, 8, 8, Qt::red); });
    const QImage over = grab(icon);
    EXPECT_EQ(over.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(over.pixel(32, 32), alone.pixel(32, 32));
}

TEST(IconCanvases, AppIconIsMaskedAndDrawnIntoSixtyFourSquare)
{
    DataDirOverride data(SourceResources());
    ResourcePictures::ResetForTesting();
    cAppIcon small;
    small.resize(32, 32);
    cAppIcon large;
    large.resize(128, 128);
    const QImage a = grab(small);
    const QImage b = grab(large);
    // The 32-pixel canvas shows the top-left quarter of the 64-pixel drawing.
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5)
            EXPECT_EQ(a.pixel(x, y), b.pixel(x, y));
    // Outside the 64 square nothing is drawn; the mask's white corner is
    // transparent; the middle is opaque.
    EXPECT_EQ(qAlpha(b.pixel(100, 100)), 0);
    EXPECT_EQ(qAlpha(b.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(b.pixel(32, 32)), 255);
    // A second canvas does not mask the icon twice.
    cAppIcon again;
    again.resize(128, 128);
    EXPECT_EQ(grab(again), b);
}
