/*
 * Computes the ZIP CRC-32 through zlib's crc32, fed in pieces that fit its uInt length, and a
 * bitwise XMODEM CRC-16 over a clamped range of a byte array.
 */
#include "zip/ZipCrc.h"

#include <zlib.h>

namespace qv::ZipCrc
{

quint32 Crc32(const char* data, qint64 length, quint32 crc)
{
    uLong c = crc;
    while (length > 0) {
        // Pieces of at most 2^30 bytes keep each length inside zlib's uInt, so a 3 GiB buffer
        // takes three calls.
        const uInt n = uInt(std::min<qint64>(length, 1 << 30));
        c = crc32(c, reinterpret_cast<const Bytef*>(data), n);
        data += n;
        length -= n;
    }
    return quint32(c);
}

quint32 Crc32(const QByteArray& bytes, quint32 crc) { return Crc32(bytes.constData(), bytes.size(), crc); }

quint16 Crc16(const QByteArray& bytes, int offset, int length, quint16 crc)
{
    if (offset < 0)
        return crc;
    // A negative length counts as 0 and the end is clamped to the array size, so an offset past
    // the end reads nothing.
    const int end = int(std::min<qint64>(qint64(offset) + std::max(length, 0), bytes.size()));
    quint32 c = crc;
    for (int i = offset; i < end; ++i) {
        c ^= quint32(quint8(bytes[i])) << 8;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
        c &= 0xFFFF;
    }
    return quint16(c);
}

} // namespace qv::ZipCrc
