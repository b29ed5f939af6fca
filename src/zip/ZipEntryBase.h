#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv
{

class FolderItem;
class SeqDataOutputStream;
class ZipArchiveData;
class ZipEntry;
class ZipExtraField;

// The record behind one archive entry: its 46-byte header block (central
// directory layout, little-endian), its name and comment as stored and as
// text, the name split into path components, its extra field, its
// AppleDouble companion and its last error text. Made by the archive only.
//
// Path components are kept as stored apart from ":" becoming "-" and "."
// components being dropped: "..", absolute paths and the like stay, and are
// refused where an entry is extracted into the file system.
class ZipEntryBase
{
public:
    // header may be empty (46 zero bytes are used), extra may be null (an
    // empty, locked field is used). d must not be null (NilObjectException).
    ZipEntryBase(std::shared_ptr<ZipArchiveData> d, const QByteArray& header, const QByteArray& zipEncName,
        std::shared_ptr<ZipExtraField> extra, const QByteArray& zipEncComment);
    virtual ~ZipEntryBase();

    // The entry's own header block (not a copy): writes change the entry.
    QByteArray& z_Header() { return header; }
    const QByteArray& z_Header() const { return header; }
    const QByteArray& z_origEncodedName() const { return zipEncName; }
    const QByteArray& z_origEncodedComment() const { return zipEncComment; }
    void z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion);
    std::shared_ptr<ZipEntry> AppleDoubleEntry() const { return appleDoubleEntry; }
    bool IsAppleDoubleCompanion() const { return thisIsTheAppleDoubleEntry; }

    // The name marks an AppleDouble companion ("._name", or below "__MACOSX").
    bool z_hasDittoName = false;

    // The 10-byte gzip member header put ahead of raw deflate data.
    static const QByteArray& zlib_prefix();

    // The XMODEM CRC-16 of the first length bytes (MacBinary II headers).
    static quint16 z_CRC(const QByteArray& data, int length);
    // The MacBinary level of a 128-byte header: 0 none, 1 MacBinary I (only
    // with EnableMacBinary1Detection), 2 II, 3 III, 4 a newer III.
    int z_MBHdrLevel(const QByteArray& header) const;

protected:
    // Turns the first bytes of the entry's data into a 128-byte MacBinary-form
    // header and the offset of the resource fork: from an AppleDouble file
    // (isAppleDouble) or a MacBinary header. False, with errmsg set, for a
    // damaged AppleDouble file.
    bool z_unzipMBHdr(bool isAppleDouble, const QByteArray& leadData, QByteArray& macHeader, qint64& rsrcOffset);
    // Renames an extracted item to its Macintosh name when the name on disk
    // is the cleaned form of it.
    void z_adjustMacFilename(const QByteArray& macName, int nameScript, FolderItem& item);
    void adjustMacName(const QString& name, FolderItem& item);
    // Extracts the entry's data into dataOut (data fork) and rsrcOut (resource
    // fork; Macintosh data split off when decodeMacBinary), checking sizes and
    // CRC-32; see ZipEntry for the public forms. Null streams discard.
    bool z_unzip(SeqDataOutputStream* dataOut, SeqDataOutputStream* rsrcOut, bool decodeMacBinary, bool metadataOnly,
        QByteArray& macHeader, bool ignoreDamagedMetadata, bool& aborted);

    void z_checkRawPath();
    // Sets errmsg from a status of the deflate engine.
    void z_setError(int code);
    static double z_ulongToDouble(qint32 value) { return value < 0 ? 4294967296.0 + value : double(value); }

    std::shared_ptr<ZipEntry> appleDoubleEntry;
    std::shared_ptr<ZipArchiveData> d;
    QString errmsg;
    std::shared_ptr<ZipExtraField> extra;
    QByteArray header;
    bool isFolder = false;
    bool lockFiles = false;
    QStringList path;
    bool supportMB1 = false;
    QString sysEncComment;
    QString sysEncName;
    bool thisIsTheAppleDoubleEntry = false;
    QByteArray zipEncComment;
    QByteArray zipEncName;

    friend class ZipEntryBaseTestAccess;
};

} // namespace qv
