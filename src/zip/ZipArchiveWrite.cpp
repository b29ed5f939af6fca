// The writing side of ZipArchiveBase: one entry, items and folder contents,
// MacBinary headers, moving data, and the working copy of a file archive.
#include "framework/Exceptions.h"
#include "zip/BinaryStream.h"
#include "zip/FileReader.h"
#include "zip/NixFolderItem.h"
#include "zip/RsrcForkReader.h"
#include "zip/SymlinkReader.h"
#include "zip/ZStream.h"
#include "zip/ZipArchiveBase.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipBinaryStreamReader.h"
#include "zip/ZipCrc.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"
#include "zip/ZipProgressNotifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>

namespace qv
{

using namespace ZipBytes;
namespace Hdr = ZipConfig::Hdr;

namespace
{
constexpr quint16 kUtf8NameFlag = 0x0800;
// Rounds up to a multiple of 128, the block size the MacBinary layout below pads each fork to: 200
// gives 256, 128 stays 128 and 0 stays 0.
qint64 padded(qint64 n) { return (n + 127) & ~qint64(127); }
// A link's own time (not its target's).
std::optional<Date> linkModificationDate(const FolderItem& link)
{
    struct stat st {
    };
    // On lstat failure the entry gets no date, which z_zip leaves as DOS time and date 0.
    if (::lstat(QFile::encodeName(link.NativePath()).constData(), &st) != 0)
        return std::nullopt;
    return Date::FromDateTime(QDateTime::fromSecsSinceEpoch(st.st_mtime));
}
// An empty array counts as ASCII; any byte of 0x80 or above makes it false.
bool isAscii(const QByteArray& b)
{
    for (char c : b)
        if (quint8(c) >= 0x80)
            return false;
    return true;
}
} // namespace

// Writes one complete entry and returns its 1-based index (the new entry count), 0 when the
// monitor aborted, -50 for an empty name, -38 when a source cannot be opened and -2 for any other
// failure, each with errmsg set. In random-access mode the entry is written from
// startOfDirInArchive and the local header's CRC and compressed size are patched afterwards; in
// sequential mode a data descriptor carries them instead. The entry is appended to d only after
// every check has passed.
int ZipArchiveBase::z_zip(SeqDataInputStream* dataStream, qint64 dataLength, SeqDataInputStream* rsrcStream,
    qint64 rsrcLength, const QByteArray& macHeader, const QString& name, const std::optional<Date>& date,
    std::shared_ptr<ZipExtraField> extra, bool compress)
{
    try {
        if (name.isEmpty()) {
            errmsg = QStringLiteral("Name must not be empty");
            return -50;
        }
        const QByteArray encName = z_pathToEncName(name);
        // A missing stream counts as empty, and a resource fork is kept only when a MacBinary
        // header is given, since only that layout has room for it.
        if (!dataStream)
            dataLength = 0;
        if (!rsrcStream || macHeader.isEmpty())
            rsrcLength = 0;
        const bool macBinary = !macHeader.isEmpty();
        // Each fork must fit in 31 bits; the RuntimeException is caught at the end and reported as
        // -2.
        if (dataLength < 0 || dataLength > 0x7FFFFFFF || rsrcLength < 0 || rsrcLength > 0x7FFFFFFF)
            throw RuntimeException(QString());
        // The header's big-endian data and resource lengths at 83 and 87, where z_makeMBHdr writes
        // them, must match the lengths passed in, or the forks would not line up with what the
        // header announces.
        if (macBinary && (BE32(macHeader, 83) != quint32(dataLength) || BE32(macHeader, 87) != quint32(rsrcLength)))
            throw RuntimeException(QString());
        // With MacBinary the stored size is the 128-byte header plus both forks padded to 128:
        // data 200 and resource 0 give 128 + 256 + 0 = 384. Without it, just the data length.
        const qint64 total = macBinary ? 128 + padded(dataLength) + padded(rsrcLength) : dataLength;
        if (total > 0x7FFFFFFF || encName.size() > 0xFFFF)
            throw RuntimeException(QString());
        quint16 dosTime = 0, dosDate = 0;
        if (date)
            ZipEntry::DateToDos(*date, dosTime, dosDate);
        const QByteArray extraData = extra ? extra->AsData() : QByteArray();
        if (extraData.size() > 0xFFFF)
            throw RuntimeException(QString());
        // The extra field is locked only after its size has passed the 16-bit check.
        if (extra)
            extra->Lock();
        // Empty entries are always stored, even when compression is asked for.
        const bool deflated = total > 0 && compress;
        // Deflated data cannot be written forward only: its local header
        // would need the sizes before the data.
        if (deflated && writeSequentially)
            throw RuntimeException(QString());
        // UTF-8 names are marked as such (general-purpose bit 11).
        quint16 flags = writeSequentially ? 8 : 0;
        // Flags value 8 is bit 3, set only in sequential mode where CRC and sizes follow the data;
        // the UTF-8 bit is added only for a name with a non-ASCII byte.
        if (d->ArchiveEncoding() == QLatin1String("UTF-8") && !isAscii(encName))
            flags |= kUtf8NameFlag;

        // Central header image for the new entry; CRC, compressed size and local header offset are
        // filled in only after the data is written.
        QByteArray header(ZipConfig::kLongHeaderSize, '\0');
        SetU32(header, Hdr::Signature, ZipConfig::kCentralHeaderSignature);
        // Low byte 20 means version 2.0, high byte the host system: defaultOSMadeBy 3 gives
        // 0x0314.
        SetU16(header, Hdr::VersionMadeBy, quint16(20 | ((d->defaultOSMadeBy & 0xFF) << 8)));
        SetU16(header, Hdr::VersionNeeded, 20);
        SetU16(header, Hdr::Flags, flags);
        SetU16(header, Hdr::Method, deflated ? 8 : 0);
        SetU16(header, Hdr::ModTime, dosTime);
        SetU16(header, Hdr::ModDate, dosDate);
        SetU32(header, Hdr::UncompressedSize, quint32(total));
        SetU16(header, Hdr::NameLength, quint16(encName.size()));
        SetU16(header, Hdr::ExtraLength, quint16(extraData.size()));

        // When the archive has a file, the working copy must exist before the first byte is
        // written, so the archive file itself stays as it was until commitWorkingCopy.
        if (!writeSequentially && !ensureWorkingCopy())
            return -2;
        auto entry = std::make_shared<ZipEntry>(d, header, encName, extra, QByteArray());
        d->dirty = true;
        BinaryStream& stream = *d->zipStream;
        // In random-access mode the entry starts where the central directory began, overwriting
        // the old directory.
        const qint64 start = writeSequentially ? qint64(z_zipStreamPos()) : startOfDirInArchive;
        if (!writeSequentially)
            stream.SetPosition(start);
        // Baseline for checking below that the stream accepted exactly the header and data bytes.
        const qint64 acceptedBefore = stream.BytesAccepted();
        // A deflated entry's size is not known yet, so it is checked here with data length 0 and
        // again after writing.
        if (!fitsZipLimit(start, ZipConfig::kShortHeaderSize + encName.size() + extraData.size(), deflated ? 0 : total,
                ZipConfig::kLongHeaderSize + encName.size() + extraData.size())) {
            errmsg = QStringLiteral("The archive would exceed the Zip size limit of 4 GB");
            return -2;
        }

        QByteArray local(ZipConfig::kShortHeaderSize, '\0');
        SetU32(local, 0, ZipConfig::kLocalHeaderSignature);
        // Central bytes 6 to 15 (version needed, flags, method, time, date) sit at 4 to 13 in the
        // local header; the CRC at 14 stays 0 here and is patched after the data unless writing
        // sequentially.
        local.replace(4, 10, header.mid(6, 10));
        // Only stored data has a known compressed size now; for deflated data it stays 0 until
        // patched.
        SetU32(local, 18, deflated ? 0 : quint32(total));
        SetU32(local, 22, quint32(total));
        SetU16(local, 26, quint16(encName.size()));
        SetU16(local, 28, quint16(extraData.size()));
        stream.Write(local + encName + extraData);
        const qint64 headerLength = ZipConfig::kShortHeaderSize + encName.size() + extraData.size();
        const qint64 dataStart = start + headerLength;

        quint32 crc = 0;
        qint64 entryEnd = dataStart;
        if (total > 0) {
            bool abort = false;
            qint64 done = 0;
            ZipEntry* progressEntry = entry.get();
            // The monitor may set abort, which stops copying after the current chunk.
            auto report = [&](qint64 value) {
                if (d->monitor)
                    d->monitor->ZipProgress(progressEntry, total, value, abort);
            };
            report(0);
            // When deflating, the engine emits a gzip member; the writer drops its 10-byte header
            // so raw deflate data reaches the archive, and the 8-byte trailer is cut off after
            // Finish.
            ZipBinaryStreamWriter writer(stream, deflated ? 10 : 0);
            std::optional<ZStream> engine;
            if (deflated)
                engine.emplace(true, &writer, nullptr);
            // The CRC covers the bytes before compression, MacBinary header and padding included,
            // which is what the entry's CRC must describe.
            auto output = [&](const QByteArray& bytes) {
                crc = ZipCrc::Crc32(bytes, crc);
                if (deflated)
                    engine->Write(bytes);
                else
                    writer.Write(bytes);
            };
            qint64 chunk = std::max(2048, d->copyChunkSize);
            // Returns false only when the source cannot be opened; a source that ends early just
            // stops the loop and is caught by done != total. Progress is reported only below total
            // so report(total) comes once, at the end.
            const auto copyFork = [&](SeqDataInputStream* source, qint64 length, const QString& failure) -> bool {
                if (!source->Open()) {
                    errmsg = failure;
                    return false;
                }
                qint64 remaining = length;
                while (remaining > 0 && !abort) {
                    const QByteArray bytes = source->Read(int(std::min(remaining, chunk)));
                    // After the first read the chunk goes back to full size; the MacBinary case
                    // shortens only the first read so header and read fill one chunk:
                    // copyChunkSize 4096 gives 128 + 3968.
                    chunk = std::max(2048, d->copyChunkSize);
                    if (bytes.isEmpty())
                        break; // the source ended early: found by the count below
                    output(bytes);
                    remaining -= bytes.size();
                    done += bytes.size();
                    if (done < total)
                        report(done);
                }
                source->Close();
                return true;
            };
            // MacBinary layout: 128-byte header, data fork padded to 128, resource fork padded to
            // 128, adding up to total.
            if (macBinary) {
                output(macHeader.left(128));
                done = 128;
                chunk = std::max(2048, d->copyChunkSize) - 128;
                if (dataLength > 0 || dataStream) {
                    if (dataStream
                        && !copyFork(dataStream, dataLength, QStringLiteral("Opening the source data stream failed")))
                        return -38;
                }
                // Data length 200 adds 56 zero bytes; a length already a multiple of 128 adds
                // none.
                if (padded(dataLength) != dataLength) {
                    output(QByteArray(padded(dataLength) - dataLength, '\0'));
                    done += padded(dataLength) - dataLength;
                }
                if (rsrcLength > 0) {
                    if (!copyFork(rsrcStream, rsrcLength, QStringLiteral("Opening the source rsrc stream failed")))
                        return -38;
                    output(QByteArray(padded(rsrcLength) - rsrcLength, '\0'));
                    done += padded(rsrcLength) - rsrcLength;
                }
            } else if (!copyFork(dataStream, dataLength, QStringLiteral("Opening the source data stream failed"))) {
                return -38;
            }
            if (deflated)
                engine->Finish();
            report(total);
            // On abort nothing is appended and startOfDirInArchive is unchanged.
            if (abort) {
                errmsg = QStringLiteral("Aborted");
                return 0;
            }
            // A short source leaves done below total, while the header already announces total, so
            // the entry is rejected.
            if (done != total) {
                errmsg = QStringLiteral("Read error, the archived item may be corrupted");
                return -2;
            }
            const qint64 pos = writeSequentially ? qint64(z_zipStreamPos()) : stream.Position();
            // The stream position must have moved by exactly the header plus what the writer
            // passed on, and the stream must have accepted that same count.
            if (stream.HadError() || (deflated && engine->ErrorValue() != 0) || writer.LastError() != 0
                || start + headerLength + writer.BytesWritten() != pos
                || stream.BytesAccepted() - acceptedBefore != headerLength + writer.BytesWritten()) {
                errmsg = QStringLiteral("Write error, the archived item may be corrupted");
                return -2;
            }
            if (deflated) {
                // The gzip trailer (CRC-32 and length) is not part of the entry.
                entryEnd = pos - 8;
                stream.SetPosition(entryEnd);
                // The trailer begins with gzip's CRC-32 of the input, which must equal the CRC
                // counted in output; the position is reset so the next write overwrites the
                // trailer.
                const quint32 trailerCrc = stream.ReadUInt32();
                stream.SetPosition(entryEnd);
                if (trailerCrc != crc)
                    throw RuntimeException(QString());
            } else {
                entryEnd = pos;
            }
            const qint64 compressedSize = entryEnd - dataStart;
            if (!deflated && compressedSize != total) {
                errmsg = QStringLiteral("Internal error (Store)");
                return -2;
            }
            if (compressedSize > 0xFFFFFFFFLL)
                throw RuntimeException(QString());
            // CRC and compressed size are adjacent at local offsets 14 and 18; a sequential stream
            // cannot seek back, so the descriptor carries them instead.
            if (!writeSequentially) {
                stream.SetPosition(start + 14);
                stream.WriteUInt32(crc);
                stream.WriteUInt32(quint32(compressedSize));
                stream.SetPosition(entryEnd);
            }
            SetU32(entry->z_Header(), Hdr::CompressedSize, quint32(compressedSize));
        } else if (stream.HadError()) {
            errmsg = QStringLiteral("Write error, the archived item may be corrupted");
            return -2;
        }
        if (writeSequentially) {
            // Bit 3 promises the sizes after the data: readers such as
            // Info-ZIP unzip count the data descriptor as part of the entry.
            QByteArray descriptor(16, '\0');
            SetU32(descriptor, 0, ZipConfig::kDataDescriptorSignature);
            SetU32(descriptor, 4, crc);
            SetU32(descriptor, 8, quint32(entryEnd - dataStart));
            SetU32(descriptor, 12, quint32(total));
            if (!stream.Write(descriptor)) {
                errmsg = QStringLiteral("Write error, the archived item may be corrupted");
                return -2;
            }
            // The descriptor counts as part of the entry, so the next entry starts after it.
            entryEnd += descriptor.size();
        }
        // Offsets go into 32-bit fields; this also covers deflated entries, whose size
        // fitsZipLimit could not know.
        if (start > 0xFFFFFFFFLL || entryEnd > 0xFFFFFFFFLL) {
            errmsg = QStringLiteral("The archive would exceed the Zip size limit of 4 GB");
            return -2;
        }
        SetU32(entry->z_Header(), Hdr::Crc32, crc);
        SetU32(entry->z_Header(), Hdr::LocalHeaderOffset, quint32(start));
        // The next entry, or the directory, begins right after this entry.
        startOfDirInArchive = entryEnd;
        d->AppendEntry(entry);
        // EntryCount after appending is the new entry's 1-based index, which z_addItem passes to
        // EntryAt.
        return d->EntryCount();
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("An unexpected error occured while storing an item");
        return -2;
    }
}

// Tells whether the archive stays within 0xFFFFFFFF bytes after an entry with these header, data
// and central-record lengths is written at start.
bool ZipArchiveBase::fitsZipLimit(qint64 start, qint64 headerLength, qint64 dataLength, qint64 recordLength) const
{
    constexpr qint64 kLimit = 0xFFFFFFFFLL;
    // What is known before the data is written: a stored entry's end, and in
    // sequential mode (which cannot take bytes back) its data descriptor and
    // the directory that Close will write after it.
    qint64 end = start + headerLength + dataLength;
    if (!writeSequentially)
        return end <= kLimit;
    end += 16;
    if (end > kLimit)
        return false;
    // The directory's size is added up only when it could matter.
    const qint64 worstDirectory = qint64(d->EntryCount() + 1) * (ZipConfig::kLongHeaderSize + 3 * 0xFFFF);
    if (end + worstDirectory + ZipConfig::kEndRecordSize + comment_.size() <= kLimit)
        return true;
    // Otherwise the exact sizes: the new record plus each existing entry's 46 bytes, name, central
    // extra field and comment.
    qint64 directory = recordLength;
    for (int i = 1; i <= d->EntryCount(); ++i) {
        const auto entry = d->EntryAt(i);
        directory += ZipConfig::kLongHeaderSize + entry->z_origEncodedName().size()
            + entry->ExtraFieldInCentralDir()->AsData().size() + entry->z_origEncodedComment().size();
    }
    return end + directory <= kLimit;
}

// Stores one file, folder or symbolic link as an entry named rawPath and returns z_zip's index, or
// with sizeOnly the entry's size before compression without opening any source. Returns 0 when not
// writable (unless sizeOnly) or the item is missing, and -1 on an unexpected exception.
qint64 ZipArchiveBase::z_addItem(
    const NixFolderItem& item, const QString& rawPath, int macBinaryMode, bool sizeOnly, bool compress)
{
    if (!sizeOnly && !writeMode) {
        z_noWriteMsg();
        return 0;
    }
    if (item.IsNil() || !item.ExistsNoFollow()) {
        errmsg = QStringLiteral("no file reference given");
        return 0;
    }
    try {
        // The link test comes first, so a link to a folder is stored as a link.
        const bool link = item.IsSymlink();
        const bool folder = !link && item.Directory();
        std::unique_ptr<SeqDataInputStream> dataStream, rsrcStream;
        qint64 dataLength = 0, rsrcLength = 0;
        // A folder gets no data stream and length 0: its entry carries only name and attributes.
        if (!folder) {
            if (link) {
                // A link is stored as its text, whose length lstat gives.
                dataLength
                    = std::min<qint64>(QFile::encodeName(item.SymlinkTarget()).size(), SymlinkReader::kMaxTarget);
                if (!sizeOnly)
                    dataStream = std::make_unique<SymlinkReader>(item);
            } else {
                dataLength = item.FolderItem::Length();
                if (!sizeOnly)
                    dataStream = std::make_unique<FileReader>(item);
                // The resource fork is looked at only when macBinaryMode is 1 or 2.
                const qint64 fork = macBinaryMode >= 1 ? RsrcForkReader::ForkLength(item) : 0;
                if (fork > 0) {
                    rsrcLength = fork;
                    if (!sizeOnly)
                        rsrcStream = std::make_unique<RsrcForkReader>(item);
                }
            }
        }
        // Mode 2 always uses MacBinary, mode 1 only with a resource fork, 0 never; a 100-byte file
        // in mode 2 counts as 128 + 128 = 256.
        const bool macBinary = macBinaryMode == 2 || (macBinaryMode == 1 && rsrcLength > 0);
        if (sizeOnly)
            return macBinary ? 128 + padded(dataLength) + padded(rsrcLength) : dataLength;

        QByteArray macHeader;
        std::shared_ptr<ZipExtraField> extra;
        // Type and creator become exactly 4 bytes, cut or zero-padded; typed is true when either
        // is not all zeros.
        const QByteArray type = item.TypeCode().toLatin1().left(4).leftJustified(4, '\0');
        const QByteArray creator = item.CreatorCode().toLatin1().left(4).leftJustified(4, '\0');
        const bool typed = type != QByteArray(4, '\0') || creator != QByteArray(4, '\0');
        // A MacBinary entry carries the Mac extra block with the name; otherwise the block,
        // without name, goes only on a typed non-folder when mAddMacSpecifica is set.
        if (macBinary) {
            macHeader = z_makeMBHdr(quint64(dataLength), qint32(rsrcLength), item.Name(), type, creator,
                item.CreationDate(), item.ModificationDate(), &item);
            extra = std::make_shared<ZipExtraField>(
                d, ZipExtraField::BuildMacBlock(type, creator, d->encodeForZip(item.Name())));
        } else if (mAddMacSpecifica && !folder && typed) {
            extra = std::make_shared<ZipExtraField>(d, ZipExtraField::BuildMacBlock(type, creator, QByteArray()));
        }
        const std::optional<Date> modified = link ? linkModificationDate(item) : item.ModificationDate();
        const int index = z_zip(
            dataStream.get(), dataLength, rsrcStream.get(), rsrcLength, macHeader, rawPath, modified, extra, compress);
        // Unix permission bits go into the high 16 bits of the external attributes via shiftLeft16
        // and the host becomes 3, Unix; the low 16 bits are kept. An invisible item also gets bit
        // 1, the MS-DOS hidden attribute.
        if (index >= 1) {
            const auto entry = d->EntryAt(index);
            const quint16 mode = item.UnixStatMode();
            if (mode != 0) {
                entry->SetOSMadeBy(3);
                entry->SetExternalFileAttributes(
                    ZipArchiveData::shiftLeft16(mode) | (entry->ExternalFileAttributes() & 0xFFFF));
            }
            if (!item.Visible())
                entry->SetExternalFileAttributes(entry->ExternalFileAttributes() | 2);
        }
        return index;
    } catch (const RuntimeException&) {
        errmsg = QStringLiteral("An unexpected error occured while storing an item");
        return -1;
    }
}

// Sorts a folder's children by name into subfolders and everything else, skipping nil items and,
// unless includeInvisibles, invisible ones; hidden and system entries are listed so Visible alone
// decides.
void ZipArchiveBase::z_getAffectedFolderContents(const FolderItem& folder, int, bool includeInvisibles,
    std::vector<NixFolderItem>& files, std::vector<NixFolderItem>& folders)
{
    // Finder aliases do not exist here: symbolic links are stored as links,
    // never followed, so the alias handling changes nothing.
    QStringList names
        = QDir(folder.NativePath())
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        NixFolderItem item(folder.TrueChild(name));
        if (item.IsNil() || (!includeInvisibles && !item.Visible()))
            continue;
        if (item.IsRealFolder())
            folders.push_back(item);
        else
            files.push_back(item);
    }
}

