#pragma once

#include "framework/Date.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qv
{

// Error codes a FolderItem leaves in LastErrorCode() after a failed
// operation. They are the codes the program's file-error texts know; an
// operating-system error that has no code of its own is reported as
// kOtherErrorBase - errno (for example -1005 for EIO), so it never collides
// with one of the named codes.
namespace FileError
{
constexpr int None = 0;
constexpr int DestDoesNotExist = 100; // a copy or move target folder is missing
constexpr int FileNotFound = 101;
constexpr int AccessDenied = 102;
constexpr int NotEnoughMemory = 103;
constexpr int FileInUse = 104;
constexpr int InvalidName = 105; // bad or too long name, or the name is taken
constexpr int DirectoryFull = -33;
constexpr int DiskFull = -34; // ENOSPC, EDQUOT, EFBIG
constexpr int kOtherErrorBase = -1000;

// The code for an errno value (0 gives None).
int FromErrno(int err);
} // namespace FileError

// A reference to a file or folder by its path, which need not exist.
//
// A FolderItem is a small copyable value. The "nil" reference is the
// default-constructed item (IsNil() true, converts to false); functions that
// may find nothing return a nil item, never a pointer or an optional. Any
// member other than IsNil/operator bool called on a nil item throws
// NilObjectException.
//
// Operations that change the file system return true on success and set
// LastErrorCode() (FileError codes; 0 after success); they never throw for
// ordinary failures and never show anything.
//
// Symbolic links play the part of aliases: Child() and Item() resolve a link
// to its target, TrueChild() and TrueItem() do not.
class FolderItem
{
public:
    FolderItem() = default; // nil
    // An item for path. A relative path is taken relative to the current
    // folder; the path is made absolute and cleaned, but links are not
    // resolved. An empty path gives nil.
    explicit FolderItem(const QString& path);

    bool IsNil() const { return path_.isEmpty(); }
    explicit operator bool() const { return !IsNil(); }

    // The last component of the path ("/" for the root folder).
    QString Name() const;
    // The name as shown to the user (the same as Name on this platform).
    QString DisplayName() const;
    // Absolute, cleaned path in the platform's own form.
    QString NativePath() const;
    QString AbsolutePath() const { return NativePath(); }
    QString UnixPath() const { return NativePath(); }
    // The path quoted for a POSIX shell (only for display and logs: the
    // program never runs a shell).
    QString ShellPath() const;
    // A "file://" URL of the item, percent-encoded.
    QString URLPath() const;

    // True when something exists at the path. A symbolic link counts, even
    // when its target is missing.
    bool Exists() const;
    // True when the item is a folder (a link to a folder counts).
    bool Directory() const;
    bool IsReadable() const;
    bool IsWriteable() const;
    // Hidden items are those whose name begins with "." on this platform.
    bool Visible() const;
    // Size in bytes of a file (0 for a folder or a missing item).
    qint64 Length() const;
    // True when the item itself is a symbolic link.
    bool IsSymlink() const;
    bool IsAlias() const { return IsSymlink(); }
    // Target path of a symbolic link, empty otherwise.
    QString SymlinkTarget() const;

    // The folder that holds the item; nil at the root.
    FolderItem Parent() const;
    // The item of that name inside this folder. Nil when the name is empty,
    // ".", "..", holds "/" or NUL, or is longer than 255 bytes of UTF-8.
    // A child that is a symbolic link is resolved to its target.
    FolderItem Child(const QString& name) const;
    // As Child, but a link is not resolved.
    FolderItem TrueChild(const QString& name) const;

    // Number of items in a folder (hidden ones included; "." and ".." not).
    // The listing is read when Count() is called and kept for Item() and
    // TrueItem(), which count from 1 and give nil out of range.
    int Count() const;
    FolderItem Item(int index) const;
    FolderItem TrueItem(int index) const;

    // Creates the folder (0700 when private is true, otherwise 0777 less
    // the umask). Fails with InvalidName when something is already there.
    bool CreateAsFolder(bool privateFolder = false);
    // Makes the item a folder only this user can enter: created 0700 when
    // missing; an existing one must be a real folder (not a link) owned by
    // the user, and loses any group or other permission bits. Fails with
    // AccessDenied otherwise.
    bool EnsurePrivateFolder();
    // Deletes a file, a link (not its target) or an empty folder.
    bool Delete();
    // Deletes the item and, for a folder, everything inside it.
    bool DeleteRecursive();
    // Moves the item to destination: into it when it is an existing folder,
    // otherwise to that path (an existing file there is replaced). Moves
    // across file systems by copy and delete. On success this item refers to
    // the new place.
    bool MoveFileTo(const FolderItem& destination);
    // Copies a file (or, recursively, a folder) the same way; the copy keeps
    // the mode bits. An existing file at the target is replaced by a rename
    // once the copy is complete and on the disk, so a failed copy leaves it
    // as it was. A folder is never copied into itself or one of its own
    // subfolders: that fails with InvalidName (errno EINVAL, as a move
    // there does) and copies nothing.
    bool CopyFileTo(const FolderItem& destination);

    // Times; nullopt when the item does not exist. Without a recorded birth
    // time the creation date is the modification date.
    std::optional<Date> CreationDate() const;
    std::optional<Date> ModificationDate() const;
    bool SetModificationDate(const Date& date);

    // POSIX mode bits (07777), -1 when the item does not exist.
    int Permissions() const;
    bool SetPermissions(int mode);
    // Owner and group names; empty when the item does not exist.
    QString Owner() const;
    QString Group() const;
    // Changes owner/group by name (needs the privilege to do so).
    bool SetOwner(const QString& user);
    bool SetGroup(const QString& group);

    // Type and creator codes, kept as extended attributes. They are recorded
    // only: nothing checks them. Empty when absent or when the file system
    // keeps no extended attributes (setting then fails with LastErrorCode).
    QString TypeCode() const;
    QString CreatorCode() const;
    bool SetTypeCode(const QString& code);
    bool SetCreatorCode(const QString& code);

    // Creates a symbolic link at this item's path pointing to target.
    bool CreateSymlink(const QString& target);

    // True when both name the same existing file (same device and inode,
    // links followed). When either does not exist, the cleaned absolute
    // paths are compared exactly (names on this platform are case-sensitive).
    bool SameFileAs(const FolderItem& other) const;

    int LastErrorCode() const { return lastError_; }
    // The raw errno of the last failure (0 after success).
    int LastErrno() const { return lastErrno_; }

    friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.path_ == b.path_; }

private:
    void requireItem() const;
    // Where a copy or move to destination lands (inside it when it is a
    // folder); empty, with the error set, when this item or the receiving
    // folder is missing. Throws NilObjectException for a nil item.
    QString transferTarget(const FolderItem& destination);
    bool fail(int err);
    bool succeed();
    QString xattr(const char* name) const;
    bool setXattr(const char* name, const QString& value);

    QString path_;
    int lastError_ = 0;
    int lastErrno_ = 0;
    // Listing read by Count(); shared between copies until the next Count().
    mutable std::shared_ptr<const QStringList> listing_;
};

// The special folders of the user's session. Each gives nil when the folder
// cannot be had.
namespace SpecialFolder
{
// The per-user private folder for temporary files: a 0700 folder owned by the
// user, below the user's cache folder, created when missing. Never a shared
// folder such as /tmp.
FolderItem Temporary();
// The user's per-user data folder (XDG data home); the program's own folder
// is its child "Quillvane".
FolderItem ApplicationData();
// The user's per-user configuration folder (XDG config home).
FolderItem Preferences();
FolderItem Desktop();
FolderItem Documents();
FolderItem UserHome();
// The user's trash folder (freedesktop.org trash in the XDG data home).
FolderItem Trash();
} // namespace SpecialFolder

// Writes everything that can still be read from fromFd to toFd (both open
// file descriptors, which stay open and owned by the caller). 0 on success,
// otherwise the errno of the read or write that failed.
int CopyFileData(int fromFd, int toFd);

// A new, empty temporary file (mode 0600, created exclusively) in
// SpecialFolder::Temporary(). The caller writes it and deletes it when done.
// Nil when no file can be created.
FolderItem GetTemporaryFolderItem();

} // namespace qv
