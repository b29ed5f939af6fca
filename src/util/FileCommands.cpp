/*
 * Provides file helpers over FolderItem: splitting names and extensions, texts for byte sizes and
 * error codes, moving items to the desktop trash, and a move that replaces its target without
 * losing it if the move fails. It also finds the temporary subfolder and the program's folder.
 * Each function reports failure in one of three ways: a false result with an optional error code,
 * a line logged through ErrorTrail, or a NilObjectException for a missing item or folder the
 * program cannot do without.
 */
#include "util/FileCommands.h"

#include "framework/Exceptions.h"
#include "util/ErrorTrail.h"
#include "util/ShowMessage.h"
#include "util/kQueskConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace qv::FileCommands
{

namespace
{

// A trash folder this function makes is the user's alone (0700): the trash
// lists the names and former places of deleted files. An existing folder is
// used as it is.
bool ensurePrivateFolder(const QString& path)
{
    // Mode 0700 is narrowed further by the process umask. Anything other than a folder already at
    // path makes this return false.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    return errno == EEXIST && QFileInfo(path).isDir();
}

} // namespace

bool ItemExists(const FolderItem& item) { return item && item.Exists(); }

QString NameExtension(const QString& name)
{
    // The last dot splits the name: "a.tar.gz" gives "gz", "README" gives an empty extension, and
    // ".profile" gives "profile".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString NameWithoutExtension(const QString& name)
{
    const QString extension = NameExtension(name);
    // A name ending in a dot has an empty extension and is returned whole, so "name." stays
    // "name."; ".profile" becomes empty.
    if (extension.isEmpty())
        return name;
    return name.left(name.size() - extension.size() - 1);
}

QString ItemExtension(const FolderItem& item)
{
    if (!item)
        return QString();
    const QString extension = NameExtension(item.Name());
    // An extension longer than 9 characters counts as none.
    return extension.size() > 9 ? QString() : extension;
}

QString ItemBaseName(const FolderItem& item)
{
    if (!item)
        throw NilObjectException(QStringLiteral("FileCommands.ItemBaseName: nil item"));
    return NameWithoutExtension(item.Name());
}

QString DecimalText(double value, int decimals)
{
    // The default text of a real: up to 7 significant digits, "." as point.
    const QString text = QString::number(value, 'g', 7);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text;
    // The digits are cut, not rounded: 1.239 gives "1.23" with 2 decimals and "1" with 0.
    if (decimals <= 0)
        return text.left(dot);
    return text.left(dot + 1 + decimals);
}

QString FormatByteSize(double bytes)
{
    // Example: 512 gives "512 b", 1536 gives "1 K" (1.5 cut to a whole number), and 5,000,000
    // gives "4.76 MB" from 4.768372.
    if (bytes < 1024.0)
        return QString::number(bytes, 'g', 7) + QStringLiteral(" b");
    if (bytes < 1048576.0)
        return DecimalText(bytes / 1024.0, 0) + QStringLiteral(" K");
    if (bytes < 1073741824.0)
        return DecimalText(bytes / 1048576.0, 2) + QStringLiteral(" MB");
    return DecimalText(bytes / 1073741824.0, 2) + QStringLiteral(" GB");
}

QString ErrorText(int code)
{
    // A few further numeric codes share the texts of the cases beside them. Any unmatched code
    // gets the unknown-error text followed by its number.
    switch (code) {
    case FileError::DestDoesNotExist:
        return FileCommands_kFileError_DestDoesNotExist();
    case FileError::FileNotFound:
    case -35:
        return FileCommands_kFileError_FileNotFound();
    case FileError::AccessDenied:
        return FileCommands_kFileError_AccessDenied();
    case FileError::NotEnoughMemory:
    case -41:
        return FileCommands_kFileError_NotEnoughMemory();
    case FileError::FileInUse:
        return FileCommands_kFileError_FileInUse();
    case FileError::InvalidName:
    case -37:
        return FileCommands_kFileError_InvalidName();
    case kCrossVolumeError:
        return FileCommands_kMakeSureTheFolderYouAreCopyingTheFilesToIsOnTheSameVolumeAsTheSourceFolder();
    default:
        return FileCommands_kUnknownError() + QString::number(code);
    }
}

QString LastErrorText(int code) { return ErrorText(code); }

bool MoveToTrash(const FolderItem& item)
{
    if (!ItemExists(item))
        return false;
    // The user's own trash must be usable first: without it the move could
    // land in a "files" folder relative to the current folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString trash = data + QStringLiteral("/Trash");
    // The code stays DestDoesNotExist when any trash folder cannot be made. A missing item returns
    // false earlier, without logging.
    int code = FileError::DestDoesNotExist;
    if (!data.isEmpty() && QDir().mkpath(data) && ensurePrivateFolder(trash)
        && ensurePrivateFolder(trash + QStringLiteral("/files"))
        && ensurePrivateFolder(trash + QStringLiteral("/info"))) {
        // errno is cleared so that a value left by an earlier call is not reported. A failure that
        // sets no errno is reported as AccessDenied.
        errno = 0;
        if (QFile::moveToTrash(item.NativePath()))
            return true;
        code = errno ? FileError::FromErrno(errno) : FileError::AccessDenied;
    }
    ErrorTrail::LogMessage(
        QStringLiteral("Can't move file '") + item.Name() + QStringLiteral("' to trash.") + LastErrorText(code));
    return false;
}

bool MoveItem(const FolderItem& item, const FolderItem& destinationFolder, const QString& name, FolderItem& result,
    int options, int* code)
{
    if (!item || !destinationFolder)
        throw NilObjectException(QStringLiteral("FileCommands.MoveItem: nil item"));
    // finish writes the code only when a pointer was given, and returns true only for 0.
    auto finish = [&](int c) {
        if (code)
            *code = c;
        return c == 0;
    };
    if (!item.Exists())
        return finish(FileError::FileNotFound);
    if (!destinationFolder.Directory())
        return finish(FileError::DestDoesNotExist);
    const FolderItem target = destinationFolder.TrueChild(name);
    if (!target)
        return finish(FileError::InvalidName);
    // Moving an item onto itself under the same path succeeds without touching the disk.
    if (target.SameFileAs(item) && target.NativePath() == item.NativePath()) {
        result = target;
        return finish(0);
    }

    // An item already there is set aside under a fresh name first and only
    // removed once the new one is in place, so a failed move loses nothing.
    FolderItem aside;
    if (target.Exists()) {
        // Without the overwrite option, an existing target is refused as InvalidName.
        if (!(options & kFSFileOperationOverwrite))
            return finish(FileError::InvalidName);
        // Up to 20 random base-36 names starting with ".qvmove-" are tried in the destination
        // folder. If every one is taken, the move ends with InvalidName.
        for (int attempt = 0; attempt < 20 && !aside; ++attempt) {
            const FolderItem candidate = destinationFolder.TrueChild(
                QStringLiteral(".qvmove-") + QString::number(QRandomGenerator::global()->generate(), 36));
            if (candidate && !candidate.Exists())
                aside = candidate;
        }
        if (!aside)
            return finish(FileError::InvalidName);
        if (::rename(
                QFile::encodeName(target.NativePath()).constData(), QFile::encodeName(aside.NativePath()).constData())
            != 0)
            return finish(FileError::FromErrno(errno));
    }

    // restore puts the set-aside item back under the target name. Its own failure is not reported.
    auto restore = [&]() {
        if (aside)
            ::rename(
                QFile::encodeName(aside.NativePath()).constData(), QFile::encodeName(target.NativePath()).constData());
    };

    if (::rename(QFile::encodeName(item.NativePath()).constData(), QFile::encodeName(target.NativePath()).constData())
        != 0) {
        const int err = errno;
        // Only a cross-volume error (EXDEV) goes on. Any other rename failure restores the old
        // item and reports the errno.
        if (err != EXDEV) {
            restore();
            return finish(FileError::FromErrno(err));
        }
        if (options & kFSFileOperationDoNotMoveAcrossVolumes) {
            restore();
            return finish(kCrossVolumeError);
        }
        // Across volumes the item is moved with MoveFileTo, and on failure that item's error code
        // is reported.
        FolderItem moving = item;
        if (!moving.MoveFileTo(target)) {
            restore();
            return finish(moving.LastErrorCode());
        }
    }
    // The old item is removed only after the new one is in place. A failure to remove it is
    // logged, but the move still counts as a success.
    if (aside) {
        FolderItem old = aside;
        if (!old.DeleteRecursive())
            ErrorTrail::LogMessage(QStringLiteral("Could not remove the replaced item ") + aside.NativePath());
    }
    result = target;
    return finish(0);
}

FolderItem TemporarySubfolder(const QString& name)
{
    const FolderItem temporary = SpecialFolder::Temporary();
    // A missing system temporary folder gives a null item rather than an error.
    if (!temporary || !temporary.Exists())
        return FolderItem();
    FolderItem folder = temporary.TrueChild(name);
    if (folder && folder.Exists())
        return folder;
    // Code 0 means the folder was made, and a null child maps to InvalidName. Any failure is shown
    // to the user and then thrown.
    const int code = !folder ? FileError::InvalidName : (folder.CreateAsFolder(true) ? 0 : folder.LastErrorCode());
    if (code == 0)
        return folder;
    ShowMessage(kQueskConstants_Could_not_create_Tempora() + QStringLiteral("\n\nThe system reported an error: ")
            + ErrorText(code),
        false);
    throw NilObjectException(QStringLiteral("The temporary folder could not be created."));
}

FolderItem ApplicationBundle()
{
    const QString path = QCoreApplication::applicationFilePath();
    const FolderItem executable(path);
    if (!executable || !executable.Exists())
        throw NilObjectException(QStringLiteral("The program's executable file was not found."));
    const FolderItem folder = executable.Parent();
    if (!folder)
        throw NilObjectException(QStringLiteral("The program's folder was not found."));
    // Returns the folder two levels above the executable: "/opt/app/bin/prog" gives "/opt/app".
    return folder.Parent();
}

FolderItem CurrentApplication() { return ApplicationBundle(); }

} // namespace qv::FileCommands