// Adds a folder's files, then each subfolder as an entry with a trailing slash followed by its
// contents, paths built from pathPrefix and cleaned names. With sizeOnly nothing is written and
// the files' predicted sizes are summed; otherwise 0 on success, -1 when cancelled or stopped.
qint64 ZipArchiveBase::z_addFolderContents(const FolderItem& folder, const QString& pathPrefix, int aliasHandling,
    int macBinaryMode, bool includeInvisibles, bool sizeOnly, bool compress)
{
    if (folder.IsNil()) {
        errmsg = QStringLiteral("no folder reference given");
        return -1;
    }
    std::vector<NixFolderItem> files, folders;
    z_getAffectedFolderContents(folder, aliasHandling, includeInvisibles, files, folders);
    qint64 total = 0;
    try {
        for (const NixFolderItem& file : files) {
            bool cancel = false;
            if (d->monitor)
                d->monitor->ZipFileStarting(file, cancel);
            if (cancel)
                return -1;
            const QString raw = sizeOnly ? QString() : pathPrefix + ZipArchiveData::cleanName(file.Name());
            const qint64 r = z_addItem(file, raw, macBinaryMode, sizeOnly, compress);
            // In write mode 0 also means failure; z_abort decides whether to go on with the next
            // item.
            if (r < 0 || (r == 0 && !sizeOnly)) {
                if (z_abort(file, int(r), errmsg, true))
                    return -1;
            } else if (sizeOnly) {
                total += r;
            }
        }
        for (const NixFolderItem& sub : folders) {
            QString raw;
            if (!sizeOnly) {
                raw = pathPrefix + ZipArchiveData::cleanName(sub.Name()) + QLatin1Char('/');
                const qint64 r = z_addItem(sub, raw, macBinaryMode, false, compress);
                if (r <= 0 && z_abort(folder, int(r), errmsg, true))
                    return -1;
            }
            // Recursion also runs in sizeOnly mode, with an empty prefix; a negative result ends
            // the whole walk.
            const qint64 r
                = z_addFolderContents(sub, raw, aliasHandling, macBinaryMode, includeInvisibles, sizeOnly, compress);
            if (r < 0)
                return r;
            if (sizeOnly)
                total += r;
        }
    } catch (const RuntimeException&) {
        z_abort(folder, -1, QStringLiteral("Unexpected error (exception) in 'z_addFolderContents'"), false);
        return -1;
    }
    return sizeOnly ? total : 0;
}

