/*
 * Keeps a lazily filled cache of the program's built-in pictures: kFiles names each file, cells
 * holds one shared picture per file, and load reads a file from ResourcesFolder on first request.
 * The named accessors pass fixed indexes into kFiles, while ByIndex and FileName reach the same
 * entries by number with a range check. ResetForTesting empties the cache so the next request
 * reads the file again.
 */
#include "util/gui/ResourcePictures.h"

#include "framework/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <array>

namespace qv::ResourcePictures
{

namespace
{

// Sizes both kFiles and the cache; the file list, this count and the accessors' indexes must stay
// in step.
constexpr int kCount = 65;

// Order matters: the position of a name is the index its accessor, FileName and ByIndex use, so
// inserting a name shifts every later picture.
const std::array<const char*, kCount> kFiles = {
    "AppIcon.jpg",
    "AppIconMask.jpg",
    "calendar_16x16.png",
    "fonts-small.png",
    "color small.png",
    "align2.png",
    "image-small.png",
    "Anchor_16x16.png",
    "actionbar-down.png",
    "multiusers-small.png",
    "blockEndMarker.bmp",
    "blockFoldedMarker.bmp",
    "blockFoldedTrailMarker.bmp",
    "blockStartMarker.bmp",
    "bookmarksimg.bmp",
    "change-fonts-small.png",
    "ActionBar.tiff",
    "picToolbarAddressBook.png",
    "picToolbarCompose.png",
    "picToolbarAdvanced.png",
    "picToolbarSendMail.png",
    "picToolbarSoftwareUpdate.png",
    "picToolbarGeneral.png",
    "picToolbarFields.png",
    "picToolbarDelete.png",
    "picToolbarEdit.png",
    "picToolbarExport.png",
    "picToolbarFlag.png",
    "picToolbarImport.png",
    "picToolbarSubscribePage.png",
    "picToolbarUserAdd.png",
    "picToolbarImportCSV.png",
    "picToolbarImportText.png",
    "picToolbarImportWeb.png",
    "help.png",
    "background-@2x.png",
    "image.tif",
    "color.png",
    "multiusers32.png",
    "Fonts32.png",
    "calendar_32x32.png",
    "Anchor_32x32.gif",
    "changefonts32.png",
    "advanced64.png",
    "compose64.png",
    "edit64.png",
    "flagred64.png",
    "globe download64.png",
    "globe64.png",
    "help64.png",
    "mailingLists64.png",
    "newUser64.png",
    "sendmail64.png",
    "softwareupdate64.png",
    "trash64.png",
    "export64.png",
    "fields64.png",
    "import64.png",
    "108.png",
    "1081.png",
    "095.png",
    "csvimport64.png",
    "textimport64.png",
    "bookmark32.tif",
    "bookmark16.png",
};

std::array<Picture, kCount>& cells()
{
    // Empty pointers until a file loads; a failed load leaves its cell empty so the next call
    // tries the file again.
    static std::array<Picture, kCount> c;
    return c;
}

// index is not range-checked here; the accessors and ByIndex supply it.
Picture load(int index)
{
    Picture& cell = cells()[index];
    // A kept picture is returned without looking at the folder again, so a file changed or removed
    // during the run is not noticed.
    if (cell)
        return cell;
    const QString folder = ResourcesFolder();
    if (folder.isEmpty())
        return nullptr;
    // Only directly inside the folder: the name is taken as it stands.
    const QString path = folder + u'/' + QString::fromUtf8(kFiles[index]);
    // QImageReader works out the format from the file, so the bmp, gif, jpg, png and tif names all
    // load through this one path when the installed image plugins support them.
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    // The image is moved into shared storage; every caller gets this one object, so a change by
    // one is seen by all.
    cell = std::make_shared<QImage>(std::move(image));
    return cell;
}

} // namespace

QString ResourcesFolder()
{
    const QString dir = DataDirectory();
    // An existing path that is not a folder also gives an empty string, which makes every load
    // fail.
    return QFileInfo(dir).isDir() ? dir : QString();
}

int Count() { return kCount; }

QString FileName(int index) { return index >= 0 && index < kCount ? QString::fromUtf8(kFiles[index]) : QString(); }

// Example: ByIndex(2) reads calendar_16x16.png; ByIndex(-1) or ByIndex(65) gives nullptr without
// touching the cache.
Picture ByIndex(int index) { return index >= 0 && index < kCount ? load(index) : nullptr; }

void ResetForTesting()
{
    // Only the cache lets go: pictures callers still hold stay alive, and later requests get a
    // newly read object.
    for (Picture& p : cells())
        p.reset();
}

Picture AppIcon() { return load(0); }
Picture AppIconMask() { return load(1); }
Picture calendar_16x16() { return load(2); }
Picture fonts_small() { return load(3); }
Picture color_small() { return load(4); }
Picture align2() { return load(5); }
Picture image_small() { return load(6); }
Picture Anchor_16x16() { return load(7); }
Picture actionbar_down() { return load(8); }
Picture multiusers_small() { return load(9); }
Picture blockEndMarker() { return load(10); }
Picture blockFoldedMarker() { return load(11); }
Picture blockFoldedTrailMarker() { return load(12); }
Picture blockStartMarker() { return load(13); }
Picture bookmarksimg() { return load(14); }
Picture change_fonts_small() { return load(15); }
Picture ActionBar() { return load(16); }
Picture picToolbarAddressBook() { return load(17); }
Picture picToolbarCompose() { return load(18); }
Picture picToolbarAdvanced() { return load(19); }
Picture picToolbarSendMail() { return load(20); }
Picture picToolbarSoftwareUpdate() { return load(21); }
Picture picToolbarGeneral() { return load(22); }
Picture picToolbarFields() { return load(23); }
Picture picToolbarDelete() { return load(24); }
Picture picToolbarEdit() { return load(25); }
Picture picToolbarExport() { return load(26); }
Picture picToolbarFlag() { return load(27); }
Picture picToolbarImport() { return load(28); }
Picture picToolbarSubscribePage() { return load(29); }
Picture picToolbarUserAdd() { return load(30); }
Picture picToolbarImportCSV() { return load(31); }
Picture picToolbarImportText() { return load(32); }
Picture picToolbarImportWeb() { return load(33); }
Picture help() { return load(34); }
Picture background_2x() { return load(35); }
Picture image() { return load(36); }
Picture color() { return load(37); }
Picture multiusers32() { return load(38); }
Picture Fonts32() { return load(39); }
Picture calendar_32x32() { return load(40); }
Picture Anchor_32x32() { return load(41); }
Picture changefonts32() { return load(42); }
Picture advanced64() { return load(43); }
Picture compose64() { return load(44); }
Picture edit64() { return load(45); }
Picture flagred64() { return load(46); }
Picture globe_download64() { return load(47); }
Picture globe64() { return load(48); }
Picture help64() { return load(49); }
Picture mailingLists64() { return load(50); }
Picture newUser64() { return load(51); }
Picture sendmail64() { return load(52); }
Picture softwareupdate64() { return load(53); }
Picture trash64() { return load(54); }
Picture export64() { return load(55); }
Picture fields64() { return load(56); }
Picture import64() { return load(57); }
Picture _108() { return load(58); }
Picture _1081() { return load(59); }
Picture _095() { return load(60); }
Picture csvimport64() { return load(61); }
Picture textimport64() { return load(62); }
Picture bookmark32() { return load(63); }
Picture bookmark16() { return load(64); }

} // namespace qv::ResourcePictures
