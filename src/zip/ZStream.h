#pragma once

#include <QByteArray>
#include <memory>

namespace qv
{

// Where an inflating ZStream takes its compressed input from.
class IStreamReader
{
public:
    virtual ~IStreamReader() = default;
    // Up to count bytes; empty at the end.
    virtual QByteArray Read(int count) = 0;
    // Non-zero after a failed read.
    virtual int LastError() = 0;
};

// Where a deflating ZStream delivers its output.
class IStreamWriter
{
public:
    virtual ~IStreamWriter() = default;
    virtual void Write(const QByteArray& data) = 0;
    virtual int LastError() = 0;
};

// The deflate engine over zlib, in gzip framing (RFC 1952): inflating reads
// one gzip member (header, raw deflate data, CRC-32 and length trailer) from
// the reader and verifies its trailer; deflating writes one to the writer.
//
// ErrorValue(): 0 while all is well; 1 once the end of the member was reached
// and its trailer matched; -1 when the input ended early ("Incomplete"); -3
// for damaged data or a trailer that does not match ("Damaged"); other
// negative values are zlib's status codes.
class ZStream
{
public:
    // write false inflates from reader; write true deflates into writer.
    ZStream(bool write, IStreamWriter* writer, IStreamReader* reader, int level = 6);
    ~ZStream();
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    // Inflating: up to count inflated bytes; fewer only at the end or on failure.
    QByteArray Read(int count);
    // Deflating: compresses data; Finish() writes the rest and the trailer.
    bool Write(const QByteArray& data);
    bool Finish();

    int ErrorValue() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    int error_ = 0;
};

} // namespace qv
