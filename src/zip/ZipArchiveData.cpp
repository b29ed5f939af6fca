#include "zip/ZipArchiveData.h"

#include "framework/Exceptions.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"

#include <algorithm>

namespace qv
{

ZipArchiveData::ZipArchiveData()
{
    entries_1.push_back(nullptr);
    setArchiveEncoding(findFileNameEncoding());
}

std::shared_ptr<ZipEntry> ZipArchiveData::EntryAt(int index) const
{
    if (index < 1 || index >= int(entries_1.size()))
        return nullptr;
    return entries_1[size_t(index)];
}

void ZipArchiveData::AppendEntry(std::shared_ptr<ZipEntry> entry)
{
    entries_1.push_back(std::move(entry));
    invalidateIndex();
}

void ZipArchiveData::RemoveEntryAt(int index)
{
    if (index < 1 || index >= int(entries_1.size()))
        throw OutOfBoundsException(QString());
    entries_1.erase(entries_1.begin() + index);
    invalidateIndex();
}

void ZipArchiveData::ReplaceEntryAt(int index, std::shared_ptr<ZipEntry> entry)
{
    if (index < 1 || index >= int(entries_1.size()))
        throw OutOfBoundsException(QString());
    entries_1[size_t(index)] = std::move(entry);
    invalidateIndex();
}

void ZipArchiveData::TruncateEntries(int count)
{
    count = std::max(count, 0);
    if (count + 1 < int(entries_1.size()))
        entries_1.resize(size_t(count) + 1);
    invalidateIndex();
}

int ZipArchiveData::IndexOf(const ZipEntry* entry) const
{
    if (!entry)
        return 0;
    for (size_t i = 1; i < entries_1.size(); ++i)
        if (entries_1[i].get() == entry)
            return int(i);
    return 0;
}

int ZipArchiveData::lookup(const QByteArray& encodedName, int first) const
{
    if (!indexValid_) {
        nameIndex_.clear();
        for (size_t i = 1; i < entries_1.size(); ++i)
            if (entries_1[i])
                nameIndex_[foldKey(decodeFromZip(entries_1[i]->z_origEncodedName()))].push_back(int(i));
        indexValid_ = true;
    }
    const auto it = nameIndex_.constFind(foldKey(decodeFromZip(encodedName)));
    if (it == nameIndex_.constEnd())
        return 0;
    const auto pos = std::lower_bound(it->begin(), it->end(), first);
    return pos == it->end() ? 0 : *pos;
}

QString ZipArchiveData::cleanName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    s.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return s;
}

void ZipArchiveData::setArchiveEncoding(const QString& encodingName)
{
    QString name = encodingName.isEmpty() ? findFileNameEncoding() : encodingName;
    archiveEncoding = name;
    const QString upper = name.toUpper();
    if (upper == QLatin1String("UTF-8") || upper == QLatin1String("UTF8")) {
        converter_.reset();
        return;
    }
    converter_ = std::make_unique<TextConverter>(name);
    if (!converter_->IsValid()) {
        // An encoding iconv does not know: names are taken as UTF-8.
        converter_.reset();
        archiveEncoding = findFileNameEncoding();
    }
}

QString ZipArchiveData::decodeFromZip(const QByteArray& bytes) const
{
    if (!converter_)
        return QString::fromUtf8(bytes);
    return converter_->ToUnicode(bytes);
}

QByteArray ZipArchiveData::encodeForZip(const QString& text) const
{
    if (!converter_)
        return text.toUtf8();
    return converter_->FromUnicode(text);
}

bool ZipArchiveData::isFakeEntry(const QByteArray& header, int localFlags) const
{
    const quint16 cf = ZipBytes::U16(header, ZipConfig::Hdr::Flags);
    if (!(cf & 8))
        return false;
    if (localFlags == -1) {
        if (!zipStream)
            return false;
        const qint64 pos = qint64(ZipBytes::U32(header, ZipConfig::Hdr::LocalHeaderOffset)) + 6;
        if (pos + 2 > zipStream->Length() || !zipStream->SetPosition(pos))
            return false;
        localFlags = zipStream->ReadUInt16();
    }
    return localFlags == int(cf & 0xFFF7);
}

int ZipArchiveData::lastInStr(const QByteArray& text, const QByteArray& pattern)
{
    if (pattern.isEmpty())
        return 0;
    const QByteArray t = text.toLower();
    const qsizetype pos = t.lastIndexOf(pattern.toLower());
    return pos < 0 ? 0 : int(pos) + 1;
}

void ZipArchiveData::mergeDittoEntries(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index)
{
    static const QByteArray kMacosx("__macosx/");
    bool changed = false;
    for (int n = EntryCount(); n >= 1; --n) {
        const std::shared_ptr<ZipEntry> e = entries_1[size_t(n)];
        if (!e || !e->z_hasDittoName)
            continue;
        QByteArray m = e->z_origEncodedName();
        bool inMetadataFolder = false;
        if (m.left(9).toLower() == kMacosx) {
            m.remove(0, 9);
            inMetadataFolder = true;
        }
        if (inMetadataFolder && (m.isEmpty() || m.endsWith('/'))) {
            entries_1.erase(entries_1.begin() + n);
            changed = true;
            continue;
        }
        const int r = lastInStr("/" + m, "/._");
        if (r == 0)
            continue;
        m = m.left(r - 1) + m.mid(r + 1);
        const auto it = index.find(m);
        if (it == index.end())
            continue;
        const std::shared_ptr<ZipEntry> f = it.value();
        index.erase(it);
        if (!f || f == e)
            continue;
        entries_1.erase(entries_1.begin() + n);
        changed = true;
        f->z_setAppleDoubleEntry(e);
        dittoFormat = true;
    }
    if (changed)
        invalidateIndex();
}

} // namespace qv
