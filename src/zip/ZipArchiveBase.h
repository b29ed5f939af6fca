#pragma once

#include "framework/Date.h"
#include "zip/ZipConfig.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qv
{

class BinaryStream;

class FolderItem;
class NixFolderItem;
class SeqDataInputStream;
class ZipArchiveData;
class ZipEntry;
class ZipExtraField;

// The internals of ZipArchive: the archive's flags, the position of its
// central directory, its last error text, and the operations that read and
// write the directory. See ZipArchive for the public side.
class ZipArchiveBase
{
public:
    virtual ~ZipArchiveBase();

protected:
    ZipArchiveBase();

    // Creates the shared state.
    void z_setup();
    // Reads the entry list of d->zipStream: the central directory, or with
    // recover the local headers from the start (the recovery scan). The
    // outcome is in entriesRead, errmsg, centralDirCorrupted, comment_,
    // startOfDirInArchive and the entry list.
    void z_readDirectory(bool recover, bool mergeDitto, bool& aborted);
    static ZipConfig::LongFileHeader z_convertShortToLongHeader(const ZipConfig::ShortFileHeader& h);
    // Writes the central directory and end record when dirty; true when
    // nothing was pending or everything was written.
    bool z_writeDirectory();
    void z_noWriteMsg();
    // A raw path as the archive stores it: "" becomes "/", one leading "/"
    // goes, and the text is encoded in the archive encoding.
    QByteArray z_pathToEncName(const QString& rawPath) const;
    quint64 z_zipStreamPos() const;
    // False when an entry starting at start, with this local header, data
    // (0 when its size is not known yet) and central record, would take the
    // archive past the 4 GiB offsets of ZIP 2.0; checked before writing.
    bool fitsZipLimit(qint64 start, qint64 headerLength, qint64 dataLength, qint64 recordLength) const;

    // Writes one entry where the directory starts: local header and data
    // (stored, or deflated with compress), MacBinary-wrapped when macHeader
    // is given. The new entry's index, 0 when aborted, or -50 (empty name),
    // -38 (a source stream did not open), -2 (read, write or other failure).
    int z_zip(SeqDataInputStream* dataStream, qint64 dataLength, SeqDataInputStream* rsrcStream, qint64 rsrcLength,
        const QByteArray& macHeader, const QString& name, const std::optional<Date>& date,
        std::shared_ptr<ZipExtraField> extra, bool compress);
    static QByteArray z_cloneMB(const QByteArray& block) { return block.isEmpty() ? QByteArray() : QByteArray(block); }
    // Adds one file, link or folder (or, with sizeOnly, gives its size).
    qint64 z_addItem(
        const NixFolderItem& item, const QString& rawPath, int macBinaryMode, bool sizeOnly, bool compress);
    // Adds a folder's contents below pathPrefix, depth first (or measures them).
    qint64 z_addFolderContents(const FolderItem& folder, const QString& pathPrefix, int aliasHandling,
        int macBinaryMode, bool includeInvisibles, bool sizeOnly, bool compress);
    void z_getAffectedFolderContents(const FolderItem& folder, int aliasHandling, bool includeInvisibles,
        std::vector<NixFolderItem>& files, std::vector<NixFolderItem>& folders);
    // Records a failure and asks the monitor whether to stop (true: stop).
    bool z_abort(const FolderItem& item, int code, const QString& message, bool canContinue);
    // Moves count bytes inside the archive stream (source after destination).
    void z_copy(qint64 from, qint64 to, qint64 count);
    // The 128-byte MacBinary III header of a file.
    static QByteArray z_makeMBHdr(quint64 dataLength, qint32 rsrcLength, const QString& name, const QByteArray& type,
        const QByteArray& creator, const std::optional<Date>& created, const std::optional<Date>& modified,
        const FolderItem* item);
    static qint32 z_dblToLong(double value);
    // The folder holding the archive file (NilObjectException without one).
    FolderItem GetZippedFileDestion() const;

    // A file archive is changed in a working copy beside it, renamed over
    // it at the commit, so a failed commit leaves the old archive as it was.
    bool ensureWorkingCopy();
    bool commitWorkingCopy();
    void dropWorkingCopy();
    QString workingCopyPath;

    bool centralDirCorrupted = false;
    QByteArray comment_;
    std::shared_ptr<ZipArchiveData> d;
    bool entriesRead = false;
    QString errmsg;
    bool justCreated = false;
    bool mAddMacSpecifica = true;
    qint64 markDirStart = 0;
    bool marked = false;
    int markEntries = 0;
    qint64 startOfDirInArchive = 0;
    bool writeMode = false;
    bool writeSequentially = false;

private:
    void readCentralDirectory(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index);
    void recoveryScan(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index, bool& aborted);
    bool z_findEndOfData(BinaryStream& stream, QByteArray& header, bool& aborted);
    bool z_findPreviousEntry(qint64 size, qint64 descriptorPos, QByteArray*& header);
    void reportScan(qint64 total, qint64 done, bool& aborted);
    std::shared_ptr<ZipEntry> makeEntry(
        const QByteArray& header, const QByteArray& name, const QByteArray& extra, const QByteArray& comment);
};

} // namespace qv
