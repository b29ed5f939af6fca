#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace qv
{

// A picture shared by everyone who asks for it: changes one user makes are
// seen by all later users.
using Picture = std::shared_ptr<QImage>;

// The built-in pictures of the program's data folder. Each accessor reads its
// file the first time it is asked and then hands the same picture to every
// caller for the rest of the run; a missing or unreadable file gives nullptr
// and is looked for again on the next call.
namespace ResourcePictures
{

// The folder the pictures are read from, or an empty string when it is missing.
QString ResourcesFolder();

Picture AppIcon(); // "AppIcon.jpg"
Picture AppIconMask(); // "AppIconMask.jpg"
Picture calendar_16x16(); // "calendar_16x16.png"
Picture fonts_small(); // "fonts-small.png"
Picture color_small(); // "color small.png"
Picture align2(); // "align2.png"
Picture image_small(); // "image-small.png"
Picture Anchor_16x16(); // "Anchor_16x16.png"
Picture actionbar_down(); // "actionbar-down.png"
Picture multiusers_small(); // "multiusers-small.png"
Picture blockEndMarker(); // "blockEndMarker.bmp"
Picture blockFoldedMarker(); // "blockFoldedMarker.bmp"
Picture blockFoldedTrailMarker(); // "blockFoldedTrailMarker.bmp"
Picture blockStartMarker(); // "blockStartMarker.bmp"
Picture bookmarksimg(); // "bookmarksimg.bmp"
Picture change_fonts_small(); // "change-fonts-small.png"
Picture ActionBar(); // "ActionBar.tiff"
Picture picToolbarAddressBook(); // "picToolbarAddressBook.png"
Picture picToolbarCompose(); // "picToolbarCompose.png"
Picture picToolbarAdvanced(); // "picToolbarAdvanced.png"
Picture picToolbarSendMail(); // "picToolbarSendMail.png"
Picture picToolbarSoftwareUpdate(); // "picToolbarSoftwareUpdate.png"
Picture picToolbarGeneral(); // "picToolbarGeneral.png"
Picture picToolbarFields(); // "picToolbarFields.png"
Picture picToolbarDelete(); // "picToolbarDelete.png"
Picture picToolbarEdit(); // "picToolbarEdit.png"
Picture picToolbarExport(); // "picToolbarExport.png"
Picture picToolbarFlag(); // "picToolbarFlag.png"
Picture picToolbarImport(); // "picToolbarImport.png"
Picture picToolbarSubscribePage(); // "picToolbarSubscribePage.png"
Picture picToolbarUserAdd(); // "picToolbarUserAdd.png"
Picture picToolbarImportCSV(); // "picToolbarImportCSV.png"
Picture picToolbarImportText(); // "picToolbarImportText.png"
Picture picToolbarImportWeb(); // "picToolbarImportWeb.png"
Picture help(); // "help.png"
Picture background_2x(); // "background-@2x.png"
Picture image(); // "image.tif"
Picture color(); // "color.png"
Picture multiusers32(); // "multiusers32.png"
Picture Fonts32(); // "Fonts32.png"
Picture calendar_32x32(); // "calendar_32x32.png"
Picture Anchor_32x32(); // "Anchor_32x32.gif"
Picture changefonts32(); // "changefonts32.png"
Picture advanced64(); // "advanced64.png"
Picture compose64(); // "compose64.png"
Picture edit64(); // "edit64.png"
Picture flagred64(); // "flagred64.png"
Picture globe_download64(); // "globe download64.png"
Picture globe64(); // "globe64.png"
Picture help64(); // "help64.png"
Picture mailingLists64(); // "mailingLists64.png"
Picture newUser64(); // "newUser64.png"
Picture sendmail64(); // "sendmail64.png"
Picture softwareupdate64(); // "softwareupdate64.png"
Picture trash64(); // "trash64.png"
Picture export64(); // "export64.png"
Picture fields64(); // "fields64.png"
Picture import64(); // "import64.png"
Picture _108(); // "108.png"
Picture _1081(); // "1081.png"
Picture _095(); // "095.png"
Picture csvimport64(); // "csvimport64.png"
Picture textimport64(); // "textimport64.png"
Picture bookmark32(); // "bookmark32.tif"
Picture bookmark16(); // "bookmark16.png"

// Number of accessors and their file names, in the program's order.
int Count();
QString FileName(int index);
Picture ByIndex(int index);

// Forgets every kept picture (tests only).
void ResetForTesting();

} // namespace ResourcePictures
} // namespace qv
