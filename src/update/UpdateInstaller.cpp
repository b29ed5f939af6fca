/*
 * Checks an update archive and a program folder before anything is replaced, then swaps a staged
 * copy of the new program in for the installed one. CheckArchive vets every zip entry's path and
 * link target against a single top item. IsProgramFolder compares a folder's tree with its
 * manifest, and CanReplace adds existence and write checks. Install runs those checks, clears
 * leftovers of earlier attempts, stages the new tree beside the installed one and exchanges the
 * two names atomically. Each check reports its reason through the optional why pointer.
 */
#include "update/UpdateInstaller.h"

#include "framework/FolderItem.h"
#include "util/FileCommands.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::UpdateInstaller
{

namespace
{
void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// Where a link in folder (a list of components below the top item) with
// this target points, as components below the top item; false when it
// leaves the top item or is absolute.
bool linkStaysInside(QStringList folder, const QByteArray& target)
{
    // An empty or absolute target, or one holding NUL, is refused before the walk. Empty and "."
    // parts are skipped, so "a//./b" is two steps.
    if (target.isEmpty() || target.startsWith('/') || target.contains('\0'))
        return false;
    for (const QByteArray& part : target.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        // Each ".." climbs one folder, and climbing above the top item fails. From folder [lib],
        // "../x" pops lib and succeeds, while "../../x" then finds the list empty and returns
        // false.
        if (part == "..") {
            if (folder.isEmpty())
                return false;
            folder.removeLast();
        } else {
            folder << QString::fromUtf8(part);
        }
    }
    return true;
}

bool exchange(const QString& a, const QString& b)
{
    // RENAME_EXCHANGE swaps both names in one kernel call, so neither path is ever missing. Both
    // must exist. renameat2 is reached through syscall directly.
    return ::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
               QFile::encodeName(b).constData(), RENAME_EXCHANGE)
        == 0;
}

QString hiddenSibling(const QString& path, const char* kind)
{
    const QFileInfo info(path);
    // A random 64-bit number in base 36 makes the staging name unique, and the leading dot hides
    // it. With kind "update", /opt/qv gives /opt/.qv.update- followed by the number, which is the
    // prefix Install's leftover sweep looks for.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + QLatin1String(kind)
        + QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate64(), 36);
}

bool removeTree(const QString& path)
{
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing; any failure just becomes false.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).constData()), ec);
    return !ec;
}
} // namespace

QString CheckArchive(ZipArchive& archive, QString* why)
{
    if (archive.EntryCount() < 1) {
        setWhy(why, QStringLiteral("The archive is empty."));
        return {};
    }
    QString top;
    // Entries are numbered from 1, and the first entry fixes top; every later entry must share its
    // first component.
    for (int i = 1; i <= archive.EntryCount(); ++i) {
        const auto entry = archive.Entry(i);
        const QString name = entry->RawPath();
        const QStringList parts = entry->Path();
        const auto refuse = [&](const QString& reason) {
            setWhy(why,
                QStringLiteral("The archive holds an entry outside its top folder (") + reason + QStringLiteral("): ")
                    + name);
            return QString();
        };
        // Both the decoded name and the name as stored in the archive are checked for NUL.
        if (name.contains(QChar(0)) || entry->z_origEncodedName().contains('\0'))
            return refuse(QStringLiteral("NUL character"));
        if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || parts.isEmpty()
            || parts.first().isEmpty())
            return refuse(QStringLiteral("absolute path"));
        // A backslash anywhere in the name is refused along with ".." components.
        if (parts.contains(QStringLiteral("..")) || name.contains(QLatin1Char('\\')))
            return refuse(QStringLiteral("\"..\" component"));
        if (i == 1)
            top = parts.first();
        else if (parts.first() != top)
            return refuse(QStringLiteral("another top item"));
        if (entry->IsSymlink()) {
            const QByteArray target = entry->Extract(false);
            // The link's folder is its components without the top item and without its own name.
            // For top/lib/link that is [lib], so a stored target "../x" stays inside and "../../x"
            // does not.
            if (!linkStaysInside(parts.mid(1, parts.size() - 2), target))
                return refuse(QStringLiteral("link pointing out"));
        }
    }
    if (top.isEmpty() || top == QLatin1String("."))
        setWhy(why, QStringLiteral("The archive has no top item."));
    return top;
}

