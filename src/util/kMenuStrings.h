#pragma once

#include "framework/Localized.h"

// Menu captions shared by the editing context menus.
namespace qv
{

// "&" marks the menu mnemonic; it is returned unchanged.
QV_LOCALIZED(kMenuStrings, kUndo, "&Undo")

} // namespace qv
