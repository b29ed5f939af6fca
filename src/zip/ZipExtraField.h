#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace qv
{

class ZipArchiveData;

// The extra-field bytes of one entry, and what the library reads from them:
// the Macintosh type, creator and name of an Info-ZIP "ZPIT" block (ids
// 0x2605 and 0x2705) and the times of a Unix type 1 block (0x5855) in its
// 12-byte form. Malformed blocks end the walk quietly; nothing is read
// outside the field. The bytes never change; Lock() marks a field that
// belongs to an entry.
class ZipExtraField
{
public:
    ZipExtraField(std::shared_ptr<ZipArchiveData> d, const QByteArray& data);

    QByteArray AsData() const { return data; }
    // False, arguments untouched, when there is no usable Macintosh block.
    bool GetTypeCreatorName(QByteArray& type, QByteArray& creator, QString& name) const;
    // False, arguments untouched, when there are no Unix times (an access
    // time of 0 counts as none).
    bool GetUnixTimes(qint32& accessTime, qint32& modificationTime) const;
    bool IsLocked() const { return locked; }
    bool IsUnixType1Only() const { return hasUXonly; }
    void Lock() { locked = true; }

    // The bytes of a Macintosh block: 0x2605 with the name (at most 255
    // bytes are kept) when there is one, else 0x2705.
    static QByteArray BuildMacBlock(const QByteArray& type, const QByteArray& creator, const QByteArray& encodedName);

private:
    std::shared_ptr<ZipArchiveData> d;
    QByteArray data;
    int zpit_rec = -1;
    bool hasUXonly = false;
    qint32 accTime = 0;
    qint32 modTime = 0;
    bool locked = false;
};

} // namespace qv
