#include "util/gui/ResourcePictures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace qv;

namespace
{

// Points the data folder at dir for the life of the object, with no
// picture kept from before.
class DataDirOverride
{
public:
    explicit DataDirOverride(const QString& dir)
        : override_(dir)
    {
        ResourcePictures::ResetForTesting();
    }
    ~DataDirOverride() { ResourcePictures::ResetForTesting(); }

private:
    test::DataDirOverride override_;
};

} // namespace

TEST(ResourcePictures, EveryShippedPictureLoadsAndIsShared)
{
    DataDirOverride over(test::SourceDir() + QStringLiteral("/../resources"));
    ASSERT_EQ(ResourcePictures::Count(), 65);
    for (int i = 0; i < ResourcePictures::Count(); ++i) {
        const Picture p = ResourcePictures::ByIndex(i);
        ASSERT_TRUE(p) << qPrintable(ResourcePictures::FileName(i));
        EXPECT_FALSE(p->isNull());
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

    EXPECT_FALSE(ResourcePictures::help());
    // In a subfolder it is not found.
    QDir(home.Path()).mkpath(QStringLiteral("imgGeneral"));
    QFile::copy(src, home.File(QStringLiteral("imgGeneral/help.png")));
    EXPECT_FALSE(ResourcePictures::help());
    // A file that holds no picture counts as missing.
    test::WriteAll(home.File(QStringLiteral("help.png")), "not a picture");
    EXPECT_FALSE(ResourcePictures::help());

    QFile::remove(home.File(QStringLiteral("help.png")));
    ASSERT_TRUE(QFile::copy(src, home.File(QStringLiteral("help.png"))));
    const Picture first = ResourcePictures::help();
    ASSERT_TRUE(first);
    // Removing the file afterwards changes nothing.
    QFile::remove(home.File(QStringLiteral("help.png")));
    EXPECT_EQ(ResourcePictures::help().get(), first.get());
}

TEST(ResourcePictures, NoDataFolderGivesNothing)
{
    DataDirOverride over(QStringLiteral("/nonexistent/quillvane-data"));
    EXPECT_TRUE(ResourcePictures::ResourcesFolder().isEmpty());
    EXPECT_FALSE(ResourcePictures::AppIcon());
}

TEST(ResourcePictures, EveryStartUpAndInterfaceImageLoads)
{
    // The pictures read at start-up from their folders: the application and
    // list icons and toolbar buttons, and the controls' interface images.
    const char* const files[] = {
        "imgGeneral/picAppIcon_384x384.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxOnDisabled.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxOnPressed.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxOn.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxOffDisabled.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxOffPressed.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxOff.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxMixedDisabled.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxMixedPressed.png",
        "imgGlobal/imgFlatCheckbox/picFlatCheckboxMixed.png",
        "imgGlobal/imgFlatPopup/picFlatPopLeftDisabled.png",
        "imgGlobal/imgFlatPopup/picFlatPopLeftNormal.png",
        "imgGlobal/imgFlatPopup/picFlatPopLeftPressed.png",
        "imgGlobal/imgFlatPopup/picFlatPopRepeatNormal.png",
        "imgGlobal/imgFlatPopup/picFlatPopRepeatDisabled.png",
        "imgGlobal/imgFlatPopup/picFlatPopRepeatPressed.png",
        "imgGlobal/imgFlatPopup/picFlatPopRightDisabled.png",
        "imgGlobal/imgFlatPopup/picFlatPopRightNormal.png",
        "imgGlobal/imgFlatPopup/picFlatPopRightPressed.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopDarkLeft.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopDarkRepeat.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopDarkRightNoArrow.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopLeft.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopRepeat.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopRight.png",
        "imgGlobal/imgFlatPopupMenu/picFlatPopRightNoArrow.png",
        "imgGlobal/imgToolbar/arrow.png",
        "imgGlobal/imgToolbar/arrowmask.png",
        "imgGlobal/imgToolbar/subarrow.png",
        "imgGlobal/imgToolbar/subarrowmask.png",
        "imgGlobal/imgToolbar/varrow.png",
        "imgGlobal/imgToolbar/varrowmask.png",
        "imgGlobal/imgUtilityButton/borderlessActionImage.png",
        "imgGlobal/imgUtilityButton/borderlessActionImageDisabled.png",
        "imgGlobal/imgUtilityButton/borderlessActionPressed.png",
        "imgGlobal/imgUtilityButton/borderlessAddImage.png",
        "imgGlobal/imgUtilityButton/borderlessAddImageDisabled.png",
        "imgGlobal/imgUtilityButton/borderlessAddPressed.png",
        "imgGlobal/imgUtilityButton/borderlessRemoveImage.png",
        "imgGlobal/imgUtilityButton/borderlessRemoveImageDisabled.png",
        "imgGlobal/imgUtilityButton/borderlessRemovePressed.png",
        "imgGlobal/imgUtilityButton/borderlessRepeat.png",
        "imgGlobal/imgUtilityButton/borderlessRepeatPressed.png",
        "imgGlobal/imgRoundedEditfield/picRoundLeft.png",
        "imgGlobal/imgRoundedEditfield/picRoundLeftWithArrow.png",
        "imgGlobal/imgRoundedEditfield/picRoundMiddle.png",
        "imgGlobal/imgRoundedEditfield/picRoundRight.png",
        "imgGlobal/imgRoundedEditfield/picRoundRightClose.png",
        "imgGlobal/imgRoundedEditfield/picRoundRightPressed.png",
        "imgGlobal/imgUtilityButtonBar/picCustomPopup.png",
        "imgGlobal/imgUtilityButtonBar/picCustomPopupPressed.png",
        "imgGlobal/imgGeneralGlobal/picGlobalCards.png",
        "imgGlobal/imgGeneralGlobal/picTypeAlert.png",
        "imgGlobal/imgGeneralGlobal/picResizeWidget.png",
        "imgGlobal/imgSetup/picSetupFinished.png",
        "imgGlobal/imgSetup/picSetupActive.png",
        "imgGlobal/imgSetup/picSetupFinishedNot.png",
        "imgGeneral/picAppIcon.png",
        "imgGeneral/picQVIcon.png",
        "imgGeneral/picIconUser.png",
        "imgGeneral/picListGlobal.png",
        "imgToolbarButtons/picToolbarAddress.png",
        "imgToolbarButtons/picToolbarAddressBook.png",
        "imgToolbarButtons/picToolbarAdvanced.png",
        "imgToolbarButtons/picToolbarAttachments.png",
        "imgToolbarButtons/picToolbarCompose.png",
        "imgToolbarButtons/picToolbarDelete.png",
        "imgToolbarButtons/picToolbarEdit.png",
        "imgToolbarButtons/picToolbarExport.png",
        "imgToolbarButtons/picToolbarFields.png",
        "imgToolbarButtons/picToolbarFind.png",
        "imgToolbarButtons/picToolbarFlag.png",
        "imgToolbarButtons/picToolbarGeneral.png",
        "imgToolbarButtons/picToolbarHeaders.png",
        "imgToolbarButtons/picToolbarImport.png",
        "imgToolbarButtons/picToolbarImportCSV.png",
        "imgToolbarButtons/picToolbarImportText.png",
        "imgToolbarButtons/picToolbarListManager.png",
        "imgToolbarButtons/picToolbarSendMail.png",
        "imgToolbarButtons/picToolbarSoftwareUpdate.png",
        "imgToolbarButtons/picToolbarUserAdd.png",
        "imgToolbarButtons/picToolbarImportWeb.png",
        "imgToolbarButtons/picToolbarSubscribePage.png",
    };
    const QString root = test::SourceDir() + QStringLiteral("/../resources/");
    for (const char* f : files) {
        QImageReader reader(root + QString::fromLatin1(f));
        EXPECT_EQ(reader.format(), QByteArray("png")) << f;
        EXPECT_FALSE(reader.read().isNull()) << f;
    }
}
