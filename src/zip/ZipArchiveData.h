#pragma once

#include "framework/FolderItem.h"
#include "framework/TextConverter.h"
#include "zip/BinaryStream.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace qv
{

class ZipEntry;
class ZipFolderItem;
class ZipProgressNotifier;

// The state one archive shares with its entries, their extra fields and its
// folder tree: the stream, the entry list, the name encoding, the progress
// notifier and the dirty flag. Entry indexes are 1-based; element 0 of the
// list never holds an entry.
//
// The entry list is changed only through the member functions below, which
// keep the name index used by lookup() true.
class ZipArchiveData
{
public:
    ZipArchiveData();

    // ---- entry list ----
    int EntryCount() const { return int(entries_1.size()) - 1; }
    // Entry at index 1..EntryCount(); null outside.
    std::shared_ptr<ZipEntry> EntryAt(int index) const;
    const std::vector<std::shared_ptr<ZipEntry>>& Entries() const { return entries_1; }
    void AppendEntry(std::shared_ptr<ZipEntry> entry);
    void RemoveEntryAt(int index);
    void ReplaceEntryAt(int index, std::shared_ptr<ZipEntry> entry);
    // Keeps the first count entries.
    void TruncateEntries(int count);
    // The index of that very entry object, 0 when absent.
    int IndexOf(const ZipEntry* entry) const;

    // The first index at or after first whose entry's stored name equals
    // encodedName, letter case ignored; 0 when none. Indexed: no scan.
    int lookup(const QByteArray& encodedName, int first) const;

    // Pairs AppleDouble companion entries ("._name" beside the file or in
    // "__MACOSX/") with the entries they describe, and takes the companions
    // and the "__MACOSX/" folder entries out of the list. index maps each
    // entry's raw name without one trailing "/" to the entry.
    void mergeDittoEntries(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index);

    // ---- names ----
    // Every "/" and "\" becomes "-": the result can be one path component.
    static QString cleanName(const QString& name);
    // Stored bytes to text in the archive encoding. Bytes that are not valid
    // in it are read as code page 437 (the format's default), which maps
    // each byte to a character of its own, so different names stay
    // different.
    QString decodeFromZip(const QByteArray& bytes) const;
    // A name flagged UTF-8 (general-purpose bit 11); code page 437 when the
    // bytes are not valid UTF-8.
    static QString DecodeUtf8Name(const QByteArray& bytes);
    static QString DecodeCp437(const QByteArray& bytes);
    // Text to the bytes the archive stores, in the archive encoding.
    QByteArray encodeForZip(const QString& text) const;
    // The encoding names: "UTF-8" (also for an empty name), "CP437",
    // "windows-1252", "macintosh" or any name iconv knows.
    void setArchiveEncoding(const QString& encodingName);
    QString ArchiveEncoding() const { return archiveEncoding; }
    static QString findFileNameEncoding() { return QStringLiteral("UTF-8"); }

    // A fake duplicate shares another entry's local header; its central
    // flags carry bit 3, which the local flags lack. localFlags -1 reads
    // them from the stream.
    bool isFakeEntry(const QByteArray& header, int localFlags) const;

    // The position of the last occurrence of pattern in text, 1-based, 0 when none.
    static int lastInStr(const QByteArray& text, const QByteArray& pattern);
    static qint32 shiftLeft16(qint32 v) { return qint32(quint32(quint16(v)) << 16); }
    static qint32 shiftRight16(qint32 v) { return qint32(quint32(v) >> 16); }

    int copyChunkSize = 0;
    int defaultOSMadeBy = 0;
    bool dirty = false;
    bool dittoFormat = false;
    ZipProgressNotifier* monitor = nullptr;
    FolderItem theFile;
    std::shared_ptr<BinaryStream> zipStream;
    std::shared_ptr<ZipFolderItem> tree;

private:
    static QString foldKey(const QString& text) { return text.toCaseFolded(); }
    void invalidateIndex() { indexValid_ = false; }

    std::vector<std::shared_ptr<ZipEntry>> entries_1;
    QString archiveEncoding;
    std::unique_ptr<TextConverter> converter_; // null for UTF-8
    mutable QHash<QString, std::vector<int>> nameIndex_;
    mutable bool indexValid_ = false;
};

} // namespace qv
