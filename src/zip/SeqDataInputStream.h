#pragma once

#include <QByteArray>
#include <QString>

namespace qv
{

// A byte source read from front to back: what the ZIP library stores is
// read through one. Operations that need an open stream raise
// RuntimeException on a closed one (which ones depends on the implementation).
class SeqDataInputStream
{
public:
    virtual ~SeqDataInputStream() = default;
    // Forgets the recorded error.
    virtual void ClearError() = 0;
    // Releases the source; nothing when not open.
    virtual void Close() = 0;
    // True when no more bytes can be read (also when not open).
    virtual bool AtEOF() = 0;
    // The recorded error: code 0 and an empty text when there is none.
    virtual void GetErrorDescription(int& code, QString& text) = 0;
    virtual bool HadError() = 0;
    // Makes the stream ready at its first byte; true on success (also when
    // already open, which changes nothing).
    virtual bool Open() = 0;
    // The next bytes, at most count, fewer only at the end; empty at the end.
    virtual QByteArray Read(int count) = 0;
    // Moves forward; reaching the end exactly succeeds, passing it fails.
    virtual bool Skip(quint64 count) = 0;
};

} // namespace qv
