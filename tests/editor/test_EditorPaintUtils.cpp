/*
 * Checks the colour, text and image helpers used in painting. The colour helpers work on each
 * 8-bit channel of a 24-bit RGB value, CommonPrefixLength compares texts without regard to case,
 * and SplitMaskedPicture cuts an image into a left picture and a right mask.
 * FoldedTrailMarkerImage asks a settable source for its picture until one arrives, then keeps the
 * split result.
 */
#include "editor/EditorPaintUtils.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::EditorPaintUtils;

TEST(EditorPaintUtils, ColourArithmeticClampsEachChannel)
{
    // Each channel moves by the amount and clamps: 0x80FF40 darkened by 20 (0x14) gives 0x6C, 0xEB
    // and 0x2C, and 0xF0 lightened by 30 tops out at 0xFF.
    EXPECT_EQ(DarkenColor(0x102030, 50), 0x000000u);
    EXPECT_EQ(DarkenColor(0x80FF40, 20), 0x6CEB2Cu);
    EXPECT_EQ(LightenColor(0xF0E0D0, 30), 0xFFFEEEu);
    EXPECT_EQ(InvertColor(0x123456), 0xEDCBA9u);
    // The alpha byte of the input is dropped.
    EXPECT_EQ(DarkenColor(0xFF102030, 0), 0x102030u);
    EXPECT_EQ(LightenColor(0x80000000, 0), 0u);
    EXPECT_EQ(InvertColor(0xFF000000), 0xFFFFFFu);
}

TEST(EditorPaintUtils, CommonPrefixIgnoresCase)
{
    // The byte-escaped cases expect counts in whole characters, not UTF-16 units.
    struct Case {
        const char* a;
        const char* b;
        int n;
    } cases[] = {
        { "abc", "abd", 2 },
        { "Abc", "abc", 3 },
        { "", "x", 0 },
        { "x", "", 0 },
        { "href", "HREF=", 4 },
        { "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89s", 3 },
        { "\xF0\x9F\x98\x80x", "\xF0\x9F\x98\x80y", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonPrefixLength(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.n) << c.a << " / " << c.b;
}

TEST(EditorPaintUtils, SplitMaskedPictureTakesTheRightHalfAsMask)
{
    EXPECT_EQ(SplitMaskedPicture(nullptr), nullptr);
    auto source = std::make_shared<QImage>(20, 10, QImage::Format_RGB32);
    source->fill(Qt::blue);
    // Mask: black (opaque) on the top half, white (transparent) below, one grey pixel.
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            source->setPixelColor(x, y, y < 5 ? Qt::black : Qt::white);
    source->setPixelColor(13, 2, QColor(128, 128, 128));
    auto split = SplitMaskedPicture(source);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->size(), QSize(10, 10));
    EXPECT_EQ(split->pixelColor(0, 0), QColor(0, 0, 255, 255));
    // A white mask pixel makes the picture pixel transparent, black keeps it opaque, and grey 128
    // gives alpha 127.
    EXPECT_EQ(split->pixelColor(0, 9).alpha(), 0);
    EXPECT_EQ(split->pixelColor(3, 2).alpha(), 127);
}

TEST(EditorPaintUtils, TrailMarkerIsSplitOnceAndRetriedWhileMissing)
{
    // Statics let the captureless lambda reach the counters.
    static int calls = 0;
    static bool present = false;
    SetTrailMarkerSource([]() -> std::shared_ptr<QImage> {
        ++calls;
        if (!present)
            return nullptr;
        auto p = std::make_shared<QImage>(6, 3, QImage::Format_RGB32);
        p->fill(Qt::black);
        return p;
    });
    EXPECT_EQ(FoldedTrailMarkerImage(), nullptr);
    EXPECT_EQ(FoldedTrailMarkerImage(), nullptr);
    // While the source returns null, each call asks it again and nothing is kept.
    EXPECT_EQ(calls, 2);
    present = true;
    const auto first = FoldedTrailMarkerImage();
    ASSERT_NE(first, nullptr);
    // The 6-pixel-wide source is halved to 3 by 3, and later calls return that same image without
    // asking the source again.
    EXPECT_EQ(first->size(), QSize(3, 3));
    EXPECT_EQ(FoldedTrailMarkerImage(), first);
    EXPECT_EQ(calls, 3);
}
