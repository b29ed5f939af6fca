#include "util/TempFiles.h"

#include "framework/Exceptions.h"
#include "util/ErrorTrail.h"
#include "util/FileHelpers.h"
#include "util/FolderItemExtension.h"
#include "util/ShowMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace qv
{

namespace
{

const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
const char* const kCodeAttrs[] = { "user.quillvane.type", "user.quillvane.creator" };

QString randomName()
{
    QString name = QStringLiteral("VRXTemp-");
    QRandomGenerator* random = QRandomGenerator::global();
    for (int i = 0; i < 20; ++i)
        name += QLatin1Char(kAlphabet[random->bounded(36)]);
    return name;
}

// Type and creator codes: temp's, otherwise those the old file had.
void copyCodes(const QByteArray& temp, const QByteArray& oldFile, bool oldExists, int out)
{
    for (const char* attr : kCodeAttrs) {
        char value[64];
        ssize_t n = ::getxattr(temp.constData(), attr, value, sizeof value);
        if (n <= 0 && oldExists)
            n = ::getxattr(oldFile.constData(), attr, value, sizeof value);
        if (n > 0)
            ::fsetxattr(out, attr, value, static_cast<size_t>(n), 0); // recorded only; may be unsupported
    }
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString failureText(const QString& heading, int err, const FolderItem& shown)
{
    const QString eol = QStringLiteral("\n");
    return heading + eol + eol + FileErrorText(FileError::FromErrno(err), false) + eol + eol
        + HomeRelativePath(shown, false);
}

} // namespace

FolderItem TempFilesFolder()
{
    const FolderItem temporary = SpecialFolder::Temporary();
    if (!temporary || !temporary.Directory())
        return FolderItem();
    FolderItem folder = temporary.TrueChild(QLatin1String(kTempFolderName));
    if (!folder || !folder.EnsurePrivateFolder())
        return FolderItem();
    return folder;
}

FolderItem NewTempFile(const QString& extension)
{
    const FolderItem folder = TempFilesFolder();
    if (!folder)
        return FolderItem();
    // 36^20 names: a clash is all but impossible, but never loop for ever.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = randomName();
        if (!extension.isEmpty())
            name = ReplaceFileExtension(name, extension);
        const FolderItem candidate = folder.TrueChild(name);
        if (!candidate)
            return FolderItem();
        const int fd = ::open(QFile::encodeName(candidate.NativePath()).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return FolderItem();
    }
    return FolderItem();
}

bool ReplaceFileWithTemp(FolderItem& temp, FolderItem& destination, bool quiet, QString* message)
{
    if (!temp || !destination)
        throw NilObjectException(QStringLiteral("ReplaceFileWithTemp: nil file reference."));
    if (!destination.Parent())
        throw NilObjectException(QStringLiteral("ReplaceFileWithTemp: the destination has no folder."));

    // Through a link the link's target is replaced, so the link stays.
    QString targetPath = destination.NativePath();
    if (destination.IsSymlink()) {
        const QFileInfo info(targetPath);
        targetPath = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    }
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray tempPath = QFile::encodeName(temp.NativePath());
    const QByteArray folder = QFile::encodeName(QFileInfo(targetPath).absolutePath());

    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    // Failing to take the old file's place is what the user knows as "could
    // not delete the old file"; failing to write the new one is a failed copy.
    const QString replaceHeading = existed ? FolderItemExtension_kFailedToDeletePreexistingDestinationFile()
                                           : FolderItemExtension_kFailedToCopyTemporaryFileToDestinationFile();

    auto failed = [&](const QString& heading, int err, const QByteArray& staging) {
        if (!staging.isEmpty())
            ::unlink(staging.constData());
        ::unlink(tempPath.constData()); // temporaries never outlive the call
        if (message)
            *message = failureText(heading, err, destination);
        else if (!quiet)
            ShowMessage(failureText(heading, err, destination), false);
        return false;
    };

    if (existed && S_ISDIR(old.st_mode))
        return failed(replaceHeading, EISDIR, QByteArray());

    // When the temporary file already lives on the destination's file system
    // it is finished in place and renamed over the destination: no second copy.
    struct stat tempInfo;
    struct stat folderInfo;
    if (::stat(tempPath.constData(), &tempInfo) == 0 && S_ISREG(tempInfo.st_mode) && tempInfo.st_nlink == 1
        && tempInfo.st_uid == ::geteuid() && ::stat(folder.constData(), &folderInfo) == 0
        && folderInfo.st_dev == tempInfo.st_dev) {
        const int fd = ::open(tempPath.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            int ferr = 0;
            if (existed) {
                if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid())
                    && ::fchown(fd, old.st_uid, old.st_gid) != 0)
                    ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
                if (::fchmod(fd, old.st_mode & 07777) != 0)
                    ferr = errno;
            } else if (::fchmod(fd, 0600) != 0) {
                ferr = errno;
            }
            if (!ferr)
                copyCodes(tempPath, target, existed, fd);
            if (!ferr && ::fsync(fd) != 0)
                ferr = errno;
            if (::close(fd) != 0 && !ferr)
                ferr = errno;
            if (ferr)
                return failed(FolderItemExtension_kFailedToCopyTemporaryFileToDestinationFile(), ferr, QByteArray());
            if (::rename(tempPath.constData(), target.constData()) == 0) {
                syncFolder(folder);
                destination = FolderItem(destination.NativePath());
                return true;
            }
            // A bind mount shares the device number but not renames: copy.
            if (errno != EXDEV)
                return failed(replaceHeading, errno, QByteArray());
        }
    }

    QByteArray staging = folder + "/.qvsave-XXXXXX";
    const int out = ::mkostemp(staging.data(), O_CLOEXEC); // 0600
    if (out < 0)
        return failed(replaceHeading, errno, QByteArray());

    int err = 0;
    const int in = ::open(tempPath.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        err = errno;
    } else {
        err = CopyFileData(in, out);
        ::close(in);
    }
    if (!err) {
        if (existed) {
            // Owner and group first: a change of owner clears set-id bits.
            if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(out, old.st_uid, old.st_gid) != 0)
                ::fchown(out, static_cast<uid_t>(-1), old.st_gid); // a group we belong to may still work
            if (::fchmod(out, old.st_mode & 07777) != 0)
                err = errno;
        }
        copyCodes(tempPath, target, existed, out);
    }
    // Data and attributes reach the disk before the name does.
    if (!err && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && !err)
        err = errno;
    if (err)
        return failed(FolderItemExtension_kFailedToCopyTemporaryFileToDestinationFile(), err, staging);

    if (::rename(staging.constData(), target.constData()) != 0)
        return failed(replaceHeading, errno, staging);
    syncFolder(folder);

    if (::unlink(tempPath.constData()) != 0) {
        // The new content is in place; only a stray temporary is left.
        ErrorTrail::LogMessage(QStringLiteral("Failed to delete temp file: ")
            + QString::number(FileError::FromErrno(errno)) + u'(' + HomeRelativePath(temp, false) + u')');
    }
    destination = FolderItem(destination.NativePath());
    return true;
}

} // namespace qv
