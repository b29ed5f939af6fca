#pragma once

#include "framework/FolderItem.h"

namespace qv
{

// True when item names a regular file (reached directly or through links):
// never a folder, a device, a pipe or a socket, which a read would block on
// or never finish. False for a nil item or nothing at the path.
bool IsRegularFile(const FolderItem& item);

} // namespace qv
