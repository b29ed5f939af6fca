#pragma once

#include "framework/FolderItem.h"

#include <QString>

namespace qv
{

class ZipEntry;

// Receives an archive's reports: failures while adding files, the start of
// each file, and progress. Called on the thread of the operation that
// reports. A receiver may set stop, flag or abort to ask the operation to
// stop; each operation says whether it heeds the request.
class ZipProgressNotifier
{
public:
    virtual ~ZipProgressNotifier() = default;
    virtual void ZipFileError(const FolderItem& file, int code, const QString& message, bool& stop) = 0;
    virtual void ZipFileStarting(const FolderItem& file, bool& flag) = 0;
    // entry is null for work that belongs to no one entry (the recovery scan).
    virtual void ZipProgress(ZipEntry* entry, qint64 total, qint64 done, bool& abort) = 0;
};

} // namespace qv
