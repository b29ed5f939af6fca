/*
 * Percent-encodes text as UTF-8 bytes and decodes it back, with several public functions built on
 * one core each way. Encoding goes through EncodeBytes, which keeps unreserved ASCII and writes
 * every other byte as "%" and two upper-case digits; AppendEncodingToURL feeds it UTF-8 bytes it
 * builds itself from UTF-16. Decoding goes through DecodingFromURLInto, whose false result for
 * input without "%" lets each caller fall back to the input bytes unchanged. The text decoders
 * then read those bytes as UTF-8, either with replacement characters or, when that fails, byte by
 * byte as Latin-1.
 */
#include "framework/UrlCoding.h"

#include <QStringDecoder>
#include <cstring>
#include <string>

namespace qv
{

namespace
{

// Indexed by a nibble, 0 to 15, so the terminating NUL is never read.
constexpr char kHex[] = "0123456789ABCDEF";

inline bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Out only needs push_back of a char, so both QByteArray and std::string serve. Example: byte 0xC3
// gives "%C3" (0xC3 >> 4 = 12 gives 'C', 0xC3 & 15 = 3 gives '3').
template <class Out> void EncodeBytes(const char* data, qsizetype n, Out& out)
{
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (IsUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

} // namespace

bool DecodingFromURLInto(const char* s, qsizetype n, QByteArray& out)
{
    // Looking for "%" first lets text with no escapes skip the copy and leave out as it was.
    const void* pct = memchr(s, '%', static_cast<size_t>(n));
    if (!pct)
        return false;
    // Decoding never makes the text longer (three characters become one byte), so n bytes are
    // always enough and the unused tail is cut after the loop.
    out.resize(n);
    char* w = out.data();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char c = s[i];
        // i + 2 < n ensures both digit positions exist; a "%" too near the end, or followed by
        // anything but two hex digits, is copied as it is, so "%4" and "%zz" pass through
        // unchanged.
        if (c == '%' && i + 2 < n) {
            const int hi = HexValue(s[i + 1]);
            const int lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                *w++ = static_cast<char>((hi << 4) | lo);
                i += 2;
                continue;
            }
        }
        *w++ = c;
    }
    out.resize(w - out.data());
    return true;
}

namespace
{
bool DecodeInto(const char* s, qsizetype n, QByteArray& out) { return DecodingFromURLInto(s, n, out); }
} // namespace

QByteArray EncodingToURL(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Every byte becomes at most three characters.
    out.reserve(utf8.size() * 3);
    EncodeBytes(utf8.constData(), utf8.size(), out);
    return out;
}

void AppendEncodingToURL(QStringView text, std::string& out)
{
    // Fast path: plain ASCII unreserved characters need no conversion.
    const QChar* p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Measures the leading run of unreserved ASCII; when it spans the whole text, the characters
    // are copied one to one.
    while (i < n && p[i].unicode() < 128 && IsUnreserved(static_cast<unsigned char>(p[i].unicode())))
        ++i;
    if (i == n) {
        out.reserve(out.size() + n);
        for (qsizetype k = 0; k < n; ++k)
            out.push_back(static_cast<char>(p[k].unicode()));
        return;
    }
    // Encode straight from UTF-16, without an intermediate UTF-8 copy.
    char bytes[4];
    for (qsizetype k = 0; k < n; ++k) {
        char32_t c = p[k].unicode();
        // A high surrogate followed by a low one becomes one code point and uses up both units;
        // U+1F600, for example, takes four UTF-8 bytes and so twelve characters.
        if (QChar::isHighSurrogate(c) && k + 1 < n && p[k + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), p[k + 1].unicode());
            ++k;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        int len = 0;
        // The usual UTF-8 widths by code point: é (U+00E9) is below 0x800, gives 0xC3 0xA9 and is
        // written "%C3%A9".
        if (c < 0x80) {
            bytes[len++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[len++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[len++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[len++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[len++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[len++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[len++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        EncodeBytes(bytes, len, out);
    }
}

QByteArray DecodingFromURL(const char* utf8, qsizetype length)
{
    QByteArray out;
    // Without any "%" the input bytes are returned as they are.
    if (!DecodeInto(utf8, length, out))
        return QByteArray(utf8, length);
    return out;
}

QByteArray DecodingFromURL(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return DecodingFromURL(utf8.constData(), utf8.size());
}

QString DecodeURLTextUtf8(const char* utf8, qsizetype length)
{
    QByteArray out;
    if (!DecodeInto(utf8, length, out))
        return QString::fromUtf8(utf8, length);
    return QString::fromUtf8(out);
}

QString DecodeURLTextRaw(const char* utf8, qsizetype length)
{
    QByteArray out;
    if (!DecodeInto(utf8, length, out))
        out = QByteArray(utf8, length);
    // Decoding here is only accepted when hasError stays false, so any invalid sequence sends the
    // whole text to the Latin-1 fallback below.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(out);
    if (!decoder.hasError())
        return text;
    // Latin-1 maps each byte to one character, so a lone byte 0xE9 that is not valid UTF-8 still
    // survives, as "é".
    return QString::fromLatin1(out);
}

} // namespace qv
