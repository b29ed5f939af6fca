/*
 * Open loads the whole fork from the extended attribute into memory, and Read and Skip are then
 * served from that copy by offset. Errors are kept as errno values. Close frees the copy but keeps
 * the error code.
 */
#include "zip/RsrcForkReader.h"

#include "framework/Exceptions.h"

#include <QFile>
#include <cerrno>
#include <sys/xattr.h>

namespace qv
{

const char* const RsrcForkReader::kAttribute = "user.com.apple.ResourceFork";

namespace
{
QByteArray readFork(const QString& path, int& err)
{
    err = 0;
    const QByteArray p = QFile::encodeName(path);
    // The buffer holds the largest value one attribute can take. A larger value fails with ERANGE,
    // which counts as no fork.
    QByteArray value(65536, '\0');
    const ssize_t n = ::getxattr(p.constData(), RsrcForkReader::kAttribute, value.data(), size_t(value.size()));
    if (n >= 0)
        return value.left(n);
    // A missing attribute, or a file system without attribute support, gives an empty fork with no
    // error. Any other errno is passed back.
    if (errno != ENODATA && errno != ENOTSUP && errno != ERANGE)
        err = errno;
    return {};
}
} // namespace

qint64 RsrcForkReader::ForkLength(const FolderItem& file)
{
    if (file.IsNil())
        return 0;
    int err = 0;
    // The error is ignored here, so a fork that cannot be read reports length 0.
    return readFork(file.NativePath(), err).size();
}

bool RsrcForkReader::Open()
{
    if (opened)
        return true;
    errCode = 0;
    if (f.IsNil() || !f.ExistsNoFollow()) {
        errCode = ENOENT;
        return false;
    }
    int err = 0;
    fork = readFork(f.NativePath(), err);
    if (err != 0) {
        errCode = err;
        return false;
    }
    bytesRead = 0;
    opened = true;
    return true;
}

QByteArray RsrcForkReader::Read(int count)
{
    if (!opened)
        throw RuntimeException(QString());
    if (errCode != 0)
        return {};
    const QByteArray b = fork.mid(bytesRead, std::max(count, 0));
    bytesRead += b.size();
    return b;
}

bool RsrcForkReader::Skip(quint64 count)
{
    if (!opened)
        throw RuntimeException(QString());
    if (errCode != 0)
        return false;
    // A skip past the end stops at the end and fails. With 10 bytes left, Skip(12) leaves nothing
    // to read.
    if (count > quint64(fork.size() - bytesRead)) {
        bytesRead = fork.size();
        return false;
    }
    bytesRead += qint64(count);
    return true;
}

void RsrcForkReader::Close()
{
    opened = false;
    fork.clear();
}

void RsrcForkReader::GetErrorDescription(int& code, QString& text)
{
    code = errCode;
    text = errCode ? QStringLiteral("open or read error (%1)").arg(errCode) : QString();
}

} // namespace qv
