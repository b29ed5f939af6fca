// Start-up with the program's own interface-picture loader: a broken
// installation stops with the user told, a whole one starts.
#include "AppFixture.h"

#include "ui/controls/SharedImages.h"
#include "util/ErrorTrail.h"

#include <QTemporaryDir>

namespace qv::test
{
namespace
{

// Copies the shipped resources into a temporary folder and points the data folder there, so a test
// can delete files without touching the sources; Start then runs the program's own image loader
// from defaults.
class StartupImagesTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CopyFolder(SourceResources(), data_.path()));
        override_ = std::make_unique<DataDirOverride>(data_.path());
        Services().LoadRequiredImages = defaults.LoadRequiredImages;
        // Images held from an earlier test and old error messages are dropped so what follows
        // comes from this start-up alone.
        SharedGlobals::ReleaseRequiredImages();
        ErrorTrail::ClearRecentMessages();
    }
    void TearDown() override
    {
        // AppTest's teardown runs first, then the data folder is restored and the images loaded
        // from the temporary copy are released.
        AppTest::TearDown();
        override_.reset();
        SharedGlobals::ReleaseRequiredImages();
    }
    QString DataFile(const QString& rel) const { return data_.filePath(rel); }

private:
    QTemporaryDir data_;
    // Declared after data_, so it is destroyed first and the folder setting is restored before the
    // temporary folder goes.
    std::unique_ptr<DataDirOverride> override_;
};

TEST_F(StartupImagesTest, AllImagesPresentStartsTheProgram)
{
    Start();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(WindowTitles(), QStringList { QStringLiteral("untitled") });
    EXPECT_FALSE(SharedGlobals::picTypeAlert.isNull());
}

TEST_F(StartupImagesTest, MissingRequiredImageStopsStartupWithItsMessage)
{
    const QString rel = QStringLiteral("imgGlobal/imgRoundedEditfield/picRoundMiddle.png");
    // One required picture removed before Start is enough to stop start-up.
    ASSERT_TRUE(QFile::remove(DataFile(rel)));
    Start();
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages()[0].message,
        "Failed to load required images for this application.\n\nPlease redownload this program.");
    // The error trail names the missing file by its path relative to the data folder.
    EXPECT_TRUE(ErrorTrail::RecentMessages().contains(QStringLiteral("Missing required image: ") + rel));
    EXPECT_EQ(calls.back(), "QuitImmediately");
    // Images are checked before settings load: a stop leaves LoadProgramSettings uncalled and
    // QuitImmediately last.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "LoadProgramSettings"), 0);
    EXPECT_TRUE(WindowTitles().isEmpty());
}

TEST_F(StartupImagesTest, MissingLargeIconIsNoReasonToStop)
{
    // The 384-pixel icon is not required: start-up goes on without it and shows no message.
    ASSERT_TRUE(QFile::remove(DataFile(QStringLiteral("imgGeneral/picAppIcon_384x384.png"))));
    Start();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(WindowTitles(), QStringList { QStringLiteral("untitled") });
}

} // namespace
} // namespace qv::test
