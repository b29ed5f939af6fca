/*
 * Tests the quoted-printable, base64 and encoded-word routines of MimeEncoding and the header
 * building of MailHeaderWriter, using fixed cases and seeded random round trips. Most cases check
 * the exact encoded bytes, then check that decoding them gives back the input. Quoted-printable
 * input is compared after NormalizeLineEnds, because encoding turns bare CR and LF into CRLF.
 * ExpectLinesAtMost is the shared line-length check for encoder and header output.
 */
#include "framework/net/MailHeaderWriter.h"
#include "framework/net/MimeEncoding.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using qv::MailHeaderWriter;
using qv::MimeEncoding;

namespace
{

// Splits only on LF and drops one trailing CR, so a CRLF-ended line is measured by its visible
// bytes alone; the text after the last LF is checked too.
void ExpectLinesAtMost(const QByteArray& text, qsizetype limit)
{
    for (const QByteArray& line : text.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        EXPECT_LE(l.size(), limit) << l.constData();
    }
}

// Soft-break arithmetic for these cases: 77 'a' gives 75 'a' plus '=' (76 bytes), then "aa"; 74
// 'a' then '=' would need "=3D", reaching 77, so the line breaks after 74 'a' plus the soft '='.
TEST(QuotedPrintable, EncodesByTheRules)
{
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        { "abc", "abc" },
        { "a=b", "a=3Db" },
        { "caf\xE9", "caf=E9" },
        { "a \r\nb", "a=20\r\nb" }, // white space before a line end is escaped
        { "a\t", "a=09" },
        { "one\ntwo\rthree\r\n", "one\r\ntwo\r\nthree\r\n" },
        { "tab\tin middle", "tab\tin middle" },
        { QByteArray("nul\0", 4), "nul=00" },
        { QByteArray(76, 'a'), QByteArray(76, 'a') }, // a full last line needs no soft break
        { QByteArray(77, 'a'), QByteArray(75, 'a') + "=\r\naa" },
        { QByteArray(74, 'a') + "=", QByteArray(74, 'a') + "=\r\n=3D" }, // an escape is never split
        { QByteArray(75, 'a') + " ", QByteArray(75, 'a') + "=\r\n=20" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MimeEncoding::QuotedPrintableEncode(c.in), c.out) << c.in.constData();
        // The input is normalized before comparing, because "one\ntwo\rthree" encodes, and so
        // decodes, with CRLF everywhere.
        EXPECT_EQ(MimeEncoding::QuotedPrintableDecode(c.out), MimeEncoding::NormalizeLineEnds(c.in));
    }
}

TEST(QuotedPrintable, RandomTextRoundTripsWithShortLines)
{
    // A fixed seed makes every run draw the same 300 inputs, so a failure can be repeated.
    QRandomGenerator rng(42);
    // The length is given as 10 explicitly; the alphabet mixes bytes that pass through, bytes that
    // must be escaped, and bare CR and LF.
    const QByteArray alphabet = QByteArray("ab =.\t\r\n\xE9\xFF", 10);
    for (int round = 0; round < 300; ++round) {
        QByteArray in;
        const int n = rng.bounded(400);
        for (int i = 0; i < n; ++i)
            in.append(alphabet[rng.bounded(static_cast<int>(alphabet.size()))]);
        const QByteArray enc = MimeEncoding::QuotedPrintableEncode(in);
        ExpectLinesAtMost(enc, 76);
        // Every encoded byte must be printable ASCII, tab, CR or LF.
        for (const char c : enc)
            ASSERT_TRUE(c == '\r' || c == '\n' || c == '\t' || (c >= 32 && c < 127));
        ASSERT_EQ(MimeEncoding::QuotedPrintableDecode(enc), MimeEncoding::NormalizeLineEnds(in));
    }
}

TEST(Base64Lines, WrapsAt76)
{
    const QByteArray data(1000, '\xAB');
    const QByteArray enc = MimeEncoding::Base64Lines(data);
    ExpectLinesAtMost(enc, 76);
    EXPECT_TRUE(enc.endsWith("\r\n"));
    // CRLF is removed before fromBase64, so only the data is compared and the wrapping is ignored;
    // the next line requires empty input to give empty output, with no trailing CRLF.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(enc).replace("\r\n", "")), data);
    EXPECT_EQ(MimeEncoding::Base64Lines(QByteArray()), QByteArray());
}

