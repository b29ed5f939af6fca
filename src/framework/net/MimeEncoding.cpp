#include "framework/net/MimeEncoding.h"

#include <algorithm>

#include <QList>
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

// Qt's converters; an empty or unknown charset reads as UTF-8.
QString DecodeBytes(const QByteArray& charset, const QByteArray& bytes)
{
    const QByteArray name = charset.trimmed().toLower();
    if (name == "us-ascii" || name == "ascii")
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return c == '/' ? 63 : -1;
}

// Base64 as senders write it: the padding may be missing (the bytes that the
// characters hold are kept), "=" ends a group wherever it stands, and other
// characters are skipped.
QByteArray TolerantBase64(const QByteArray& in)
{
    QByteArray out;
    out.reserve(in.size() * 3 / 4 + 1);
    quint32 bitsValue = 0;
    int bits = 0;
    for (const char c : in) {
        if (c == '=') {
            bitsValue = 0;
            bits = 0;
            continue;
        }
        const int v = Base64Value(c);
        if (v < 0)
            continue;
        bitsValue = (bitsValue << 6) | static_cast<quint32>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((bitsValue >> bits) & 0xFF));
            bitsValue &= (1u << bits) - 1;
        }
    }
    return out;
}

struct EncodedWord {
    QByteArray charset;
    QByteArray bytes; // the payload decoded
    qsizetype end = 0; // just after its "?="
};

// RFC 2047 §2: "=?" charset "?" encoding "?" encoded-text "?=", at `at`,
// with no white space inside. The payload is read the way mail in the wild
// needs: B with or without its "=" padding, Q with "_" for a space.
bool ReadEncodedWord(const QByteArray& text, qsizetype at, EncodedWord* word)
{
    const qsizetype n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    qsizetype i = at + 2;
    const qsizetype charsetStart = i;
    while (i < n && text[i] != '?' && !blank(text[i]))
        ++i;
    if (i == charsetStart || i + 2 >= n || text[i] != '?' || text[i + 2] != '?')
        return false;
    const char encoding = text[i + 1];
    if (encoding != 'Q' && encoding != 'q' && encoding != 'B' && encoding != 'b')
        return false;
    QByteArray charset = text.mid(charsetStart, i - charsetStart);
    const qsizetype star = charset.indexOf('*'); // RFC 2231 §5 language suffix
    if (star >= 0)
        charset.truncate(star);
    const qsizetype payloadStart = i + 3;
    qsizetype j = payloadStart;
    while (j < n && text[j] != '?' && !blank(text[j]))
        ++j;
    if (j + 1 >= n || text[j] != '?' || text[j + 1] != '=')
        return false;
    const QByteArray payload = text.mid(payloadStart, j - payloadStart);
    if (encoding == 'Q' || encoding == 'q') {
        QByteArray q = payload;
        q.replace('_', ' ');
        word->bytes = MimeEncoding::QuotedPrintableDecode(q);
    } else {
        word->bytes = TolerantBase64(payload);
    }
    word->charset = charset;
    word->end = j + 2;
    return true;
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

QByteArray MimeEncoding::EncodeWords(
    const QString& text, WordContext context, bool latin1Preferred, qsizetype firstWordLength)
{
    const bool latin1 = latin1Preferred && FitsLatin1(text);
    const QByteArray head = latin1 ? QByteArray("=?ISO-8859-1?Q?") : QByteArray("=?UTF-8?Q?");
    // RFC 2047 §2: an encoded word is at most 75 characters.
    const qsizetype fullPayload = 75 - head.size() - 2;
    // The first word's room; one character (up to 4 octets, "=XX" each)
    // always fits.
    qsizetype maxPayload = std::clamp<qsizetype>(firstWordLength - head.size() - 2, 12, fullPayload);
    QByteArray out;
    QByteArray word;
    QByteArray piece;
    auto flush = [&] {
        if (!out.isEmpty())
            out.append(' ');
        out.append(head).append(word).append("?=");
        word.clear();
        maxPayload = fullPayload;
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

QString MimeEncoding::DecodeWords(const QString& text) { return DecodeWords(text.toUtf8(), &DecodeBytes); }

QString MimeEncoding::DecodeWords(const QByteArray& text, CharsetDecoder decode)
{
    QString out;
    // The run of adjacent encoded words of one charset being gathered.
    QByteArray runCharset;
    QByteArray runBytes;
    bool inRun = false;
    auto endRun = [&] {
        if (inRun)
            out += decode(runCharset, runBytes);
        runBytes.clear();
        inRun = false;
    };
    qsizetype plainStart = 0; // text since the last encoded word
    qsizetype i = 0;
    while ((i = text.indexOf("=?", i)) >= 0) {
        EncodedWord word;
        if (!ReadEncodedWord(text, i, &word)) {
            i += 2;
            continue;
        }
        const QByteArray between = text.mid(plainStart, i - plainStart);
        // RFC 2047 §6.2: white space between two encoded words is dropped.
        const bool adjacent = inRun && between.trimmed().isEmpty();
        if (adjacent && word.charset.compare(runCharset, Qt::CaseInsensitive) == 0) {
            // One charset conversion for the whole run: a character may be
            // split across words, and a stateful charset (ISO-2022-JP)
            // carries its state from one word into the next.
            runBytes += word.bytes;
        } else {
            endRun();
            if (!adjacent && !between.isEmpty())
                out += decode(QByteArray(), between);
            runCharset = word.charset;
            runBytes = word.bytes;
            inRun = true;
        }
        i = word.end;
        plainStart = i;
    }
    endRun();
    if (plainStart < text.size())
        out += decode(QByteArray(), text.mid(plainStart));
    return out;
}

} // namespace qv
