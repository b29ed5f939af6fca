// The commit side of ZipArchiveBase: writing the central directory.
#include "zip/BinaryStream.h"
#include "zip/ZipArchiveBase.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

namespace qv
{

using namespace ZipBytes;
namespace Hdr = ZipConfig::Hdr;

// Builds the whole central directory and end record in memory, then writes them. A file archive
// gets them at startOfDirInArchive and is cut off right after; a sequential stream gets them where
// it stands. After the flush, the working copy is committed. dirty is cleared only after every
// step succeeded, so a failed call leaves the work pending.
bool ZipArchiveBase::z_writeDirectory()
{
    if (!d->dirty)
        return true;
    if (!d->zipStream || (!d->zipStream->IsWritable() && !writeSequentially)) {
        errmsg = QStringLiteral("Internal error (Exception in z_writeDirectory)");
        return false;
    }
    const int n = d->EntryCount();
    // Everything is checked before the first byte is written, so a refused
    // commit leaves the archive as it was. ZIP 2.0 holds at most 65,535
    // entries and no offset or size of 4 GiB or more.
    if (n > 0xFFFF) {
        errmsg = QStringLiteral("Too many entries for a Zip archive (at most 65535)");
        return false;
    }
    if (comment_.size() > 0xFFFF) {
        errmsg = QStringLiteral("The archive comment is too long (at most 65535 bytes)");
        return false;
    }
    QByteArray directory;
    for (int i = 1; i <= n; ++i) {
        const auto entry = d->EntryAt(i);
        QByteArray& header = entry->z_Header();
        const QByteArray name = entry->z_origEncodedName();
        const QByteArray comment = entry->z_origEncodedComment();
        const QByteArray extra = entry->ExtraFieldInCentralDir()->AsData();
        // The header's ExtraLength must already match the central-directory extra data. Any code
        // that builds a header has to keep the two in step.
        if (extra.size() != U16(header, Hdr::ExtraLength)) {
            errmsg = QStringLiteral("Internal error (extra field length mismatch)");
            return false;
        }
        if (name.size() > 0xFFFF || comment.size() > 0xFFFF) {
            errmsg = QStringLiteral("Internal error (name or comment too long)");
            return false;
        }
        // The lengths are refreshed from the bytes that follow, so each record describes exactly
        // its own name, extra field and comment.
        SetU16(header, Hdr::NameLength, quint16(name.size()));
        SetU16(header, Hdr::ExtraLength, quint16(extra.size()));
        SetU16(header, Hdr::CommentLength, quint16(comment.size()));
        directory += header.left(ZipConfig::kLongHeaderSize);
        directory += name;
        directory += extra;
        directory += comment;
    }
    const qint64 dirEnd = startOfDirInArchive + directory.size();
    // Example: a directory starting at 4,294,960,000 with 10,000 bytes of records would end past
    // 0xFFFFFFFF and is refused.
    if (startOfDirInArchive > 0xFFFFFFFFLL || dirEnd > 0xFFFFFFFFLL) {
        errmsg = QStringLiteral("The archive would exceed the Zip size limit of 4 GB");
        return false;
    }
    // The end record's disk numbers at 4 and 6 stay zero, for one disk. Offsets 8 and 10 hold the
    // entry counts, 12 the directory size, 16 its start and 20 the comment length.
    QByteArray end(ZipConfig::kEndRecordSize, '\0');
    SetU32(end, 0, ZipConfig::kEndRecordSignature);
    SetU16(end, 8, quint16(n));
    SetU16(end, 10, quint16(n));
    SetU32(end, 12, quint32(directory.size()));
    SetU32(end, 16, quint32(startOfDirInArchive));
    SetU16(end, 20, quint16(comment_.size()));
    directory += end;
    directory += comment_;

    // A file archive is written in its working copy, which then replaces it.
    if (!writeSequentially && !ensureWorkingCopy())
        return false;
    BinaryStream& stream = *d->zipStream;
    if (!writeSequentially)
        stream.SetPosition(startOfDirInArchive);
    // SetLength drops whatever lay beyond the new end, such as a longer old directory or data
    // given up by Rollback or Compact.
    if (!stream.Write(directory) || (!writeSequentially && !stream.SetLength(stream.Position())) || !stream.Flush()) {
        errmsg = QStringLiteral("Writing the archive directory failed");
        return false;
    }
    if (!commitWorkingCopy())
        return false;
    d->dirty = false;
    return true;
}

} // namespace qv
