#pragma once

#include "framework/FolderItem.h"

#include <QString>
#include <QStringList>
#include <vector>

// Routines that name, find and compare files. None of them keeps state,
// shows anything or raises for an ordinary miss: a lookup that finds nothing
// gives a nil FolderItem. The save and open dialogs are in
// util/gui/FileDialogs.h.
namespace qv
{

// The longest file name the program makes, in bytes of UTF-8 (NAME_MAX).
constexpr int kMaxFileNameBytes = 255;

// name without its extension, cut so that with extension (which carries its
// leading ".") it fits in kMaxFileNameBytes; then extension appended. An
// empty extension only cuts. A character is never split.
QString ReplaceFileExtension(const QString& name, const QString& extension);

// name without its last "."-piece: "archive.tar.gz" gives "archive.tar",
// "name." gives "name", ".profile" stays ".profile", ".config.xml" gives
// ".config"; a name without "." is unchanged.
QString RemoveFileExtension(const QString& name);

// The save dialog's suggested name: the last extension kept, the rest cut so
// the whole fits in kMaxFileNameBytes.
QString SuggestedSaveName(const QString& name);

// Walks down from folder one name at a time. Gives the reached item when its
// parent folder exists (the item itself need not exist), otherwise nil; nil
// for a nil folder or an invalid name. No names: the folder itself.
FolderItem ChildByPath(const FolderItem& folder, const QStringList& names);
// The same operation under the second name the program uses.
FolderItem ExistingChild(const FolderItem& folder, const QStringList& names);

// A support file (inSupportFolder true: below the "Quillvane" folder of the
// user's data folder) or an installed resource (false: below the program's
// data directory). The item may not exist; nil when the folder is missing.
// Nothing is created, and nothing is looked up beside the executable.
FolderItem SupportOrResourceFile(bool inSupportFolder, const QStringList& names);

// A stored reference to item: its absolute path, or with relativeTo its path
// relative to that folder. Empty for a nil item.
QString SaveInfoText(const FolderItem& item, const FolderItem& relativeTo = FolderItem());
// The item a SaveInfoText made relative to base names (absolute texts are
// read as they are). Nil for an empty text.
FolderItem FolderItemFromSaveInfo(const QString& text, const FolderItem& base);

// Reads a stored reference: an absolute path (which is what SaveInfoText
// stores) or a "file://" URL (letter case of the scheme ignored). Nil for an
// empty text or any other text. The file need not exist.
FolderItem FolderItemFromPathOrURL(const QString& text);

// Appends the files below folder to output, breadth first (a folder's direct
// items before their children, each folder in name order). Hidden items
// (name beginning with ".") are left out unless includeHidden, the starting
// folder included. With includeFolders each folder is appended after its
// items were queued. Symbolic links stand for aliases: keepAliases true keeps
// a link as it is (and never enters it); false follows links to files and
// drops links to folders. A starting folder given as a link to a folder is
// entered like the folder itself. Unreadable folders are silently left out.
void CollectFolderFiles(const FolderItem& folder, std::vector<FolderItem>& output, bool includeHidden,
    bool includeFolders, bool keepAliases);

// item's full path; with abbreviateHome a path inside the home folder begins
// with "~". Empty for a nil item.
QString HomeRelativePath(const FolderItem& item, bool abbreviateHome);

// True when both name the same file (device and inode; names are
// case-sensitive here). False when either is nil.
bool IsSameFile(const FolderItem& first, const FolderItem& second);

} // namespace qv
