#pragma once

#include <QByteArray>
#include <QString>

namespace qv
{

// A byte sink written from front to back: what the ZIP library extracts is
// written through one. Call Open, PreAllocate once, Write and Skip any number
// of times, then Close, whose result says whether every byte arrived.
class SeqDataOutputStream
{
public:
    virtual ~SeqDataOutputStream() = default;
    virtual void ClearError() = 0;
    // Finishes the sink so that it holds exactly the bytes written and
    // skipped since Open; true when no error is recorded.
    virtual bool Close() = 0;
    virtual bool Flush() = 0;
    virtual void GetErrorDescription(int& code, QString& text) = 0;
    virtual bool Open() = 0;
    // Advances the write position without writing (the gap reads as zeros).
    virtual bool Skip(quint64 count) = 0;
    virtual bool Write(const QByteArray& data) = 0;
    // Announces the expected final size; the final size is still what Close
    // finds written.
    virtual void PreAllocate(quint64 count) = 0;
};

} // namespace qv
