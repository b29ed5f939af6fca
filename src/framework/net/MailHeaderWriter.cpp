/*
 * Turns header values into finished "Name: value" CRLF lines. Text values go through CleanText and
 * are RFC 2047 encoded when needed. Byte values (raw values and the joined mailbox forms) go
 * through SafeBytes instead. Every field is folded by Fold before its final CRLF is appended, so
 * the fold sees one unbroken line.
 */
#include "framework/net/MailHeaderWriter.h"

#include "framework/net/MimeEncoding.h"

namespace qv
{

namespace
{

// RFC 5322 §2.1.1 asks for at most 78 characters a line; RFC 2047 §2 allows a
// line holding an encoded word only 76, which is used for every field.
constexpr qsizetype kFoldAt = 76;
// HasUnfoldableWord reports any run of more than 900 non-blank characters, which TextField then
// sends as encoded words.
constexpr qsizetype kLongestWord = 900;

// Works on bytes: only CR, LF and NUL become spaces, and other control bytes pass through.
QByteArray SafeBytes(QByteArray value)
{
    for (char& c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return value;
}

} // namespace

bool MailHeaderWriter::IsValidName(QStringView name)
{
    // An empty name, or one longer than kLongestName (76), is refused.
    if (name.isEmpty() || name.size() > kLongestName)
        return false;
    for (const QChar c : name)
        if (c.unicode() < 33 || c.unicode() > 126 || c == u':')
            return false;
    return true;
}

bool MailHeaderWriter::IsMessageOwnName(QStringView name)
{
    static const char16_t* const kNames[]
        = { u"From", u"To", u"Cc", u"Bcc", u"Subject", u"Date", u"Message-ID", u"MIME-Version" };
    for (const char16_t* n : kNames)
        if (name.compare(QStringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return name.startsWith(u"Content-", Qt::CaseInsensitive);
}

QString MailHeaderWriter::CleanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // For a CR LF pair the CR is skipped, and the LF becomes the single space. For example
        // "a\r\nb" gives "a b", while a lone CR gives its own space.
        if (u == '\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows becomes the one space
        // DEL, NEL (U+0085) and the Unicode line and paragraph separators are treated like
        // controls; tab is kept.
        if ((u < 32 && u != '\t') || u == 127 || u == 0x2028 || u == 0x2029 || u == 0x85)
            out.append(u' ');
        else
            out.append(QChar(u));
    }
    return out;
}

bool MailHeaderWriter::HasUnfoldableWord(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        // Counts consecutive non-blank characters. For example 901 letters without a space return
        // true.
        run = (c == u' ' || c == u'\t') ? 0 : run + 1;
        if (run > kLongestWord)
            return true;
    }
    return false;
}

QByteArray MailHeaderWriter::Fold(const QByteArray& line)
{
    if (line.size() <= kFoldAt)
        return line;
    QByteArray out;
    out.reserve(line.size() + line.size() / 30);
    qsizetype lineStart = 0; // index in line where the current output line starts
    qsizetype lastBreak = -1; // a white space in the current output line after which nothing was folded
    qsizetype i = 0;
    // Never between the colon and the first word: readers would keep the
    // fold's blank as the start of the value.
    const qsizetype colon = line.indexOf(':');
    // For "Subject: x" the colon is at 7, so the blank at 8 fails i > firstBreakable and is never
    // used for a fold.
    const qsizetype firstBreakable = colon < 0 ? 0 : colon + 1;
    while (i < line.size()) {
        const char c = line[i];
        // After a fold, lineStart sits on the blank that opens the continuation line. Requiring i
        // > lineStart keeps that same blank from being chosen again, which would emit an empty
        // line.
        if ((c == ' ' || c == '\t') && i > firstBreakable && i > lineStart)
            lastBreak = i;
        // A break is taken only once the line holds 76 characters and a blank was seen. A word
        // longer than that stays on an over-long line. The blank moves to the next line, so the
        // fold is CRLF followed by the original blank.
        if (i - lineStart >= kFoldAt && lastBreak > lineStart) {
            out.append(line.constData() + lineStart, lastBreak - lineStart);
            out.append("\r\n", 2);
            lineStart = lastBreak;
            lastBreak = -1;
            continue;
        }
        ++i;
    }
    out.append(line.constData() + lineStart, line.size() - lineStart);
    return out;
}

QByteArray MailHeaderWriter::TextField(
    const QString& name, const QString& value, bool latin1Preferred, bool valueEncoded)
{
    QString clean = CleanText(value);
    const bool looksEncoded = clean.contains(QLatin1String("=?"));
    bool encode = false;
    if (valueEncoded && looksEncoded) {
        // Decoding can produce control characters again, so the decoded text is cleaned a second
        // time and always re-encoded.
        clean = CleanText(MimeEncoding::DecodeWords(clean));
        encode = true;
    } else {
        encode = !MimeEncoding::IsAscii(clean) || HasUnfoldableWord(clean) || looksEncoded;
    }
    const QByteArray head = name.toLatin1() + ": ";
    // The first word is shortened to fit after the field name. For example "Subject: " is 9 bytes,
    // leaving 67.
    const QByteArray body = encode
        ? MimeEncoding::EncodeWords(clean, MimeEncoding::WordContext::Text, latin1Preferred, kFoldAt - head.size())
        : clean.toLatin1();
    return Fold(head + body) + "\r\n";
}

QByteArray MailHeaderWriter::AddressField(
    const QString& name, const QList<MailAddress>& addresses, bool latin1Preferred)
{
    const QByteArray head = name.toLatin1() + ": ";
    QByteArray body;
    for (const MailAddress& a : addresses) {
        if (!body.isEmpty())
            body.append(", ");
        // The first name's first word shares its line with the field's name;
        // the others start a folded line.
        body.append(a.HeaderForm(latin1Preferred, body.isEmpty() ? kFoldAt - head.size() : kFoldAt - 1));
    }
    return Fold(head + SafeBytes(body)) + "\r\n";
}

QByteArray MailHeaderWriter::RawField(const QString& name, const QByteArray& value)
{
    return Fold(name.toLatin1() + ": " + SafeBytes(value)) + "\r\n";
}

QByteArray MailHeaderWriter::ParameterValue(const QString& value)
{
    const QString clean = CleanText(value);
    // Non-ASCII always gets UTF-8 Phrase-context words, because latin1 is not preferred here.
    if (!MimeEncoding::IsAscii(clean))
        return '"' + MimeEncoding::EncodeWords(clean, MimeEncoding::WordContext::Phrase, false) + '"';
    // An empty value is never a token, so it comes out as "".
    bool token = !clean.isEmpty();
    for (const QChar c : clean)
        if (c.unicode() <= 32 || QStringView(u"()<>@,;:\\\"/[]?=").contains(c))
            token = false;
    if (token)
        return clean.toLatin1();
    QByteArray out("\"");
    for (const QChar c : clean) {
        if (c == u'"' || c == u'\\')
            out.append('\\');
        out.append(static_cast<char>(c.unicode()));
    }
    return out + '"';
}

} // namespace qv
