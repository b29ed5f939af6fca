/*
 * Gives a FolderItem's file to the reader as a read-only BinaryStream. Open makes the stream once,
 * and Read and Skip move through it. Close drops the stream, and a later Open can make a fresh
 * one.
 */
#include "zip/FileReader.h"

#include "framework/Exceptions.h"

namespace qv
{

FileReader::FileReader(const FolderItem& file)
    : f(file)
{
}

FileReader::~FileReader() { FileReader::Close(); }

bool FileReader::Open()
{
    if (bs)
        return true;
    if (f.IsNil())
        throw NilObjectException(QString());
    bs = BinaryStream::Open(f.NativePath(), false);
    // A failed open leaves bs null, so Read and Skip raise until a later Open succeeds.
    error = !bs;
    return !error;
}

QByteArray FileReader::Read(int count)
{
    if (!bs)
        throw RuntimeException(QString());
    return bs->Read(count);
}

bool FileReader::Skip(quint64 count)
{
    if (!bs)
        throw RuntimeException(QString());
    const qint64 pos = bs->Position();
    // Skip will not pass the end and does not move when it refuses. At position 90 of 100,
    // Skip(10) lands on the end and Skip(11) returns false.
    if (count > quint64(bs->Length() - pos))
        return false;
    const qint64 target = pos + qint64(count);
    if (!bs->SetPosition(target) || bs->Position() != target)
        error = true;
    return !error;
}

bool FileReader::AtEOF() { return !bs || bs->EndOfFile(); }

void FileReader::GetErrorDescription(int& code, QString& text)
{
    code = error ? -1 : 0;
    text = error ? QStringLiteral("open or read error") : QString();
}

void FileReader::Close()
{
    if (bs) {
        bs->Close();
        bs.reset();
    }
}

} // namespace qv
