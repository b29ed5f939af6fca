// The changing members of ZipArchive: adding, removing and replacing
// entries, the comment, sequential writing, committing and compacting.
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/NixFolderItem.h"
#include "zip/RsrcForkReader.h"
#include "zip/SeqDataInputStream.h"
#include "zip/ZipArchive.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipFolderItem.h"
#include "zip/ZipSeqOutputStream.h"

#include <algorithm>

namespace qv
{

using namespace ZipBytes;
namespace Hdr = ZipConfig::Hdr;

// Prepares the archive to be written front to back on a stream: there is no archive file, the name
// encoding is set, and the archive counts as read, new, writable, sequential and dirty. It is
// refused once entries have been read, that is, after the archive was opened or set up some other
// way.
bool ZipArchive::OpenForSequentialWriting(std::shared_ptr<BinaryStream> stream, const QString& encoding)
{
    errmsg.clear();
    if (entriesRead) {
        errmsg = QStringLiteral("Unexpected error (exception)");
        return false;
    }
    if (!stream) {
        errmsg = QStringLiteral("No output stream specified");
        return false;
    }
    d->theFile = FolderItem();
    d->setArchiveEncoding(encoding);
    d->zipStream = stream;
    // The directory offset starts at what the stream has already taken, so with a 100-byte prefix
    // already written, the first entry and every stored offset count from 100.
    startOfDirInArchive = stream->BytesAccepted();
    entriesRead = justCreated = writeMode = writeSequentially = true;
    // Without dirty, z_writeDirectory would return at once; with it, a flush writes an end record
    // even when no entry was added.
    d->dirty = true;
    return true;
}

bool ZipArchive::OpenForSequentialWriting(const ZipSeqOutputStream& stream, const QString& encoding)
{
    return OpenForSequentialWriting(stream.Stream(), encoding);
}

// The tree is built on first use and kept in the shared state. RemoveEntry, ReplaceEntry and
// AddFakeDuplicate do not reset it, so the tree sees their changes only after a call with rebuild.
std::shared_ptr<ZipFolderItem> ZipArchive::Tree(bool rebuild)
{
    requireEntries();
    if (!d->tree || rebuild)
        d->tree = ZipFolderItemBase::MakeRoot(*d, *this);
    return d->tree;
}

bool ZipArchive::requireWriteMode()
{
    if (writeMode)
        return true;
    z_noWriteMsg();
    return false;
}

// Every "/" and "\" in the item's name becomes "-", so the item lands at the top level under one
// path component. A real folder gets a trailing "/" so it is stored as a folder entry. A nil item
// gives 0 with a message; otherwise the result is z_addItem's, narrowed to int.
int ZipArchive::AddItemToRoot(const FolderItem& item, int macBinaryMode, bool compress)
{
    if (item.IsNil()) {
        errmsg = QStringLiteral("no file reference given");
        return 0;
    }
    NixFolderItem nix(item);
    QString raw = ZipArchiveData::cleanName(item.Name());
    if (nix.IsRealFolder())
        raw += QLatin1Char('/');
    return int(z_addItem(nix, raw, macBinaryMode, false, compress));
}

// Unlike AddItemToRoot, the path is passed on without cleaning and compression is always on.
int ZipArchive::AddItemWithRawPath(const FolderItem& item, const QString& rawPath, int macBinaryMode)
{
    return int(z_addItem(NixFolderItem(item), rawPath, macBinaryMode, false, true));
}

bool ZipArchive::AddFolderContents(
    const FolderItem& folder, const QString& path, int macBinaryMode, MacAliasHandling aliases, bool includeInvisibles)
{
    if (!requireWriteMode())
        return false;
    // Example: "a//b" becomes "a//b/" and then "a/b/". An empty path, or "/" (which collapses to
    // "/"), means the top level.
    QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
    while (prefix.contains(QStringLiteral("//")))
        prefix.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (prefix == QLatin1String("/"))
        prefix.clear();
    // Success here means z_addFolderContents returned exactly 0.
    return z_addFolderContents(folder, prefix, aliases, macBinaryMode, includeInvisibles, false, true) == 0;
}

// The same walk as adding, with sizeOnly set: nothing is written and no path is needed.
qint64 ZipArchive::CalcItemSize(const FolderItem& item, int macBinaryMode)
{
    return z_addItem(NixFolderItem(item), QString(), macBinaryMode, true, false);
}

qint64 ZipArchive::CalcFolderSize(
    const FolderItem& folder, int macBinaryMode, MacAliasHandling aliases, bool includeInvisibles)
{
    return z_addFolderContents(folder, QString(), aliases, macBinaryMode, includeInvisibles, true, false);
}

int ZipArchive::AddItemByStreams(SeqDataInputStream* data, qint64 dataLength, SeqDataInputStream* rsrc,
    qint64 rsrcLength, const QByteArray& macHeader, const QString& name, std::shared_ptr<ZipExtraField> extra,
    const std::optional<Date>& date, bool compress)
{
    // A resource fork can only be stored inside a MacBinary wrapper. A fork stream without a
    // header throws before anything else is checked, even before the write-mode test.
    if (rsrc && macHeader.isEmpty())
        throw RuntimeException(QString());
    if (!requireWriteMode())
        return 0;
    return z_zip(data, dataLength, rsrc, rsrcLength, macHeader, name, date, std::move(extra), compress);
}

// Adds a second directory record that points at an existing entry's local header and data, under a
// new name and optionally a new date and extra field; no data is written. It returns -1 for an
// entry without a header, an empty encoded name or one over 65,535 bytes, or a RuntimeException.
// On success it returns the new entry count, which is the new entry's index.
int ZipArchive::AddFakeDuplicate(
    const ZipEntry& entry, const QString& name, const std::optional<Date>& date, std::shared_ptr<ZipExtraField> extra)
{
    if (!requireWriteMode())
        return 0;
    try {
        // z_cloneMB gives an empty array for an empty header, so the check below catches an entry
        // that has none.
        QByteArray header = z_cloneMB(entry.z_Header());
        const QByteArray encName = d->encodeForZip(name);
        if (header.isEmpty() || encName.isEmpty() || encName.size() > 0xFFFF)
            return -1;
        // Only the length field changes here; the name bytes go to the new ZipEntry. The local
        // header offset is copied unchanged, so both records point at the same data.
        SetU16(header, Hdr::NameLength, quint16(encName.size()));
        if (date) {
            quint16 t = 0, dt = 0;
            ZipEntry::DateToDos(*date, t, dt);
            SetU16(header, Hdr::ModTime, t);
            SetU16(header, Hdr::ModDate, dt);
        }
        // Bit 3 in the central header only tells this entry from the one
        // whose local header and data it shares.
        SetU16(header, Hdr::Flags, U16(header, Hdr::Flags) | 8);
        // The extra field comes from the argument, else from the source entry, else is a new empty
        // one, so ExtraLength is always taken from an actual object.
        if (!extra)
            extra = const_cast<ZipEntry&>(entry).ExtraField();
        if (!extra)
            extra = std::make_shared<ZipExtraField>(d, QByteArray());
        SetU16(header, Hdr::ExtraLength, quint16(std::min<qsizetype>(extra->AsData().size(), 0xFFFF)));
        d->AppendEntry(std::make_shared<ZipEntry>(d, header, encName, extra, entry.z_origEncodedComment()));
        d->dirty = true; // the new entry must reach the directory like any other change
        return d->EntryCount();
    } catch (const RuntimeException&) {
        return -1;
    }
}

bool ZipArchive::RemoveEntry(int index)
{
    if (!requireWriteMode())
        return false;
    requireEntries();
    // Indexes run from 1 to EntryCount(). Clearing the mark matters because Rollback only
    // truncates and assumes every entry after the mark was appended; after a removal, a later
    // Rollback returns false instead.
    if (index < 1 || index > d->EntryCount())
        throw OutOfBoundsException(QString());
    marked = false;
    d->dirty = true;
    d->RemoveEntryAt(index);
    return true;
}

std::shared_ptr<ZipEntry> ZipArchive::ReplaceEntry(int index, std::shared_ptr<ZipEntry> entry)
{
    if (!requireWriteMode())
        return nullptr;
    requireEntries();
    // A null replacement is treated like a bad index. The displaced entry is returned to the
    // caller.
    if (index < 1 || index > d->EntryCount() || !entry)
        throw OutOfBoundsException(QString());
    marked = false;
    d->dirty = true;
    auto old = d->EntryAt(index);
    d->ReplaceEntryAt(index, std::move(entry));
    return old;
}

bool ZipArchive::SetComment(const QByteArray& comment)
{
    if (!requireWriteMode())
        return false;
    // The bytes are kept as given; their length is checked only when the directory is written,
    // where more than 65,535 bytes refuses the write.
    comment_ = comment;
    d->dirty = true;
    return true;
}

bool ZipArchive::SetComment(const QString& comment) { return SetComment(d->encodeForZip(comment)); }

bool ZipArchive::Flush()
{
    if (!requireWriteMode())
        return false;
    requireEntries();
    // z_writeDirectory returns true at once when nothing is dirty.
    return z_writeDirectory();
}

void ZipArchive::Mark()
{
    // Example: with a mark at 3 entries and the directory at 5,000, adding two entries moves the
    // directory to 9,000. Rollback then sets it back to 5,000 and keeps 3 entries, and the next
    // directory write goes over the data of the two added entries.
    markDirStart = startOfDirInArchive;
    markEntries = d->EntryCount();
    marked = true;
}

bool ZipArchive::Rollback()
{
    // The mark holds only while neither the directory start nor the entry count has dropped below
    // the marked values. A successful rollback keeps the mark, so it can be repeated.
    if (marked && startOfDirInArchive >= markDirStart && d->EntryCount() >= markEntries) {
        startOfDirInArchive = markDirStart;
        d->TruncateEntries(markEntries);
        d->dirty = true;
        return true;
    }
    marked = false;
    return false;
}

// Moves each entry's local header and data toward the start to close gaps, for example from
// removed entries. It rewrites the offsets in the central headers and sets the directory start
// right after the last entry; the directory itself is written by a later flush. It is refused for
// sequential writing.
bool ZipArchive::Compact()
{
    if (!requireWriteMode())
        return false;
    try {
        if (writeSequentially || !ensureWorkingCopy())
            return false;
        // Each entry record once (one may stand at two indexes), in the
        // order of its data; fake duplicates share their data's offset.
        std::vector<std::pair<std::shared_ptr<ZipEntry>, qint64>> order;
        for (int i = 1; i <= d->EntryCount(); ++i) {
            const auto e = d->EntryAt(i);
            if (std::none_of(order.begin(), order.end(), [&](const auto& o) { return o.first == e; }))
                order.emplace_back(e, qint64(U32(e->z_Header(), Hdr::LocalHeaderOffset)));
        }
        // A stable sort keeps records with the same offset in directory order. The first of them
        // is moved, and later ones only take its new offset through lastOld and lastNew.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        marked = false;
        d->dirty = true;
        BinaryStream& stream = *d->zipStream;
        qint64 writePos = 0;
        qint64 lastOld = -1, lastNew = 0;
        for (const auto& [entry, oldOffset] : order) {
            QByteArray& header = entry->z_Header();
            // A record at the previous record's old offset shares that data, so it gets the new
            // offset and nothing is copied.
            if (oldOffset == lastOld) {
                SetU32(header, Hdr::LocalHeaderOffset, quint32(lastNew));
                continue;
            }
            stream.SetPosition(oldOffset);
            QByteArray local = stream.Read(ZipConfig::kShortHeaderSize);
            if (local.size() < ZipConfig::kShortHeaderSize || U32(local, 0) != ZipConfig::kLocalHeaderSignature) {
                errmsg
                    = QStringLiteral("Invalid Local File Header signature (archive appears to be severely corrupted)");
                return false;
            }
            const quint16 localFlags = U16(local, 6);
            const quint16 centralFlags = U16(header, Hdr::Flags);
            // isFakeEntry gets the local flags already read, so it does not touch the stream. A
            // genuine entry must have identical flag words.
            if (localFlags != centralFlags && !d->isFakeEntry(header, localFlags)) {
                errmsg = QStringLiteral("File Headers mismatch (archive appears to be severely corrupted)");
                return false;
            }
            // Offsets 14, 18 and 22 of a ZIP local header hold the CRC and the two sizes. Bit 3 is
            // cleared in both headers so they keep matching. The data descriptor after the data is
            // not counted in rest, so it is not copied.
            if (localFlags & 8) {
                // Sizes after the data become sizes in the header.
                SetU16(local, 6, localFlags & ~8);
                SetU32(local, 14, U32(header, Hdr::Crc32));
                SetU32(local, 18, U32(header, Hdr::CompressedSize));
                SetU32(local, 22, U32(header, Hdr::UncompressedSize));
                SetU16(header, Hdr::Flags, centralFlags & ~8);
            }
            // Example: 1,000 compressed bytes, an 8-byte name and no extra field give rest 1,008,
            // so the entry occupies the short header plus 1,008 bytes.
            const qint64 rest = qint64(U32(header, Hdr::CompressedSize)) + U16(local, 26) + U16(local, 28);
            // Entries are visited in offset order and writePos grows by each entry's length, so it
            // can only pass the old offset when two entries' extents overlap.
            if (writePos > oldOffset)
                throw RuntimeException(QString()); // entries overlap
            stream.SetPosition(writePos);
            // The new header ends at or before where the old one ended, so writing it first covers
            // only the old header and the gap, never the data still to be copied.
            if (!stream.Write(local))
                throw RuntimeException(QString());
            if (writePos != oldOffset)
                z_copy(oldOffset + ZipConfig::kShortHeaderSize, writePos + ZipConfig::kShortHeaderSize, rest);
            SetU32(header, Hdr::LocalHeaderOffset, quint32(writePos));
            lastOld = oldOffset;
            lastNew = writePos;
            writePos += ZipConfig::kShortHeaderSize + rest;
        }
        // The next directory write starts here and, for a file archive, cuts the stream off after
        // the directory.
        startOfDirInArchive = writePos;
        return true;
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("Compact() encountered an unexpected error");
        return false;
    }
}

QByteArray ZipArchive::MakeMacBinaryHeader(const FolderItem& item)
{
    // The data length and resource fork length are taken from the item itself.
    return MakeMacBinaryHeader(item, quint64(item.Length()), qint32(RsrcForkReader::ForkLength(item)), item.Name());
}

QByteArray ZipArchive::MakeMacBinaryHeader(
    const FolderItem& item, quint64 dataLength, qint32 rsrcLength, const QString& name)
{
    return z_makeMBHdr(dataLength, rsrcLength, name, item.TypeCode().toLatin1(), item.CreatorCode().toLatin1(),
        item.CreationDate(), item.ModificationDate(), &item);
}

QByteArray ZipArchive::MakeMacBinaryHeader(quint64 dataLength, qint32 rsrcLength, const QString& name,
    const QByteArray& type, const QByteArray& creator, const std::optional<Date>& created,
    const std::optional<Date>& modified)
{
    return z_makeMBHdr(dataLength, rsrcLength, name, type, creator, created, modified, nullptr);
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const FolderItem& item, const QString& name)
{
    const QByteArray type = item.TypeCode().toLatin1().left(4).leftJustified(4, '\0');
    const QByteArray creator = item.CreatorCode().toLatin1().left(4).leftJustified(4, '\0');
    // Type and creator are cut or padded with NULs to exactly four bytes. Without a name, a folder
    // or an item whose codes are both all NULs gets no extra field.
    if (name.isEmpty() && (item.Directory() || (type == QByteArray(4, '\0') && creator == QByteArray(4, '\0'))))
        return nullptr;
    return MakeZipExtraField(type, creator, name);
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const FolderItem& item)
{
    return MakeZipExtraField(item, item.Name());
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(const QByteArray& data)
{
    return std::make_shared<ZipExtraField>(d, data);
}

std::shared_ptr<ZipExtraField> ZipArchive::MakeZipExtraField(
    const QByteArray& type, const QByteArray& creator, const QString& name)
{
    return std::make_shared<ZipExtraField>(d, ZipExtraField::BuildMacBlock(type, creator, d->encodeForZip(name)));
}

} // namespace qv
