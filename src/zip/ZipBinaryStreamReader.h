#pragma once

#include "zip/ZStream.h"

#include <QByteArray>
#include <memory>

namespace qv
{

class BinaryStream;

// Presents a prefix, then length bytes of a stream from its current
// position, then a suffix, as one input for the deflate engine: raw deflate
// data from an archive dressed as a gzip member. Asking for more than is
// left yields what is left; asking again yields nothing and LastError -39.
class ZipBinaryStreamReader : public IStreamReader
{
public:
    ZipBinaryStreamReader(BinaryStream& stream, qint64 length, const QByteArray& prefix, const QByteArray& suffix);

    QByteArray Read(int count) override;
    int LastError() override { return errCode; }
    qint64 Remaining() const { return leftToRead; }
    bool AtEOF() const { return leftToRead == 0; }

private:
    BinaryStream& theStream;
    QByteArray prefixStr;
    QByteArray suffixStr;
    qint64 streamLen;
    qint64 leftToRead;
    int errCode = 0;
};

// Writes the deflate engine's output into a stream at its position, dropping
// the first discard bytes (the gzip header) and, when enabled, keeping a
// CRC-32 of everything it is given.
class ZipBinaryStreamWriter : public IStreamWriter
{
public:
    ZipBinaryStreamWriter(BinaryStream& stream, int discard)
        : binstream(stream)
        , discardLeadingBytes(discard)
    {
    }

    void Write(const QByteArray& data) override;
    int LastError() override { return failed ? -1 : 0; }
    void EnableCRCCalculation() { calcCRC = true; }
    quint32 CRC() const { return crc_; }
    qint64 BytesWritten() const { return written; }

private:
    BinaryStream& binstream;
    int discardLeadingBytes;
    bool calcCRC = false;
    bool failed = false;
    quint32 crc_ = 0;
    qint64 written = 0;
};

} // namespace qv
