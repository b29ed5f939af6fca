#pragma once

#include "framework/FolderItem.h"
#include "zip/ZipArchiveBase.h"

#include <QStringList>
#include <memory>

namespace qv
{

class BinaryStream;
class ZipEntry;
class ZipProgressNotifier;

// A ZIP archive (format up to 2.0: stored and deflated entries, no ZIP64,
// no encryption, no multi-segment archives), opened on a file or on any
// BinaryStream. Entries are numbered from 1.
//
// Failures that the archive's bytes can cause are not raised: the member
// returns false, null or 0 and ErrorMessage() holds an English text. Misuse
// raises: RuntimeException (listing a closed archive), OutOfBoundsException
// (an index out of range), NilObjectException (ArchiveSize of an archive
// opened on a stream).
//
// An archive whose central directory is damaged is opened read-only; with
// scanLocalHeaders the entries are recovered by walking the local headers.
// An archive opened writable has its directory written again at Close.
class ZipArchive : public ZipArchiveBase
{
public:
    ZipArchive();
    ~ZipArchive() override;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Encodings of stored names and comments.
    static QString EncodedAsUnicode() { return QStringLiteral("UTF-8"); }
    static QString EncodedAsDOSLatinUS() { return QStringLiteral("CP437"); }
    static QString EncodedAsWinLatin1() { return QStringLiteral("windows-1252"); }
    static QString EncodedAsMacDefault() { return QStringLiteral("macintosh"); }
    static double Version() { return 3.0202; }

    // Opens the archive in the stream. An empty stream is a new archive.
    bool Open(std::shared_ptr<BinaryStream> stream, bool writable, const QString& encoding, bool scanLocalHeaders,
        bool mergeAppleDouble);
    // Opens the archive file; with writable, a missing file is created.
    bool Open(
        const FolderItem& file, bool writable, const QString& encoding, bool scanLocalHeaders, bool mergeAppleDouble);
    bool Open(const FolderItem& file, bool writable);
    // Writes the directory when needed and closes; false when writing failed.
    bool Close();

    int EntryCount() const;
    std::shared_ptr<ZipEntry> Entry(int index) const;
    int EntryIdxByRawPath(const QString& rawPath, int start = 1) const;
    int IndexOfEntry(const ZipEntry* entry) const;
    QStringList AllEntriesAsRawPaths() const;

    static QString CleanName(const QString& name);
    static bool IsValidName(const QString& name);
    static QString RawPath(const QStringList& names);
    // The raw path of item below base; empty when it does not lie below it.
    static QString RawPath(const FolderItem& base, const FolderItem& item);

    QByteArray Comment() const { return comment_; }
    QString ErrorMessage() const { return errmsg; }
    bool IsOpen() const;
    bool IsWritable() const;
    bool IsCorrupted() const { return centralDirCorrupted; }
    bool UsesAppleDittoFormat() const;
    qint64 ArchiveSize() const;
    int DefaultOSMadeBy() const;
    void SetDefaultOSMadeBy(int value);
    ZipProgressNotifier* ProgressMonitor() const;
    void SetProgressMonitor(ZipProgressNotifier* monitor);
    bool AddMacSpecifica() const { return mAddMacSpecifica; }
    void SetAddMacSpecifica(bool on) { mAddMacSpecifica = on; }

    // The shared state (for the library's own classes and tests).
    std::shared_ptr<ZipArchiveData> Data() const { return d; }

private:
    void requireEntries() const;
    // Reads the directory of d->zipStream; on failure closes and drops it.
    bool readDirectoryOrClose(bool scanLocalHeaders, bool mergeAppleDouble);
};

} // namespace qv