bool IsProgramFolder(const QString& folder, QString* why)
{
    namespace fs = std::filesystem;
    const QString manifestPath = folder + QLatin1Char('/') + QLatin1String(kManifestPath);
    const auto notOurs = [&](const QString& reason) {
        setWhy(why,
            folder + QStringLiteral(" is not a folder of Quillvane's own installation (") + reason
                + QStringLiteral(")."));
        return false;
    };
    const QFileInfo manifestInfo(manifestPath);
    // The list is a small text; anything else is not the installer's.
    constexpr qint64 kMaximumManifestBytes = 1024 * 1024;
    // A link in the manifest's place, or a file over 1 MiB, is treated as no manifest at all.
    if (!manifestInfo.isFile() || manifestInfo.isSymLink() || manifestInfo.size() > kMaximumManifestBytes)
        return notOurs(QStringLiteral("it has no list of the program's files"));
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly))
        return notOurs(QStringLiteral("its list of the program's files cannot be read"));
    QSet<QString> listed;
    QSet<QString> folders;
    for (const QByteArray& raw : manifest.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('/'));
        // Each line must be a plain relative path with no leading "/" and no empty, "." or ".."
        // components. So "a//b" and "a/./b" both fail the whole check.
        if (line.startsWith(QLatin1Char('/')) || parts.contains(QString()) || parts.contains(QStringLiteral(".."))
            || parts.contains(QStringLiteral(".")))
            return notOurs(QStringLiteral("its list of files names a path outside it: ") + line);
        listed.insert(line);
        // Every proper prefix of a listed path counts as an installed folder: "bin/tools/x" adds
        // "bin" and "bin/tools".
        for (qsizetype i = 1; i < parts.size(); ++i)
            folders.insert(parts.mid(0, i).join(QLatin1Char('/')));
    }
    // The walk below meets the manifest file itself, so it must be listed for any folder to pass.
    if (!listed.contains(QLatin1String(kManifestPath)))
        return notOurs(QStringLiteral("its list of files does not name itself"));
    // Every item present must be listed; links are not followed.
    std::error_code ec;
    const fs::path root(QFile::encodeName(folder).constData());
    // With directory_options::none, links to folders are not entered; each link is judged as one
    // item.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const QString relative
            = QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(root).generic_string()));
        // A link to a folder falls to the else branch and must be listed as a file. ec is shared
        // with the loop, so a failed status query ends the walk and is reported below.
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            if (!folders.contains(relative))
                return notOurs(QStringLiteral("it holds a folder the program did not install: ") + relative);
        } else if (!listed.contains(relative)) {
            return notOurs(QStringLiteral("it holds a file the program did not install: ") + relative);
        }
    }
    // An error during the walk fails the whole check rather than passing a partly seen folder.
    if (ec)
        return notOurs(QString::fromLocal8Bit(ec.message().c_str()));
    return true;
}

bool CanReplace(const QString& installed, QString* why)
{
    const QFileInfo info(installed);
    if (!info.exists() || !info.isDir()) {
        setWhy(why, installed + QStringLiteral(" was not found."));
        return false;
    }
    if (!IsProgramFolder(installed, why))
        return false;
    // The parent must be writable as well, because the swap renames an entry inside the parent.
    if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()) {
        setWhy(why,
            QStringLiteral("You cannot replace the installed program (") + installed
                + QStringLiteral(" or the folder holding it is not writable by you)."));
        return false;
    }
    return true;
}

bool Install(const QString& newItem, const QString& installed, QString* why,
    const std::function<void(const char* step)>& afterStep)
{
    if (!QFileInfo(newItem).isDir()) {
        setWhy(why, QStringLiteral("Could not find uncompressed file."));
        return false;
    }
    if (!CanReplace(installed, why))
        return false;
    // What goes in must be a whole program with its own list, so that only
    // listed files ever stand in the program's place and the next update
    // can replace it again.
    if (!IsProgramFolder(newItem, why))
        return false;
    // What an interrupted installation left beside the program goes first.
    const QFileInfo target(installed);
    // Entries named ".<name>.update-" followed by anything are what an earlier interrupted Install
    // left under the staging name. They are removed before a new one is made.
    const QString leftover = QStringLiteral(".") + target.fileName() + QStringLiteral(".update-");
    for (const QString& name :
        QDir(target.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
        if (name.startsWith(leftover))
            removeTree(target.absolutePath() + QLatin1Char('/') + name);
    // Staged on the installed program's own file system, so the swap is one
    // rename.
    const QString staged = hiddenSibling(installed, "update");
    // A plain rename works only within one file system. When it fails, the tree is copied
    // recursively, with links copied as links, so the staged copy still lands beside installed.
    if (::rename(QFile::encodeName(newItem).constData(), QFile::encodeName(staged).constData()) != 0) {
        std::error_code ec;
        std::filesystem::copy(std::filesystem::path(QFile::encodeName(newItem).constData()),
            std::filesystem::path(QFile::encodeName(staged).constData()),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
        if (ec) {
            // A partial copy is removed so no staging folder stays behind.
            removeTree(staged);
            setWhy(why,
                QStringLiteral("Could not move new version to folder. ")
                    + QString::fromLocal8Bit(ec.message().c_str()));
            return false;
        }
    }
    if (afterStep)
        afterStep("staged");
    if (!exchange(staged, installed)) {
        // errno is saved at once, since removeTree could change it before the message is built.
        const int error = errno;
        removeTree(staged);
        setWhy(why, QStringLiteral("Could not move new version to folder. ") + QString::fromLocal8Bit(strerror(error)));
        return false;
    }
    if (afterStep)
        afterStep("swapped");
    // The old program, now under the staging name, goes last.
    if (!FileCommands::MoveToTrash(FolderItem(staged)))
        removeTree(staged);
    return true;
}

} // namespace qv::UpdateInstaller
