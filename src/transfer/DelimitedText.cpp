#include "transfer/DelimitedText.h"

#include "framework/TextConverter.h"
#include "transfer/ImportEncodings.h"

namespace qv
{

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

DelimitedText::Decoded DelimitedText::Decode(const QByteArray& bytes, const QString& iconvName, const QString& caption)
{
    Decoded result;
    const QString name = iconvName.isEmpty() ? ImportEncodings::SystemIconvName() : iconvName;
    TextConverter converter(name);
    if (!converter.IsValid()) {
        result.error = QStringLiteral("The text encoding \"%1\" is not available on this system.").arg(caption);
        return result;
    }
    TextConverter::Report report;
    QString text = converter.ToUnicode(bytes, &report);
    if (!report.ok()) {
        result.error = report.truncated && report.invalidCount == 0
            ? QStringLiteral("The file ends in the middle of a character: it is not \"%1\" text.").arg(caption)
            : QStringLiteral("The file is not \"%1\" text: %2 places could not be read, the first at byte %3.")
                  .arg(caption)
                  .arg(report.invalidCount)
                  .arg(report.firstInvalid);
        return result;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // One pass: line ends to the platform's, NULs out.
    QString out;
    out.reserve(text.size());
    const QString lineEnd = PlatformLineEnd();
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c == u'\r') {
            out.append(lineEnd);
            if (i + 1 < n && p[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out.append(lineEnd);
        } else if (c.unicode() != 0) {
            out.append(c);
        }
    }
    result.text = std::move(out);
    return result;
}

QString DelimitedText::StripQuotes(const QString& field)
{
    if (field.startsWith(u'"') && field.endsWith(u'"'))
        return field.size() <= 2 ? QString() : field.mid(1, field.size() - 2);
    return field;
}

std::vector<myImportRecord> DelimitedText::Split(
    const QString& text, const QString& recordDelimiter, const QString& fieldDelimiter, bool stripQuotes)
{
    std::vector<myImportRecord> records;
    auto addRecord = [&](QStringView piece) {
        myImportRecord record;
        const QList<QStringView> fields
            = fieldDelimiter.isEmpty() ? QList<QStringView> { piece } : piece.split(fieldDelimiter);
        record.myFields.reserve(fields.size());
        for (QStringView field : fields)
            record.myFields.append(stripQuotes ? StripQuotes(field.toString()) : field.toString());
        records.push_back(std::move(record));
    };
    if (recordDelimiter.isEmpty()) {
        addRecord(text);
        return records;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(recordDelimiter, from);
        if (at < 0) {
            addRecord(QStringView(text).mid(from));
            break;
        }
        addRecord(QStringView(text).mid(from, at - from));
        from = at + recordDelimiter.size();
    }
    return records;
}

} // namespace qv
