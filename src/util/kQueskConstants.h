#pragma once

#include "framework/Localized.h"

// General texts shared by several windows: the "No Selection" row of pop-up
// menus, the Speech submenu, the byte-size unit word, and the failure texts
// of the temporary folder and of the update download.
namespace qv
{

QV_LOCALIZED(kQueskConstants, No_Selection, "No Selection")
QV_LOCALIZED(kQueskConstants, Speech, "Speech")
QV_LOCALIZED(kQueskConstants, bytes, "bytes")
QV_LOCALIZED(kQueskConstants, Could_not_create_Tempora, "Could not create Temporary folder.")
QV_LOCALIZED(kQueskConstants, Downloaded_file_is_not_w, "Downloaded file is not writeable.")
QV_LOCALIZED(kQueskConstants, Could_not_find_downloade, "Could not find downloaded file.")
QV_LOCALIZED(kQueskConstants, An_error_occurred_while, "An error occurred while unzipping the file.")
QV_LOCALIZED(kQueskConstants, Could_not_open_compresse, "Could not open compressed file.")
QV_LOCALIZED(kQueskConstants, The_update_could_not_be, "The update could not be installed.")

} // namespace qv
