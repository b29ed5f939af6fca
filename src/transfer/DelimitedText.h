#pragma once

#include "transfer/myImportRecord.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace qv
{

// Reading a delimited text file: decoding its bytes, and splitting the text
// into records and fields at the delimiters the user chose. Unlike CSV,
// quotes protect nothing; "Remove quotes" only takes the first and last
// character off a field that both begins and ends with a double quote.
class DelimitedText
{
public:
    // The line end every line end of a read file is turned into.
    static QString PlatformLineEnd() { return QStringLiteral("\n"); }

    // The delimiter a popup row stands for: "Comma", "Space", "Tab",
    // "Linebreak" (the platform line end), "Other:" (otherText, whatever
    // it holds); any other row text gives the empty delimiter.
    static QString DelimiterFor(const QString& rowText, const QString& otherText);

    struct Decoded {
        QByteArray utf8; // empty when the file could not be decoded
        QString error; // why it could not; empty on success
        QString Text() const { return QString::fromUtf8(utf8); }
    };
    // Decodes a file's bytes from the iconv encoding (empty: the system's)
    // into UTF-8, drops the file's own byte-order mark (a U+FEFF after it
    // is text and stays), turns CR LF, CR and LF into the platform line end
    // and removes every NUL. Bytes that are not
    // valid in the encoding fail the whole decode with a message naming the
    // encoding caption and the first such byte: nothing half-read is kept.
    // UTF-8 bytes are taken in place (bytes given by move cost no copy);
    // other encodings need the bytes and their UTF-8 side by side once.
    static Decoded Decode(QByteArray bytes, const QString& iconvName, const QString& caption);

    // Splits text into records as DelimitedRecords does (empty pieces are
    // kept, a final record delimiter or line end ends the last record) and
    // gives every record.
    static std::vector<myImportRecord> Split(
        const QString& text, const QString& recordDelimiter, const QString& fieldDelimiter, bool stripQuotes);

    // The quote rule: a field that begins and ends with a double quote loses
    // the first and the last character ("" and a lone " become empty).
    static QString StripQuotes(const QString& field);
    static QStringView StripQuotes(QStringView field);
};

} // namespace qv
