/*
 * Holds the state shared by one archive: the 1-based entry list, a name index built on demand, and
 * the name encoding with its converter. Every list change through the member functions marks the
 * index stale, and lookup rebuilds it only when a name is next looked up. Names are decoded in the
 * archive encoding and fall back to code page 437 when the bytes do not fit, so distinct stored
 * names stay distinct. mergeDittoEntries edits the list directly and marks the index stale itself.
 */
#include "zip/ZipArchiveData.h"

#include "framework/Exceptions.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"

#include <QUtf8StringView>
#include <algorithm>

namespace qv
{

ZipArchiveData::ZipArchiveData()
{
    // Slot 0 holds null so that entries_1[i] is entry i and EntryCount() is the size minus one.
    entries_1.push_back(nullptr);
    setArchiveEncoding(findFileNameEncoding());
}

std::shared_ptr<ZipEntry> ZipArchiveData::EntryAt(int index) const
{
    // Out of range gives null here, while removal and replacement throw.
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
    // A negative count counts as 0, and a count at or above EntryCount() keeps everything.
    // Example: 5 entries (size 6) truncated to 3 resize the vector to 4.
    count = std::max(count, 0);
    if (count + 1 < int(entries_1.size()))
        entries_1.resize(size_t(count) + 1);
    invalidateIndex();
}

// Entries are matched by object identity, not by name. An object at two indexes reports the lower
// one.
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
    // The index maps each case-folded, decoded name to its indexes in ascending order, because it
    // is built in list order. Example: "Read.me" at 2 and "README" at 7 share the list [2, 7].
    // lower_bound with first 3 then returns 7, and with first 8 returns 0.
    if (!indexValid_) {
        nameIndex_.clear();
        for (size_t i = 1; i < entries_1.size(); ++i)
            if (entries_1[i])
                nameIndex_[foldKey(decodeFromZip(entries_1[i]->z_origEncodedName()))].push_back(int(i));
        indexValid_ = true;
    }
    // The query goes through the same decoding and folding, so names match by text, not by raw
    // bytes.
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
    // An empty name means UTF-8. "UTF-8" or "UTF8", in any letter case, use Qt's UTF-8 with no
    // converter.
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
        // archiveEncoding is reset too, so ArchiveEncoding() reports the encoding actually in use.
        archiveEncoding = findFileNameEncoding();
    }
}

QString ZipArchiveData::decodeFromZip(const QByteArray& bytes) const
{
    if (!converter_)
        return DecodeUtf8Name(bytes);
    TextConverter::Report report;
    const QString text = converter_->ToUnicode(bytes, &report);
    // On any conversion failure the whole name is decoded as code page 437, not just the bad
    // bytes.
    return report.ok() ? text : DecodeCp437(bytes);
}

QString ZipArchiveData::DecodeUtf8Name(const QByteArray& bytes)
{
    // Replacement characters would let two different names become one.
    return QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes) : DecodeCp437(bytes);
}

