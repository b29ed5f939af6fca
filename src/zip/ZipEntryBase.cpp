/*
 * Builds an entry record from its central-directory block, name, comment and extra field. The
 * constructor pads or cuts the block to the fixed size, decodes the name and comment as UTF-8 or
 * with the archive encoding, and splits the name into path components. The file also links an
 * entry to its AppleDouble companion, maps deflate statuses to error texts, and holds the gzip
 * prefix placed ahead of raw deflate data.
 */
#include "zip/ZipEntryBase.h"

#include "framework/Exceptions.h"
#include "zip/ZipArchiveData.h"
#include "zip/ZipConfig.h"
#include "zip/ZipEntry.h"
#include "zip/ZipExtraField.h"

namespace qv
{

ZipEntryBase::ZipEntryBase(std::shared_ptr<ZipArchiveData> archiveData, const QByteArray& hdr,
    const QByteArray& encName, std::shared_ptr<ZipExtraField> extraField, const QByteArray& encComment)
    : d(std::move(archiveData))
    , extra(std::move(extraField))
    , header(hdr)
    , zipEncComment(encComment)
    , zipEncName(encName)
{
    // Checked first, because the decoding and the empty extra field below both use d.
    if (!d)
        throw NilObjectException(QString());
    // A 20-byte block is padded with zeros to the full size; a longer block is cut to it.
    if (header.size() != ZipConfig::kLongHeaderSize)
        header = header.left(ZipConfig::kLongHeaderSize).leftJustified(ZipConfig::kLongHeaderSize, '\0');
    // General-purpose bit 11: the writer declares the name and comment UTF-8,
    // whatever encoding the archive was opened with.
    if (ZipBytes::U16(header, ZipConfig::Hdr::Flags) & 0x0800) {
        sysEncName = ZipArchiveData::DecodeUtf8Name(zipEncName);
        sysEncComment = ZipArchiveData::DecodeUtf8Name(zipEncComment);
    } else {
        sysEncName = d->decodeFromZip(zipEncName);
        sysEncComment = d->decodeFromZip(zipEncComment);
    }
    // Locked like a field set through SetExtraFieldInCentralDir, so ExtraFieldInCentralDir accepts
    // it.
    if (!extra) {
        extra = std::make_shared<ZipExtraField>(d, QByteArray());
        extra->Lock();
    }
    // Runs last because it splits sysEncName, which is set just above.
    z_checkRawPath();
}

ZipEntryBase::~ZipEntryBase() = default;

const QByteArray& ZipEntryBase::zlib_prefix()
{
    // Built once, on the first call. The explicit length keeps the embedded zero bytes, which a
    // plain C-string constructor would stop at.
    static const QByteArray prefix("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x07", 10);
    return prefix;
}

void ZipEntryBase::z_checkRawPath()
{
    // Reset first, so the result depends only on the current name.
    path.clear();
    isFolder = false;
    QString component;
    const qsizetype n = sysEncName.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sysEncName[i];
        if (c != QLatin1Char('/')) {
            // For example, "a/./b:c/" gives the path a, b-c with the folder flag set, and "a//b"
            // keeps an empty middle component.
            component += (c == QLatin1Char(':')) ? QLatin1Char('-') : c;
            continue;
        }
        // Only a trailing slash marks a folder.
        if (i == n - 1)
            isFolder = true;
        if (component != QLatin1String("."))
            path.append(component);
        component.clear();
    }
    if (!component.isEmpty())
        path.append(component);
    // The text after the last "/" (empty for a folder).
    const qsizetype slash = sysEncName.lastIndexOf(QLatin1Char('/'));
    const QString last = sysEncName.mid(slash + 1);
    // z_hasDittoName is only ever set here, never cleared.
    if (last.startsWith(QLatin1String("._")))
        z_hasDittoName = true;
    else if (!path.isEmpty() && path.first() == QLatin1String("__MACOSX"))
        z_hasDittoName = true;
}

void ZipEntryBase::z_setError(int code)
{
    // z_unzip also passes -3 for a stored entry whose CRC-32 does not match.
    if (code == -1)
        errmsg = QStringLiteral("Incomplete");
    else if (code == -3)
        errmsg = QStringLiteral("Damaged");
    else
        errmsg = QStringLiteral("Deflation error: ") + QString::number(code);
}

void ZipEntryBase::z_setAppleDoubleEntry(std::shared_ptr<ZipEntry> companion)
{
    appleDoubleEntry = companion;
    // The companion's flag makes its own z_unzip read its data as AppleDouble. Passing null drops
    // the link but leaves an earlier companion's flag set.
    if (companion)
        companion->thisIsTheAppleDoubleEntry = true;
}

} // namespace qv
