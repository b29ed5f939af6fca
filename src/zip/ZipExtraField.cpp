/*
 * Parses the extra-field bytes once, in the constructor. It walks the blocks in order; each block
 * has a 2-byte id, a 2-byte size and then size bytes of data. The constructor keeps only the
 * offset of a matching Macintosh block and, when the field is nothing but one 12-byte Unix block,
 * its two times. GetTypeCreatorName reads the recorded block again when asked. BuildMacBlock
 * writes that same layout, so its output parses back through the constructor.
 */
#include "zip/ZipExtraField.h"

#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"

namespace qv
{

using namespace ZipBytes;

namespace
{
const QByteArray kZpit("ZPIT");
}

ZipExtraField::ZipExtraField(std::shared_ptr<ZipArchiveData> archiveData, const QByteArray& bytes)
    : d(std::move(archiveData))
    , data(bytes)
{
    const qint64 n = data.size();
    if (n == 0)
        return;
    qint64 f = 0;
    // A block needs its 4 header bytes before the size can be read. A size of 0, or a block that
    // would run past the end, stops the walk and keeps whatever was found before it.
    while (f + 4 < n) {
        const quint16 s = U16(data, f + 2);
        if (s == 0 || f + s + 4 > n)
            break;
        const quint16 id = U16(data, f);
        // Each matching block overwrites the recorded offset, so the last matching block in the
        // field wins.
        if (s >= 12 && (id == 0x2605 || id == 0x2705) && data.mid(f + 4, 4) == kZpit)
            zpit_rec = int(f);
        f += s + 4;
    }
    // Times are taken only from a field that is exactly one 12-byte 0x5855 block with a size of 8,
    // and only when no Macintosh block was found.
    if (zpit_rec < 0 && n == 12 && U16(data, 0) == 0x5855 && U16(data, 2) == 8) {
        hasUXonly = true;
        accTime = qint32(U32(data, 4));
        modTime = qint32(U32(data, 8));
    }
}

bool ZipExtraField::GetTypeCreatorName(QByteArray& type, QByteArray& creator, QString& name) const
{
    if (data.isEmpty() || zpit_rec < 0)
        return false;
    const qint64 b = zpit_rec;
    const quint16 id = U16(data, b);
    const quint16 size = U16(data, b + 2);
    const qint64 blockEnd = b + 4 + size;
    qint64 k = 0;
    QByteArray rawName;
    // In a 0x2605 block, byte b+8 holds the name length and the name starts at b+9. k is that
    // length plus its length byte, so the type and creator shift right by k. A 0x2705 block has no
    // name and k stays 0.
    if (id == 0x2605 && size > 12) {
        const int len = quint8(data[b + 8]);
        k = len + 1;
        rawName = data.mid(b + 9, len);
    } else if (!(id == 0x2705 && size > 11)) {
        return false;
    }
    // The name length may point the type and creator past the block.
    if (b + 16 + k > blockEnd || rawName.size() != k - (k > 0 ? 1 : 0))
        return false;
    type = data.mid(b + 8 + k, 4);
    creator = data.mid(b + 12 + k, 4);
    name = d ? d->decodeFromZip(rawName) : QString::fromUtf8(rawName);
    return true;
}

bool ZipExtraField::GetUnixTimes(qint32& accessTime, qint32& modificationTime) const
{
    // An access time of 0 is the constructor's default, so it also stands for "no times read".
    if (accTime == 0)
        return false;
    accessTime = accTime;
    modificationTime = modTime;
    return true;
}

QByteArray ZipExtraField::BuildMacBlock(
    const QByteArray& type, const QByteArray& creator, const QByteArray& encodedName)
{
    const QByteArray name = encodedName.left(255);
    // Example: name "ab" gives k = 3, a 19-byte block and a size field of 15. An empty name gives
    // 16 bytes and a size of 12.
    const int k = name.isEmpty() ? 0 : int(name.size()) + 1;
    QByteArray b(k + 16, '\0');
    SetU16(b, 0, k > 0 ? 0x2605 : 0x2705);
    SetU16(b, 2, quint16(b.size() - 4));
    b.replace(4, 4, kZpit);
    if (k > 0) {
        b[8] = char(name.size());
        b.replace(9, name.size(), name);
    }
    b.replace(8 + k, 4, type.left(4).leftJustified(4, '\0'));
    b.replace(12 + k, 4, creator.left(4).leftJustified(4, '\0'));
    return b;
}

} // namespace qv
