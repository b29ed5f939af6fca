// Extracting an entry into memory, streams or the file system.
#include "framework/Exceptions.h"
#include "zip/FileWriter.h"
#include "zip/NixFolderItem.h"
#include "zip/RsrcForkWriter.h"
#include "zip/StringWriter.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv
{

using namespace ZipBytes;

namespace
{
// Host systems whose DOS attributes and Unix mode are trusted.
bool trustsMode(int host) { return host == 0 || host == 3 || host == 11 || host == 7; }

// The process's umask, read without changing it.
mode_t currentUmask()
{
    // The "Umask:" line holds the mask in octal; for example, "Umask:\t0027" gives 027.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
    // 022 is used when the file can't be opened or has no "Umask:" line.
    return 022;
}

// A fresh name beside item for writing before the rename over it.
QString siblingTempPath(const FolderItem& item)
{
    // The leading "." hides the file. The name is cut to 200 characters so the suffix still fits.
    // The base-36 random suffix makes a clash with an existing name unlikely, and createExclusive
    // refuses one anyway.
    const QString base = item.Parent().NativePath() + QStringLiteral("/.") + item.Name().left(200);
    return base + QStringLiteral(".qvzip-") + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Creates an empty file exclusively; never opens what is already there.
bool createExclusive(const QString& path, mode_t mode)
{
    // With O_CREAT, O_EXCL fails when anything exists at the path, and O_NOFOLLOW refuses a link
    // there. The file is closed at once and is reopened later by path.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool renameOver(const QString& from, const FolderItem& to)
{
    // The temporary name is in the same folder as the destination, so rename replaces the
    // destination in one step on the same file system.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to.NativePath()).constData()) == 0;
}

// Qt gives an empty string when the path does not exist, and the callers treat that as a failure.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// Where a link at linkPath with this target would point, resolving the links
// that exist now; empty when it cannot be told. A ".." is accepted only
// after folders that are real folders now: a link, a file or a missing
// component before it could be replaced by a later link (a later entry
// "x" -> "." turns "x/.." into the destination's parent), so the target
// must not depend on it.
QString resolveLinkTarget(const QString& linkPath, const QByteArray& target)
{
    // The walk starts from the resolved folder that holds the link; an empty result means that
    // folder is missing.
    QString current = canonical(QFileInfo(linkPath).absolutePath());
    if (current.isEmpty())
        return {};
    int hops = 0;
    bool settled = true; // every component so far is a real folder
    for (const QByteArray& raw : target.split('/')) {
        const QString component = QFile::decodeName(raw);
        // Empty and "." components are skipped, so "a//./b" walks like "a/b".
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!settled)
                return {};
            // Example: a target "sub/../x", where sub is a real folder, goes to root/sub, back to
            // root, then to root/x.
            current = QFileInfo(current).absolutePath();
            continue;
        }
        QString next = current == QLatin1String("/") ? current + component : current + QLatin1Char('/') + component;
        QFileInfo info(next);
        if (info.isSymLink()) {
            settled = false;
            // hops counts the links met on the way. After 40, the walk gives up and the target
            // counts as outside.
            if (++hops > 40)
                return {};
            // canonicalFilePath follows the whole chain of links, so current is always a real
            // location.
            next = info.canonicalFilePath();
            if (next.isEmpty())
                return {}; // a dangling link on the way
        } else if (!info.isDir()) {
            settled = false;
        }
        current = next;
    }
    return current;
}

bool isInside(const QString& path, const QString& root)
{
    // The added "/" keeps "/dest2" from counting as inside "/dest". A root of "/" is compared as
    // it is.
    return !path.isEmpty() && !root.isEmpty()
        && (path == root || path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/')));
}
} // namespace

QByteArray ZipEntry::Extract(bool decodeMacBinary)
{
    try {
        StringWriter writer;
        QByteArray macHeader;
        if (Extract(decodeMacBinary, &writer, nullptr, macHeader)) {
            QByteArray data = writer.WrittenData();
            // A successful empty entry gives an empty but non-null array, so callers can tell it
            // from the null array a failure gives.
            if (data.isNull())
                data = QByteArray("");
            return data;
        }
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Internal error (exception)");
    }
    return QByteArray();
}

bool ZipEntry::Extract(
    bool decodeMacBinary, SeqDataOutputStream* dataOut, SeqDataOutputStream* rsrcOut, QByteArray& macHeader)
{
    macHeader.clear();
    try {
        // With nothing to write to and no MacBinary decoding asked, the call is refused.
        if (!dataOut && !rsrcOut && !decodeMacBinary) {
            errmsg = QStringLiteral("Internal error (exception)");
            return false;
        }
        bool aborted = false;
        return z_unzip(dataOut, rsrcOut, decodeMacBinary, isFolder, macHeader, false, aborted);
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Internal error (exception)");
        return false;
    }
}

bool ZipEntry::Verify()
{
    try {
        QByteArray macHeader;
        bool aborted = false;
        // With no output streams, only the success of z_unzip is reported.
        return z_unzip(nullptr, nullptr, false, false, macHeader, false, aborted);
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Internal error (exception)");
        return false;
    }
}

bool ZipEntry::GetMacBinaryHeader(QByteArray& macHeader)
{
    try {
        bool aborted = false;
        if (!z_unzip(nullptr, nullptr, true, true, macHeader, false, aborted))
            return false;
        // A run that succeeds clears any message. The result is true only when a header was found.
        errmsg.clear();
        return !macHeader.isEmpty();
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Internal error (exception)");
        return false;
    }
}

bool ZipEntry::Extract(
    const FolderItem& item, bool decodeMacBinary, bool markExecutable, bool keepDamaged, bool ignoreDamagedMetadata)
{
    try {
        return extractToItem(item, decodeMacBinary, markExecutable, keepDamaged, ignoreDamagedMetadata);
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Internal error (exception)");
        return false;
    }
}

bool ZipEntry::extractToItem(
    const FolderItem& target, bool decodeMacBinary, bool markExecutable, bool keepDamaged, bool ignoreDamagedMetadata)
{
    QByteArray macHeader;
    bool aborted = false;
    if (target.IsNil()) {
        // Without a destination, a damaged entry can still be decoded when keepDamaged is set;
        // nothing is written.
        if (!keepDamaged) {
            errmsg = QStringLiteral("No destination given");
            return false;
        }
        return z_unzip(nullptr, nullptr, decodeMacBinary, isFolder, macHeader, ignoreDamagedMetadata, aborted);
    }
    // NixFolderItem gives the no-follow checks used below, so a link at the destination is seen as
    // a link, not as what it points to.
    NixFolderItem item(target);

    if (isFolder) {
        if (!item.ExistsNoFollow()) {
            FolderItem folder = item;
            folder.CreateAsFolder();
            // The wrapper is rebuilt after creation so the next check sees the new folder.
            item = NixFolderItem(target);
        }
        if (!item.ExistsNoFollow()) {
            errmsg = QStringLiteral("Folder creation failed");
            return false;
        }
        // A link to a folder is refused here as well as a file, since extracting through it could
        // leave the destination.
        if (!item.IsRealFolder()) {
            errmsg = QStringLiteral(
                "Archive entry is a folder but a file exists at the destination already. Won't replace that.");
            return false;
        }
        const bool ok = z_unzip(nullptr, nullptr, decodeMacBinary, true, macHeader, ignoreDamagedMetadata, aborted);
        // With keepDamaged and no abort, a damaged folder still gets its metadata, but false is
        // returned.
        if (!ok && (aborted || !keepDamaged))
            return false;
        FolderItem folder = item;
        applyMetadata(folder, macHeader, false);
        return ok;
    }

    if (item.IsRealFolder()) {
        errmsg = QStringLiteral(
            "Archive entry is a file but a folder exists at the destination already. Won't replace that.");
        return false;
    }
    // The new item is made beside the old one and renamed over it at the end.
    const QString temp = siblingTempPath(item);
    if (IsSymlink()) {
        StringWriter linkText(4096);
        if (!z_unzip(&linkText, nullptr, false, false, macHeader, ignoreDamagedMetadata, aborted))
            return false;
        const QByteArray linkTarget = linkText.WrittenData();
        // Without an extraction root set, the link may point only inside the folder that holds it.
        const FolderItem root = extractionRoot.IsNil() ? item.Parent() : extractionRoot;
        // Example: a link at /d/a/l with target "../b" resolves to /d/b, inside root /d. A target
        // "../../etc" resolves to /etc and is refused.
        if (linkTarget.isEmpty() || linkTarget.startsWith('/') || linkTarget.contains('\0')
            || !isInside(resolveLinkTarget(item.NativePath(), linkTarget), canonical(root.NativePath()))) {
            errmsg = QStringLiteral("Symbolic link points outside the destination folder: ")
                + QString::fromUtf8(linkTarget);
            return false;
        }
        // The link is made under the temporary name and then renamed over the destination, so a
        // file or link already there is replaced in one step.
        NixFolderItem link { FolderItem(temp) };
        if (!link.CreateSymlink(QFile::decodeName(linkTarget))) {
            errmsg = QStringLiteral("Creating destination file failed");
            return false;
        }
        FolderItem linkItem = link;
        applyMetadata(linkItem, QByteArray(), false);
        // If the rename fails, the temporary link is removed so it is not left beside the
        // destination.
        if (!renameOver(temp, item)) {
            link.Delete();
            errmsg = QStringLiteral("A file exists already at the destination which can't be deleted");
            return false;
        }
        return true;
    }

    // Example: a umask of 022 gives mode 0644. The exclusive create fails if the temporary name is
    // already taken.
    if (!createExclusive(temp, 0666 & ~currentUmask())) {
        errmsg = QStringLiteral("Creating destination file failed");
        return false;
    }
    NixFolderItem tempItem { FolderItem(temp) };
    bool ok = false;
    {
        FileWriter dataOut(tempItem);
        RsrcForkWriter rsrcOut(tempItem);
        // A resource fork is written only when MacBinary is decoded.
        ok = z_unzip(&dataOut, decodeMacBinary ? &rsrcOut : nullptr, decodeMacBinary, false, macHeader,
            ignoreDamagedMetadata, aborted);
    }
    // A damaged file is kept only when keepDamaged is set and the run was not aborted.
    if (!ok && (aborted || !keepDamaged)) {
        tempItem.Delete();
        return false;
    }
    FolderItem done = tempItem;
    // Metadata is applied before the rename, so the file appears under its final name already
    // carrying its mode and time.
    applyMetadata(done, macHeader, markExecutable);
    if (!renameOver(done.NativePath(), item)) {
        tempItem.Delete();
        errmsg = QStringLiteral("A file exists already at the destination which can't be deleted");
        return false;
    }
    // The Macintosh name, when it differs from the cleaned one on disk.
    FolderItem final = item;
    QByteArray type, creator;
    QString macName;
    if (!macHeader.isEmpty())
        z_adjustMacFilename(macHeader.mid(2, quint8(macHeader[1])), quint8(macHeader[106]), final);
    else if (extra->GetTypeCreatorName(type, creator, macName))
        adjustMacName(macName, final);
    // The result can be false here when a damaged file was kept.
    return ok;
}

void ZipEntry::applyMetadata(FolderItem& item, const QByteArray& macHeader, bool markExecutable)
{
    NixFolderItem nix(item);
    // A link gets neither type, creator nor permissions; only its time can be set.
    const bool link = nix.IsSymlink();
    if (!link) {
        if (!macHeader.isEmpty()) {
            ApplyMacBinaryInformation(item, macHeader);
        } else {
            QByteArray type, creator;
            QString macName;
            if (extra->GetTypeCreatorName(type, creator, macName)) {
                item.SetTypeCode(QString::fromLatin1(type));
                item.SetCreatorCode(QString::fromLatin1(creator));
            }
        }
    }
    // Modes from the archive never carry set-id or sticky bits.
    const quint16 permissions = UnixMode() & 0777;
    if (!link) {
        // The archive's mode is used only when it is non-zero and the host that made the entry
        // passes trustsMode. Example: 04755 becomes 0755. Otherwise, markExecutable adds 0111 to a
        // file that is not text.
        if (permissions != 0 && trustsMode(OSMadeBy()))
            nix.SetUnixPermissions(permissions);
        else if (markExecutable && !isFolder && !IsTextFile())
            nix.SetUnixPermissions(nix.UnixPermissions() | 0111);
    }
    // When a MacBinary header carries a date at byte 95, ApplyMacBinaryInformation has already set
    // it, and the entry's time must not overwrite it.
    if (const auto time = Time(); time.has_value() && (macHeader.isEmpty() || BE32(macHeader, 95) == 0))
        nix.SetModificationTime(*time);
}

void ZipEntry::ApplyMacBinaryInformation(FolderItem& item, const QByteArray& macHeader)
{
    if (item.IsNil() || !item.Exists() || macHeader.size() < 128)
        return;
    if (BE32(macHeader, 95) != 0) {
        // Macintosh dates count local seconds from 1904.
        NixFolderItem(item).SetModificationTime(Date::FromTotalSeconds(double(BE32(macHeader, 95))));
    }
    // The type sits at byte 65 and the creator at 69; eight zero bytes there mean neither is
    // given. Folders get neither.
    if (!item.Directory() && macHeader.mid(65, 8) != QByteArray(8, '\0')) {
        item.SetTypeCode(QString::fromLatin1(macHeader.mid(65, 4)));
        item.SetCreatorCode(QString::fromLatin1(macHeader.mid(69, 4)));
    }
    // Finder flags and the lock have no counterpart here.
}

FolderItem ZipEntry::MakeDestinationChild(const FolderItem& parent, const QString& name, bool followAliases)
{
    Q_UNUSED(followAliases); // links are never followed on the way down
    try {
        // The name is passed through encodeForZip and back, so it takes the form decodeFromZip
        // yields.
        const QString component = d->decodeFromZip(d->encodeForZip(name));
        // An empty component leaves the walk in the same folder, so "a//b" places b inside a.
        if (component.isEmpty())
            return parent;
        if (component == QLatin1String("..") || parent.IsNil())
            return FolderItem();
        NixFolderItem folder(parent);
        if (!folder.ExistsNoFollow()) {
            FolderItem create = parent;
            if (!create.CreateAsFolder())
                return FolderItem();
        } else if (!folder.IsRealFolder() && parent != extractionRoot) {
            return FolderItem(); // a file or a link in the way
        }
        return parent.TrueChild(component);
    } catch (const RuntimeException&) {
        return FolderItem();
    }
}

FolderItem ZipEntry::MakeDestination(const FolderItem& destFolder, bool followAliases)
{
    const auto refuse = [this](const QString& why) {
        errmsg = QStringLiteral("Unsafe path in archive (") + why + QStringLiteral("): ") + sysEncName;
        return FolderItem();
    };
    if (destFolder.IsNil())
        return FolderItem();
    // The checks run on the raw name, the system-encoded name and the split path.
    if (zipEncName.contains('\0'))
        return refuse(QStringLiteral("NUL character"));
    if (sysEncName.startsWith(QLatin1Char('/')) || sysEncName.startsWith(QLatin1Char('\\')))
        return refuse(QStringLiteral("absolute path"));
    // path is a list of components, so only a component that is exactly ".." is refused, not a
    // name such as "a..b".
    if (path.contains(QStringLiteral("..")))
        return refuse(QStringLiteral("\"..\" component"));
    // The root is stored before the walk because MakeDestinationChild exempts it, and the
    // extraction later checks links against it.
    extractionRoot = destFolder;
    FolderItem current = destFolder;
    for (const QString& component : path) {
        current = MakeDestinationChild(current, component, followAliases);
        if (current.IsNil())
            return refuse(QStringLiteral("cannot be placed"));
    }
    // A path made only of empty components never leaves destFolder and is refused.
    if (current == destFolder)
        return refuse(QStringLiteral("empty name"));
    return current;
}

} // namespace qv
