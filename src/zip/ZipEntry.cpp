/*
 * Reads and edits the fields of an entry's 46-byte central-directory block at fixed little-endian
 * offsets, converts DOS date and time in both directions, and reads the local header's extra field
 * straight from the archive stream. Setting the comment or the central extra field marks the
 * archive data dirty, while the attribute and flag setters change only the header. The local
 * extra-field read saves the stream position and restores it on both its success and its
 * signature-failure path.
 */
#include "zip/ZipEntry.h"

#include "framework/Exceptions.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipExtraField.h"

#include <ctime>

namespace qv
{

using namespace ZipBytes;
namespace Hdr = ZipConfig::Hdr;

QString ZipEntry::Name() const
{
    // Empty for an empty name or one made only of "." components, such as "./".
    if (path.isEmpty())
        throw OutOfBoundsException(QString());
    return path.last();
}

bool ZipEntry::SameRawPath(const QString& rawPath) const
{
    // Both sides are decoded from the archive encoding, so rawPath is compared in the form it
    // would have once stored rather than as typed.
    return d->decodeFromZip(d->encodeForZip(rawPath)).toCaseFolded() == d->decodeFromZip(zipEncName).toCaseFolded();
}

void ZipEntry::SetComment(const QString& comment)
{
    sysEncComment = comment;
    // Comment() returns the text form, and z_origEncodedComment() yields the encoded form.
    zipEncComment = d->encodeForZip(comment);
    d->dirty = true;
}

quint32 ZipEntry::CompressedSize() const { return U32(header, Hdr::CompressedSize); }
quint32 ZipEntry::Size() const { return U32(header, Hdr::UncompressedSize); }
int ZipEntry::CompressionMethod() const { return U16(header, Hdr::Method); }
quint32 ZipEntry::Crc() const { return U32(header, Hdr::Crc32); }
// Bit 0 of the general-purpose flags.
bool ZipEntry::IsEncrypted() const { return U16(header, Hdr::Flags) & 1; }

bool ZipEntry::CanExtract() const
{
    const int method = CompressionMethod();
    // Methods 0 and 8 are ZIP's stored and deflated methods; z_unzip refuses every other method.
    return (method == 0 || method == 8) && !IsEncrypted() && !IsDirectory();
}

bool ZipEntry::IsTextFile() const { return U16(header, Hdr::InternalAttributes) & 1; }

void ZipEntry::SetTextFileFlag(bool text)
{
    quint16 v = U16(header, Hdr::InternalAttributes);
    v = text ? (v | 1) : (v & ~1);
    SetU16(header, Hdr::InternalAttributes, v);
}

qint32 ZipEntry::ExternalFileAttributes() const { return qint32(U32(header, Hdr::ExternalAttributes)); }

void ZipEntry::SetExternalFileAttributes(qint32 value) { SetU32(header, Hdr::ExternalAttributes, quint32(value)); }

int ZipEntry::OSMadeBy() const { return quint8(header[Hdr::HostSystem]); }

void ZipEntry::SetOSMadeBy(int value) { header[Hdr::HostSystem] = char(value & 0xFF); }

std::optional<Date> ZipEntry::Time() const
{
    const quint16 t = U16(header, Hdr::ModTime);
    const quint16 dt = U16(header, Hdr::ModDate);
    if (t == 0 && dt == 0)
        return std::nullopt;
    // For dt = 0x5A21: year 45 + 1980 = 2025, month 1, day 1. Seconds are stored halved, so a
    // value of 31 gives 62 and carries into the next minute.
    const int year = ((dt & 0xFE00) >> 9) + 1980;
    const int month = (dt & 0x1E0) >> 5;
    const int day = dt & 31;
    const int hour = (t & 0xF800) >> 11;
    const int minute = (t & 0x7E0) >> 5;
    const int second = (t & 31) * 2;
    // Fields out of range carry over into the next larger unit.
    QDateTime when(QDate(year, 1, 1), QTime(0, 0));
    when = when.addMonths(month - 1).addDays(day - 1).addSecs(qint64(hour) * 3600 + minute * 60 + second);
    return Date::FromDateTime(when);
}

int ZipEntry::UTCOffsetInMinutes()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // tm_gmtoff is the POSIX offset in seconds east of UTC at the current moment, so an offset of
    // 3600 seconds gives 60.
    return int(local.tm_gmtoff / 60);
}

void ZipEntry::DateToDos(const Date& date, quint16& dosTime, quint16& dosDate)
{
    int year = date.Year();
    // Dates before 1980 cannot be stored and become midnight on 1980-01-01 (month 1, day 1).
    if (year < 1980) {
        dosTime = 0;
        dosDate = (1 << 5) | 1;
        return;
    }
    // Seven year bits hold 0 to 127, so 2107 is the last year; a later date keeps its own month,
    // day and time.
    year = std::min(year, 2107);
    dosDate = quint16(((year - 1980) << 9) | (date.Month() << 5) | date.Day());
    // Seconds are stored halved, so 59 is written as 29 and reads back as 58.
    dosTime = quint16((date.Hour() << 11) | (date.Minute() << 5) | (date.Second() / 2));
}

std::shared_ptr<ZipExtraField> ZipEntry::ExtraFieldInCentralDir() const
{
    // The constructor and SetExtraFieldInCentralDir both lock the field they store; any other
    // field makes this throw.
    if (!extra->IsLocked())
        throw RuntimeException(QString());
    return extra;
}

void ZipEntry::SetExtraFieldInCentralDir(std::shared_ptr<ZipExtraField> field)
{
    // Null becomes an empty field, so ExtraFieldInCentralDir never returns null.
    if (!field)
        field = std::make_shared<ZipExtraField>(d, QByteArray());
    field->Lock();
    extra = field;
    // The header's length field has 16 bits, so a larger field is recorded as 0xFFFF.
    SetU16(header, Hdr::ExtraLength, quint16(std::min<qsizetype>(extra->AsData().size(), 0xFFFF)));
    if (extra->AsData().size() > 0xFFFF)
        SetU16(header, Hdr::ExtraLength, 0xFFFF); // the directory writer refuses the mismatch
    d->dirty = true;
}

std::shared_ptr<ZipExtraField> ZipEntry::ExtraField()
{
    const auto& stream = d->zipStream;
    // Nothing is read unless the archive stream is open.
    if (!stream || !stream->IsOpen()) {
        errmsg = QStringLiteral("Archive is closed");
        return nullptr;
    }
    const qint64 saved = stream->Position();
    // The directory's offset of this entry's local header.
    const qint64 offset = U32(header, Hdr::LocalHeaderOffset);
    stream->ClearReadShort();
    stream->SetPosition(offset);
    const QByteArray local = stream->Read(ZipConfig::kShortHeaderSize);
    if (local.size() < ZipConfig::kShortHeaderSize || U32(local, 0) != ZipConfig::kLocalHeaderSignature) {
        stream->SetPosition(saved);
        errmsg = QStringLiteral("Invalid Local File Header signature (archive appears to be severely corrupted)");
        return nullptr;
    }
    // Offsets 26 and 28 of the local header hold the name and extra-field lengths; the extra field
    // follows the name.
    const quint16 nameLength = U16(local, 26);
    const quint16 extraLength = U16(local, 28);
    stream->SetPosition(offset + ZipConfig::kShortHeaderSize + nameLength);
    auto field = std::make_shared<ZipExtraField>(d, stream->Read(extraLength));
    field->Lock();
    // Restoring the position leaves the stream where the caller had it.
    stream->SetPosition(saved);
    return field;
}

} // namespace qv
