/*
 * Implements the held temporary file. Create makes a file through NewTempFile and takes a
 * non-blocking exclusive flock on a read-only descriptor kept in lock_. Closing that descriptor
 * ends the lock, whether through Release, the destructor, a move assignment or process exit.
 * RemoveStale deletes ".held" files whose lock it can take itself, which happens only when no
 * holder's descriptor is still open. Moves hand over the descriptor and leave the source nil with
 * -1, so it closes nothing.
 */
#include "util/HeldTempFile.h"

#include "util/TempFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv
{

namespace
{
const QString kHeldExtension = QStringLiteral(".held");
} // namespace

HeldTempFile::~HeldTempFile() { Release(); }

HeldTempFile::HeldTempFile(HeldTempFile&& other) noexcept
    : file_(std::move(other.file_))
    , lock_(std::exchange(other.lock_, -1))
{
    // The source is left nil as well as lockless, so it no longer reports the file.
    other.file_ = FolderItem();
}

HeldTempFile& HeldTempFile::operator=(HeldTempFile&& other) noexcept
{
    if (this != &other) {
        // The current lock ends before another one is taken over; otherwise its descriptor would
        // stay open and the file would look held.
        Release();
        file_ = std::exchange(other.file_, FolderItem());
        lock_ = std::exchange(other.lock_, -1);
    }
    return *this;
}

void HeldTempFile::Release()
{
    if (lock_ >= 0)
        ::close(lock_);
    // -1 means no descriptor, so a second Release or the destructor closes nothing.
    lock_ = -1;
}

HeldTempFile HeldTempFile::Create()
{
    // A removal of stale files may take a new file between its creation and
    // its lock: then it is gone (or about to go), and another is made.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const FolderItem file = NewTempFile(kHeldExtension);
        if (!file)
            return {};
        // O_NOFOLLOW refuses a link put in place of the name; reading is enough for flock.
        const int fd = ::open(QFile::encodeName(file.NativePath()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // The file may already have been removed, so another one is made.
        if (fd < 0)
            continue;
        struct stat st;
        // A link count of zero means RemoveStale unlinked the file before the lock was taken; the
        // descriptor is closed and the loop retries.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            HeldTempFile held;
            held.file_ = file;
            held.lock_ = fd;
            return held;
        }
        ::close(fd);
    }
    return {};
}

int HeldTempFile::RemoveStale(const FolderItem& folder)
{
    if (!folder)
        return 0;
    const QDir dir(folder.NativePath());
    int removed = 0;
    // Only names with the "VRXTemp-" prefix and the ".held" extension are candidates, and links
    // are left out.
    for (const QString& name : dir.entryList({ QStringLiteral("VRXTemp-*") + kHeldExtension },
             QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NONBLOCK keeps the open itself from waiting on a special file.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by nobody, and still the file of that name: its maker is gone.
        struct stat opened;
        struct stat named;
        // Comparing device and inode with lstat of the name ensures the locked file is still the
        // one under that name, so a file put there after the open is not removed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && S_ISREG(named.st_mode)
            && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace qv
