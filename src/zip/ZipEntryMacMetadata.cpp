// Macintosh metadata in entries: MacBinary headers and AppleDouble companions.
#include "framework/FolderItem.h"
#include "framework/TextConverter.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipCrc.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

#include <QtEndian>

namespace qv
{

namespace
{
constexpr quint32 kAppleDoubleMagic = 0x00051607;
constexpr quint32 kMacBinaryIII = 0x6D42494E; // "mBIN"
// Seconds from 1904-01-01 to 1970-01-01.
constexpr qint64 kMacEpochOffset = 2082844800;

// The encoding of a Macintosh script code (bit 7 set marks a valid code).
QString scriptEncoding(int script)
{
    // Bit 7 is masked off first, so 0x81 and 0x01 both give Shift JIS.
    switch (script & 0x7F) {
    case 0:
        return QStringLiteral("macintosh");
    case 1:
        return QStringLiteral("SHIFT_JIS");
    case 7:
        return QStringLiteral("MAC-CYRILLIC");
    default:
        return QString();
    }
}
} // namespace

// The CRC covers the first length bytes of data.
quint16 ZipEntryBase::z_CRC(const QByteArray& data, int length) { return ZipCrc::Crc16(data, 0, length); }

int ZipEntryBase::z_MBHdrLevel(const QByteArray& h) const
{
    if (h.size() < 128)
        return 0;
    const int nameLength = quint8(h[1]);
    // A header is accepted only when bytes 0 and 82 are zero, bytes 126 to 127 are zero, the two
    // lengths at 83 and 87 are not negative as signed numbers, and the name length is 1 to 63.
    if (h[0] != 0 || h[82] != 0 || ZipBytes::BE16(h, 126) != 0 || qint32(ZipBytes::BE32(h, 83)) < 0
        || qint32(ZipBytes::BE32(h, 87)) < 0 || nameLength < 1 || nameLength > 63)
        return 0;
    // A CRC at byte 124 that matches the first 124 bytes marks level 2 or later, and the signature
    // at byte 102 separates levels 3 and 4. Without a matching CRC, level 1 needs supportMB1 and a
    // name shorter than 32.
    if (ZipBytes::BE16(h, 124) == z_CRC(h, 124)) {
        if (ZipBytes::BE32(h, 102) == kMacBinaryIII)
            return quint8(h[123]) <= 130 ? 3 : 4;
        return 2;
    }
    return (supportMB1 && nameLength < 32) ? 1 : 0;
}

bool ZipEntryBase::z_unzipMBHdr(
    bool isAppleDouble, const QByteArray& leadData, QByteArray& macHeader, qint64& rsrcOffset)
{
    QByteArray block(128, '\0');
    if (!isAppleDouble) {
        // Lead data shorter than 128 bytes is padded with zeros, and those headers then usually
        // fail the checks.
        block.replace(0, std::min<qsizetype>(128, leadData.size()), leadData.left(128));
        if (z_MBHdrLevel(block) > 0) {
            macHeader = block;
            // The resource fork starts after the 128-byte header and the data fork, rounded up to
            // 128. Example: a data length of 300 gives (300 + 255) & ~127 = 512.
            rsrcOffset = qint64((ZipBytes::BE32(block, 83) + 255u) & ~quint32(127));
        }
        return true;
    }
    // For AppleDouble, a zeroed header is filled from the entries below.
    macHeader = block;
    if (ZipBytes::BE32(leadData, 0) != kAppleDoubleMagic) {
        errmsg = QStringLiteral("Invalid AppleDouble header");
        return false;
    }
    // The entry count is at byte 24, and each 12-byte entry from byte 26 holds an id, an offset
    // and a length. The loop stops when either the count runs out or the next entry would pass the
    // end of leadData.
    int n = qint16(ZipBytes::BE16(leadData, 24));
    qint64 p = 26;
    while (n > 0 && p + 12 <= leadData.size()) {
        const quint32 id = ZipBytes::BE32(leadData, p);
        const qint64 offset = qint32(ZipBytes::BE32(leadData, p + 4));
        const qint64 length = qint32(ZipBytes::BE32(leadData, p + 8));
        if (id == 9) {
            if (length < 32) {
                errmsg = QStringLiteral("Invalid AppleDouble FInfo entry");
                return false;
            }
            if (offset < 0 || offset + 32 > leadData.size()) {
                errmsg = QStringLiteral("Inaccessible AppleDouble FInfo entry");
                return false;
            }
            macHeader.replace(65, 16, leadData.mid(offset, 16));
            macHeader[106] = leadData[offset + 24];
            macHeader[107] = leadData[offset + 25];
            // Byte 74 is moved to byte 101 and cleared.
            macHeader[101] = macHeader[74];
            macHeader[74] = 0;
        } else if (id == 2) {
            rsrcOffset = offset;
            // The resource length goes where a MacBinary header keeps it, at byte 87.
            ZipBytes::SetBE32(macHeader, 87, quint32(length));
        }
        --n;
        p += 12;
    }
    qint32 accessTime = 0, modificationTime = 0;
    if (extra && extra->GetUnixTimes(accessTime, modificationTime)) {
        // Unix seconds become local seconds from 1904. Example: a modification time of 0 with a
        // UTC offset of 60 minutes gives 2082844800 + 3600 = 2082848400, written at bytes 91 and
        // 95.
        const quint32 t = quint32(qint64(modificationTime) + kMacEpochOffset + 60 * ZipEntry::UTCOffsetInMinutes());
        ZipBytes::SetBE32(macHeader, 91, t);
        ZipBytes::SetBE32(macHeader, 95, t);
    }
    return true;
}

void ZipEntryBase::z_adjustMacFilename(const QByteArray& macName, int nameScript, FolderItem& item)
{
    if (macName.isEmpty() || path.isEmpty() || item.IsNil())
        return;
    // A script without bit 7 is treated as script 0; a script with no known encoding leaves the
    // name alone.
    const QString encoding = scriptEncoding((nameScript & 0x80) ? nameScript : 0);
    if (encoding.isEmpty())
        return;
    adjustMacName(TextConverter(encoding).ToUnicode(macName), item);
}

void ZipEntryBase::adjustMacName(const QString& name, FolderItem& item)
{
    if (name.isEmpty() || path.isEmpty() || item.IsNil())
        return;
    const QString onDisk = item.Name();
    // A name that differs only in case needs no rename.
    if (onDisk.compare(name, Qt::CaseInsensitive) == 0)
        return;
    // The rename happens only when the name on disk is both the cleaned form of the Macintosh name
    // and the entry's own last path component.
    if (onDisk.compare(ZipArchiveData::cleanName(name), Qt::CaseInsensitive) != 0
        || onDisk.compare(path.last(), Qt::CaseInsensitive) != 0)
        return;
    // A Macintosh name may hold "/", which no Linux name can: the cleaned
    // name on disk is then the best there is.
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return;
    FolderItem renamed = item.Parent().TrueChild(name);
    // The item is renamed only when the new name is free and the move succeeds; item then refers
    // to the new name.
    if (!renamed.IsNil() && !renamed.Exists() && item.MoveFileTo(renamed))
        item = renamed;
}

} // namespace qv
