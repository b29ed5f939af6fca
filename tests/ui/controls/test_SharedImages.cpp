// Loading the interface pictures at start-up and composing flat popup
// pictures from them.
#include "support/TestSupport.h"
#include "ui/controls/SharedImages.h"
#include "util/ErrorTrail.h"
#include "util/gui/LayoutHelpers.h"

#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
namespace g = qv::SharedGlobals;

namespace
{

// A private copy of the program's data folder, used as the data folder.
class DataCopy
{
public:
    DataCopy()
    {
        // A failed copy is only recorded, not fatal, so the test goes on and its own checks then
        // fail against the incomplete folder.
        EXPECT_TRUE(test::CopyFolder(test::SourceResources(), dir_.path()));
        override_ = std::make_unique<test::DataDirOverride>(dir_.path());
        // Releasing the shared pictures before each test means that any picture found loaded later
        // was loaded by this test's own call, which loadedCount and the null checks rely on.
        g::ReleaseRequiredImages();
        // Recent messages are cleared here so that each test's message checks see only what its
        // own load reported.
        ErrorTrail::ClearRecentMessages();
    }
    // Releasing again on the way out leaves the shared pictures unloaded for whatever test runs
    // next.
    ~DataCopy() { g::ReleaseRequiredImages(); }
    QString File(const QString& rel) const { return dir_.filePath(rel); }

private:
    // dir_ is declared before override_, so override_ is destroyed first and the override ends
    // while the temporary folder still exists.
    QTemporaryDir dir_;
    std::unique_ptr<test::DataDirOverride> override_;
};

// Counts the non-null entries of the picture table. Because DataCopy releases everything first,
// the count is the number set by the latest load.
int loadedCount()
{
    int n = 0;
    for (int i = 0; i < g::RequiredImageCount(); ++i)
        n += g::RequiredImage(i).isNull() ? 0 : 1;
    return n;
}

} // namespace

TEST(SharedImages, EveryPictureLoadsInTableOrder)
{
    DataCopy data;
    // The table has 57 entries, indexes 0 to 56, so index 56 checked below is the last entry.
    ASSERT_EQ(g::RequiredImageCount(), 57);
    EXPECT_EQ(g::RequiredImagePath(0), "imgGeneral/picAppIcon_384x384.png");
    EXPECT_EQ(g::RequiredImagePath(12), "imgGlobal/imgFlatPopup/picFlatPopLeftPressed.png");
    EXPECT_EQ(g::RequiredImagePath(53), "imgGlobal/imgGeneralGlobal/picResizeWidget.png");
    EXPECT_EQ(g::RequiredImagePath(56), "imgGlobal/imgSetup/picSetupFinishedNot.png");
    // A true result here means every entry loaded and the load logged no message.
    ASSERT_TRUE(g::LoadRequiredImages());
    EXPECT_EQ(loadedCount(), 57);
    EXPECT_TRUE(ErrorTrail::RecentMessages().isEmpty());
    // The large icon is kept as a faint copy: no pixel is more than 35 of
    // 255 steps opaque.
    const QImage& big = g::picAppIcon_384x384;
    // Samples every seventh pixel in each direction. On a 384 by 384 icon that is 55 columns by 55
    // rows (0, 7, …, 378), or 3025 samples.
    int most = 0;
    for (int y = 0; y < big.height(); y += 7)
        for (int x = 0; x < big.width(); x += 7)
            most = std::max(most, qAlpha(big.pixel(x, y)));
    // A maximum above 0 shows the icon is not fully transparent. A maximum of at most 35 shows the
    // faint copy.
    EXPECT_GT(most, 0);
    EXPECT_LE(most, 35);
}

TEST(SharedImages, MissingOptionalIconIsLoggedAndIgnored)
{
    DataCopy data;
    ASSERT_TRUE(QFile::remove(data.File("imgGeneral/picAppIcon_384x384.png")));
    // With only this icon missing, the load still reports success. Exactly one message is logged,
    // and 56 of the 57 entries are set.
    EXPECT_TRUE(g::LoadRequiredImages());
    EXPECT_TRUE(g::picAppIcon_384x384.isNull());
    EXPECT_EQ(loadedCount(), 56);
    EXPECT_EQ(ErrorTrail::RecentMessages(),
        QStringList { QStringLiteral("Missing required image: imgGeneral/picAppIcon_384x384.png") });
}

TEST(SharedImages, FirstFailureStopsLoadingThere)
{
    DataCopy data;
    ASSERT_TRUE(QFile::remove(data.File("imgGlobal/imgFlatPopup/picFlatPopLeftNormal.png")));
    // The loop below expects entries before index 11 to be set and entries from 11 on to be null.
    // The removed file is therefore at index 11, and nothing after it is set.
    EXPECT_FALSE(g::LoadRequiredImages());
    // Rows 2 to 11 of the table (indexes 1 to 10) are set, the rest are not.
    for (int i = 0; i < g::RequiredImageCount(); ++i)
        EXPECT_EQ(g::RequiredImage(i).isNull(), i >= 11) << qPrintable(g::RequiredImagePath(i));
    // value(0) gives an empty string when no message was logged, so a missing message fails this
    // comparison instead of indexing an empty list.
    EXPECT_EQ(ErrorTrail::RecentMessages().value(0),
        "Missing required image: imgGlobal/imgFlatPopup/picFlatPopLeftNormal.png");
}

