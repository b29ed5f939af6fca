/*
 * Adapts a write handler and a close handler to a QIODevice so a BinaryStream can write an archive
 * forward only. Sink forwards each write, marks a refusal and counts the bytes taken; the stream
 * object reads those two fields back.
 */
#include "zip/ZipSeqOutputStream.h"

#include "zip/BinaryStream.h"

#include <QIODevice>

namespace qv
{

// A write-only sequential device that hands every write to the handler.
class ZipSeqOutputStream::Sink : public QIODevice
{
public:
    Sink(WriteHandler onWrite, CloseHandler onClose)
        : onWrite_(std::move(onWrite))
        , onClose_(std::move(onClose))
    {
        // Unbuffered, so each write reaches the handler at once and nothing is left in a buffer at
        // close.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

    void close() override
    {
        // A second close does nothing, so the close handler runs once.
        if (!isOpen())
            return;
        QIODevice::close();
        if (onClose_)
            onClose_();
    }

    bool error = false;
    quint64 taken = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // With no handler every write succeeds. A refused write returns -1, sets error and is not
        // counted, so taken stays the bytes actually accepted.
        if (onWrite_ && !onWrite_(QByteArray(data, length))) {
            error = true;
            return -1;
        }
        taken += quint64(length);
        return length;
    }

private:
    WriteHandler onWrite_;
    CloseHandler onClose_;
};

ZipSeqOutputStream::ZipSeqOutputStream(WriteHandler onWrite, CloseHandler onClose)
{
    auto sink = std::make_unique<Sink>(std::move(onWrite), std::move(onClose));
    // The raw pointer is taken before ownership moves into the stream.
    sink_ = sink.get();
    stream_ = BinaryStream::OverDevice(std::move(sink));
}

ZipSeqOutputStream::~ZipSeqOutputStream() = default;

bool ZipSeqOutputStream::SeqStreamHadError() const { return sink_->error; }

quint64 ZipSeqOutputStream::SeqStreamLength() const { return sink_->taken; }

} // namespace qv
