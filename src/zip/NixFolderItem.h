#pragma once

#include "framework/FolderItem.h"

namespace qv
{

// The ZIP library's file-system item: a FolderItem with what the library
// needs beyond it, read with lstat (links are never followed): whether the
// item is a symbolic link, its mode bits, changing them, creating a link and
// deleting a link rather than its target. The status is read once and kept
// until an operation here changes the item.
class NixFolderItem : public FolderItem
{
public:
    NixFolderItem() = default;
    explicit NixFolderItem(const FolderItem& item);
    explicit NixFolderItem(const QString& path)
        : NixFolderItem(FolderItem(path))
    {
    }

    // Finder aliases do not exist here; a symbolic link is never one.
    bool IsMacAlias() const { return false; }
    bool IsSymlink() const;
    // The item itself is a real folder (not a link to one).
    bool IsRealFolder() const;
    bool ExistsNoFollow() const;
    QString UnixPath() const { return NativePath(); }
    // lstat's st_mode (file type and permission bits); 0 when the item is missing.
    quint16 UnixStatMode() const;
    quint16 UnixPermissions() const { return UnixStatMode() & 07777; }
    // Sets mode & 07777 on the item; a symbolic link is left alone (Linux
    // keeps no modes on links). The outcome is in LastErrorCode().
    bool SetUnixPermissions(quint16 mode);
    bool CreateSymlink(const QString& target);
    // Removes the item; a link is removed itself, never its target.
    bool Delete();
    // Sets the modification time without following a link.
    bool SetModificationTime(const Date& date);
    quint64 Length() const { return quint64(FolderItem::Length()); }

    // Same file: same device and inode (links not followed). False when
    // either is nil or missing.
    static bool SameFolderItem(const FolderItem& a, const FolderItem& b);

private:
    void update() const;
    mutable bool mNeedsUpdate = true;
    mutable bool mIsSymlink = false;
    mutable bool mExists = false;
    mutable quint32 mMode = 0;
};

} // namespace qv
