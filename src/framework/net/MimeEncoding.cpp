#include "framework/net/MimeEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>

namespace qv
{

namespace
{

const char kHex[] = "0123456789ABCDEF";

void AppendEscape(QByteArray& out, unsigned char c)
{
    out.append('=');
    out.append(kHex[c >> 4]);
    out.append(kHex[c & 0xF]);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Q-encodes the bytes of one character for an encoded word (RFC 2047 §4.2,
// and §5(3) for phrases).
void AppendQ(QByteArray& out, const QByteArray& bytes, MimeEncoding::WordContext context)
{
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out.append('_');
            continue;
        }
        bool literal;
        if (context == MimeEncoding::WordContext::Phrase)
            literal = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '*'
                || c == '+' || c == '-' || c == '/';
        else
            literal = c > 32 && c < 127 && c != '=' && c != '?' && c != '_';
        if (literal)
            out.append(static_cast<char>(c));
        else
            AppendEscape(out, c);
    }
}

QString DecodeBytes(const QByteArray& charset, const QByteArray& bytes)
{
    QByteArray name = charset;
    const qsizetype star = name.indexOf('*'); // RFC 2231 §5 language suffix
    if (star >= 0)
        name.truncate(star);
    name = name.trimmed().toLower();
    if (name == "us-ascii" || name == "ascii")
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

} // namespace

QByteArray MimeEncoding::NormalizeLineEnds(const QByteArray& data)
{
    const char* p = data.constData();
    const qsizetype n = data.size();
    // At most every octet a lone line end that becomes two.
    QByteArray out(n * 2, Qt::Uninitialized);
    char* o = out.data();
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && p[j] != '\r' && p[j] != '\n')
            ++j;
        std::memcpy(o + used, p + i, static_cast<size_t>(j - i));
        used += j - i;
        if (j < n) {
            o[used++] = '\r';
            o[used++] = '\n';
            if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n')
                ++j;
            ++j;
        }
        i = j;
    }
    out.truncate(used);
    return out;
}

QByteArray MimeEncoding::QuotedPrintableEncode(const QByteArray& data)
{
    // RFC 2045 §6.7 (5): encoded lines at most 76 characters, the soft break
    // "=" included.
    constexpr int kMaxLine = 76;
    const char* p = data.constData();
    const qsizetype n = data.size();
    // Worst case: every octet escaped, plus a soft break per 25 of them.
    QByteArray out(n * 3 + (n / 25 + 1) * 3 + 2, Qt::Uninitialized);
    char* o = out.data();
    qsizetype used = 0;
    qsizetype lineLen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == '\r' || c == '\n') {
            o[used++] = '\r';
            o[used++] = '\n';
            lineLen = 0;
            if (c == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            continue;
        }
        const bool atLineEnd = i + 1 >= n || p[i + 1] == '\r' || p[i + 1] == '\n';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atLineEnd);
        const int len = literal ? 1 : 3;
        // The last token of a line may use the column a soft break would need.
        const int limit = atLineEnd ? kMaxLine : kMaxLine - 1;
        if (lineLen + len > limit) {
            o[used++] = '=';
            o[used++] = '\r';
            o[used++] = '\n';
            lineLen = 0;
        }
        if (literal) {
            o[used++] = static_cast<char>(c);
        } else {
            o[used++] = '=';
            o[used++] = kHex[c >> 4];
            o[used++] = kHex[c & 0xF];
        }
        lineLen += len;
    }
    out.truncate(used);
    return out;
}

QByteArray MimeEncoding::QuotedPrintableDecode(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    const char* p = data.constData();
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != '=') {
            out.append(c);
            continue;
        }
        // Soft break: "=" then optional transport padding then a line end.
        qsizetype j = i + 1;
        while (j < n && (p[j] == ' ' || p[j] == '\t'))
            ++j;
        if (j < n && (p[j] == '\r' || p[j] == '\n')) {
            if (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n')
                ++j;
            i = j;
            continue;
        }
        if (j >= n && j > i + 1) {
            i = j - 1;
            continue;
        }
        if (i + 2 < n) {
            const int hi = HexValue(p[i + 1]);
            const int lo = HexValue(p[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QByteArray MimeEncoding::Base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + (b64.size() / 76 + 1) * 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out.append(b64.constData() + i, std::min<qsizetype>(76, b64.size() - i));
        out.append("\r\n", 2);
    }
    return out;
}

bool MimeEncoding::IsAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

bool MimeEncoding::FitsLatin1(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 255)
            return false;
    return true;
}

QByteArray MimeEncoding::EncodeWords(const QString& text, WordContext context, bool latin1Preferred)
{
    const bool latin1 = latin1Preferred && FitsLatin1(text);
    const QByteArray head = latin1 ? QByteArray("=?ISO-8859-1?Q?") : QByteArray("=?UTF-8?Q?");
    // RFC 2047 §2: an encoded word is at most 75 characters.
    const qsizetype maxPayload = 75 - head.size() - 2;
    QByteArray out;
    QByteArray word;
    QByteArray piece;
    auto flush = [&] {
        if (!out.isEmpty())
            out.append(' ');
        out.append(head).append(word).append("?=");
        word.clear();
    };
    const QList<uint> points = text.toUcs4();
    for (const uint cp : points) {
        piece.clear();
        QByteArray bytes;
        if (latin1)
            bytes.append(static_cast<char>(cp));
        else
            bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        AppendQ(piece, bytes, context);
        if (!word.isEmpty() && word.size() + piece.size() > maxPayload)
            flush();
        word.append(piece);
    }
    if (!word.isEmpty() || out.isEmpty())
        flush();
    return out;
}

QString MimeEncoding::DecodeWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([QqBb])\\?([^?\\s]*)\\?="));
    QString out;
    qsizetype pos = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView between = QStringView(text).mid(pos, m.capturedStart() - pos);
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out.append(between);
        const QByteArray charset = m.captured(1).toLatin1();
        const QByteArray payload = m.captured(3).toLatin1();
        QByteArray bytes;
        if (m.captured(2).compare(QLatin1String("Q"), Qt::CaseInsensitive) == 0) {
            QByteArray q = payload;
            q.replace('_', ' ');
            bytes = QuotedPrintableDecode(q);
        } else {
            bytes = QByteArray::fromBase64(payload);
        }
        out.append(DecodeBytes(charset, bytes));
        pos = m.capturedEnd();
        lastWasWord = true;
    }
    out.append(QStringView(text).mid(pos));
    return out;
}

} // namespace qv
