/*
 * Wraps one owned QIODevice (a file, an in-memory buffer or any device passed in) with byte and
 * little-endian integer reading and writing. Failures do not throw: reads past the end give zeros
 * and set readShort_, while failed writes, resizes, flushes or syncs set writeError_. Both flags
 * stay set, so a caller can make a series of calls and check once at the end. The file factories
 * return nullptr when the file cannot be opened, and the destructor closes the device.
 */
#include "zip/BinaryStream.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <unistd.h>

namespace qv
{

BinaryStream::BinaryStream(std::unique_ptr<QIODevice> device)
    : device_(std::move(device))
{
}

BinaryStream::~BinaryStream() { Close(); }

std::shared_ptr<BinaryStream> BinaryStream::Open(const QString& path, bool writable, bool unbuffered)
{
    auto file = std::make_unique<QFile>(path);
    QIODevice::OpenMode mode = writable ? QIODevice::ReadWrite : QIODevice::ReadOnly;
    if (unbuffered)
        mode |= QIODevice::Unbuffered;
    if (!file->open(mode))
        return nullptr;
    return std::shared_ptr<BinaryStream>(new BinaryStream(std::move(file)));
}

std::shared_ptr<BinaryStream> BinaryStream::Create(const QString& path, bool unbuffered)
{
    auto file = std::make_unique<QFile>(path);
    // Truncate empties an existing file; Open keeps its contents.
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Truncate;
    if (unbuffered)
        mode |= QIODevice::Unbuffered;
    if (!file->open(mode))
        return nullptr;
    return std::shared_ptr<BinaryStream>(new BinaryStream(std::move(file)));
}

std::shared_ptr<BinaryStream> BinaryStream::FromBytes(const QByteArray& data, bool writable)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(writable ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    return std::shared_ptr<BinaryStream>(new BinaryStream(std::move(buffer)));
}

std::shared_ptr<BinaryStream> BinaryStream::OverDevice(std::unique_ptr<QIODevice> device)
{
    return std::shared_ptr<BinaryStream>(new BinaryStream(std::move(device)));
}

bool BinaryStream::IsOpen() const { return device_ && device_->isOpen(); }

bool BinaryStream::IsWritable() const { return IsOpen() && device_->isWritable(); }

qint64 BinaryStream::Length() const { return IsOpen() ? device_->size() : 0; }

qint64 BinaryStream::Position() const { return IsOpen() ? device_->pos() : 0; }

bool BinaryStream::SetPosition(qint64 pos)
{
    if (!IsOpen() || pos < 0)
        return false;
    // Example: a writable buffer of 10 bytes asked for position 16 first grows to 16 bytes; a
    // read-only buffer refuses instead.
    if (auto* buffer = qobject_cast<QBuffer*>(device_.get()); buffer && pos > buffer->size()) {
        // QBuffer cannot seek past its end; a gap written later is zero-filled.
        if (!buffer->isWritable())
            return false;
        buffer->buffer().resize(pos, '\0');
    }
    return device_->seek(pos);
}

bool BinaryStream::SetLength(qint64 length)
{
    if (!IsWritable() || length < 0)
        return false;
    if (device_->isSequential())
        return true; // a forward-only sink has no length to set
    bool ok = false;
    if (auto* file = qobject_cast<QFile*>(device_.get())) {
        ok = file->resize(length);
    } else if (auto* buffer = qobject_cast<QBuffer*>(device_.get())) {
        // The position is kept, but pulled back to the new end: position 50 with length 20 ends at
        // 20.
        const qint64 pos = buffer->pos();
        buffer->buffer().resize(length, '\0');
        ok = buffer->seek(std::min(pos, length));
    }
    // A device that is neither a file nor a buffer reaches here with ok false and is counted as a
    // write error.
    if (!ok)
        writeError_ = true;
    return ok;
}

QByteArray BinaryStream::Read(qint64 count)
{
    if (!IsOpen() || count <= 0)
        return {};
    // Reads are clamped to the bytes left, so a large count near the end returns only what
    // remains.
    const qint64 left = device_->size() - device_->pos();
    if (left <= 0)
        return {};
    return device_->read(std::min(count, left));
}

quint8 BinaryStream::ReadUInt8()
{
    const QByteArray b = Read(1);
    if (b.size() < 1) {
        readShort_ = true;
        return 0;
    }
    return static_cast<quint8>(b[0]);
}

quint16 BinaryStream::ReadUInt16()
{
    const QByteArray b = Read(2);
    if (b.size() < 2) {
        readShort_ = true;
        return 0;
    }
    return qFromLittleEndian<quint16>(b.constData());
}

quint32 BinaryStream::ReadUInt32()
{
    const QByteArray b = Read(4);
    // A short read still consumes the bytes it got: with 3 bytes left, ReadUInt32 returns 0 and
    // leaves the position at the end.
    if (b.size() < 4) {
        readShort_ = true;
        return 0;
    }
    return qFromLittleEndian<quint32>(b.constData());
}

bool BinaryStream::Write(const QByteArray& data)
{
    if (!IsWritable()) {
        writeError_ = true;
        return false;
    }
    if (data.isEmpty())
        return true;
    const qint64 n = device_->write(data);
    // accepted_ counts what the device took even when the write as a whole failed.
    if (n > 0)
        accepted_ += n;
    if (n != data.size()) {
        writeError_ = true;
        return false;
    }
    return true;
}

bool BinaryStream::WriteUInt16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return Write(QByteArray(b, 2));
}

bool BinaryStream::WriteUInt32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return Write(QByteArray(b, 4));
}

bool BinaryStream::Flush()
{
    if (auto* file = qobject_cast<QFile*>(device_.get()); file && file->isOpen()) {
        if (!file->flush())
            writeError_ = true;
    }
    // The result reflects every earlier failure, not only this flush.
    return !writeError_;
}

bool BinaryStream::Sync()
{
    if (!Flush())
        return false;
    // fsync asks the system to put the file's data on disk, beyond Qt's flush into the operating
    // system.
    if (auto* file = qobject_cast<QFile*>(device_.get()); file && file->isOpen() && ::fsync(file->handle()) != 0)
        writeError_ = true;
    return !writeError_;
}

void BinaryStream::Close()
{
    if (!device_)
        return;
    // Only an open writable file needs flushing; its failure is recorded even though Close returns
    // nothing.
    if (auto* file = qobject_cast<QFile*>(device_.get()); file && file->isOpen() && file->isWritable()) {
        if (!file->flush())
            writeError_ = true;
    }
    // A memory stream keeps its bytes (MemoryData) after Close.
    device_->close();
}

QByteArray BinaryStream::MemoryData() const
{
    if (auto* buffer = qobject_cast<QBuffer*>(device_.get()))
        return buffer->data();
    return {};
}

} // namespace qv