// Puts message in errmsg and returns true when the caller must stop: always without a monitor,
// always when canContinue is false, otherwise as ZipFileError sets stop.
bool ZipArchiveBase::z_abort(const FolderItem& item, int code, const QString& message, bool canContinue)
{
    errmsg = message;
    bool stop = !canContinue;
    if (!d->monitor)
        return true;
    d->monitor->ZipFileError(item, code, message, stop);
    return stop || !canContinue;
}

void ZipArchiveBase::z_copy(qint64 from, qint64 to, qint64 count)
{
    BinaryStream& stream = *d->zipStream;
    // Chunks are 16 times the copy size, at least 32768 bytes; copyChunkSize 4096 gives 65536.
    const qint64 chunk = std::max(2048, d->copyChunkSize) * qint64(16);
    // Copies front to back, so the result is right when to is at or before from or the ranges do
    // not overlap; a short read or failed write throws.
    while (count > 0) {
        const qint64 n = std::min(count, chunk);
        stream.SetPosition(from);
        const QByteArray bytes = stream.Read(n);
        if (bytes.size() != n)
            throw RuntimeException(QString());
        stream.SetPosition(to);
        if (!stream.Write(bytes))
            throw RuntimeException(QString());
        from += n;
        to += n;
        count -= n;
    }
}

