/*
 * Reads the directory of a ZIP archive into the shared ZipArchiveData d. z_readDirectory checks
 * the first signature, then either parses the central directory located through the end record,
 * or, when recovering, walks the local headers from offset 0. Every header read becomes a ZipEntry
 * that is appended to d and indexed by its name without a trailing slash, an index that
 * mergeDittoEntries uses for AppleDouble pairing. For entries whose sizes follow their data in a
 * descriptor, the recovery walk searches for that descriptor to learn where the data ends, and it
 * may discard entries found to lie inside an earlier entry's data. Failures set errmsg and, where
 * the directory is unusable, centralDirCorrupted; success is entriesRead.
 */
#include "zip/ZipArchiveBase.h"

#include "zip/BinaryStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"

namespace qv
{

using namespace ZipBytes;
namespace Hdr = ZipConfig::Hdr;

namespace
{
// The end record is searched in the last 22 + 65,560 bytes: its own size
// plus the longest comment and a little slack.
constexpr qint64 kEndSearchWindow = 65560;
// The recovery scan looks for data descriptors in windows of this size,
// consecutive windows overlapping by 20 bytes.
constexpr qint64 kDescriptorWindow = 262144;
// A 16-byte data descriptor plus the 4-byte signature expected after it.
constexpr qint64 kWindowOverlap = 20;
// Marks a recovered entry whose data end was guessed; only such entries are candidates in
// z_findPreviousEntry.
constexpr quint32 kUnknownSize = 0xFFFFFFFF;

QByteArray nameIndexKey(const QByteArray& rawName)
{
    // Strips one trailing slash, so the folder entry "docs/" and an entry "docs" share the key
    // "docs".
    return rawName.endsWith('/') ? rawName.left(rawName.size() - 1) : rawName;
}
} // namespace

ZipArchiveBase::ZipArchiveBase() = default;

ZipArchiveBase::~ZipArchiveBase()
{
    // Entries hold the shared state; dropping them here breaks the cycle.
    if (d) {
        d->TruncateEntries(0);
        d->tree.reset();
    }
    // Done after the entries are dropped.
    dropWorkingCopy();
}

void ZipArchiveBase::z_setup()
{
    d = std::make_shared<ZipArchiveData>();
    d->copyChunkSize = 16384;
}

std::shared_ptr<ZipEntry> ZipArchiveBase::makeEntry(
    const QByteArray& header, const QByteArray& name, const QByteArray& extra, const QByteArray& comment)
{
    auto field = std::make_shared<ZipExtraField>(d, extra);
    field->Lock();
    return std::make_shared<ZipEntry>(d, header, name, field, comment);
}

void ZipArchiveBase::z_readDirectory(bool recover, bool mergeDitto, bool& aborted)
{
    BinaryStream& stream = *d->zipStream;
    stream.SetPosition(0);
    // Resets the short-read flag so that ReadShort reports only on this 4-byte read; streams
    // shorter than 4 bytes are rejected.
    stream.ClearReadShort();
    const quint32 first = stream.ReadUInt32();
    // An archive starts with a local header, or, when it has no entries, with the end record
    // itself.
    if (stream.ReadShort() || (first != ZipConfig::kLocalHeaderSignature && first != ZipConfig::kEndRecordSignature)) {
        errmsg = QStringLiteral("File does not appear to be a Zip file ('PK' header missing)");
        return;
    }
    QHash<QByteArray, std::shared_ptr<ZipEntry>> index;
    if (recover) {
        recoveryScan(index, aborted);
    } else {
        readCentralDirectory(index);
        // A set errmsg means failure; entriesRead stays false and the caller closes the stream.
        if (!errmsg.isEmpty())
            return;
    }
    if (mergeDitto)
        d->mergeDittoEntries(index);
    entriesRead = true;
}

void ZipArchiveBase::readCentralDirectory(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index)
{
    BinaryStream& stream = *d->zipStream;
    const qint64 length = stream.Length();

    // Read the tail once and search it backwards: the last signature wins.
    const qint64 tailStart = std::max<qint64>(0, length - ZipConfig::kEndRecordSize - kEndSearchWindow);
    // For a 1,000-byte file tailStart is 0 and the whole file is read. A file shorter than 22
    // bytes gives no search position, so nothing is found.
    stream.SetPosition(tailStart);
    const QByteArray tail = stream.Read(length - tailStart);
    qint64 endPos = -1;
    for (qint64 p = qint64(tail.size()) - ZipConfig::kEndRecordSize; p >= 0; --p) {
        if (U32(tail, p) == ZipConfig::kEndRecordSignature) {
            endPos = p;
            break;
        }
    }
    if (endPos < 0) {
        errmsg = QStringLiteral("Central Directory not found; probably a damaged Zip file");
        centralDirCorrupted = true;
        return;
    }
    const quint16 thisDisk = U16(tail, endPos + 4);
    const quint16 dirDisk = U16(tail, endPos + 6);
    const quint16 countHere = U16(tail, endPos + 8);
    const quint16 countTotal = U16(tail, endPos + 10);
    const qint32 dirSize = qint32(U32(tail, endPos + 12));
    const quint32 dirOffset = U32(tail, endPos + 16);
    const quint16 commentLength = U16(tail, endPos + 20);
    if (commentLength > 0)
        comment_ = tail.mid(endPos + ZipConfig::kEndRecordSize, commentLength);

    // Only single-disk archives are read; disk numbers must be 0 and both entry counts must agree.
    if (thisDisk != 0 || dirDisk != 0 || countHere != countTotal) {
        errmsg
            = QStringLiteral("This is part of a multi-segment archive, which is not supported by the ZipArchive class");
        return;
    }
    startOfDirInArchive = dirOffset;
    qint64 remaining = countHere;
    // Each central header takes at least 46 bytes, so 3 entries need at least 138. A size above
    // 2^31 turns negative in qint32 and fails here too.
    if (qint64(dirSize) < 46 * remaining) {
        errmsg = QStringLiteral("Central Directory is corrupted.");
        centralDirCorrupted = true;
        return;
    }
    // An archive with no entries has nothing more to read.
    if (remaining == 0 && dirSize == 0)
        return;

    // The directory is read in one piece; it can be no longer than the
    // stream holds, so a hostile size cannot make us allocate more.
    stream.SetPosition(startOfDirInArchive);
    const QByteArray dir = stream.Read(std::min<qint64>(dirSize, std::max<qint64>(0, length - startOfDirInArchive)));
    qint64 off = 0;
    do {
        // A directory cut short by the end of the stream fails here, since the read returned fewer
        // bytes.
        if (off + ZipConfig::kLongHeaderSize > dir.size() || U32(dir, off) != ZipConfig::kCentralHeaderSignature) {
            errmsg = QStringLiteral("Central Directory is corrupted");
            centralDirCorrupted = true;
            return;
        }
        const QByteArray header = dir.mid(off, ZipConfig::kLongHeaderSize);
        // Refused without marking the directory corrupted; the open fails on the message.
        if (ZipConfig::NeedsNewerVersion(U16(header, Hdr::VersionNeeded))) {
            errmsg = QStringLiteral("Archive was written in a newer format than what this software supports (it "
                                    "supports up to v2.0 archives)");
            return;
        }
        const qint64 n = U16(header, Hdr::NameLength);
        const qint64 m = U16(header, Hdr::ExtraLength);
        const qint64 k = U16(header, Hdr::CommentLength);
        off += ZipConfig::kLongHeaderSize;
        // Name, extra field and comment follow the fixed header in that order. mid clips at the
        // buffer's end, so truncated fields come out shorter rather than being read out of range.
        const QByteArray name = dir.mid(off, n);
        const QByteArray extra = dir.mid(off + n, m);
        const QByteArray comment = dir.mid(off + n + m, k);
        off += n + m + k;
        auto entry = makeEntry(header, name, extra, comment);
        d->AppendEntry(entry);
        // QHash::insert replaces, so for duplicate names the later entry is indexed.
        index.insert(nameIndexKey(name), entry);
        // remaining can go below zero; every surplus header marks the corruption again.
        if (remaining == 0)
            centralDirCorrupted = true; // more headers than the end record announced
        --remaining;
    } while (off < dirSize);
}

ZipConfig::LongFileHeader ZipArchiveBase::z_convertShortToLongHeader(const ZipConfig::ShortFileHeader& h)
{
    // Fields found only in the central header keep LongFileHeader's defaults; recoveryScan sets
    // the local header offset afterward.
    ZipConfig::LongFileHeader l;
    l.signature = h.signature;
    l.versionNeeded = h.versionNeeded;
    l.flags = h.flags;
    l.compressionMethod = h.compressionMethod;
    l.modTime = h.modTime;
    l.modDate = h.modDate;
    l.crc32 = h.crc32;
    l.compressedSize = h.compressedSize;
    l.uncompressedSize = h.uncompressedSize;
    l.fileNameLength = h.fileNameLength;
    l.extraFieldLength = h.extraFieldLength;
    return l;
}

void ZipArchiveBase::reportScan(qint64 total, qint64 done, bool& aborted)
{
    // The monitor may set aborted; readDirectoryOrClose acts on it after the scan.
    if (d->monitor)
        d->monitor->ZipProgress(nullptr, total, done, aborted);
}

void ZipArchiveBase::recoveryScan(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index, bool& aborted)
{
    BinaryStream& stream = *d->zipStream;
    // A recovered archive always counts as corrupted, so it opens read-only.
    centralDirCorrupted = true;
    d->TruncateEntries(0);
    const qint64 length = stream.Length();
    reportScan(length, 0, aborted);
    stream.SetPosition(0);
    while (stream.Position() + ZipConfig::kShortHeaderSize < length) {
        const qint64 p = stream.Position();
        const auto shortHeader = ZipConfig::ShortFileHeader::FromBytes(stream.Read(ZipConfig::kShortHeaderSize));
        QByteArray header = z_convertShortToLongHeader(shortHeader).ToBytes();
        // Gives the entry its own header offset, as a central header would.
        SetU32(header, Hdr::LocalHeaderOffset, quint32(p));
        // The walk ends at the first position that is not a local header, normally the central
        // directory.
        if (shortHeader.signature != ZipConfig::kLocalHeaderSignature
            || ZipConfig::NeedsNewerVersion(shortHeader.versionNeeded))
            break;
        const QByteArray name = stream.Read(shortHeader.fileNameLength);
        const QByteArray extra = stream.Read(shortHeader.extraFieldLength);
        auto entry = makeEntry(header, name, extra, QByteArray());
        d->AppendEntry(entry);
        index.insert(nameIndexKey(name), entry);
        // With bit 3 set and a zero size, the real sizes are in a descriptor after the data, so
        // the data's end must be searched for.
        if (shortHeader.compressedSize == 0 && (shortHeader.flags & 8)) {
            if (!z_findEndOfData(stream, entry->z_Header(), aborted))
                break;
        } else {
            // Otherwise the data is skipped by its stated size, landing on the next header.
            stream.SetPosition(stream.Position() + qint64(shortHeader.compressedSize));
        }
        reportScan(length, stream.Position(), aborted);
    }
}

bool ZipArchiveBase::z_findEndOfData(BinaryStream& stream, QByteArray& header, bool& aborted)
{
    const qint64 length = stream.Length();
    const qint64 dataStart = stream.Position();
    static const QByteArray pattern("PK\x07\x08", 4);
    for (;;) {
        const qint64 windowStart = stream.Position();
        const QByteArray window = stream.Read(kDescriptorWindow);
        // Fewer than 16 bytes cannot hold a descriptor.
        if (window.size() < 16)
            break;
        const qint64 windowEnd = windowStart + window.size();
        qsizetype at = window.indexOf(pattern);
        while (at >= 0) {
            const qint64 c = windowStart + at;
            // A candidate whose 20 bytes lie partly in the next window is
            // decided there (the windows overlap by 20 bytes).
            const bool wholeHere = c + 20 <= windowEnd;
            // Near the end of the stream there is no room for a following signature, so a 16-byte
            // descriptor alone is accepted.
            const bool streamEndsSoon = length < c + 20 && c + 16 <= windowEnd;
            if (wholeHere || streamEndsSoon) {
                const quint32 next = wholeHere ? U32(window, at + 16) : 0;
                // Requiring a header signature right after the descriptor rules out matches on
                // chance bytes inside compressed data.
                if (streamEndsSoon || next == ZipConfig::kLocalHeaderSignature
                    || next == ZipConfig::kCentralHeaderSignature) {
                    const quint32 crc = U32(window, at + 4);
                    const quint32 csize = U32(window, at + 8);
                    const quint32 usize = U32(window, at + 12);
                    QByteArray* target = &header;
                    // If the descriptor's size equals the distance from dataStart (data at 100,
                    // descriptor at 1100, size 1000), it belongs to this entry. Otherwise an
                    // earlier entry of unknown size may own it.
                    if (qint64(qint32(csize)) == c - dataStart || z_findPreviousEntry(qint64(csize), c, target)) {
                        SetU32(*target, Hdr::Crc32, crc);
                        SetU32(*target, Hdr::CompressedSize, csize);
                        SetU32(*target, Hdr::UncompressedSize, usize);
                    } else {
                        // No owner was found, so the distance becomes the compressed size and the
                        // uncompressed size stays unknown.
                        SetU32(header, Hdr::CompressedSize, quint32(c - dataStart));
                        SetU32(header, Hdr::UncompressedSize, kUnknownSize);
                    }
                    // Resumes after the 16-byte descriptor, where the next header is expected.
                    stream.SetPosition(c + 16);
                    return true;
                }
            }
            at = window.indexOf(pattern, at + 1);
        }
        if (windowEnd >= length)
            break;
        // Steps back 20 bytes so that a candidate straddling the boundary is seen whole in the
        // next window.
        stream.SetPosition(windowEnd - kWindowOverlap);
        reportScan(length, stream.Position(), aborted);
    }
    // No descriptor was found, so the data is taken to run to the end of the stream and the walk
    // stops.
    stream.SetPosition(length);
    SetU32(header, Hdr::CompressedSize, quint32(length - dataStart));
    SetU32(header, Hdr::UncompressedSize, kUnknownSize);
    return false;
}

bool ZipArchiveBase::z_findPreviousEntry(qint64 size, qint64 descriptorPos, QByteArray*& header)
{
    // Searches newest to oldest, and only entries whose size was guessed.
    for (int n = d->EntryCount(); n >= 1; --n) {
        QByteArray& h = d->EntryAt(n)->z_Header();
        if (U32(h, Hdr::UncompressedSize) != kUnknownSize)
            continue;
        // Data starts after the short header and the variable fields.
        const qint64 dataStart = qint64(qint32(U32(h, Hdr::LocalHeaderOffset) + ZipConfig::kShortHeaderSize
            + U16(h, Hdr::NameLength) + U16(h, Hdr::ExtraLength) + U16(h, Hdr::CommentLength)));
        if (descriptorPos - dataStart == size) {
            // The entries after n were read out of entry n's data.
            auto keep = d->EntryAt(n);
            d->TruncateEntries(n);
            header = &keep->z_Header();
            return true;
        }
    }
    return false;
}

void ZipArchiveBase::z_noWriteMsg() { errmsg = QStringLiteral("Archive was opened read-only"); }

QByteArray ZipArchiveBase::z_pathToEncName(const QString& rawPath) const
{
    // An empty path means the root "/". A leading slash is removed otherwise, so "/a/b" becomes
    // "a/b".
    QString p = rawPath.isEmpty() ? QStringLiteral("/") : rawPath;
    if (p.startsWith(QLatin1Char('/')) && p.size() > 1)
        p.remove(0, 1);
    return d->encodeForZip(p);
}

quint64 ZipArchiveBase::z_zipStreamPos() const
{
    if (!d->zipStream)
        return 0;
    // A sequential stream is never sought, so its count of accepted bytes is used as the position.
    return quint64(writeSequentially ? d->zipStream->BytesAccepted() : d->zipStream->Position());
}

} // namespace qv
