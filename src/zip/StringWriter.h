#pragma once

#include "zip/SeqDataOutputStream.h"

#include <QByteArray>

namespace qv
{

// Collects what is written in one growing buffer. Open starts over at offset
// 0; Close trims the buffer to the bytes written and skipped. It records no
// error. Write and Skip raise RuntimeException while not open.
//
// `limit` caps the buffer: a write or skip that would pass it fails (returns
// false) and is recorded, so hostile data cannot make it grow without bound.
class StringWriter : public SeqDataOutputStream
{
public:
    explicit StringWriter(qint64 limit = kDefaultLimit);
    ~StringWriter() override;

    void ClearError() override { overflow_ = false; }
    bool Close() override;
    bool Flush() override { return true; }
    void GetErrorDescription(int& code, QString& text) override;
    bool Open() override;
    bool Skip(quint64 count) override;
    bool Write(const QByteArray& data) override;
    void PreAllocate(quint64 count) override;

    // The buffer: after Close exactly the bytes written and skipped.
    const QByteArray& WrittenData() const { return mBuffer; }
    // The buffer's current capacity (its size before Close trims it).
    qint64 Capacity() const { return mBuffer.size(); }

    static constexpr qint64 kDefaultLimit = 0x7FFFFFFF - 64;
    static constexpr qint64 kMaxReserve = qint64(64) << 20;

private:
    bool allocSpace(qint64 needed);

    QByteArray mBuffer;
    quint64 mWritten = 0;
    bool mOpened = false;
    bool overflow_ = false;
    qint64 limit_;
};

} // namespace qv
