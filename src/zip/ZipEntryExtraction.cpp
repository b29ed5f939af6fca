// Entry data extraction: one pass from the archive's bytes to output streams.
#include "zip/BinaryStream.h"
#include "zip/SeqDataOutputStream.h"
#include "zip/ZStream.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipBinaryStreamReader.h"
#include "zip/ZipConfig.h"
#include "zip/ZipCrc.h"
#include "zip/ZipEntry.h"
#include "zip/ZipProgressNotifier.h"

#include <QtEndian>
#include <optional>

namespace qv
{

using namespace ZipBytes;
namespace Hdr = ZipConfig::Hdr;

namespace
{
// An uncompressed size of all ones is replaced by the byte count found, at the end of z_unzip.
constexpr quint32 kUnknownSize = 0xFFFFFFFF;
// A companion whose data-descriptor size is below this is refused, or skipped when only metadata
// is wanted.
constexpr int kAppleDoubleMinimum = 26;
// Deflate cannot expand data by more than about 1032:1: a declared size
// beyond that is not believed when space is reserved for it.
constexpr qint64 kMaxDeflateRatio = 1032;
} // namespace

// Runs in a fixed order: local header, choice of Mac metadata, header checks, method setup, copy
// loop, trailing checks, closing, then the companion. Every failure returns false with errmsg set,
// and aborted becomes true only when the progress monitor stops the copy.
bool ZipEntryBase::z_unzip(SeqDataOutputStream* dataOut, SeqDataOutputStream* rsrcOut, bool decodeMacBinary,
    bool metadataOnly, QByteArray& macHeader, bool ignoreDamagedMetadata, bool& aborted)
{
    aborted = false;
    macHeader.clear();
    // The monitor sets abortFlag through report. failed marks damaged data and writeFailed a
    // destination error, while headerParsed and switched track the Mac fork phases.
    bool abortFlag = false, failed = false, writeFailed = false, headerParsed = false, switched = false;
    bool macBinaryPending = decodeMacBinary;
    bool appleDoublePending = false;

    // Steps 1-4: the local header, then the start of the data.
    if (!d->zipStream || !d->zipStream->IsOpen()) {
        errmsg = QStringLiteral("Archive is closed");
        return false;
    }
    BinaryStream& stream = *d->zipStream;
    const qint64 localOffset = U32(header, Hdr::LocalHeaderOffset);
    // The offset comes from the central record, so a wrong offset shows up as a bad signature.
    stream.SetPosition(localOffset);
    const QByteArray local = stream.Read(ZipConfig::kShortHeaderSize);
    if (local.size() < ZipConfig::kShortHeaderSize || U32(local, 0) != ZipConfig::kLocalHeaderSignature) {
        errmsg = QStringLiteral("Invalid Local File Header signature (archive appears to be severely corrupted)");
        return false;
    }
    // Offsets in the local header: flags at 6, method at 8, CRC at 14, compressed size at 18,
    // uncompressed size at 22.
    const quint16 localFlags = U16(local, 6);
    const quint16 localMethod = U16(local, 8);
    quint32 crc = U32(local, 14);
    quint32 compressedSize = U32(local, 18);
    quint32 uncompressedSize = U32(local, 22);
    // Skips the name and extra field to reach the first data byte.
    stream.SetPosition(localOffset + ZipConfig::kShortHeaderSize + U16(local, 26) + U16(local, 28));

    // Step 5: which Macintosh metadata to look for.
    if (thisIsTheAppleDoubleEntry) {
        appleDoublePending = true;
        macBinaryPending = false;
    } else if (macBinaryPending) {
        if (appleDoubleEntry) {
            macBinaryPending = false;
        } else if (uncompressedSize < 128) {
            macBinaryPending = false;
            // There is nothing to learn, so a metadata-only call returns true with macHeader
            // empty.
            if (metadataOnly)
                return true;
        }
    }
    // Step 6: sizes that follow the data come from the central record.
    if (localFlags & 8) {
        crc = U32(header, Hdr::Crc32);
        compressedSize = U32(header, Hdr::CompressedSize);
        uncompressedSize = U32(header, Hdr::UncompressedSize);
        if (appleDoublePending && uncompressedSize < kAppleDoubleMinimum) {
            if (metadataOnly)
                return true;
            errmsg = QStringLiteral("The AppleDouble header is too short (<%1 bytes)").arg(kAppleDoubleMinimum);
            return false;
        }
    }
    // Step 7: the local and central records must agree.
    const quint16 centralFlags = U16(header, Hdr::Flags);
    // A difference in flags is accepted only when d->isFakeEntry accepts the local flags.
    if (U16(header, Hdr::Method) != localMethod || crc != U32(header, Hdr::Crc32)
        || compressedSize != U32(header, Hdr::CompressedSize) || uncompressedSize != U32(header, Hdr::UncompressedSize)
        || (centralFlags != localFlags && !d->isFakeEntry(header, localFlags))) {
        errmsg = QStringLiteral("File Headers mismatch");
        return false;
    }
    if (localFlags & 1) {
        errmsg = QStringLiteral("Unsupported format (encrypted)");
        return false;
    }
    // Step 9: the method.
    const bool deflated = localMethod == 8;
    std::optional<ZipBinaryStreamReader> reader;
    std::optional<ZStream> engine;
    if (deflated) {
        // Raw deflate is framed as a gzip member, with the prefix before it and a trailer after it
        // holding the CRC-32 and length the data must match.
        QByteArray trailer(8, '\0');
        SetU32(trailer, 0, crc);
        SetU32(trailer, 4, uncompressedSize);
        reader.emplace(stream, compressedSize, zlib_prefix(), trailer);
        engine.emplace(false, nullptr, &*reader);
        if (engine->ErrorValue() != 0) {
            z_setError(engine->ErrorValue());
            return false;
        }
    } else if (localMethod != 0) {
        errmsg = QStringLiteral("Unsupported compression method (%1)").arg(localMethod);
        return false;
    }
    // Step 10: the data destination, sized once (but never beyond what the
    // compressed bytes can really hold).
    SeqDataOutputStream* destination = nullptr;
    if (dataOut && !metadataOnly) {
        if (!dataOut->Open()) {
            errmsg = QStringLiteral("Opening destination file failed");
            return false;
        }
        destination = dataOut;
        // Example: a deflated entry that declares 4 GB with only 10 bytes left in the archive
        // reserves 10 × 1032 + 1024 = 11344 bytes.
        const qint64 present = std::clamp<qint64>(stream.Length() - stream.Position(), 0, compressedSize);
        const qint64 believable = deflated ? present * kMaxDeflateRatio + 1024 : present;
        dataOut->PreAllocate(quint64(std::min<qint64>(uncompressedSize, believable)));
    }
    // Chunks are at least 2048 bytes, whatever the archive data sets.
    const qint64 chunkSize = std::max(2048, d->copyChunkSize);
    // remaining counts declared bytes still to request; consumed counts the bytes actually
    // obtained, header included.
    qint64 remaining = uncompressedSize;
    qint64 consumed = 0;
    // After a header chunk, carry is minus its size, so the header and the next chunk together
    // span one chunkSize.
    qint64 carry = 0;
    qint64 dataForkLeft = 0, rsrcOffset = 0, rsrcLeft = 0;
    // Resource-fork bytes that arrived inside the AppleDouble header chunk; they are written ahead
    // of the next chunk sent to a destination.
    QByteArray leftover;
    // A running CRC-32 of stored data only; deflated data is checked through the trailer.
    quint32 storedCrc = 0;

    // The monitor takes the entry as a ZipEntry, and this cast assumes every entry object is one.
    ZipEntry* self = static_cast<ZipEntry*>(this);
    // Reports compressed bytes done. The monitor may set abortFlag, which ends the loop.
    auto report = [&](qint64 done) {
        if (d->monitor && !metadataOnly)
            d->monitor->ZipProgress(self, compressedSize, done, abortFlag);
    };
    report(0);

    // Closes the data fork and opens the resource fork: 1 done, 0 the data
    // fork could not be closed, -1 the resource fork could not be opened.
    auto switchToResourceFork = [&]() -> int {
        if (dataOut && !dataOut->Close()) {
            writeFailed = true;
            return 0;
        }
        if (rsrcOut) {
            if (!rsrcOut->Open()) {
                errmsg = QStringLiteral("Opening destination rsrc fork failed");
                return -1;
            }
            // Reserves the rest of the fork plus the bytes already held in leftover.
            rsrcOut->PreAllocate(quint64(rsrcLeft + leftover.size()));
        }
        // When rsrcOut is null, the resource fork is discarded.
        destination = rsrcOut;
        switched = true;
        return 1;
    };

    // Step 13: the copy loop.
    while (remaining > 0 && !abortFlag) {
        qint64 size = 0;
        if (headerParsed) {
            if (dataForkLeft > 0) {
                size = std::min(chunkSize + carry, dataForkLeft);
                dataForkLeft -= size;
            } else if (consumed < rsrcOffset) {
                size = rsrcOffset - consumed;
                destination = nullptr; // padding between the forks
            } else if (rsrcLeft > 0 || !leftover.isEmpty()) {
                if (!switched) {
                    const int status = switchToResourceFork();
                    if (status < 0)
                        return false;
                    // The data fork could not be closed: writeFailed is set and the loop stops.
                    if (status == 0)
                        break;
                }
                size = std::min(chunkSize + carry, rsrcLeft);
                rsrcLeft -= size;
            } else {
                size = std::min(chunkSize + carry, remaining);
                destination = nullptr; // trailing bytes
            }
        } else {
            size = std::min(chunkSize + carry, remaining);
        }
        carry = 0;
        // The first chunk probes for a header: up to 256 bytes for AppleDouble, exactly 128 for
        // MacBinary, then cut to remaining.
        if (appleDoublePending)
            size = std::min<qint64>(remaining, 256);
        else if (macBinaryPending)
            size = 128;
        size = std::min(size, remaining);

        QByteArray chunk;
        if (deflated) {
            chunk = engine->Read(int(size));
            // A status of 1 is not treated as an error.
            if (engine->ErrorValue() != 0 && engine->ErrorValue() != 1) {
                failed = true;
                z_setError(engine->ErrorValue());
            }
        } else {
            chunk = stream.Read(size);
            storedCrc = ZipCrc::Crc32(chunk, storedCrc);
        }
        consumed += chunk.size();
        // A short chunk is still written below before the loop stops.
        if (!failed && chunk.size() != size) {
            failed = true;
            errmsg = QStringLiteral("Incomplete");
        }
        if (!failed && (appleDoublePending || macBinaryPending)) {
            const bool isAppleDouble = appleDoublePending;
            carry = -size;
            qint64 offset = 0;
            // An empty macHeader after success means no header was found, so the chunk stays
            // ordinary data.
            if (!z_unzipMBHdr(isAppleDouble, chunk, macHeader, offset)) {
                failed = true;
                break;
            }
            appleDoublePending = macBinaryPending = false;
            if (!macHeader.isEmpty()) {
                rsrcOffset = offset;
                // Big-endian lengths at offsets 83 (data fork) and 87 (resource fork) of the
                // 128-byte header.
                const qint64 rsrcLength = ZipBytes::BE32(macHeader, 87);
                // The AppleDouble resource fork may start inside the probe chunk. Up to its length
                // is kept here, and rsrcLeft counts only the rest.
                if (isAppleDouble && offset > 0 && offset < chunk.size())
                    leftover = chunk.mid(offset, rsrcLength);
                headerParsed = true;
                dataForkLeft = ZipBytes::BE32(macHeader, 83);
                rsrcLeft = rsrcLength - leftover.size();
                chunk.clear(); // the header itself is not data
                // remaining stays above zero, so the final size check fails a full extraction.
                if (remaining < rsrcOffset + rsrcLength) {
                    remaining -= size;
                    break; // the lengths do not fit the entry: reported below
                }
            }
        }
        // A metadata-only call stops after the first chunk; a parsed header chunk was cleared, so
        // remaining then drops by 0.
        if (metadataOnly) {
            remaining -= chunk.size();
            break;
        }
        if (destination) {
            if (!leftover.isEmpty()) {
                chunk.prepend(leftover);
                leftover.clear();
            }
            // Empty chunks, such as the header chunk after clearing, are not written.
            if (!chunk.isEmpty() && !destination->Write(chunk)) {
                writeFailed = true;
                break;
            }
        } else if (switched) {
            leftover.clear();
        }
        if (failed)
            break;
        remaining -= size;
        if (deflated && remaining > 0) {
            // Progress counts the compressed bytes taken from the reader. It is kept below
            // compressedSize, so the full value is reported only once, after the loop.
            qint64 done = qint64(compressedSize) - reader->Remaining();
            if (done >= qint64(compressedSize))
                done = qint64(compressedSize) - 1;
            report(std::max<qint64>(done, 0));
        }
    }

    // A resource fork that lay wholly inside the header chunk.
    if (!leftover.isEmpty() && !switched && !failed && !writeFailed && !abortFlag && !metadataOnly) {
        const int status = switchToResourceFork();
        if (status < 0)
            return false;
        if (status > 0 && destination && !destination->Write(leftover))
            writeFailed = true;
        leftover.clear();
    }

    // Step 14: nothing may follow the declared data, and the trailer must match.
    if (!abortFlag && !failed && !writeFailed && !(metadataOnly && remaining > 0)) {
        if (deflated) {
            // A request for one byte past the declared size must yield nothing; any byte means the
            // entry holds more data than its size says.
            const QByteArray extraByte = engine->Read(1);
            if (engine->ErrorValue() != 0 && engine->ErrorValue() != 1) {
                failed = true;
                z_setError(engine->ErrorValue());
            } else if (!extraByte.isEmpty()) {
                failed = true;
                errmsg = QStringLiteral("File corrupted");
            }
        } else if (!metadataOnly && consumed == qint64(uncompressedSize) && storedCrc != crc) {
            failed = true;
            z_setError(-3); // stored data is checked like deflated data
        }
    }
    report(compressedSize);

    // Step 16: close the forks.
    if (rsrcOut && !rsrcOut->Close())
        writeFailed = true;
    if (dataOut && !dataOut->Close())
        writeFailed = true;

    // Step 17: the AppleDouble companion supplies fork and metadata.
    if (!failed && !writeFailed && !abortFlag && decodeMacBinary && appleDoubleEntry) {
        // The companion writes its resource fork to rsrcOut and fills macHeader; its abort lands
        // in abortFlag.
        if (!appleDoubleEntry->z_unzip(nullptr, rsrcOut, true, metadataOnly, macHeader, false, abortFlag)) {
            if (abortFlag) {
                // reported below
            } else if (ignoreDamagedMetadata) {
                // With ignoreDamagedMetadata, the file is kept without Mac metadata.
                macHeader.clear();
            } else {
                failed = true;
                errmsg = QStringLiteral("Mac meta data is damaged: ") + appleDoubleEntry->errmsg;
            }
        } else if (!macHeader.isEmpty()) {
            // The data fork length in the header becomes the byte count extracted from this entry.
            ZipBytes::SetBE32(macHeader, 83, quint32(consumed));
        }
    }
    // Step 18: an unknown size becomes what was found.
    if (U32(header, Hdr::UncompressedSize) == kUnknownSize)
        SetU32(header, Hdr::UncompressedSize, quint32(consumed));

    // Errors are ranked: abort, then damaged data, then size mismatch, then write error.
    if (abortFlag) {
        errmsg = QStringLiteral("Aborted");
        aborted = true;
        return false;
    }
    if (failed)
        return false;
    // Skipped on a write error, so the disk message is the one reported.
    if (!writeFailed && !metadataOnly && consumed != qint64(uncompressedSize)) {
        errmsg = QStringLiteral("Data appears to be corrupted");
        return false;
    }
    if (writeFailed) {
        errmsg = QStringLiteral("File write error (disk full?)");
        return false;
    }
    return true;
}

} // namespace qv
