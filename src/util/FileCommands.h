#pragma once

#include "framework/FolderItem.h"
#include "framework/Localized.h"

#include <QString>

namespace qv
{

QV_LOCALIZED(FileCommands, kFileError_DestDoesNotExist, "The destination item could not be found")
QV_LOCALIZED(FileCommands, kFileError_FileNotFound, "The file or folder could not be found")
QV_LOCALIZED(
    FileCommands, kFileError_AccessDenied, "You do not have permission to perform this action on the current file")
QV_LOCALIZED(
    FileCommands, kFileError_NotEnoughMemory, "The action could not be performed because there is not enough memory")
QV_LOCALIZED(FileCommands, kFileError_FileInUse, "The file is currently in use by another process")
QV_LOCALIZED(FileCommands, kFileError_InvalidName,
    "The name provided is invalid. The name may be in use by another file in the same directory or contain "
    "invalid characters. Please specify a different name.")
QV_LOCALIZED(FileCommands, kMakeSureTheFolderYouAreCopyingTheFilesToIsOnTheSameVolumeAsTheSourceFolder,
    "Make sure the folder you are copying the files to is on the same volume as the source folder.")
QV_LOCALIZED(FileCommands, kUnknownError, "Unknown error: ")

// File-system operations and file error texts without state. Items are
// FolderItem values (nil where said).
namespace FileCommands
{

// Option bits of MoveItem.
constexpr int kFSFileOperationDefaultOptions = 0;
constexpr int kFSFileOperationOverwrite = 1; // replace an item of the same name
constexpr int kFSFileOperationSkipSourcePermissionErrors = 2; // accepted, no effect here
constexpr int kFSFileOperationDoNotMoveAcrossVolumes = 4;
constexpr int kFSFileOperationSkipPreflight = 8; // accepted, no effect here
// The result code of a move that would have crossed file systems.
constexpr int kCrossVolumeError = -10;

// True when item is not nil and exists.
bool ItemExists(const FolderItem& item);

// The text after the last "." ("" without one or when the name ends in
// "."; ".profile" gives "profile").
QString NameExtension(const QString& name);
// name without NameExtension and its "."; unchanged when that is empty.
QString NameWithoutExtension(const QString& name);
// NameExtension of the item's name; "" for nil or an extension longer than
// 9 characters.
QString ItemExtension(const FolderItem& item);
// NameWithoutExtension of the item's name. Throws NilObjectException for nil.
QString ItemBaseName(const FolderItem& item);

// Size text for progress displays: "512 b", "1 K", "4.76 MB", "1 GB"
// (cut, never rounded).
QString FormatByteSize(double bytes);
// value's default text cut after decimals digits (0: no decimal point).
QString DecimalText(double value, int decimals);

// User text for a file error code (FolderItem::LastErrorCode or a result of
// MoveItem). Never fails: other codes give "Unknown error: " and the code.
QString ErrorText(int code);
QString LastErrorText(int code);

// Moves the item to the user's trash (freedesktop.org trash; a name taken
// there is made unique by the trash itself; trash folders that are missing
// are created 0700). True on success. On failure the
// item keeps its name and place and one line is logged; a missing item gives
// false without a line.
bool MoveToTrash(const FolderItem& item);

// Moves item into destinationFolder under name; result receives the moved
// item. With kFSFileOperationOverwrite an item of that name there is replaced
// (it is only removed once the move has succeeded); without, an existing
// item fails with InvalidName. Moves across file systems by copy and delete
// unless kFSFileOperationDoNotMoveAcrossVolumes (then kCrossVolumeError).
// True on success; code (when given) receives 0 or the error code.
// Throws NilObjectException for a nil item or folder.
bool MoveItem(const FolderItem& item, const FolderItem& destinationFolder, const QString& name, FolderItem& result,
    int options, int* code = nullptr);

// The folder of that name inside the user's private temporary folder,
// created (0700) when missing; an existing item of that name is returned as
// it is. Nil when there is no temporary folder. When the folder cannot be
// created, tells the user once and throws NilObjectException.
FolderItem TemporarySubfolder(const QString& name);

// The folder the program is installed in: the parent of the folder that
// holds the executable (the installation prefix, "/usr" for
// "/usr/bin/quillvane"). Throws NilObjectException when the executable or
// its folder is missing; nil at the root.
FolderItem ApplicationBundle();
FolderItem CurrentApplication();

} // namespace FileCommands

} // namespace qv
