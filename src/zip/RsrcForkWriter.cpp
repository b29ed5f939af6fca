/*
 * Gathers the fork in memory between Open and Close, and stores it as one extended attribute at
 * Close. An empty or oversized fork removes the attribute instead, so a file whose fork is
 * rewritten does not keep its old one.
 */
#include "zip/RsrcForkWriter.h"

#include "framework/Exceptions.h"
#include "zip/RsrcForkReader.h"

#include <QFile>
#include <cerrno>
#include <sys/xattr.h>

namespace qv
{

bool RsrcForkWriter::Open()
{
    if (opened)
        return true;
    errCode = 0;
    // A link is refused with ENOENT, since setxattr and removexattr would follow it to its target.
    if (f.IsNil() || !f.ExistsNoFollow() || f.IsSymlink()) {
        errCode = ENOENT;
        return false;
    }
    fork.clear();
    tooLarge = false;
    opened = true;
    return true;
}

bool RsrcForkWriter::Write(const QByteArray& data)
{
    if (!opened)
        throw RuntimeException(QString());
    if (errCode != 0)
        return false;
    // Once the total would pass kMaxFork, the collected bytes are dropped. Later writes are then
    // ignored but still report success. For example, 60,000 bytes plus a 10,000-byte write exceeds
    // 65,536.
    if (fork.size() + data.size() > kMaxFork) {
        tooLarge = true; // more than an attribute can hold: the fork is dropped
        fork.clear();
    }
    if (!tooLarge)
        fork += data;
    return true;
}

bool RsrcForkWriter::Skip(quint64 count)
{
    if (!opened)
        throw RuntimeException(QString());
    // Capping the zero run at kMaxFork + 1 is enough to trigger the size limit for any larger
    // skip, without allocating its full length.
    return Write(QByteArray(qsizetype(std::min<quint64>(count, kMaxFork + 1)), '\0'));
}

bool RsrcForkWriter::Flush()
{
    if (!opened)
        throw RuntimeException(QString());
    return errCode == 0;
}

bool RsrcForkWriter::Close()
{
    if (!opened)
        return errCode == 0;
    opened = false;
    if (errCode != 0)
        return false;
    const QByteArray p = QFile::encodeName(f.NativePath());
    if (tooLarge || fork.isEmpty()) {
        ::removexattr(p.constData(), RsrcForkReader::kAttribute);
        return true;
    }
    if (::setxattr(p.constData(), RsrcForkReader::kAttribute, fork.constData(), size_t(fork.size()), 0) != 0) {
        // A file system without user attributes (or without room for this
        // one) keeps no fork: it is absent, which is not a failure.
        if (errno != ENOTSUP && errno != E2BIG && errno != ERANGE && errno != ENOSPC)
            errCode = errno;
    }
    fork.clear();
    return errCode == 0;
}

void RsrcForkWriter::GetErrorDescription(int& code, QString& text)
{
    code = errCode;
    text = errCode ? QStringLiteral("open or write error") : QString();
}

} // namespace qv
