/*
 * Wraps a filesystem path in a value type with POSIX calls for querying, creating, copying, moving
 * and deleting files and folders, plus helpers for special folders and temporary files. Mutating
 * members record the outcome through fail() and succeed(), which map errno to FileError codes, so
 * callers check LastErrorCode() rather than catch exceptions; only a nil item throws. Copies go
 * through copyTree and copyRegularFile, which stage each file beside its target before renaming it
 * into place. Count() caches a folder listing that TrueItem() and Item() index until the next
 * Count() or a successful move.
 */
#include "framework/FolderItem.h"

#include "framework/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace qv
{

namespace FileError
{
// Folds many errno values into a few program codes. Anything unlisted becomes kOtherErrorBase -
// err, so EIO (5) gives -1005, below every named code.
int FromErrno(int err)
{
    switch (err) {
    case 0:
        return None;
    case ENOENT:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    case ENOMEM:
        return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
        // ENOTEMPTY lands here, so rmdir on a folder that still has entries reports the item as in
        // use.
        return FileInUse;
    case EEXIST:
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ENOTDIR:
    case EILSEQ:
        // EEXIST counts as a bad name, so creating over an existing item reports InvalidName.
        return InvalidName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    case EMLINK:
        return DirectoryFull;
    default:
        return kOtherErrorBase - err;
    }
}
} // namespace FileError

namespace
{

const char kTypeAttr[] = "user.quillvane.type";
const char kCreatorAttr[] = "user.quillvane.creator";

// QFile::encodeName converts to the local 8-bit form that the POSIX calls below expect.
QByteArray enc(const QString& path) { return QFile::encodeName(path); }

// Rejects names that would not stay a single component directly inside the parent, such as "..",
// "a/b" or a name with NUL.
bool validName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(QChar(0)))
        return false;
    // The limit is on UTF-8 bytes, not characters: 128 copies of "é" make 256 bytes and are
    // rejected.
    return name.toUtf8().size() <= 255; // NAME_MAX counts bytes
}

std::optional<Date> fromTimespec(const struct timespec& ts)
{
    // Only whole seconds are used; tv_nsec is dropped.
    return Date::FromDateTime(QDateTime::fromSecsSinceEpoch(ts.tv_sec));
}