// Clamps to the unsigned 32-bit range and returns the bit pattern: 0 or less gives 0, 4294967295
// or more gives -1, and 3000000000.7 truncates to 3000000000, read here as -1294967296 and whole
// again when cast to quint32.
qint32 ZipArchiveBase::z_dblToLong(double value)
{
    if (value <= 0)
        return 0;
    if (value >= 4294967295.0)
        return -1;
    return qint32(quint32(value));
}

// Builds a 128-byte MacBinary header: up to 63 UTF-8 name bytes after a length byte at 1, type and
// creator at 65 and 69, big-endian fork lengths at 83 and 87 and dates at 91 and 95, closed by a
// CRC-16 of the first 124 bytes, stored big-endian at 124. Throws on an empty name.
QByteArray ZipArchiveBase::z_makeMBHdr(quint64 dataLength, qint32 rsrcLength, const QString& name,
    const QByteArray& type, const QByteArray& creator, const std::optional<Date>& created,
    const std::optional<Date>& modified, const FolderItem* item)
{
    if (name.isEmpty())
        throw RuntimeException(QString());
    QByteArray h(128, '\0');
    const QByteArray stored = name.toUtf8().left(63);
    h[1] = char(stored.size());
    h.replace(2, stored.size(), stored);
    h.replace(65, 4, type.left(4).leftJustified(4, '\0'));
    h.replace(69, 4, creator.left(4).leftJustified(4, '\0'));
    SetBE32(h, 83, quint32(dataLength));
    SetBE32(h, 87, quint32(rsrcLength));
    if (created)
        SetBE32(h, 91, quint32(z_dblToLong(created->TotalSeconds())));
    if (modified)
        SetBE32(h, 95, quint32(z_dblToLong(modified->TotalSeconds())));
    h.replace(102, 4, "mBIN");
    // Byte 81 becomes 1 only for an item that is not writable; with no item it stays 0.
    if (item && !item->IsWriteable())
        h[81] = 1;
    h[122] = char(130);
    h[123] = char(129);
    const quint16 crc = ZipCrc::Crc16(h, 0, 124);
    h[124] = char(crc >> 8);
    h[125] = char(crc & 0xFF);
    return h;
}

