#pragma once

#include "framework/Localized.h"

// Texts of the editing context menus and of the message shown when the
// history database cannot be created (kUnableToCreateDatabase, two line ends,
// kUnableToMakeDatabaseMSG with "[FOLDER]" replaced by the folder's path).
namespace qv
{

// The capital K is part of the lookup key "kCommonStrings.KDelete".
QV_LOCALIZED(kCommonStrings, KDelete, "Delete")
QV_LOCALIZED(kCommonStrings, kCopy, "Copy")
QV_LOCALIZED(kCommonStrings, kCut, "Cut")
QV_LOCALIZED(kCommonStrings, kPaste, "Paste")
// "&" marks the menu mnemonic; it is returned unchanged.
QV_LOCALIZED(kCommonStrings, kSelectAll, "Select &All")
QV_LOCALIZED(kCommonStrings, kStartSpeaking, "Start Speaking")
QV_LOCALIZED(kCommonStrings, kStopSpeaking, "Stop Speaking")
QV_LOCALIZED(kCommonStrings, kUnableToCreateDatabase, "Unable To Create Database")
QV_LOCALIZED(kCommonStrings, kUnableToMakeDatabaseMSG,
    "Quillvane could not create its database in the folder [FOLDER]. Make sure you have "
    "write permission on this folder. Quillvane will now quit. If you are unable to solve this issue, "
    "please visit https://www.orvintasoft.com/support and we will work with you to solve this problem.")

} // namespace qv