// With latin1 set, ISO-8859-1 is used when every character fits, and the euro sign falls back to
// UTF-8. Phrase escapes '.' and ',', which Text keeps; a space becomes '_', while '_', '?' and '='
// are escaped.
TEST(EncodedWords, EncodeByContext)
{
    using C = MimeEncoding::WordContext;
    const struct {
        QString in;
        C context;
        bool latin1;
        QByteArray out;
    } cases[] = {
        { QStringLiteral("Hello"), C::Text, true, "=?ISO-8859-1?Q?Hello?=" },
        { QString(), C::Text, true,
            "=?ISO-8859-1?Q?"
            "?=" },
        { QStringLiteral("a b?=_"), C::Text, true, "=?ISO-8859-1?Q?a_b=3F=3D=5F?=" },
        { QStringLiteral("J\u00fcrgen"), C::Phrase, true, "=?ISO-8859-1?Q?J=FCrgen?=" },
        { QStringLiteral("a.b,c"), C::Phrase, true, "=?ISO-8859-1?Q?a=2Eb=2Cc?=" },
        { QStringLiteral("a.b,c"), C::Text, true, "=?ISO-8859-1?Q?a.b,c?=" },
        { QStringLiteral("\u20ac"), C::Text, true, "=?UTF-8?Q?=E2=82=AC?=" },
        { QStringLiteral("\u00e9"), C::Text, false, "=?UTF-8?Q?=C3=A9?=" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MimeEncoding::EncodeWords(c.in, c.context, c.latin1), c.out) << c.in.toStdString();
        EXPECT_EQ(MimeEncoding::DecodeWords(QString::fromLatin1(c.out)), c.in);
    }
}

// Each space-separated word must be a complete encoded word of at most 75 bytes. Decoding each
// word alone without a replacement character shows that no multi-byte UTF-8 sequence, including
// the four-byte emoji, was cut between words.
TEST(EncodedWords, LongTextSplitsIntoShortWholeCharacterWords)
{
    const QString texts[] = {
        QString(200, QChar(0xE9)),
        QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln und \u20ac und \U0001F600 ").repeated(8),
        QStringLiteral("?=").repeated(60),
    };
    for (const QString& text : texts) {
        for (const auto ctx : { MimeEncoding::WordContext::Text, MimeEncoding::WordContext::Phrase }) {
            const QByteArray enc = MimeEncoding::EncodeWords(text, ctx);
            for (const QByteArray& word : enc.split(' ')) {
                EXPECT_LE(word.size(), 75);
                EXPECT_TRUE(word.startsWith("=?") && word.endsWith("?="));
                // every word decodes on its own: no character is split
                EXPECT_FALSE(
                    MimeEncoding::DecodeWords(QString::fromLatin1(word)).contains(QChar::ReplacementCharacter));
            }
            EXPECT_EQ(MimeEncoding::DecodeWords(QString::fromLatin1(enc)), text);
        }
    }
}

// White space between two adjacent encoded words is dropped. The malformed "=?x?" stays literal
// text. A UTF-8 character whose bytes span two base64 words is joined, and unpadded base64 is
// accepted.
TEST(EncodedWords, Decode)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { QStringLiteral("=?ISO-8859-1?Q?J=FCrgen?= <j@x.de>"), QStringLiteral("J\u00fcrgen <j@x.de>") },
        { QStringLiteral("=?UTF-8?B?4oKs?="), QStringLiteral("\u20ac") },
        { QStringLiteral("=?utf-8?q?a?=  =?utf-8?q?b?="), QStringLiteral("ab") },
        { QStringLiteral("x =?us-ascii?q?a_b?= y"), QStringLiteral("x a b y") },
        { QStringLiteral("plain =?x? text"), QStringLiteral("plain =?x? text") },
        // A character split across two words, and a word without its padding.
        { QStringLiteral("=?utf-8?B?R3LD?= =?UTF-8?B?vMOf?="), QStringLiteral("Gr\u00fc\u00df") },
        { QStringLiteral("=?utf-8?B?YWJjZA?="), QStringLiteral("abcd") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MimeEncoding::DecodeWords(c.in), c.out) << c.in.toStdString();
}

