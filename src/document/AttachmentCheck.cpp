/*
 * Sorts a file into one attachment state, tested in order: no file or no path on disk first, then
 * not a regular file, then unreadable. AttachmentStateText turns each state into the phrase shown
 * after the file name, with the empty text for Attachable.
 */
#include "document/AttachmentCheck.h"

#include "util/RegularFile.h"

#include <QFileInfo>

namespace qv
{

AttachmentState CheckAttachment(const FolderItem& file)
{
    // A link whose target is gone is a file not found.
    if (file.IsNil() || !QFileInfo::exists(file.NativePath()))
        return AttachmentState::NotFound;
    if (!IsRegularFile(file))
        return AttachmentState::NotRegularFile;
    return file.IsReadable() ? AttachmentState::Attachable : AttachmentState::Unreadable;
}

QString AttachmentStateText(AttachmentState state)
{
    switch (state) {
    case AttachmentState::Attachable:
        return QString();
    case AttachmentState::NotFound:
        return QStringLiteral("could not be found");
    case AttachmentState::NotRegularFile:
        return QStringLiteral("is not a regular file (a folder, a device or a pipe)");
    case AttachmentState::Unreadable:
        return QStringLiteral("cannot be read (you do not have permission to read it)");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

} // namespace qv
