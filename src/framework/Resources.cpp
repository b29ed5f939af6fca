/*
 * Finds the program's data directory and resolves paths inside it. The environment override comes
 * first, then a share/quillvane folder beside the executable's parent folder, then the built-in
 * default. ResourcePath accepts only relative paths that stay under that directory and name
 * something that exists.
 */
#include "framework/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef QV_DATA_DIR
#define QV_DATA_DIR "/usr/local/share/quillvane"
#endif

namespace qv
{

QString DataDirectoryFor(const QString& executableFolder)
{
    if (!executableFolder.isEmpty()) {
        const QString beside = QDir::cleanPath(executableFolder + QStringLiteral("/../share/quillvane"));
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(QV_DATA_DIR);
}

QString DataDirectory()
{
    const QString over = qEnvironmentVariable("QV_DATA_DIR_OVERRIDE");
    if (!over.isEmpty())
        return QDir::cleanPath(over);
    // Without an application object the executable's folder is unknown, so the default directory
    // is used.
    return DataDirectoryFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString ResourcePath(const QString& relativePath)
{
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return QString();
    const QString root = QDir::cleanPath(DataDirectory());
    const QString full = QDir::cleanPath(root + u'/' + relativePath);
    // After cleanPath, a path such as "../x" points outside the root and gives an empty result.
    if (!full.startsWith(root + u'/'))
        return QString();
    return QFileInfo::exists(full) ? full : QString();
}

} // namespace qv
