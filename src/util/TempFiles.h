#pragma once

#include "framework/FolderItem.h"

#include <QString>

// Temporary files and the safe replacement of a file.
//
// A file the program saves is never written in place: the writer writes the
// whole content to a fresh temporary file (NewTempFile), closes it, and then
// ReplaceFileWithTemp puts that content in place of the destination
// atomically. A failure at any step leaves the old destination byte-identical.
namespace qv
{

// The name of the folder that holds the temporary files.
inline constexpr char kTempFolderName[] = "Quillvane";

// The folder that holds the temporary files ("Quillvane" in the user's
// private temporary folder), created 0700 when missing; nil when it cannot
// be had.
FolderItem TempFilesFolder();

// A new, empty temporary file named "VRXTemp-" followed by 20 random
// characters of [a-z0-9] and extension (with its leading "."; may be empty).
// It lives in the "Quillvane" folder of the user's private temporary folder
// (SpecialFolder::Temporary), which is created 0700 when missing, and is
// created exclusively with mode 0600, so no one else can take or read the
// name. Nil when the folder cannot be had or the file cannot be created.
// The writer opens the file for writing (truncating) and fills it.
FolderItem NewTempFile(const QString& extension = QString());

// Puts the content of temp in place of destination:
//   1. writes a copy of temp into a new hidden file in the destination's own
//      folder, flushes and fsyncs it;
//   2. gives it the old destination's mode (or 0600 for a new file), its
//      owner and group where permitted, and temp's type and creator codes;
//   3. renames it over the destination (atomic) and syncs the folder;
//   4. deletes temp.
// A link as destination is followed: its target is replaced, the link kept.
//
// True when the destination now holds temp's content; destination is then
// replaced by a fresh reference to the new file. A temp that cannot be
// deleted afterwards only logs a line (the new content is in place).
//
// False on failure: the old destination is untouched, the partial copy and
// temp are removed, and unless quiet one message box tells the user
// (heading, the file error text, the destination's path). With message, that
// text is put there instead of being shown, quiet or not: so a write done
// off the user-interface thread can have it shown there.
//
// Throws NilObjectException for a nil temp or destination, or a destination
// without a parent folder.
bool ReplaceFileWithTemp(FolderItem& temp, FolderItem& destination, bool quiet, QString* message = nullptr);

} // namespace qv