// Rejected names are the empty name, space, colon, a line break, a non-ASCII letter and NUL.
TEST(HeaderWriter, Names)
{
    const struct {
        QString name;
        bool ok;
    } cases[] = {
        { QStringLiteral("X-Mailer"), true },
        { QStringLiteral("recipientArrayPos"), true },
        { QString(), false },
        { QStringLiteral("X Mailer"), false },
        { QStringLiteral("X:Mailer"), false },
        { QStringLiteral("X-\r\nBcc"), false },
        { QStringLiteral("X-M\u00e4iler"), false },
        { QString(QChar(0)), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailHeaderWriter::IsValidName(c.name), c.ok) << c.name.toStdString();
}

// Each hostile value tries to start a new header line through CRLF, LF, CR, NUL or U+2028. The
// loop accepts a line break only as a fold: CR before it and a space or tab after it.
TEST(HeaderWriter, NoValueBreaksOutOfItsField)
{
    const QString hostile[] = {
        QStringLiteral("Hi\r\nBcc: evil@example.org"),
        QStringLiteral("Hi\nBcc: evil@example.org"),
        QStringLiteral("Hi\rBcc: evil@example.org"),
        QString(QStringLiteral("Hi")) + QChar(0) + QStringLiteral("\r\n\r\nbody"),
        QStringLiteral("Gr\u00fc\u00df\r\nBcc: evil@example.org"),
        QStringLiteral("x\u2028Bcc: evil@example.org"),
    };
    for (const QString& v : hostile) {
        const QByteArray field = MailHeaderWriter::TextField(QStringLiteral("Subject"), v);
        ASSERT_TRUE(field.endsWith("\r\n"));
        const QByteArray inner = field.chopped(2);
        EXPECT_FALSE(inner.contains('\0'));
        // Only folds remain: every line break is followed by white space.
        for (qsizetype i = inner.indexOf('\n'); i >= 0; i = inner.indexOf('\n', i + 1)) {
            ASSERT_GT(i, 0);
            EXPECT_EQ(inner[i - 1], '\r');
            ASSERT_LT(i + 1, inner.size());
            EXPECT_TRUE(inner[i + 1] == ' ' || inner[i + 1] == '\t');
        }
        EXPECT_FALSE(inner.contains('\r') && !inner.contains("\r\n"));
    }
    // Worked cases: TextField turns the CRLF pair into one space, while RawField replaces CR and
    // LF each with a space, which gives "a  B: c".
    EXPECT_EQ(MailHeaderWriter::TextField(QStringLiteral("Subject"), QStringLiteral("Hi\r\nBcc: x")),
        QByteArray("Subject: Hi Bcc: x\r\n"));
    EXPECT_EQ(MailHeaderWriter::RawField(QStringLiteral("X"), "a\r\nB: c"), QByteArray("X: a  B: c\r\n"));
}

// Values cover many short words, non-ASCII words, one overlong word and a short value; every line
// must fit in 76 bytes.
TEST(HeaderWriter, FoldsLongTextAndUnfoldsToTheSame)
{
    const QString values[] = {
        QStringLiteral("word ").repeated(60).trimmed(),
        QStringLiteral("\u00fcber ").repeated(40).trimmed(),
        QString(950, u'x'), // one word too long to fold: encoded instead
        QStringLiteral("short"),
    };
    for (const QString& v : values) {
        const QByteArray field = MailHeaderWriter::TextField(QStringLiteral("Subject"), v);
        ExpectLinesAtMost(field, 76);
        QByteArray unfolded = field.chopped(2);
        unfolded.replace("\r\n", "");
        // mid(9) skips "Subject: ", which is nine bytes, so only the unfolded value is decoded and
        // compared.
        EXPECT_EQ(MimeEncoding::DecodeWords(QString::fromLatin1(unfolded.mid(9))), v);
    }
}

} // namespace
