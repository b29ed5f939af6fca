#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

namespace qv
{

class BinaryStream;

// The sink of an archive written forward only (ZipArchive::
// OpenForSequentialWriting): it keeps no data. Every piece of output is
// handed to the write handler, which answers false when it could not take
// the bytes (a closed connection, a full pipe); the stream counts only the
// bytes taken. Without a handler every byte counts as taken, so
// SeqStreamLength() gives the size of the archive that would be written.
// Closing the archive calls the close handler.
class ZipSeqOutputStream
{
public:
    using WriteHandler = std::function<bool(const QByteArray& data)>;
    using CloseHandler = std::function<void()>;

    explicit ZipSeqOutputStream(WriteHandler onWrite = {}, CloseHandler onClose = {});
    ~ZipSeqOutputStream();
    ZipSeqOutputStream(const ZipSeqOutputStream&) = delete;
    ZipSeqOutputStream& operator=(const ZipSeqOutputStream&) = delete;

    // True once a write handler refused bytes; never cleared.
    bool SeqStreamHadError() const;
    // The bytes the handler took so far.
    quint64 SeqStreamLength() const;
    // The stream the archive writes through (forward only; reads give
    // nothing).
    std::shared_ptr<BinaryStream> Stream() const { return stream_; }

private:
    class Sink;
    Sink* sink_ = nullptr; // owned by stream_
    std::shared_ptr<BinaryStream> stream_;
};

} // namespace qv