// Flushes a folder's entries (a rename in it) to the disk.
void syncFolder(const QByteArray& folder)
{
    // O_DIRECTORY makes open fail on a non-folder. If the open fails the flush is simply skipped
    // and nothing is reported.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies one regular file; the target gets the source's mode bits. The copy
// is staged beside the target, flushed to the disk and only then renamed
// over it, so a failed copy (a full disk, a power cut) leaves an existing
// target as it was.
int copyRegularFile(const QByteArray& from, const QByteArray& to, mode_t mode)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // The staging file goes in the target's own folder so that the final rename stays on one file
    // system. A target with no slash stages in ".".
    const qsizetype slash = to.lastIndexOf('/');
    QByteArray staging = (slash < 0 ? QByteArray(".") : to.left(slash)) + "/.qvcopy-XXXXXX";
    // mkostemp overwrites the six X's in place with a unique suffix and creates the file
    // exclusively, so staging then holds the real name.
    const int out = ::mkostemp(staging.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    // Each later step runs only while err is still 0, so the first error is the one returned.
    int err = CopyFileData(in, out);
    if (!err && ::fchmod(out, mode & 07777) != 0)
        err = errno;
    // Data and mode reach the disk before the name does.
    if (!err && ::fsync(out) != 0)
        err = errno;
    // close can report a delayed write error, which is kept only when nothing failed before it.
    if (::close(out) != 0 && !err)
        err = errno;
    ::close(in);
    if (!err && ::rename(staging.constData(), to.constData()) != 0)
        err = errno;
    // On any failure the staging file is removed and the target is left alone. On success the
    // folder is flushed so the new name is on the disk too.
    if (err)
        ::unlink(staging.constData());
    else
        syncFolder(slash < 0 ? QByteArray(".") : to.left(slash));
    return err;
}

// lstat is used so that a symbolic link is copied as a link rather than followed.
int copyTree(const QString& from, const QString& to)
{
    struct stat st;
    const QByteArray f = enc(from);
    const QByteArray t = enc(to);
    if (::lstat(f.constData(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        // readlink does not write a terminating NUL, so one extra byte is reserved and set after
        // the call.
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(f.constData(), target.data(), PATH_MAX);
        if (n < 0)
            return errno;
        target[static_cast<size_t>(n)] = 0;
        ::unlink(t.constData());
        return ::symlink(target.data(), t.constData()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        // The folder starts as 0700 and gets the source's mode only after its contents are copied,
        // so a source without write permission does not block the children. An existing folder is
        // reused.
        if (::mkdir(t.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        const QStringList names
            = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The walk stops at the first error and returns it; whatever was copied so far stays.
        for (const QString& n : names) {
            if (const int e = copyTree(from + u'/' + n, to + u'/' + n))
                return e;
        }
        return ::chmod(t.constData(), st.st_mode & 07777) == 0 ? 0 : errno;
    }
    return copyRegularFile(f, t, st.st_mode);
}

// Depth-first: children go before their folder, so rmdir sees an empty folder. Thanks to lstat, a
// link to a folder is unlinked and never followed.
int removeTree(const QString& path)
{
    struct stat st;
    const QByteArray p = enc(path);
    if (::lstat(p.constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode)) {
        const QStringList names
            = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& n : names) {
            if (const int e = removeTree(path + u'/' + n))
                return e;
        }
        return ::rmdir(p.constData()) == 0 ? 0 : errno;
    }
    return ::unlink(p.constData()) == 0 ? 0 : errno;
}

} // namespace

int CopyFileData(int fromFd, int toFd)
{
    // Copies in 64 KiB chunks until read returns 0 at end of file.
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fromFd, buf.data(), buf.size());
        if (n < 0) {
            // An interrupted read is retried rather than treated as an error.
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        // write may accept fewer bytes than asked for, so the loop resends the rest until the
        // whole chunk is written.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(toFd, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

FolderItem::FolderItem(const QString& path)
{
    if (path.isEmpty())
        return;
    // Relative paths are resolved against the process's current folder at construction time;
    // cleanPath removes "." and ".." and duplicate slashes without touching the disk.
    path_ = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

void FolderItem::requireItem() const
{
    if (IsNil())
        throw NilObjectException(QStringLiteral("The file reference is nil."));
}

// Returns false so callers can write "return fail(errno);".
bool FolderItem::fail(int err)
{
    lastErrno_ = err;
    lastError_ = FileError::FromErrno(err);
    return false;
}

bool FolderItem::succeed()
{
    lastErrno_ = 0;
    lastError_ = FileError::None;
    return true;
}

QString FolderItem::Name() const
{
    requireItem();
    if (path_ == u"/")
        return path_;
    // For "/a/b" the last slash is at 2, which gives "b".
    return path_.mid(path_.lastIndexOf(u'/') + 1);
}

QString FolderItem::DisplayName() const { return Name(); }

QString FolderItem::NativePath() const
{
    requireItem();
    return path_;
}

QString FolderItem::ShellPath() const
{
    requireItem();
    QString quoted = path_;
    // Each single quote becomes '\'' (close, escaped quote, reopen): O'Brien gives 'O'\''Brien'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString FolderItem::URLPath() const
{
    requireItem();
    return QString::fromLatin1(QUrl::fromLocalFile(path_).toEncoded(QUrl::FullyEncoded));
}

bool FolderItem::Exists() const
{
    requireItem();
    struct stat st;
    // lstat, so a dangling link still counts as existing.
    return ::lstat(enc(path_).constData(), &st) == 0;
}

bool FolderItem::Directory() const
{
    requireItem();
    struct stat st;
    // stat follows links, so a link to a folder counts.
    return ::stat(enc(path_).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderItem::IsReadable() const
{
    requireItem();
    // access checks the real user ID, not the effective one.
    return ::access(enc(path_).constData(), R_OK) == 0;
}

bool FolderItem::IsWriteable() const
{
    requireItem();
    return ::access(enc(path_).constData(), W_OK) == 0;
}

bool FolderItem::Visible() const { return !Name().startsWith(u'.'); }

qint64 FolderItem::Length() const
{
    requireItem();
    struct stat st;
    // Returns 0 both for a folder and when stat fails.
    if (::stat(enc(path_).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return static_cast<qint64>(st.st_size);
}

bool FolderItem::IsSymlink() const
{
    requireItem();
    struct stat st;
    return ::lstat(enc(path_).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString FolderItem::SymlinkTarget() const
{
    requireItem();
    std::vector<char> target(PATH_MAX + 1);
    // Reads at most PATH_MAX bytes, and the length comes from n, so no terminator is needed.
    // Non-links give an empty string.
    const ssize_t n = ::readlink(enc(path_).constData(), target.data(), PATH_MAX);
    if (n < 0)
        return QString();
    return QFile::decodeName(QByteArray(target.data(), static_cast<qsizetype>(n)));
}

FolderItem FolderItem::Parent() const
{
    requireItem();
    if (path_ == u"/")
        return FolderItem();
    const qsizetype slash = path_.lastIndexOf(u'/');
    // For "/a" the slash is at index 0, so the parent is "/". For "/a/b" it is "/a".
    return FolderItem(slash <= 0 ? QStringLiteral("/") : path_.left(slash));
}

FolderItem FolderItem::TrueChild(const QString& name) const
{
    requireItem();
    if (!validName(name))
        return FolderItem();
    // Avoids a double slash when this item is the root: "/" and "x" give "/x".
    return FolderItem(path_ == u"/" ? u'/' + name : path_ + u'/' + name);
}

FolderItem FolderItem::Child(const QString& name) const
{
    FolderItem child = TrueChild(name);
    if (child && child.IsSymlink()) {
        const QFileInfo info(child.path_);
        // Only a link whose target exists is resolved. A dangling link is returned as the link
        // itself, unlike Item().
        if (info.exists())
            return FolderItem(info.symLinkTarget());
    }
    return child;
}

int FolderItem::Count() const
{
    requireItem();
    // Replaces the shared listing rather than changing it, so copies made earlier keep the old
    // listing. Entries are sorted by name.
    listing_ = std::make_shared<const QStringList>(
        QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name));
    return static_cast<int>(listing_->size());
}

FolderItem FolderItem::TrueItem(int index) const
{
    requireItem();
    // Reads a listing on first use, so TrueItem works without an explicit Count().
    if (!listing_)
        Count();
    // Indexes start at 1: index 1 is listing entry 0.
    if (index < 1 || index > listing_->size())
        return FolderItem();
    return TrueChild(listing_->at(index - 1));
}

FolderItem FolderItem::Item(int index) const
{
    FolderItem item = TrueItem(index);
    if (item && item.IsSymlink()) {
        const QFileInfo info(item.path_);
        // A dangling link gives nil here, while Child() returns the link itself.
        return info.exists() ? FolderItem(info.symLinkTarget()) : FolderItem();
    }
    return item;
}

bool FolderItem::CreateAsFolder(bool privateFolder)
{
    requireItem();
    // 0777 is reduced by the process umask; 0700 keeps only the owner's bits.
    if (::mkdir(enc(path_).constData(), privateFolder ? 0700 : 0777) != 0)
        return fail(errno);
    return succeed();
}

bool FolderItem::EnsurePrivateFolder()
{
    requireItem();
    const QByteArray p = enc(path_);
    // EEXIST is tolerated here; the checks below decide whether the existing item qualifies.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return fail(errno);
    struct stat st;
    // lstat, so a link to a folder fails the S_ISDIR test and is refused.
    if (::lstat(p.constData(), &st) != 0)
        return fail(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return fail(EACCES);
    // chmod runs only when a group or other bit is set, e.g. 0755 becomes 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return fail(errno);
    return succeed();
}

bool FolderItem::Delete()
{
    requireItem();
    const QByteArray p = enc(path_);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return fail(errno);
    // lstat means a link to a folder is unlinked rather than passed to rmdir.
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(p.constData()) : ::unlink(p.constData());
    return rc == 0 ? succeed() : fail(errno);
}

bool FolderItem::DeleteRecursive()
{
    requireItem();
    // Stops at the first error, so a partial deletion can remain.
    const int e = removeTree(path_);
    return e == 0 ? succeed() : fail(e);
}

namespace
{
// Where a copy or move to destination lands: inside it when it is a folder.
// Empty when the folder that would receive it does not exist.
QString landingPath(const QString& name, const FolderItem& destination)
{
    if (destination.Directory())
        return destination.NativePath() + (destination.NativePath() == u"/" ? QString() : QStringLiteral("/")) + name;
    const FolderItem parent = destination.Parent();
    // A non-folder destination is used as the exact target path, and only its parent must be an
    // existing folder.
    if (!parent || !parent.Directory())
        return QString();
    return destination.NativePath();
}
} // namespace

QString FolderItem::transferTarget(const FolderItem& destination)
{
    requireItem();
    destination.requireItem();
    if (!Exists()) {
        fail(ENOENT);
        return QString();
    }
    const QString target = landingPath(Name(), destination);
    if (target.isEmpty()) {
        fail(ENOENT);
        // Overrides the FileNotFound set by fail(ENOENT), while LastErrno stays ENOENT.
        lastError_ = FileError::DestDoesNotExist;
    }
    return target;
}

bool FolderItem::MoveFileTo(const FolderItem& destination)
{
    const QString target = transferTarget(destination);
    if (target.isEmpty())
        return false;
    // Moving onto its own path succeeds without touching the disk.
    if (target == path_)
        return succeed();
    // rename replaces an existing file at the target in one step. EXDEV is the only error that
    // leads to copying.
    if (::rename(enc(path_).constData(), enc(target).constData()) != 0) {
        if (errno != EXDEV)
            return fail(errno);
        // Another file system: copy, then remove the original. A failed copy
        // removes only what it made: an item that was already at the target
        // is kept.
        struct stat st;
        // Checked before copying, so cleanup only removes what the copy itself created.
        const bool targetExisted = ::lstat(enc(target).constData(), &st) == 0;
        if (const int e = copyTree(path_, target)) {
            if (!targetExisted)
                removeTree(target);
            return fail(e);
        }
        // If removing the original fails, the copy stays and this item keeps its old path.
        if (const int e = removeTree(path_))
            return fail(e);
    }
    // The cached listing belonged to the old path, so it is dropped.
    path_ = target;
    listing_.reset();
    return succeed();
}

bool FolderItem::CopyFileTo(const FolderItem& destination)
{
    const QString target = transferTarget(destination);
    if (target.isEmpty())
        return false;
    // Copying onto itself is refused as EEXIST, which FromErrno maps to InvalidName.
    if (target == path_)
        return fail(EEXIST);
    // A folder copied into itself would copy its own copy without end.
    const QString source = QFileInfo(path_).canonicalFilePath();
    // Canonical paths resolve links, so the check below also catches a destination reached through
    // a link into the source.
    const QString landing = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    // canonicalFilePath is empty for a missing source, and the check is skipped then. A source of
    // "/" is refused wherever the copy would go.
    if (QFileInfo(path_).isDir() && !source.isEmpty()
        && (landing == source || landing.startsWith(source + u'/') || source == u"/"))
        return fail(EINVAL);
    const int e = copyTree(path_, target);
    return e == 0 ? succeed() : fail(e);
}

std::optional<Date> FolderItem::CreationDate() const
{
    requireItem();
    struct statx stx;
    // statx reports in stx_mask whether the file system supplied a birth time.
    if (::statx(AT_FDCWD, enc(path_).constData(), 0, STATX_BTIME | STATX_MTIME, &stx) != 0)
        return std::nullopt;
    struct timespec ts;
    if (stx.stx_mask & STATX_BTIME) {
        ts.tv_sec = stx.stx_btime.tv_sec;
        ts.tv_nsec = stx.stx_btime.tv_nsec;
    } else {
        // Without a birth time, the modification time stands in for the creation date.
        ts.tv_sec = stx.stx_mtime.tv_sec;
        ts.tv_nsec = stx.stx_mtime.tv_nsec;
    }
    return fromTimespec(ts);
}

std::optional<Date> FolderItem::ModificationDate() const
{
    requireItem();
    struct stat st;
    if (::stat(enc(path_).constData(), &st) != 0)
        return std::nullopt;
    return fromTimespec(st.st_mtim);
}

bool FolderItem::SetModificationDate(const Date& date)
{
    requireItem();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time unchanged; only the modification time is set, to whole
    // seconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(date.ToDateTime().toSecsSinceEpoch());
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, enc(path_).constData(), times, 0) == 0 ? succeed() : fail(errno);
}

int FolderItem::Permissions() const
{
    requireItem();
    struct stat st;
    if (::stat(enc(path_).constData(), &st) != 0)
        return -1;
    // stat follows links, so this is the target's mode. Only the permission bits, setuid, setgid
    // and sticky bits are kept.
    return static_cast<int>(st.st_mode & 07777);
}

bool FolderItem::SetPermissions(int mode)
{
    requireItem();
    // Higher bits of mode are masked off before chmod.
    return ::chmod(enc(path_).constData(), static_cast<mode_t>(mode & 07777)) == 0 ? succeed() : fail(errno);
}

QString FolderItem::Owner() const
{
    requireItem();
    struct stat st;
    if (::stat(enc(path_).constData(), &st) != 0)
        return QString();
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    // When the uid has no passwd entry, the number itself is returned as text, e.g. "1001".
    if (::getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &found) != 0 || !found)
        return QString::number(st.st_uid);
    return QString::fromLocal8Bit(found->pw_name);
}

QString FolderItem::Group() const
{
    requireItem();
    struct stat st;
    if (::stat(enc(path_).constData(), &st) != 0)
        return QString();
    struct group gr;
    struct group* found = nullptr;
    std::vector<char> buf(16384);
    // As in Owner(), an unknown gid is returned as its number.
    if (::getgrgid_r(st.st_gid, &gr, buf.data(), buf.size(), &found) != 0 || !found)
        return QString::number(st.st_gid);
    return QString::fromLocal8Bit(found->gr_name);
}

namespace
{
bool lookupUser(const QString& name, uid_t* uid)
{
    struct passwd pw;
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    // A name is looked up first; only when no user has that name is it read as a number, so "1000"
    // means uid 1000 unless a user is called "1000".
    if (::getpwnam_r(name.toLocal8Bit().constData(), &pw, buf.data(), buf.size(), &found) == 0 && found) {
        *uid = found->pw_uid;
        return true;
    }
    bool ok = false;
    // The output is written even when parsing fails, but the caller uses it only when true comes
    // back.
    const uint n = name.toUInt(&ok);
    *uid = static_cast<uid_t>(n);
    return ok;
}

bool lookupGroup(const QString& name, gid_t* gid)
{
    struct group gr;
    struct group* found = nullptr;
    std::vector<char> buf(16384);
    if (::getgrnam_r(name.toLocal8Bit().constData(), &gr, buf.data(), buf.size(), &found) == 0 && found) {
        *gid = found->gr_gid;
        return true;
    }
    bool ok = false;
    const uint n = name.toUInt(&ok);
    *gid = static_cast<gid_t>(n);
    return ok;
}
} // namespace

bool FolderItem::SetOwner(const QString& user)
{
    requireItem();
    uid_t uid;
    if (!lookupUser(user, &uid))
        return fail(EINVAL);
    // -1 as the gid tells chown to leave the group unchanged.
    return ::chown(enc(path_).constData(), uid, static_cast<gid_t>(-1)) == 0 ? succeed() : fail(errno);
}

bool FolderItem::SetGroup(const QString& group)
{
    requireItem();
    gid_t gid;
    if (!lookupGroup(group, &gid))
        return fail(EINVAL);
    // -1 as the uid leaves the owner unchanged.
    return ::chown(enc(path_).constData(), static_cast<uid_t>(-1), gid) == 0 ? succeed() : fail(errno);
}

QString FolderItem::xattr(const char* name) const
{
    requireItem();
    char buf[64];
    // Values longer than the 64-byte buffer fail with ERANGE, and an empty result is returned
    // then.
    const ssize_t n = ::getxattr(enc(path_).constData(), name, buf, sizeof buf);
    if (n <= 0)
        return QString();
    return QString::fromUtf8(buf, static_cast<qsizetype>(n));
}

bool FolderItem::setXattr(const char* name, const QString& value)
{
    requireItem();
    const QByteArray p = enc(path_);
    // An empty value removes the attribute, and a missing attribute (ENODATA) still counts as
    // success.
    if (value.isEmpty()) {
        if (::removexattr(p.constData(), name) != 0 && errno != ENODATA)
            return fail(errno);
        return succeed();
    }
    const QByteArray v = value.toUtf8();
    // The 63-byte limit keeps every stored value readable through xattr()'s 64-byte buffer.
    if (v.size() > 63)
        return fail(EINVAL);
    return ::setxattr(p.constData(), name, v.constData(), static_cast<size_t>(v.size()), 0) == 0 ? succeed()
                                                                                                 : fail(errno);
}

QString FolderItem::TypeCode() const { return xattr(kTypeAttr); }

QString FolderItem::CreatorCode() const { return xattr(kCreatorAttr); }

bool FolderItem::SetTypeCode(const QString& code) { return setXattr(kTypeAttr, code); }

bool FolderItem::SetCreatorCode(const QString& code) { return setXattr(kCreatorAttr, code); }

bool FolderItem::CreateSymlink(const QString& target)
{
    requireItem();
    // target is stored as given and is not checked or resolved.
    return ::symlink(enc(target).constData(), enc(path_).constData()) == 0 ? succeed() : fail(errno);
}

bool FolderItem::SameFileAs(const FolderItem& other) const
{
    requireItem();
    if (other.IsNil())
        return false;
    struct stat a;
    struct stat b;
    // stat follows links, so a link and its target compare equal.
    if (::stat(enc(path_).constData(), &a) == 0 && ::stat(enc(other.path_).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // If either stat fails, the paths are compared as exact strings.
    return path_ == other.path_;
}

namespace SpecialFolder
{

namespace
{
FolderItem standardFolder(QStandardPaths::StandardLocation where)
{
    const QString path = QStandardPaths::writableLocation(where);
    // An empty location from QStandardPaths gives nil rather than an item for the current folder.
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

} // namespace

FolderItem Temporary()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // mkpath creates any missing parents of the cache folder with default permissions.
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return FolderItem();
    const QString product = cache + QStringLiteral("/Quillvane");
    const QString temp = product + QStringLiteral("/Temporary");
    FolderItem productFolder(product);
    FolderItem tempFolder(temp);
    // The parent is made private first so the temporary folder is created inside a folder that
    // only this user can enter.
    if (!productFolder.EnsurePrivateFolder() || !tempFolder.EnsurePrivateFolder())
        return FolderItem();
    return tempFolder;
}

FolderItem ApplicationData() { return standardFolder(QStandardPaths::GenericDataLocation); }

FolderItem Preferences() { return standardFolder(QStandardPaths::GenericConfigLocation); }

FolderItem Desktop() { return standardFolder(QStandardPaths::DesktopLocation); }

FolderItem Documents() { return standardFolder(QStandardPaths::DocumentsLocation); }

FolderItem UserHome() { return FolderItem(QDir::homePath()); }

FolderItem Trash()
{
    const FolderItem data = ApplicationData();
    // The child is named but not created; the item may not exist.
    return data ? data.TrueChild(QStringLiteral("Trash")) : FolderItem();
}

} // namespace SpecialFolder

FolderItem GetTemporaryFolderItem()
{
    const FolderItem folder = SpecialFolder::Temporary();
    if (!folder)
        return FolderItem();
    // mkostemp replaces the trailing X's, so the name must end with them.
    QByteArray name = enc(folder.NativePath()) + "/tmp-XXXXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return FolderItem();
    ::close(fd);
    return FolderItem(QFile::decodeName(name));
}

} // namespace qv
