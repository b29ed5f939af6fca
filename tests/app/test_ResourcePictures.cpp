/*
 * Checks the picture loader that reads image files from a data folder chosen through the
 * QV_DATA_DIR_OVERRIDE environment variable. DataDirOverride sets that variable and clears the
 * loader's cache both when made and when destroyed, so each test reads only its own folder and
 * leaves nothing cached for the next. The tests cover every shipped picture loading once and being
 * handed out as the same object, a missing or unreadable file being looked for again at each call
 * until it loads and then kept, and a folder that does not exist giving no folder and no icon.
 */
#include "app/ResourcePictures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// Points the data folder at dir for the life of the object.
class DataDirOverride
{
public:
    // The earlier value is saved so the destructor can put it back.
    explicit DataDirOverride(const QString& dir)
        : saved_(qgetenv("QV_DATA_DIR_OVERRIDE"))
    {
        qputenv("QV_DATA_DIR_OVERRIDE", QFile::encodeName(dir));
        // Without this reset, pictures cached from the previous folder would still be returned.
        ResourcePictures::ResetForTesting();
    }
    ~DataDirOverride()
    {
        qputenv("QV_DATA_DIR_OVERRIDE", saved_);
        ResourcePictures::ResetForTesting();
    }

private:
    QByteArray saved_;
};

} // namespace

TEST(ResourcePictures, EveryShippedPictureLoadsAndIsShared)
{
    DataDirOverride over(test::SourceDir() + QStringLiteral("/../resources"));
    // 65 pictures; ByIndex and FileName take indexes 0 to 64.
    ASSERT_EQ(ResourcePictures::Count(), 65);
    for (int i = 0; i < ResourcePictures::Count(); ++i) {
        const Picture p = ResourcePictures::ByIndex(i);
        ASSERT_TRUE(p) << qPrintable(ResourcePictures::FileName(i));
        EXPECT_FALSE(p->isNull());
        // A second lookup gives the same object, so each picture is loaded once and shared.
        EXPECT_EQ(ResourcePictures::ByIndex(i).get(), p.get());
    }
    // Names with spaces, "-@2x" and leading digits are read as they stand.
    EXPECT_TRUE(ResourcePictures::color_small());
    EXPECT_TRUE(ResourcePictures::globe_download64());
    EXPECT_TRUE(ResourcePictures::background_2x());
    EXPECT_TRUE(ResourcePictures::_095());
    EXPECT_EQ(ResourcePictures::Anchor_32x32()->size(), QSize(32, 32));
}

TEST(ResourcePictures, MissingFileIsLookedForAgainAndKeptOnceRead)
{
    test::TempHome home;
    DataDirOverride over(home.Path());
    const QString src = test::SourceDir() + QStringLiteral("/../resources/help.png");

    // The empty home holds no help.png yet.
    EXPECT_FALSE(ResourcePictures::help());
    // In a subfolder it is not found.
    QDir(home.Path()).mkpath(QStringLiteral("imgGeneral"));
    QFile::copy(src, home.File(QStringLiteral("imgGeneral/help.png")));
    EXPECT_FALSE(ResourcePictures::help());
    // A file that holds no picture counts as missing.
    test::WriteAll(home.File(QStringLiteral("help.png")), "not a picture");
    EXPECT_FALSE(ResourcePictures::help());

    QFile::remove(home.File(QStringLiteral("help.png")));
    // ASSERT because the rest of the test relies on a real picture being in place.
    ASSERT_TRUE(QFile::copy(src, home.File(QStringLiteral("help.png"))));
    const Picture first = ResourcePictures::help();
    ASSERT_TRUE(first);
    // Removing the file afterwards changes nothing.
    QFile::remove(home.File(QStringLiteral("help.png")));
    // Once read, the picture stays cached even with its file gone.
    EXPECT_EQ(ResourcePictures::help().get(), first.get());
}

TEST(ResourcePictures, NoDataFolderGivesNothing)
{
    DataDirOverride over(QStringLiteral("/nonexistent/quillvane-data"));
    // An unusable folder gives an empty path rather than the path as set.
    EXPECT_TRUE(ResourcePictures::ResourcesFolder().isEmpty());
    EXPECT_FALSE(ResourcePictures::AppIcon());
}
