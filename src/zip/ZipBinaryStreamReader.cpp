/*
 * Implements both adapters between a BinaryStream and the deflate engine: Read serves each request
 * across what remains of prefix, stream bytes and suffix, in that order, trimming what it used,
 * while Write passes output to the stream after skipping a leading byte count.
 */
#include "zip/ZipBinaryStreamReader.h"

#include "zip/BinaryStream.h"
#include "zip/ZipCrc.h"

namespace qv
{

ZipBinaryStreamReader::ZipBinaryStreamReader(
    BinaryStream& stream, qint64 length, const QByteArray& prefix, const QByteArray& suffix)
    : theStream(stream)
    , prefixStr(prefix)
    , suffixStr(suffix)
    , streamLen(std::max<qint64>(length, 0))
    , leftToRead(prefix.size() + streamLen + suffix.size())
{
}

QByteArray ZipBinaryStreamReader::Read(int count)
{
    if (count <= 0)
        return {};
    // leftToRead drops by the whole request at once; prefix 10, length 100, suffix 8 and Read(50)
    // give 10 prefix and 40 stream bytes, leaving 68.
    qint64 n = std::min<qint64>(count, leftToRead);
    if (n == 0) {
        errCode = -39;
        return {};
    }
    leftToRead -= n;
    QByteArray result;
    while (n > 0) {
        qint64 k = 0;
        if (!prefixStr.isEmpty()) {
            k = std::min<qint64>(prefixStr.size(), n);
            result += prefixStr.left(k);
            prefixStr.remove(0, k);
        } else if (streamLen > 0) {
            k = std::min(streamLen, n);
            streamLen -= k;
            result += theStream.Read(k); // a short read shows as missing input
        } else if (!suffixStr.isEmpty()) {
            k = std::min<qint64>(suffixStr.size(), n);
            result += suffixStr.left(k);
            suffixStr.remove(0, k);
        } else {
            break;
        }
        n -= k;
    }
    return result;
}

void ZipBinaryStreamWriter::Write(const QByteArray& data)
{
    if (calcCRC)
        crc_ = ZipCrc::Crc32(data, crc_);
    const qsizetype n = data.size();
    if (discardLeadingBytes <= 0) {
        failed = failed || !binstream.Write(data);
        written += n;
    } else if (n < discardLeadingBytes) {
        discardLeadingBytes -= int(n);
    } else {
        failed = failed || !binstream.Write(data.mid(discardLeadingBytes));
        written += n - discardLeadingBytes;
        discardLeadingBytes = 0;
    }
}

} // namespace qv
