#pragma once

#include <QByteArray>
#include <cstdint>

namespace qv
{

// Checksums of the ZIP and MacBinary formats.
namespace ZipCrc
{
// The CRC-32 of the ZIP format (zlib's crc32), continued from crc; 0 starts a new one.
quint32 Crc32(const QByteArray& bytes, quint32 crc = 0);
quint32 Crc32(const char* data, qint64 length, quint32 crc);
// The CRC-16 of MacBinary II headers: the XMODEM CRC (polynomial 0x1021,
// most significant bit first, no final inversion), continued from crc over
// length bytes of bytes from offset. Bytes outside the array are not read.
quint16 Crc16(const QByteArray& bytes, int offset, int length, quint16 crc = 0);
} // namespace ZipCrc

} // namespace qv
