/*
 * Writes a FolderItem's file through an unbuffered read-write BinaryStream. `written` counts every
 * byte written or skipped since Open. Flush and Close compare the file's length with that count,
 * and Close cuts the file back to it, so space set aside by PreAllocate does not stay at the end.
 */
#include "zip/FileWriter.h"

#include "framework/Exceptions.h"

#include <limits>

namespace qv
{

FileWriter::FileWriter(const FolderItem& file)
    : f(file)
{
}

FileWriter::~FileWriter() { FileWriter::Close(); }

bool FileWriter::Open()
{
    if (bs)
        return true;
    if (f.IsNil())
        throw NilObjectException(QString());
    bs = f.Exists() ? BinaryStream::Open(f.NativePath(), true, true) : BinaryStream::Create(f.NativePath(), true);
    if (bs)
        bs->SetLength(0);
    written = 0;
    mPreAllocated = 0;
    // An existing file is opened and cut to zero. If the cut fails, its old length stays above 0
    // and Open reports failure.
    error = !bs || bs->Length() > 0;
    return !error;
}

bool FileWriter::Write(const QByteArray& data)
{
    if (!bs)
        throw RuntimeException(QString());
    if (!bs->Write(data)) {
        error = true;
        // Keep the position in step with what we meant to write, so a later
        // length check still finds the difference.
        bs->SetPosition(qint64(written + quint64(data.size())));
    }
    written += quint64(data.size());
    return !error;
}

bool FileWriter::Skip(quint64 count)
{
    if (!bs)
        throw RuntimeException(QString());
    // A skip past the current end first grows the file with zeros. With written 100 and length
    // 120, Skip(50) makes written 150 and the length 150.
    written += count;
    if (quint64(bs->Length()) < written && !bs->SetLength(qint64(written)))
        error = true;
    if (!bs->SetPosition(qint64(written)))
        error = true;
    return !error;
}

void FileWriter::PreAllocate(quint64 count)
{
    if (!bs || count > quint64(std::numeric_limits<qint64>::max()))
        throw RuntimeException(QString());
    mPreAllocated = qint64(count);
    if (quint64(bs->Length()) < count && !bs->SetLength(qint64(count)))
        error = true;
}

bool FileWriter::Flush()
{
    if (!bs)
        throw RuntimeException(QString());
    if (!bs->Flush())
        error = true;
    if (quint64(bs->Length()) != written)
        error = true;
    return !error;
}

bool FileWriter::Close()
{
    if (!bs)
        return true;
    if (!bs->Flush())
        error = true;
    const qint64 length = bs->Length();
    // A length that differs from written is not an error only when it equals the PreAllocate size,
    // as when fewer bytes arrive than announced. The file is cut to written either way.
    if (quint64(length) != written) {
        if (length != mPreAllocated)
            error = true;
        if (!bs->SetLength(qint64(written)))
            error = true;
    }
    bs->Close();
    if (bs->HadError())
        error = true;
    bs.reset();
    return !error;
}

void FileWriter::GetErrorDescription(int& code, QString& text)
{
    code = error ? -1 : 0;
    text = error ? QStringLiteral("open or write error") : QString();
}

} // namespace qv