QString ZipArchiveData::DecodeCp437(const QByteArray& bytes)
{
    // The upper half of code page 437, the ZIP format's own name encoding:
    // every byte has its own character, so decoding never merges names.
    static constexpr char16_t kUpper[128] = {
        0x00C7,
        0x00FC,
        0x00E9,
        0x00E2,
        0x00E4,
        0x00E0,
        0x00E5,
        0x00E7,
        0x00EA,
        0x00EB,
        0x00E8,
        0x00EF,
        0x00EE,
        0x00EC,
        0x00C4,
        0x00C5,
        0x00C9,
        0x00E6,
        0x00C6,
        0x00F4,
        0x00F6,
        0x00F2,
        0x00FB,
        0x00F9,
        0x00FF,
        0x00D6,
        0x00DC,
        0x00A2,
        0x00A3,
        0x00A5,
        0x20A7,
        0x0192,
        0x00E1,
        0x00ED,
        0x00F3,
        0x00FA,
        0x00F1,
        0x00D1,
        0x00AA,
        0x00BA,
        0x00BF,
        0x2310,
        0x00AC,
        0x00BD,
        0x00BC,
        0x00A1,
        0x00AB,
        0x00BB,
        0x2591,
        0x2592,
        0x2593,
        0x2502,
        0x2524,
        0x2561,
        0x2562,
        0x2556,
        0x2555,
        0x2563,
        0x2551,
        0x2557,
        0x255D,
        0x255C,
        0x255B,
        0x2510,
        0x2514,
        0x2534,
        0x252C,
        0x251C,
        0x2500,
        0x253C,
        0x255E,
        0x255F,
        0x255A,
        0x2554,
        0x2569,
        0x2566,
        0x2560,
        0x2550,
        0x256C,
        0x2567,
        0x2568,
        0x2564,
        0x2565,
        0x2559,
        0x2558,
        0x2552,
        0x2553,
        0x256B,
        0x256A,
        0x2518,
        0x250C,
        0x2588,
        0x2584,
        0x258C,
        0x2590,
        0x2580,
        0x03B1,
        0x00DF,
        0x0393,
        0x03C0,
        0x03A3,
        0x03C3,
        0x00B5,
        0x03C4,
        0x03A6,
        0x0398,
        0x03A9,
        0x03B4,
        0x221E,
        0x03C6,
        0x03B5,
        0x2229,
        0x2261,
        0x00B1,
        0x2265,
        0x2264,
        0x2320,
        0x2321,
        0x00F7,
        0x2248,
        0x00B0,
        0x2219,
        0x00B7,
        0x221A,
        0x207F,
        0x00B2,
        0x25A0,
        0x00A0,
    };
    QString text;
    text.reserve(bytes.size());
    // Bytes below 0x80 keep their own code point, and the others are looked up in the table by b -
    // 0x80.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += b < 0x80 ? QChar(b) : QChar(kUpper[b - 0x80]);
    }
    return text;
}

QByteArray ZipArchiveData::encodeForZip(const QString& text) const
{
    if (!converter_)
        return text.toUtf8();
    return converter_->FromUnicode(text);
}

bool ZipArchiveData::isFakeEntry(const QByteArray& header, int localFlags) const
{
    // The flags are read from a central header. Example: central flags 0x0808 mark a fake
    // duplicate when the local flags are 0x0800.
    const quint16 cf = ZipBytes::U16(header, ZipConfig::Hdr::Flags);
    if (!(cf & 8))
        return false;
    if (localFlags == -1) {
        if (!zipStream)
            return false;
        // Offset 6 of a local header is its flag word. Reading it moves the stream, so callers
        // must set their own position afterward.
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
    // Both strings are lowercased first, so "/._" also matches "/._" written in other letter case.
    // Example: "/a/._b" gives 3.
    const QByteArray t = text.toLower();
    const qsizetype pos = t.lastIndexOf(pattern.toLower());
    return pos < 0 ? 0 : int(pos) + 1;
}

void ZipArchiveData::mergeDittoEntries(QHash<QByteArray, std::shared_ptr<ZipEntry>>& index)
{
    static const QByteArray kMacosx("__macosx/");
    bool changed = false;
    // Walks down from the last entry, so erasing entry n never shifts an entry still to be
    // visited.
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
        // Folder entries inside the metadata folder, including "__MACOSX/" itself, are dropped
        // without pairing.
        if (inMetadataFolder && (m.isEmpty() || m.endsWith('/'))) {
            entries_1.erase(entries_1.begin() + n);
            changed = true;
            continue;
        }
        // Prefixing "/" lets a top-level "._file" match as well. Example: m "dir/._file" gives r
        // 5, and m becomes "dir/" plus "file"; "._file" gives r 1 and becomes "file".
        const int r = lastInStr("/" + m, "/._");
        if (r == 0)
            continue;
        m = m.left(r - 1) + m.mid(r + 1);
        const auto it = index.find(m);
        if (it == index.end())
            continue;
        const std::shared_ptr<ZipEntry> f = it.value();
        // The key is removed, so a second companion for the same name finds nothing and stays an
        // ordinary entry.
        index.erase(it);
        if (!f || f == e)
            continue;
        entries_1.erase(entries_1.begin() + n);
        changed = true;
        f->z_setAppleDoubleEntry(e);
        dittoFormat = true;
    }
    // Entries were erased directly rather than through RemoveEntryAt, so the index must be marked
    // stale here for lookup to stay right.
    if (changed)
        invalidateIndex();
}

} // namespace qv
