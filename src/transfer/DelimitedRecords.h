#pragma once

#include "transfer/myImportRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace qv
{

// The records of a delimited text, found in place: the text is kept once,
// as UTF-8, and a record is split into its fields only when it is read, so
// a file costs little more than its own size whatever its records hold.
//
// The text is split at every record delimiter, each piece at every field
// delimiter (an empty delimiter splits nothing); empty pieces are records
// and fields like any other, but a final record delimiter, or a final line
// end, ends the last record and starts none. With stripQuotes a field that
// begins and ends with a double quote loses them (DelimitedText::StripQuotes).
//
// Reading records in order costs one search per record; any other record is
// found from the nearest of the starts kept for every 64th. Records are read
// on one thread at a time. Finding the records may throw std::bad_alloc.
class DelimitedRecords
{
public:
    DelimitedRecords(QByteArray utf8, const QString& recordDelimiter, const QString& fieldDelimiter, bool stripQuotes);

    int Count() const { return count_; }
    // Record i's fields as views into text (decoded into it, its room reused
    // from call to call); nothing for an index out of range.
    void ReadRow(int i, QString& text, std::vector<QStringView>& fields) const;
    // Record i as a record of its own.
    myImportRecord At(int i) const;

private:
    QByteArrayView record(int i) const;

    QByteArray text_;
    QByteArray recordDelimiter_;
    QString fieldDelimiter_;
    bool strip_ = false;
    qsizetype end_ = 0; // the text's end, its final delimiter left out
    int count_ = 0;
    static constexpr int kStride = 64;
    std::vector<qsizetype> starts_; // where records 0, 64, 128... start
    // The record read last, and where the next one starts.
    mutable int last_ = -1;
    mutable qsizetype next_ = 0;
};

} // namespace qv
