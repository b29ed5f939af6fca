/*
 * Uses stat, which follows links, so a link to a regular file counts.
 */
#include "util/RegularFile.h"

#include <QFile>
#include <sys/stat.h>

namespace qv
{

bool IsRegularFile(const FolderItem& item)
{
    if (item.IsNil())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(item.NativePath()).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace qv
