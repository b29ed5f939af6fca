/*
 * Answers link, existence and mode queries from one cached lstat result, which update() reads
 * again whenever mNeedsUpdate is set. Each method here that changes the item sets that flag, so
 * the next query goes back to the disk. Setting the time and comparing identity call the system
 * directly, without the cache.
 */
#include "zip/NixFolderItem.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv
{

NixFolderItem::NixFolderItem(const FolderItem& item)
    : FolderItem(item)
{
}

void NixFolderItem::update() const
{
    if (!mNeedsUpdate)
        return;
    struct stat st {
    };
    if (IsNil() || ::lstat(QFile::encodeName(NativePath()).constData(), &st) != 0) {
        mExists = false;
        mIsSymlink = false;
        mMode = 0;
        return; // a missing item is read again at the next query
    }
    mExists = true;
    mMode = st.st_mode;
    // The mode keeps both type and permission bits. IsRealFolder tests the type, and
    // UnixPermissions masks to the low twelve bits.
    mIsSymlink = S_ISLNK(st.st_mode);
    mNeedsUpdate = false;
}

bool NixFolderItem::IsSymlink() const
{
    update();
    return mIsSymlink;
}

bool NixFolderItem::IsRealFolder() const
{
    update();
    return mExists && S_ISDIR(mMode);
}

bool NixFolderItem::ExistsNoFollow() const
{
    update();
    return mExists;
}

quint16 NixFolderItem::UnixStatMode() const
{
    update();
    return quint16(mMode);
}

bool NixFolderItem::SetUnixPermissions(quint16 mode)
{
    mode &= 07777;
    bool ok = true;
    // A link is left unchanged, and that counts as success.
    if (!IsSymlink())
        ok = FolderItem::SetPermissions(mode);
    mNeedsUpdate = true;
    return ok;
}

bool NixFolderItem::CreateSymlink(const QString& target)
{
    const bool ok = FolderItem::CreateSymlink(target);
    mNeedsUpdate = true;
    return ok;
}

bool NixFolderItem::Delete()
{
    const bool ok = FolderItem::Delete(); // lstat-based: a link goes, not its target
    mNeedsUpdate = true;
    return ok;
}

bool NixFolderItem::SetModificationTime(const Date& date)
{
    // UTIME_OMIT leaves the access time as it is. times[1] sets the modification time in whole
    // seconds, and AT_SYMLINK_NOFOLLOW applies it to a link itself.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(date.ToDateTime().toSecsSinceEpoch());
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(NativePath()).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool NixFolderItem::SameFolderItem(const FolderItem& a, const FolderItem& b)
{
    if (a.IsNil() || b.IsNil())
        return false;
    struct stat sa {
    };
    struct stat sb {
    };
    if (::lstat(QFile::encodeName(a.NativePath()).constData(), &sa) != 0
        || ::lstat(QFile::encodeName(b.NativePath()).constData(), &sb) != 0)
        return false;
    // Two paths name the same item only when both device and inode match, so two hard links to one
    // file compare equal.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace qv
