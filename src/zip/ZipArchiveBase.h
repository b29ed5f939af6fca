#pragma once

#include "zip/ZipConfig.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace qv
{

class BinaryStream;
class ZipArchiveData;
class ZipEntry;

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
