/*
 * Gives little- and big-endian field access that clips at a block's bounds, the ZIP record
 * signatures and fixed sizes, the offsets inside a 46-byte central header image, and plain structs
 * for the local and central headers that convert to and from byte images. Header images are built
 * with SetU16 and SetU32 at the Hdr offsets; the structs give the same layouts field by field, and
 * their ToBytes always yields a block of exactly the record's size.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstdint>

namespace qv
{

// Little-endian fields in byte blocks (header blocks, extra fields). Reads
// outside the block give 0 and writes outside it do nothing.
namespace ZipBytes
{
// Reads past the block give 0, so a short block cannot be told from a zero field: in a 30-byte
// block U32 at 28 is 0, since 28 + 4 > 30.
inline quint16 U16(const QByteArray& b, qint64 off)
{
    if (off < 0 || off + 2 > b.size())
        return 0;
    return qFromLittleEndian<quint16>(b.constData() + off);
}
inline quint32 U32(const QByteArray& b, qint64 off)
{
    if (off < 0 || off + 4 > b.size())
        return 0;
    return qFromLittleEndian<quint32>(b.constData() + off);
}
// Writes that do not fit are dropped silently, so a block must be sized before its fields are set,
// as ToBytes does.
inline void SetU16(QByteArray& b, qint64 off, quint16 v)
{
    if (off >= 0 && off + 2 <= b.size())
        qToLittleEndian(v, b.data() + off);
}
inline void SetU32(QByteArray& b, qint64 off, quint32 v)
{
    if (off >= 0 && off + 4 <= b.size())
        qToLittleEndian(v, b.data() + off);
}
// Big-endian fields (MacBinary and AppleDouble data).
inline quint16 BE16(const QByteArray& b, qint64 off)
{
    // Used for MacBinary fields such as the fork lengths at 83 and 87.
    return (off >= 0 && off + 2 <= b.size()) ? qFromBigEndian<quint16>(b.constData() + off) : 0;
}
inline quint32 BE32(const QByteArray& b, qint64 off)
{
    return (off >= 0 && off + 4 <= b.size()) ? qFromBigEndian<quint32>(b.constData() + off) : 0;
}
inline void SetBE32(QByteArray& b, qint64 off, quint32 v)
{
    if (off >= 0 && off + 4 <= b.size())
        qToBigEndian(v, b.data() + off);
}
} // namespace ZipBytes

// The fixed-size records of the ZIP format (APPNOTE, up to version 2.0).
namespace ZipConfig
{
// The signatures are written with SetU32, so they land in the archive in little-endian order.
constexpr quint32 kLocalHeaderSignature = 0x04034B50;
constexpr quint32 kCentralHeaderSignature = 0x02014B50;
constexpr quint32 kEndRecordSignature = 0x06054B50;
constexpr quint32 kDataDescriptorSignature = 0x08074B50;
// Fixed record sizes without the variable name, extra field and comment; the 22-byte end record
// excludes the archive comment, counted separately.
constexpr int kShortHeaderSize = 30;
constexpr int kLongHeaderSize = 46;
constexpr int kEndRecordSize = 22;
// NeedsNewerVersion compares only the low byte with 20, meaning 2.0: 0x0314 passes, a low byte of
// 45 does not.
constexpr int kMaxVersionNeeded = 20;
// The version-needed word holds the version in its low byte and, as some
// writers set it, the host system in its high byte (0x0314: Unix, 2.0).
constexpr bool NeedsNewerVersion(quint16 versionNeeded) { return (versionNeeded & 0xFF) > kMaxVersionNeeded; }

// Offsets in a 46-byte header block (central directory file header layout).
namespace Hdr
{
// HostSystem is the high byte of VersionMadeBy. The local header holds VersionNeeded through
// ModDate two bytes earlier, at 4 to 13, so its CRC and sizes sit at 14, 18 and 22 rather than 16,
// 20 and 24.
constexpr int Signature = 0, VersionMadeBy = 4, HostSystem = 5, VersionNeeded = 6, Flags = 8, Method = 10, ModTime = 12,
              ModDate = 14, Crc32 = 16, CompressedSize = 20, UncompressedSize = 24, NameLength = 28, ExtraLength = 30,
              CommentLength = 32, DiskStart = 34, InternalAttributes = 36, ExternalAttributes = 38,
              LocalHeaderOffset = 42;
}

// The 30-byte local file header.
struct ShortFileHeader {
    quint32 signature = 0;
    quint16 versionNeeded = 0;
    quint16 flags = 0;
    quint16 compressionMethod = 0;
    quint16 modTime = 0;
    quint16 modDate = 0;
    quint32 crc32 = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
    quint16 fileNameLength = 0;
    quint16 extraFieldLength = 0;

    // Fields from a 30-byte image; missing bytes read as 0.
    static ShortFileHeader FromBytes(const QByteArray& b);
    // Always returns 30 bytes; signature defaults to 0 and is written as given, so callers must
    // set it.
    QByteArray ToBytes() const;
};

// The 46-byte central directory file header.
struct LongFileHeader {
    quint32 signature = 0;
    quint16 versionMadeBy = 0;
    quint16 versionNeeded = 0;
    quint16 flags = 0;
    quint16 compressionMethod = 0;
    quint16 modTime = 0;
    quint16 modDate = 0;
    quint32 crc32 = 0;
    quint32 compressedSize = 0;
    quint32 uncompressedSize = 0;
    quint16 fileNameLength = 0;
    quint16 extraFieldLength = 0;
    quint16 commentLength = 0;
    quint16 diskNumberStart = 0;
    quint16 internalAttributes = 0;
    quint32 externalAttributes = 0;
    quint32 localHeaderOffset = 0;

    // Missing bytes read as 0 here too.
    static LongFileHeader FromBytes(const QByteArray& b);
    QByteArray ToBytes() const;
};

// A 26-byte image gives 0 for both length fields, since U16 at 26 would end at 28.
inline ShortFileHeader ShortFileHeader::FromBytes(const QByteArray& b)
{
    using namespace ZipBytes;
    ShortFileHeader h;
    h.signature = U32(b, 0);
    h.versionNeeded = U16(b, 4);
    h.flags = U16(b, 6);
    h.compressionMethod = U16(b, 8);
    h.modTime = U16(b, 10);
    h.modDate = U16(b, 12);
    h.crc32 = U32(b, 14);
    h.compressedSize = U32(b, 18);
    h.uncompressedSize = U32(b, 22);
    h.fileNameLength = U16(b, 26);
    h.extraFieldLength = U16(b, 28);
    return h;
}

inline QByteArray ShortFileHeader::ToBytes() const
{
    using namespace ZipBytes;
    QByteArray b(kShortHeaderSize, '\0');
    SetU32(b, 0, signature);
    SetU16(b, 4, versionNeeded);
    SetU16(b, 6, flags);
    SetU16(b, 8, compressionMethod);
    SetU16(b, 10, modTime);
    SetU16(b, 12, modDate);
    SetU32(b, 14, crc32);
    SetU32(b, 18, compressedSize);
    SetU32(b, 22, uncompressedSize);
    SetU16(b, 26, fileNameLength);
    SetU16(b, 28, extraFieldLength);
    return b;
}

inline LongFileHeader LongFileHeader::FromBytes(const QByteArray& b)
{
    using namespace ZipBytes;
    LongFileHeader h;
    h.signature = U32(b, 0);
    h.versionMadeBy = U16(b, 4);
    h.versionNeeded = U16(b, 6);
    h.flags = U16(b, 8);
    h.compressionMethod = U16(b, 10);
    h.modTime = U16(b, 12);
    h.modDate = U16(b, 14);
    h.crc32 = U32(b, 16);
    h.compressedSize = U32(b, 20);
    h.uncompressedSize = U32(b, 24);
    h.fileNameLength = U16(b, 28);
    h.extraFieldLength = U16(b, 30);
    h.commentLength = U16(b, 32);
    h.diskNumberStart = U16(b, 34);
    h.internalAttributes = U16(b, 36);
    h.externalAttributes = U32(b, 38);
    h.localHeaderOffset = U32(b, 42);
    return h;
}

// Always returns 46 bytes in the layout Hdr describes.
inline QByteArray LongFileHeader::ToBytes() const
{
    using namespace ZipBytes;
    QByteArray b(kLongHeaderSize, '\0');
    SetU32(b, 0, signature);
    SetU16(b, 4, versionMadeBy);
    SetU16(b, 6, versionNeeded);
    SetU16(b, 8, flags);
    SetU16(b, 10, compressionMethod);
    SetU16(b, 12, modTime);
    SetU16(b, 14, modDate);
    SetU32(b, 16, crc32);
    SetU32(b, 20, compressedSize);
    SetU32(b, 24, uncompressedSize);
    SetU16(b, 28, fileNameLength);
    SetU16(b, 30, extraFieldLength);
    SetU16(b, 32, commentLength);
    SetU16(b, 34, diskNumberStart);
    SetU16(b, 36, internalAttributes);
    SetU32(b, 38, externalAttributes);
    SetU32(b, 42, localHeaderOffset);
    return b;
}

} // namespace ZipConfig

} // namespace qv