TEST(SharedImages, FileThatIsNoPngIsReported)
{
    DataCopy data;
    const QString path = data.File("imgGlobal/imgSetup/picSetupActive.png");
    QFile::remove(path);
    // The file's bytes start with a GIF signature. The loader rejects it with a "not a PNG"
    // message rather than the "missing" one.
    test::WriteAll(path, "GIF89a not really a picture");
    EXPECT_FALSE(g::LoadRequiredImages());
    EXPECT_EQ(ErrorTrail::RecentMessages().value(0), "Required image not a PNG: imgGlobal/imgSetup/picSetupActive.png");
    EXPECT_TRUE(g::picSetupActive.isNull());
    // Loading stops at the first failure, so picSetupFinished being set shows that it comes before
    // picSetupActive in the table.
    EXPECT_FALSE(g::picSetupFinished.isNull());
}

TEST(SharedImages, FlatPopupPictureSizes)
{
    DataCopy data;
    ASSERT_TRUE(g::LoadRequiredImages());
    // L and R are the widths of the left and right caps. H is the height of the repeated middle
    // piece, and every rendered picture has that height.
    const int L = g::picFlatPopLeftNormal.width();
    const int R = g::picFlatPopRightNormal.width();
    const int H = g::picFlatPopRepeatNormal.height();

    // No caption, no icon and width -1 give the content width: L + 2 + 0 + 4 + R, which is L + R +
    // 6.
    const QImage empty = g::RenderFlatPopupPicture(QString(), QImage(), -1, 100, 0);
    EXPECT_EQ(empty.size(), QSize(L + R + 6, H));

    const QString caption = QStringLiteral("Unsubscribe");
    // The caption is measured with the same small system font the renderer lays out with, so the
    // sum below matches to the pixel.
    const int textW = QFontMetrics(layout::SmallSystemFont()).horizontalAdvance(caption);
    EXPECT_EQ(g::RenderFlatPopupPicture(caption, QImage(), -1, 100, 0).width(), L + 2 + textW + 4 + R);
    QImage icon(12, 12, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QImage withIcon = g::RenderFlatPopupPicture(caption, icon, -1, 100, 0);
    // The icon adds a 16-pixel slot for a 12-pixel image. Its top-left corner sits at x = L + 2,
    // centred vertically at (H − 12) / 2; for example, y = 4 when H is 20.
    EXPECT_EQ(withIcon.width(), L + 2 + 16 + textW + 4 + R);
    EXPECT_EQ(withIcon.pixel(L + 2, (H - 12) / 2), QColor(Qt::red).rgb());

    // Sized to its caption, a picture shows the caption whole: the same as
    // drawn with room to spare, up to the padding before the right cap.
    for (const char* text : { "First Name", "E-Mail Address", "Subscribed Date", "Unsubscribe", "Nowhere" }) {
        const QString c = QString::fromLatin1(text);
        const QImage fitted = g::RenderFlatPopupPicture(c, QImage(), -1, 100, 0);
        const QImage roomy = g::RenderFlatPopupPicture(c, QImage(), fitted.width() + 40, 100, 0);
        // The compared area stops before the 4-pixel padding and the right cap, because those move
        // 40 pixels to the right in the roomy picture.
        const QRect area(0, 0, fitted.width() - R - 4, H);
        EXPECT_EQ(fitted.copy(area), roomy.copy(area)) << text;
    }

    // A fixed width narrower than the content: the right cap still ends at
    // the right edge.
    const QImage narrow = g::RenderFlatPopupPicture(caption, QImage(), 40, 100, 0);
    // A fixed width of 40 wins over the content width. Column 39 must then equal the right cap's
    // last column, R − 1.
    ASSERT_EQ(narrow.size(), QSize(40, H));
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(narrow.pixel(39, y), g::picFlatPopRightNormal.pixel(R - 1, y)) << y;
}

TEST(SharedImages, FlatPopupStatesPickTheirPieces)
{
    DataCopy data;
    ASSERT_TRUE(g::LoadRequiredImages());
    // States 0, 1 and 2 pick the normal, pressed and disabled left caps. State 5 falls outside
    // them and uses the normal one.
    const struct {
        int state;
        const QImage* left;
    } cases[] = {
        { 0, &g::picFlatPopLeftNormal },
        { 1, &g::picFlatPopLeftPressed },
        { 2, &g::picFlatPopLeftDisabled },
        { 5, &g::picFlatPopLeftNormal },
    };
    for (const auto& c : cases) {
        const QImage pic = g::RenderFlatPopupPicture(QStringLiteral("x"), QImage(), -1, 100, c.state);
        // Column 1 at mid-height lies inside the left cap, so it tells which cap piece was drawn.
        const int y = pic.height() / 2;
        EXPECT_EQ(pic.pixel(1, y), c.left->pixel(1, y)) << c.state;
    }
    // The same request gives the same picture again.
    EXPECT_EQ(g::RenderFlatPopupPicture(QStringLiteral("x"), QImage(), -1, 100, 5),
        g::RenderFlatPopupPicture(QStringLiteral("x"), QImage(), -1, 100, 0));
}
