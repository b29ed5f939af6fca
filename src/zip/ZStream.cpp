/*
 * Compresses or decompresses gzip data with zlib, in one direction chosen at construction. Writing
 * pushes deflated output to an IStreamWriter as input arrives, and Finish closes the member.
 * Reading pulls compressed input from an IStreamReader in 64 KiB chunks. error_ is 0 while
 * working, 1 once a read has reached the end of the member, and negative after a failure. Reads
 * stop at 1 or any negative value; writes stop at any nonzero value.
 */
#include "zip/ZStream.h"

#include <zlib.h>

namespace qv
{

struct ZStream::State {
    z_stream z {};
    bool write = false;
    bool initialised = false;
    bool finished = false;
    IStreamWriter* writer = nullptr;
    IStreamReader* reader = nullptr;
    // Holds the current compressed chunk between Read calls, because z.next_in points into it.
    QByteArray input;
    bool inputEnded = false;
};

namespace
{
constexpr int kInputChunk = 65536;
// Adding 16 to the 15-bit window makes zlib expect and produce a gzip header and trailer.
constexpr int kGzipWindow = 15 + 16;
} // namespace

ZStream::ZStream(bool write, IStreamWriter* writer, IStreamReader* reader, int level)
    : s_(std::make_unique<State>())
{
    s_->write = write;
    s_->writer = writer;
    s_->reader = reader;
    const int rc = write ? deflateInit2(&s_->z, level, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY)
                         : inflateInit2(&s_->z, kGzipWindow);
    s_->initialised = rc == Z_OK;
    // A failed init keeps zlib's return code. A missing writer or reader for the chosen direction
    // is recorded as a stream error.
    if (rc != Z_OK)
        error_ = rc;
    else if ((write && !writer) || (!write && !reader))
        error_ = Z_STREAM_ERROR;
}

ZStream::~ZStream()
{
    if (s_->initialised) {
        if (s_->write)
            deflateEnd(&s_->z);
        else
            inflateEnd(&s_->z);
    }
}

QByteArray ZStream::Read(int count)
{
    QByteArray out;
    if (s_->write || error_ < 0 || error_ == 1 || count <= 0)
        return out;
    out.resize(count);
    z_stream& z = s_->z;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(count);
    while (z.avail_out > 0) {
        // An empty read from the reader marks the input as ended, and inflate then runs on
        // whatever is still buffered.
        if (z.avail_in == 0 && !s_->inputEnded) {
            s_->input = s_->reader->Read(kInputChunk);
            if (s_->reader->LastError() != 0) {
                error_ = -1;
                break;
            }
            if (s_->input.isEmpty())
                s_->inputEnded = true;
            z.next_in = reinterpret_cast<Bytef*>(s_->input.data());
            z.avail_in = uInt(s_->input.size());
        }
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            error_ = 1;
            break;
        }
        // With no input left and none to come, a buffer error means the data stopped before the
        // gzip member ended.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && s_->inputEnded) {
            error_ = -1; // input ended before the member did
            break;
        }
        if (rc == Z_DATA_ERROR) {
            error_ = -3;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            error_ = rc;
            break;
        }
    }
    // The result holds only the bytes produced. Asking for 100 when the member ends after 40
    // returns 40 and sets error_ to 1, so the next Read is empty.
    out.resize(count - qsizetype(z.avail_out));
    return out;
}

bool ZStream::Write(const QByteArray& data)
{
    if (!s_->write || error_ != 0 || s_->finished)
        return false;
    z_stream& z = s_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out(kInputChunk, Qt::Uninitialized);
    // deflate may hold some output back after taking all the input, and Finish drains it.
    while (z.avail_in > 0) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = deflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            error_ = rc;
            return false;
        }
        const qsizetype produced = out.size() - qsizetype(z.avail_out);
        if (produced > 0)
            s_->writer->Write(out.left(produced));
        if (s_->writer->LastError() != 0) {
            error_ = -1;
            return false;
        }
    }
    return true;
}

bool ZStream::Finish()
{
    if (!s_->write || error_ != 0)
        return false;
    if (s_->finished)
        return true;
    z_stream& z = s_->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    QByteArray out(kInputChunk, Qt::Uninitialized);
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = deflate(&z, Z_FINISH);
        const qsizetype produced = out.size() - qsizetype(z.avail_out);
        if (produced > 0)
            s_->writer->Write(out.left(produced));
        if (s_->writer->LastError() != 0) {
            error_ = -1;
            return false;
        }
        // Z_FINISH is repeated with fresh 64 KiB output space until zlib reports the stream end,
        // because one call may not fit all the remaining output.
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            error_ = rc;
            return false;
        }
    }
    s_->finished = true;
    return true;
}

} // namespace qv
