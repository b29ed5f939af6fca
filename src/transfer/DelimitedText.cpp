/*
 * Turns the raw bytes of a delimited text file into normalised UTF-8, and splits text into
 * records. Decode uses the locale's encoding when none is named. It takes valid UTF-8 as it stands
 * and sends anything else through TextConverter; on a failed conversion it keeps only an error
 * message. It then drops a leading UTF-8 byte-order mark and normalises line ends and NULs. Split
 * encodes the text back to UTF-8 for DelimitedRecords and copies each record out. DelimiterFor and
 * StripQuotes are small helpers for the import's choices.
 */
#include "transfer/DelimitedText.h"

#include "framework/TextConverter.h"
#include "transfer/DelimitedRecords.h"
#include "transfer/ImportEncodings.h"

namespace qv
{

// Row texts are compared exactly and case-sensitively, so "comma" gives the empty delimiter.
QString DelimitedText::DelimiterFor(const QString& rowText, const QString& otherText)
{
    if (rowText == QLatin1String("Comma"))
        return QStringLiteral(",");
    if (rowText == QLatin1String("Space"))
        return QStringLiteral(" ");
    if (rowText == QLatin1String("Tab"))
        return QStringLiteral("\t");
    if (rowText == QLatin1String("Linebreak"))
        return PlatformLineEnd();
    if (rowText == QLatin1String("Other:"))
        return otherText;
    return QString();
}

namespace
{
// Turns CR LF, CR and LF into the platform line end (LF) and removes every
// NUL, in place.
void normalise(QByteArray& utf8)
{
    char* p = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype to = 0;
    // The write index never passes the read index, so bytes not yet read are never overwritten.
    // For example, "a\r\nb\rc" (6 bytes) becomes "a\nb\nc" (5 bytes): the CR at 1 writes LF and
    // skips the LF at 2. A lone LF is copied by the else branch.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\r') {
            p[to++] = '\n';
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
        } else if (c != '\0') {
            p[to++] = c;
        }
    }
    // Drops the tail left over by skipped LFs and NULs.
    utf8.truncate(to);
}

// iconv's UTF-16 and UTF-32 without a named byte order take it from the
// file's byte-order mark and drop the mark; every other converter passes
// the mark on as U+FEFF.
bool dropsByteOrderMark(const TextConverter& converter)
{
    // Hyphens and underscores are removed before comparing, so "utf-16" and "UTF_32" match.
    // "UTF-16LE" does not match, so its U+FEFF comes through as EF BB BF and is removed below.
    QString name = converter.IconvName().toUpper();
    name.remove(u'-');
    name.remove(u'_');
    return name == QLatin1String("UTF16") || name == QLatin1String("UTF32") || name == QLatin1String("UNICODE");
}

bool isUtf8Name(const QString& name)
{
    return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}
} // namespace

DelimitedText::Decoded DelimitedText::Decode(QByteArray bytes, const QString& iconvName, const QString& caption)
{
    Decoded result;
    const QString name = iconvName.isEmpty() ? ImportEncodings::SystemIconvName() : iconvName;
    QByteArray utf8;
    bool markDropped = false;
    // Only bytes named UTF-8 that are also valid UTF-8 skip conversion. Invalid UTF-8 goes through
    // the converter so the error can give the first bad byte.
    if (isUtf8Name(name) && QByteArrayView(bytes).isValidUtf8()) {
        utf8 = std::move(bytes);
    } else {
        TextConverter converter(name);
        if (!converter.IsValid()) {
            result.error = QStringLiteral("The text encoding \"%1\" is not available on this system.").arg(caption);
            return result;
        }
        TextConverter::Report report;
        markDropped = dropsByteOrderMark(converter);
        utf8 = converter.ToUtf8(bytes, &report);
        // Frees the source as soon as it is converted, so both copies exist together only during
        // the conversion.
        bytes = QByteArray();
        if (!report.ok()) {
            // A cut-off final character with nothing else wrong gets its own message. Otherwise
            // the message gives the count and offset of the invalid places.
            result.error = report.truncated && report.invalidCount == 0
                ? QStringLiteral("The file ends in the middle of a character: it is not \"%1\" text.").arg(caption)
                : QStringLiteral("The file is not \"%1\" text: %2 places could not be read, the first at byte %3.")
                      .arg(caption)
                      .arg(report.invalidCount)
                      .arg(report.firstInvalid);
            return result;
        }
    }
    // Only the file's own byte-order mark goes: a U+FEFF after it is text.
    if (!markDropped && utf8.startsWith("\xEF\xBB\xBF"))
        utf8.remove(0, 3);
    normalise(utf8);
    result.utf8 = std::move(utf8);
    return result;
}

QStringView DelimitedText::StripQuotes(QStringView field)
{
    if (field.startsWith(u'"') && field.endsWith(u'"'))
        return field.size() <= 2 ? field.first(0) : field.sliced(1, field.size() - 2);
    return field;
}

QString DelimitedText::StripQuotes(const QString& field) { return StripQuotes(QStringView(field)).toString(); }

std::vector<myImportRecord> DelimitedText::Split(
    const QString& text, const QString& recordDelimiter, const QString& fieldDelimiter, bool stripQuotes)
{
    // DelimitedRecords works on UTF-8 bytes, so the text is encoded again. Reserving Count()
    // spares reallocations as records are copied out.
    const DelimitedRecords found(text.toUtf8(), recordDelimiter, fieldDelimiter, stripQuotes);
    std::vector<myImportRecord> records;
    records.reserve(static_cast<size_t>(found.Count()));
    for (int i = 0; i < found.Count(); ++i)
        records.push_back(found.At(i));
    return records;
}

} // namespace qv
