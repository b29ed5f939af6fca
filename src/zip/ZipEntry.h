#pragma once

#include "framework/Date.h"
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

    // The DOS date and time of a local date (1980-01-01 for earlier dates).
    static void DateToDos(const Date& date, quint16& dosTime, quint16& dosDate);
};

} // namespace qv
