#pragma once

#include "framework/FolderItem.h"

#include <QString>

namespace qv
{

// Whether a file can be attached to a mailing, and if not, why.
enum class AttachmentState {
    Attachable, // a regular file the user may read
    NotFound, // nothing at the path (or no path)
    NotRegularFile, // a folder, a device (/dev/zero) or a pipe: never read to an end
    Unreadable, // a regular file the user may not read
};

AttachmentState CheckAttachment(const FolderItem& file);

// How the user is told of a state other than Attachable, after the file's
// name: "could not be found", "is not a regular file (a folder, a device or
// a pipe)", "cannot be read (you do not have permission to read it)".
QString AttachmentStateText(AttachmentState state);

} // namespace qv
