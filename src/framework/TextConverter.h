#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace qv
{

// Converts text between QString and a named byte encoding through the C
// library's iconv: Mac OS Roman ("macintosh"), the Windows and DOS code
// pages ("windows-1252", "CP437"), ISO-8859-x, Shift_JIS, EUC-JP, KOI8-R,
// UTF-16/32 and every other encoding iconv knows. Names are those iconv
// accepts (letter case ignored) plus a few common aliases ("MacRoman",
// "x-mac-roman", "Mac OS Roman").
//
// Conversions never fail hard: bytes that are not valid in the encoding
// decode to U+FFFD, and characters the encoding cannot hold encode to "?".
// Each such place is counted and the first one's offset reported, so a
// caller can warn instead of silently losing text.
//
// An object keeps its iconv descriptors open between calls; it is not safe
// to use one object from two threads at once. Copies share nothing.
class TextConverter
{
public:
    struct Report {
        int invalidCount = 0; // replaced sequences or characters
        qsizetype firstInvalid = -1; // byte offset (decoding) or character index (encoding)
        bool truncated = false; // decoding: the input ended inside a sequence
        bool ok() const { return invalidCount == 0 && !truncated; }
    };

    explicit TextConverter(const QString& encodingName);
    TextConverter(const TextConverter& other);
    TextConverter& operator=(const TextConverter& other);
    TextConverter(TextConverter&&) noexcept;
    TextConverter& operator=(TextConverter&&) noexcept;
    ~TextConverter();

    // True when iconv knows the encoding.
    bool IsValid() const;
    // The name as given, and the name handed to iconv.
    QString Name() const { return name_; }
    QString IconvName() const;

    // bytes in the encoding to text. An invalid encoding gives an empty text
    // and report->invalidCount = -1.
    QString ToUnicode(const QByteArray& bytes, Report* report = nullptr) const;
    // The same as UTF-8 bytes (no text of twice the size is made).
    QByteArray ToUtf8(const QByteArray& bytes, Report* report = nullptr) const;
    // text to bytes in the encoding (UTF-16/32 with the byte-order mark that
    // iconv writes for those names).
    QByteArray FromUnicode(const QString& text, Report* report = nullptr) const;

    // True when iconv can convert from and to this encoding.
    static bool IsKnownEncoding(const QString& encodingName);

private:
    struct Handles;
    QString name_;
    mutable std::unique_ptr<Handles> handles_;
    Handles& handles() const;
};

} // namespace qv
