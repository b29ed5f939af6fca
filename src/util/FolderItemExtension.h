#pragma once

#include "framework/Localized.h"

#include <QString>

// User texts for the error codes that a failed file operation leaves in
// FolderItem::LastErrorCode(), and the headings of the safe file
// replacement's messages.
namespace qv
{

QV_LOCALIZED(FolderItemExtension, kAccessDenied5000, "Access denied (-5000).")
QV_LOCALIZED(FolderItemExtension, kDirectoryIsFullCode33, "Directory is full (Code -33).")
QV_LOCALIZED(FolderItemExtension, kNoSpaceLeftOnDiskCode34, "No space left on disk (Code -34).")
QV_LOCALIZED(FolderItemExtension, kDestdoesnotexisterrorCode100, "DestDoesNotExistError (Code 100).")
QV_LOCALIZED(FolderItemExtension, kFileNotFoundCode101, "File Not Found (Code 101).")
QV_LOCALIZED(FolderItemExtension, kAccessDeniedCode102, "Access Denied (Code 102).")
QV_LOCALIZED(FolderItemExtension, kNotEnoughMemoryCode103, "Not Enough Memory (Code 103).")
QV_LOCALIZED(FolderItemExtension, kFileInUseCode104, "File In Use (Code 104).")
QV_LOCALIZED(FolderItemExtension, kInvalidNameCode105, "Invalid Name (Code 105).")
QV_LOCALIZED(FolderItemExtension, kTheCurrentUserDoesNotHaveTheApplicablePermissionsToTheFile,
    "The current user does not have the applicable permissions to the file.")
QV_LOCALIZED(FolderItemExtension, kTheDestinationDirectoryWasFull, "The destination directory was full.")
QV_LOCALIZED(FolderItemExtension, kTheDestinationDiskWasFull, "The destination disk was full.")
QV_LOCALIZED(FolderItemExtension, kDestinationDoesNotExistCopyfiletoOrMovefileto,
    "Destination does not exist. CopyFileTo or MoveFileTo.")
QV_LOCALIZED(FolderItemExtension, kTheFileWasNotFound, "The File was not found.")
QV_LOCALIZED(FolderItemExtension, kAccessWasDeniedYouDontHavePermissionsToAccessTheSpecifiedLocation,
    "Access was denied. You don't have permissions to access the specified location.")
QV_LOCALIZED(FolderItemExtension, kTheSystemHasRunOutOfAvailableMemory, "The system has run out of available memory.")
QV_LOCALIZED(FolderItemExtension, kTheFileIsInUse, "The file is in use.")
QV_LOCALIZED(FolderItemExtension, kInvalidNameSpecified, "Invalid name specified.")
// "[^0]" stands for the code.
QV_LOCALIZED(FolderItemExtension, kUnknownFileSystemErrorCode, "Unknown File System Error (Code [^0])")
QV_LOCALIZED(
    FolderItemExtension, kFailedToDeletePreexistingDestinationFile, "Failed to delete pre-existing destination file.")
// The quotation marks and the trailing blank belong to the text.
QV_LOCALIZED(FolderItemExtension, kFailedToCopyTemporaryFileToDestinationFile,
    "\"Failed to copy temporary file to destination file.\" ")

// The text for a file error code: a label naming the code, two line ends and
// a sentence explaining it. Codes without a text of their own give the
// unknown-code label alone ("Unknown File System Error (Code 31)"), except
// the codes FolderItem gives for other operating-system errors
// (-1000 - errno), whose label is followed by the system's description of
// that errno. With labelOnly the text is cut at its first line end.
QString FileErrorText(int code, bool labelOnly);

} // namespace qv
