#include "framework/UrlCoding.h"

#include <QStringDecoder>
#include <cstring>
#include <string>

namespace qv
{

namespace
{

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

// Decodes into out; returns false when nothing needed decoding (out untouched).
bool DecodeInto(const char* s, qsizetype n, QByteArray& out)
{
    const void* pct = memchr(s, '%', static_cast<size_t>(n));
    if (!pct)
        return false;
    out.resize(n);
    char* w = out.data();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char c = s[i];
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

} // namespace

QByteArray EncodingToURL(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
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
    while (i < n && p[i].unicode() < 128 && IsUnreserved(static_cast<unsigned char>(p[i].unicode())))
        ++i;
    if (i == n) {
        out.reserve(out.size() + n);
        for (qsizetype k = 0; k < n; ++k)
            out.push_back(static_cast<char>(p[k].unicode()));
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    EncodeBytes(utf8.constData(), utf8.size(), out);
}

QByteArray DecodingFromURL(const char* utf8, qsizetype length)
{
    QByteArray out;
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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(out);
    if (!decoder.hasError())
        return text;
    return QString::fromLatin1(out);
}

} // namespace qv
