#pragma once

#include "framework/Date.h"
#include "framework/FolderItem.h"
#include "zip/ZipEntryBase.h"

#include <optional>

namespace qv
{

// One entry of an open archive, as callers see it: name, path, sizes,
// method, time, attributes, comments and extra fields, and the setters a
// caller may use. Entries are made by ZipArchive only and numbered from 1.
// Failures that the archive's data can cause return null/false and leave a
// text in ErrorMessage().
class ZipEntry : public ZipEntryBase
{
public:
    using ZipEntryBase::ZipEntryBase;

    // The last path component; OutOfBoundsException when the name has none.
    QString Name() const;
    void GetPath(QStringList& parts) const { parts = path; }
    QStringList Path() const { return path; }
    // The full name as stored, as text.
    QString RawPath() const { return sysEncName; }
    // The path in the archive encoding equals the stored name, letter case ignored.
    bool SameRawPath(const QString& rawPath) const;
    bool IsDirectory() const { return isFolder; }

    QString Comment() const { return sysEncComment; }
    void SetComment(const QString& comment);

    quint32 CompressedSize() const;
    quint32 Size() const;
    int CompressionMethod() const;
    quint32 Crc() const;
    // Stored or deflated, not encrypted, not a folder.
    bool CanExtract() const;
    bool IsEncrypted() const;
    bool IsTextFile() const;
    void SetTextFileFlag(bool text);
    qint32 ExternalFileAttributes() const;
    void SetExternalFileAttributes(qint32 value);
    int OSMadeBy() const;
    void SetOSMadeBy(int value);
    // The DOS date and time as a local date; nullopt when both are 0.
    // Out-of-range fields carry over (month 13 is January of the next year).
    std::optional<Date> Time() const;
    // The local time zone's current offset from UTC, east positive.
    static int UTCOffsetInMinutes();

    // The central directory extra field: never null (an entry without one
    // holds an empty field).
    std::shared_ptr<ZipExtraField> ExtraFieldInCentralDir() const;
    void SetExtraFieldInCentralDir(std::shared_ptr<ZipExtraField> field);
    // The extra field of the entry's local header, read from the archive;
    // null with ErrorMessage() set when the archive is closed or the local
    // header is not where the directory says.
    std::shared_ptr<ZipExtraField> ExtraField();

    void EnableFileLocking(bool on) { lockFiles = on; }
    void EnableMacBinary1Detection(bool on) { supportMB1 = on; }
    QString ErrorMessage() const { return errmsg; }

    // ---- extraction ----
    // Unix mode from the external attributes (high 16 bits), and whether the
    // entry is a symbolic link (mode type 0xA000).
    quint16 UnixMode() const { return quint16(quint32(ExternalFileAttributes()) >> 16); }
    bool IsSymlink() const { return (UnixMode() & 0xF000) == 0xA000; }

    // The data in memory; a null array on failure.
    QByteArray Extract(bool decodeMacBinary);
    // Into streams (null streams discard); macHeader receives the 128-byte
    // Macintosh header when decodeMacBinary finds one.
    bool Extract(
        bool decodeMacBinary, SeqDataOutputStream* dataOut, SeqDataOutputStream* rsrcOut, QByteArray& macHeader);
    bool Extract(const FolderItem& item) { return Extract(item, true, true, false, false); }
    // Into the file system: a file (data, fork, dates, type and creator,
    // mode & 0777), a folder, or a symbolic link whose target stays inside
    // the extraction root (MakeDestination's folder, else the link's own
    // folder). A file or link is written beside the item and renamed over it
    // on success, so a failed extraction leaves what was there untouched.
    // keepDamaged keeps a damaged file (not an aborted one); markExecutable
    // makes a file without stored permissions executable unless it is text.
    bool Extract(const FolderItem& item, bool decodeMacBinary, bool markExecutable, bool keepDamaged,
        bool ignoreDamagedMetadata);
    // Reads the entry through: sizes and CRC-32 must match.
    bool Verify();
    // The entry's Macintosh header alone; false when it has none.
    bool GetMacBinaryHeader(QByteArray& macHeader);
    // The item for the entry's path below destFolder; the folders above it
    // are created. Nil, with ErrorMessage() set, for a path that would leave
    // destFolder: a ".." component, an absolute path, a NUL, or a folder on
    // the way that is a symbolic link or a file. Links are never followed.
    FolderItem MakeDestination(const FolderItem& destFolder, bool followAliases);
    FolderItem MakeDestinationChild(const FolderItem& parent, const QString& name, bool followAliases);
    // The folder a link extracted by Extract must point inside (set by
    // MakeDestination; the link's own folder when never set).
    void SetExtractionRoot(const FolderItem& root) { extractionRoot = root; }
    // Dates, Macintosh name, type and creator from a 128-byte header.
    void ApplyMacBinaryInformation(FolderItem& item, const QByteArray& macHeader);

    // The DOS date and time of a local date (1980-01-01 for earlier dates).
    static void DateToDos(const Date& date, quint16& dosTime, quint16& dosDate);

private:
    bool extractToItem(const FolderItem& item, bool decodeMacBinary, bool markExecutable, bool keepDamaged,
        bool ignoreDamagedMetadata);
    void applyMetadata(FolderItem& item, const QByteArray& macHeader, bool markExecutable);
    FolderItem extractionRoot;
};

} // namespace qv
