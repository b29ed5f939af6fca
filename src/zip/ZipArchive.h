#pragma once

#include "framework/FolderItem.h"
#include "zip/ZipArchiveBase.h"

#include <QStringList>
#include <memory>

namespace qv
{

class BinaryStream;
class SeqDataInputStream;
class ZipEntry;
class ZipExtraField;
class ZipProgressNotifier;
class ZipSeqOutputStream;
class ZipFolderItem;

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
    // mergeAppleDouble pairs AppleDouble companions with their entries
    // (AppleDoubleEntry) in an archive opened for reading only; an archive
    // opened writable lists its companions as entries, so closing it keeps
    // them.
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

    // ---- changing the archive (refused unless it was opened for writing) ----
    // How Finder aliases in folder listings are treated. There are none
    // here: symbolic links are stored as links whatever the value.
    enum MacAliasHandling {
        KeepAliases = 0,
        SkipAliases = 1,
        ResolveFileAliases = 2,
        ResolveFileAliasesKeepFolderAliases = 3
    };

    // A new archive written forward only into stream (which is never sought):
    // entries are stored, not deflated, with general-purpose bit 3 set.
    bool OpenForSequentialWriting(std::shared_ptr<BinaryStream> stream, const QString& encoding);
    bool OpenForSequentialWriting(const ZipSeqOutputStream& stream, const QString& encoding);

    // Adds a file, link or folder under its own name; the new entry's index,
    // or 0 and below on failure (ErrorMessage() says why).
    int AddItemToRoot(const FolderItem& item, int macBinaryMode, bool compress);
    int AddItemWithRawPath(const FolderItem& item, const QString& rawPath, int macBinaryMode);
    // Adds a folder's contents (not the folder itself) below path.
    bool AddFolderContents(const FolderItem& folder, const QString& path, int macBinaryMode, MacAliasHandling aliases,
        bool includeInvisibles);
    qint64 CalcItemSize(const FolderItem& item, int macBinaryMode);
    qint64 CalcFolderSize(
        const FolderItem& folder, int macBinaryMode, MacAliasHandling aliases, bool includeInvisibles);
    // Adds an entry from streams (rsrc needs a MacBinary header).
    int AddItemByStreams(SeqDataInputStream* data, qint64 dataLength, SeqDataInputStream* rsrc, qint64 rsrcLength,
        const QByteArray& macHeader, const QString& name, std::shared_ptr<ZipExtraField> extra,
        const std::optional<Date>& date, bool compress = true);
    // A second entry for the data of an existing one; the new entry count.
    int AddFakeDuplicate(const ZipEntry& entry, const QString& name, const std::optional<Date>& date,
        std::shared_ptr<ZipExtraField> extra);
    bool RemoveEntry(int index);
    std::shared_ptr<ZipEntry> ReplaceEntry(int index, std::shared_ptr<ZipEntry> entry);
    bool SetComment(const QByteArray& comment);
    bool SetComment(const QString& comment);
    // Writes the directory now; the archive stays open. For an archive file
    // the changes go to a copy beside it that replaces it in one rename, so
    // a failed commit leaves the previous archive as it was.
    bool Flush();
    // Records the entry list and data end; Rollback returns to them.
    void Mark();
    bool Rollback();
    // Moves the entries' data together, dropping the gaps left by removed
    // and replaced entries.
    bool Compact();

    QByteArray MakeMacBinaryHeader(const FolderItem& item);
    QByteArray MakeMacBinaryHeader(const FolderItem& item, quint64 dataLength, qint32 rsrcLength, const QString& name);
    QByteArray MakeMacBinaryHeader(quint64 dataLength, qint32 rsrcLength, const QString& name, const QByteArray& type,
        const QByteArray& creator, const std::optional<Date>& created, const std::optional<Date>& modified);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const FolderItem& item, const QString& name);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const FolderItem& item);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(const QByteArray& data);
    std::shared_ptr<ZipExtraField> MakeZipExtraField(
        const QByteArray& type, const QByteArray& creator, const QString& name);
    FolderItem ArchiveFolder() const { return GetZippedFileDestion(); }

    // The archive as a tree of folders and files, built from the entry list
    // when there is none yet or rebuild is asked for (changes made through
    // the archive itself reach an existing tree only then). RuntimeException
    // while no entry list was read.
    std::shared_ptr<ZipFolderItem> Tree(bool rebuild = false);
    // A reference that lapses when the archive object goes (tree items).
    std::weak_ptr<ZipArchive*> WeakSelf() const { return self_; }

    // The shared state (for the library's own classes and tests).
    std::shared_ptr<ZipArchiveData> Data() const { return d; }

private:
    friend class ZipFolderItem;
    std::shared_ptr<ZipArchive*> self_ = std::make_shared<ZipArchive*>(this);
    void requireEntries() const;
    bool requireWriteMode();
    // Reads the directory of d->zipStream; on failure closes and drops it.
    bool readDirectoryOrClose(bool scanLocalHeaders, bool mergeAppleDouble);
};

} // namespace qv
