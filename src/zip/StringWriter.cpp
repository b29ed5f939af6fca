#include "zip/StringWriter.h"

#include "framework/Exceptions.h"

#include <cstring>

namespace qv
{

StringWriter::StringWriter(qint64 limit)
    : limit_(std::min(limit, kDefaultLimit))
{
}

StringWriter::~StringWriter() { StringWriter::Close(); }

bool StringWriter::Open()
{
    mWritten = 0;
    mOpened = true;
    overflow_ = false;
    return true;
}

bool StringWriter::allocSpace(qint64 needed)
{
    if (needed > limit_) {
        overflow_ = true;
        return false;
    }
    const qint64 size = mBuffer.size();
    if (size >= needed)
        return true;
    // Grow by half (at least 65,636 bytes) so appends stay amortised linear.
    const qint64 growth = std::max<qint64>(size / 2, 65636);
    mBuffer.resize(qsizetype(std::min(std::max(size + growth, needed), limit_)), '\0');
    return true;
}

bool StringWriter::Write(const QByteArray& data)
{
    if (!mOpened)
        throw RuntimeException(QString());
    const qint64 n = data.size();
    if (!allocSpace(qint64(mWritten) + n))
        return false;
    if (n > 0)
        std::memcpy(mBuffer.data() + mWritten, data.constData(), size_t(n));
    mWritten += quint64(n);
    return true;
}

bool StringWriter::Skip(quint64 count)
{
    if (!mOpened)
        throw RuntimeException(QString());
    if (count > quint64(limit_) || !allocSpace(qint64(mWritten + count))) {
        overflow_ = true;
        return false;
    }
    mWritten += count;
    return true;
}

void StringWriter::PreAllocate(quint64 count)
{
    // Space is reserved for what a caller announces only up to a point: an
    // announced size is a claim, and the buffer still grows as data arrives.
    count = std::min<quint64>(count, quint64(std::min(limit_, kMaxReserve)));
    if (quint64(mBuffer.size()) < count)
        mBuffer.resize(qsizetype(count), '\0');
}

bool StringWriter::Close()
{
    if (mOpened) {
        if (quint64(mBuffer.size()) != mWritten)
            mBuffer.resize(qsizetype(mWritten));
        mOpened = false;
    }
    return !overflow_;
}

void StringWriter::GetErrorDescription(int& code, QString& text)
{
    code = overflow_ ? -1 : 0;
    text = overflow_ ? QStringLiteral("data exceeds the memory limit") : QString();
}

} // namespace qv
