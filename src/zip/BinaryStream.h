#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace qv
{

// A random-access byte stream over a file or over bytes in memory, with
// little-endian number reads and writes: the stream an archive is opened on.
//
// Reads past the end give fewer bytes (numbers read there are 0 and set
// ReadShort()); writes report failure through their result and HadError().
// The object owns its device; Close() releases it, after which every
// operation is a no-op giving 0, empty or false.
class BinaryStream
{
public:
    // An existing file, read-only or read-write. Null when it cannot be opened.
    // Unbuffered streams report a failed write at the write itself.
    static std::shared_ptr<BinaryStream> Open(const QString& path, bool writable, bool unbuffered = false);
    // A new, empty file (an existing one is truncated). Null on failure.
    static std::shared_ptr<BinaryStream> Create(const QString& path, bool unbuffered = false);
    // A stream over a copy of bytes; writable memory streams grow as needed.
    static std::shared_ptr<BinaryStream> FromBytes(const QByteArray& data, bool writable = false);
    // A stream over an open device it takes over (a sequential device can
    // only be written forward).
    static std::shared_ptr<BinaryStream> OverDevice(std::unique_ptr<QIODevice> device);

    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    bool IsOpen() const;
    bool IsWritable() const;
    qint64 Length() const;
    qint64 Position() const;
    // Positions beyond the end are allowed (a later write fills the gap with zeros).
    bool SetPosition(qint64 pos);
    bool EndOfFile() const { return Position() >= Length(); }
    // Grows (with zeros) or cuts the stream.
    bool SetLength(qint64 length);

    QByteArray Read(qint64 count);
    quint8 ReadUInt8();
    quint16 ReadUInt16();
    quint32 ReadUInt32();
    // True when a number read since the last ClearReadShort() met the end.
    bool ReadShort() const { return readShort_; }
    void ClearReadShort() { readShort_ = false; }

    bool Write(const QByteArray& data);
    bool WriteUInt16(quint16 v);
    bool WriteUInt32(quint32 v);
    bool Flush();
    // Flushes and forces the data to the disk (file streams).
    bool Sync();
    // Bytes handed to Write that it accepted since the stream was made.
    qint64 BytesAccepted() const { return accepted_; }
    // True after a failed write, flush or resize.
    bool HadError() const { return writeError_; }

    void Close();
    // The bytes of a memory stream (empty for a file stream).
    QByteArray MemoryData() const;

private:
    explicit BinaryStream(std::unique_ptr<QIODevice> device);
    std::unique_ptr<QIODevice> device_;
    bool readShort_ = false;
    bool writeError_ = false;
    qint64 accepted_ = 0;
};

} // namespace qv
