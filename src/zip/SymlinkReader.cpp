/*
 * Open reads the link's target once into memory, and Read and Skip are served from that copy by
 * offset. Close frees it, and Open can read the target again.
 */
#include "zip/SymlinkReader.h"

#include "framework/Exceptions.h"

#include <QFile>
#include <unistd.h>

namespace qv
{

bool SymlinkReader::Open()
{
    if (mOpened)
        return true;
    if (!f.IsNil()) {
        QByteArray buffer(kMaxTarget, '\0');
        // readlink adds no terminator and fills at most kMaxTarget bytes, so n is the length of
        // what was read. It fails when the item is not a link.
        const ssize_t n
            = ::readlink(QFile::encodeName(f.NativePath()).constData(), buffer.data(), size_t(buffer.size()));
        if (n >= 0) {
            mSymlinkData = buffer.left(n);
            mReadOfs = 0;
            mOpened = true;
        }
    }
    error = !mOpened;
    return mOpened;
}

QByteArray SymlinkReader::Read(int count)
{
    if (!mOpened)
        throw RuntimeException(QString());
    const QByteArray b = mSymlinkData.mid(mReadOfs, std::max(count, 0));
    mReadOfs += b.size();
    return b;
}

bool SymlinkReader::Skip(quint64 count)
{
    if (!mOpened)
        throw RuntimeException(QString());
    // Unlike a read, a skip past the end fails without moving.
    if (count > quint64(mSymlinkData.size() - mReadOfs))
        return false;
    mReadOfs += qint64(count);
    return true;
}

void SymlinkReader::Close()
{
    mOpened = false;
    mSymlinkData.clear();
}

void SymlinkReader::GetErrorDescription(int& code, QString& text)
{
    code = error ? -1 : 0;
    text = error ? QStringLiteral("open or read error") : QString();
}

} // namespace qv
