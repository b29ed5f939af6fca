#pragma once

#include <QByteArray>
#include <QString>

namespace qv
{

// Transfer encodings of Internet mail, written to the RFCs they cite. All
// functions are pure; none fails: bytes that cannot be decoded are kept as
// they stand.
class MimeEncoding
{
public:
    // Lone CR, lone LF and CRLF all become CRLF.
    static QByteArray NormalizeLineEnds(const QByteArray& data);

    // RFC 2045 §6.7 quoted-printable of text: the input's line ends (any
    // form) become hard CRLF breaks, encoded lines are at most 76 octets
    // (soft breaks "=" CRLF), "=", controls and 8-bit octets are escaped, and
    // white space before a line end is escaped so it survives transport.
    static QByteArray QuotedPrintableEncode(const QByteArray& data);
    // Decodes quoted-printable; soft breaks are removed, malformed escapes
    // kept literally.
    static QByteArray QuotedPrintableDecode(const QByteArray& data);

    // Base64 in lines of 76 characters, each ended by CRLF (RFC 2045 §6.8).
    static QByteArray Base64Lines(const QByteArray& data);

    // Where an encoded word stands: in unstructured text (Subject,
    // Organization, custom headers) or in a phrase (a display name), where
    // RFC 2047 §5(3) allows fewer characters unencoded.
    enum class WordContext { Text, Phrase };

    // RFC 2047 encoded words for the whole text, Q encoding, separated by
    // single spaces, each word at most 75 characters (§2) and never splitting
    // a character. The charset is ISO-8859-1 when the text fits it and
    // latin1Preferred is true, otherwise UTF-8. An empty text gives one empty
    // word (charset and encoding with nothing between). firstWordLength
    // shortens the first word, so that it fits on the line after a field's
    // name (it always holds at least one character).
    static QByteArray EncodeWords(
        const QString& text, WordContext context, bool latin1Preferred = true, qsizetype firstWordLength = 75);

    // Decodes every encoded word (Q or B; ISO-8859-1, US-ASCII, UTF-8 and the
    // other charsets Qt knows) in a header text, as the byte form below
    // does, with Qt's converters.
    static QString DecodeWords(const QString& text);

    // Turns bytes in a charset into text. The charset is empty for the text
    // outside encoded words.
    using CharsetDecoder = QString (*)(const QByteArray& charset, const QByteArray& bytes);
    // Decodes the encoded words of a header text given as bytes: each
    // payload to bytes (B with or without its "=" padding, Q with "_" for a
    // space), the bytes of adjacent words of one charset joined (a character
    // may be split across them; the white space between them is dropped),
    // then converted once through decode. The text between words goes
    // through decode as it stands. A charset's language suffix ("*en") is
    // dropped. Something that is not a well-formed encoded word is text.
    static QString DecodeWords(const QByteArray& text, CharsetDecoder decode);

    // True when every character is printable ASCII or white space.
    static bool IsAscii(const QString& text);
    // True when every character is in ISO-8859-1.
    static bool FitsLatin1(const QString& text);
};

} // namespace qv