// Returns the folder holding the archive file; throws NilObjectException when the archive has
// none.
FolderItem ZipArchiveBase::GetZippedFileDestion() const
{
    if (d->theFile.IsNil())
        throw NilObjectException(QString());
    return d->theFile.Parent();
}

// Swaps d->zipStream for a stream on a full copy of the archive, so writes leave the archive file
// as it was until commitWorkingCopy renames the copy over it or dropWorkingCopy deletes it.
// Succeeds without doing anything when writing sequentially, with no file, or when a copy exists.
bool ZipArchiveBase::ensureWorkingCopy()
{
    if (writeSequentially || d->theFile.IsNil() || !workingCopyPath.isEmpty())
        return true;
    // A copy of the archive beside it, in the same folder, so the final
    // rename replaces the archive in one step.
    QTemporaryFile temp(d->theFile.Parent().NativePath() + QStringLiteral("/.") + d->theFile.Name().left(200)
        + QStringLiteral(".XXXXXX"));
    // The file must outlive this object; only the failure path here or dropWorkingCopy removes it.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        errmsg = QStringLiteral("Could not make a working copy of the archive");
        return false;
    }
    const QString path = temp.fileName();
    BinaryStream& source = *d->zipStream;
    const qint64 length = source.Length();
    source.SetPosition(0);
    bool ok = true;
    for (qint64 done = 0; done < length && ok;) {
        // Copies in 1 MiB pieces; an empty read ends the loop as a failure, so a stream shorter
        // than its Length cannot loop forever. A zero-length archive copies nothing and succeeds.
        const QByteArray bytes = source.Read(std::min<qint64>(length - done, 1 << 20));
        ok = !bytes.isEmpty() && temp.write(bytes) == bytes.size();
        done += bytes.size();
    }
    ok = ok && temp.flush();
    temp.close();
    auto copy = ok ? BinaryStream::Open(path, true) : nullptr;
    if (!copy) {
        QFile::remove(path);
        errmsg = QStringLiteral("Could not make a working copy of the archive");
        return false;
    }
    // The old stream is closed only after the copy opened, so any failure leaves the archive
    // stream in place.
    d->zipStream->Close();
    d->zipStream = copy;
    workingCopyPath = path;
    return true;
}

// Syncs the copy, gives it the archive's permission bits and renames it over the archive; succeeds
// at once when no copy exists. If stat fails the copy keeps its own permissions. The open stream
// keeps referring to the renamed file.
bool ZipArchiveBase::commitWorkingCopy()
{
    if (workingCopyPath.isEmpty())
        return true;
    if (!d->zipStream->Sync()) {
        errmsg = QStringLiteral("Writing the archive failed");
        return false;
    }
    struct stat st {
    };
    const QByteArray target = QFile::encodeName(d->theFile.NativePath());
    const QByteArray working = QFile::encodeName(workingCopyPath);
    if (::stat(target.constData(), &st) == 0)
        ::chmod(working.constData(), st.st_mode & 07777);
    if (::rename(working.constData(), target.constData()) != 0) {
        errmsg = QStringLiteral("Replacing the archive file failed");
        return false;
    }
    workingCopyPath.clear();
    return true;
}

void ZipArchiveBase::dropWorkingCopy()
{
    // With no working copy there is nothing to delete; clearing the path lets a later
    // ensureWorkingCopy make a fresh one.
    if (workingCopyPath.isEmpty())
        return;
    QFile::remove(workingCopyPath);
    workingCopyPath.clear();
}

} // namespace qv
