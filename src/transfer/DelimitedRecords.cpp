/*
 * Splits one UTF-8 text into records and fields only as they are read. The constructor trims a
 * final delimiter, counts the records and notes where every kStride-th one starts. record() finds
 * one record's bytes, either from that index or from where the previous read ended. ReadRow
 * decodes those bytes and cuts them into field views, and At copies them into a myImportRecord.
 * last_ and next_ carry over between calls, so reading in order never searches twice.
 */
#include "transfer/DelimitedRecords.h"

#include "transfer/DelimitedText.h"

#include <QStringDecoder>
#include <climits>

namespace qv
{

DelimitedRecords::DelimitedRecords(
    QByteArray utf8, const QString& recordDelimiter, const QString& fieldDelimiter, bool stripQuotes)
    : text_(std::move(utf8))
    , recordDelimiter_(recordDelimiter.toUtf8())
    , fieldDelimiter_(fieldDelimiter)
    , strip_(stripQuotes)
{
    end_ = text_.size();
    const QByteArrayView all(text_.constData(), end_);
    const QByteArray lineEnd = DelimitedText::PlatformLineEnd().toUtf8();
    // Only one ending is trimmed, and the record delimiter is tried first: with ";" the text
    // "a;b;" ends at 3, giving records "a" and "b".
    if (!recordDelimiter_.isEmpty() && all.endsWith(recordDelimiter_))
        end_ -= recordDelimiter_.size();
    else if (all.endsWith(lineEnd))
        end_ -= lineEnd.size();

    // Delimiters are found in the UTF-8 bytes: a character's encoding never
    // starts inside another's.
    const QByteArrayView text(text_.constData(), end_);
    qsizetype at = 0;
    // Each pass counts a record and moves past its delimiter, so an empty text or an empty
    // delimiter still counts one record; count_ stops at INT_MAX - 1.
    for (;;) {
        if (count_ % kStride == 0)
            starts_.push_back(at);
        if (count_ == INT_MAX - 1)
            break;
        ++count_;
        const qsizetype found = recordDelimiter_.isEmpty() ? -1 : text.indexOf(recordDelimiter_, at);
        if (found < 0)
            break;
        at = found + recordDelimiter_.size();
    }
}

QByteArrayView DelimitedRecords::record(int i) const
{
    const QByteArrayView text(text_.constData(), end_);
    qsizetype start;
    // A record just after the last one read starts at next_. Any other begins at the nearest kept
    // start: record 130 starts from starts_[2] (record 128) and passes two delimiters.
    if (last_ >= 0 && i == last_ + 1) {
        start = next_;
    } else {
        start = starts_[static_cast<size_t>(i / kStride)];
        for (int k = i - i % kStride; k < i; ++k)
            start = text.indexOf(recordDelimiter_, start) + recordDelimiter_.size();
    }
    const qsizetype found = recordDelimiter_.isEmpty() ? -1 : text.indexOf(recordDelimiter_, start);
    const qsizetype stop = found < 0 ? end_ : found;
    last_ = i;
    next_ = found < 0 ? end_ : found + recordDelimiter_.size();
    return text.sliced(start, stop - start);
}

void DelimitedRecords::ReadRow(int i, QString& text, std::vector<QStringView>& fields) const
{
    text.truncate(0);
    fields.clear();
    if (i < 0 || i >= count_)
        return;
    const QByteArrayView bytes = record(i);
    // UTF-8 never gives more UTF-16 units than it has bytes, so this is room enough; the text is
    // then cut to what was written.
    text.resize(bytes.size());
    // Each record is decoded on its own: a U+FEFF at its start is its text
    // (the file's own byte-order mark went when the file was decoded).
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QChar* end = utf8.appendToBuffer(text.data(), bytes);
    text.truncate(end - text.constData());
    const QStringView piece(text);
    const auto add = [&](QStringView field) { fields.push_back(strip_ ? DelimitedText::StripQuotes(field) : field); };
    if (fieldDelimiter_.isEmpty()) {
        add(piece);
        return;
    }
    qsizetype from = 0;
    // A delimiter at the very end leaves an empty last field: with "," the piece "a," gives "a"
    // and "".
    for (;;) {
        const qsizetype at = piece.indexOf(fieldDelimiter_, from);
        if (at < 0) {
            add(piece.sliced(from));
            return;
        }
        add(piece.sliced(from, at - from));
        from = at + fieldDelimiter_.size();
    }
}

myImportRecord DelimitedRecords::At(int i) const
{
    QString text;
    std::vector<QStringView> fields;
    ReadRow(i, text, fields);
    myImportRecord record;
    if (i < 0 || i >= count_)
        return record;
    record.myFields.reserve(static_cast<qsizetype>(fields.size()));
    for (QStringView field : fields)
        record.myFields.append(field.toString());
    return record;
}

} // namespace qv
