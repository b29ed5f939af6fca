/*
 * Tests TextConverter, which turns QString text into the bytes of a named encoding and back. It
 * can fill a Report with the number of invalid units, the position of the first one and whether
 * the input ended inside a character. The tests cover a table of round trips, UTF-16 with a
 * byte-order mark, replacement of bad input on both sides, unknown names, copies and large input.
 * Several tests reuse one converter for successive calls to show that no state carries over.
 */
#include "framework/TextConverter.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

// One round-trip case. The text is written as UTF-8 escapes and read with QString::fromUtf8, and
// encoded holds the bytes expected for it.
struct Case {
    const char* encoding;
    const char* utf8; // the text
    QByteArray encoded; // its bytes in the encoding
};

// QByteArray::fromHex skips characters that are not hex digits, so the tables may group bytes with
// spaces.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

} // namespace

TEST(TextConverter, RoundTripsATableOfEncodings)
{
    // Several spellings of encoding names appear, so lookup by name is tested as well as
    // conversion.
    const Case cases[] = {
        { "macintosh", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x84\xA2", Hex("436166 8e 20 db 20 aa") },
        { "MacRoman", "\xC3\xA9", Hex("8e") },
        { "x-mac-roman", "\xC3\xBC", Hex("9f") },
        { "windows-1252", "\xE2\x82\xAC \xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D", Hex("80 20 e9 20 93 71 94") },
        { "ISO-8859-1", "\xC3\xA9\xC3\x9F", Hex("e9 df") },
        { "ISO-8859-5", "\xD0\x96", Hex("b6") },
        { "ISO-8859-15", "\xE2\x82\xAC", Hex("a4") },
        { "CP437", "\xC3\xA9", Hex("82") },
        { "Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC", Hex("93fa 967b") },
        { "EUC-JP", "\xE6\x97\xA5", Hex("c6fc") },
        { "KOI8-R", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", Hex("f0 d2 c9 d7 c5 d4") },
        { "UTF-16LE", "A\xC3\xA9", Hex("4100 e900") },
        { "UTF-16BE", "\xF0\x9F\x93\xA7", Hex("d83d dce7") },
        { "UTF-32LE", "A", Hex("41000000") },
        { "ascii", "plain text", QByteArray("plain text") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        TextConverter conv(QString::fromLatin1(c.encoding));
        ASSERT_TRUE(conv.IsValid());
        const QString text = QString::fromUtf8(c.utf8);
        TextConverter::Report report;
        EXPECT_EQ(conv.FromUnicode(text, &report), c.encoded);
        EXPECT_TRUE(report.ok());
        EXPECT_EQ(conv.ToUnicode(c.encoded, &report), text);
        EXPECT_TRUE(report.ok());
        // The same object again: no state left over from the last call.
        EXPECT_EQ(conv.ToUnicode(c.encoded), text);
    }
}

TEST(TextConverter, UTF16WithByteOrderMark)
{
    TextConverter conv(QStringLiteral("UTF-16"));
    const QByteArray bytes = conv.FromUnicode(QStringLiteral("Hi"));
    // Plain UTF-16 output starts with a two-byte mark, followed by two bytes per unit: 2 + 2 × 2 =
    // 6.
    ASSERT_EQ(bytes.size(), 6); // mark + two units
    EXPECT_EQ(conv.ToUnicode(bytes), QStringLiteral("Hi"));
    // Either byte order is read from the mark, and the mark does not appear in the text.
    EXPECT_EQ(conv.ToUnicode(Hex("fffe 4800 6900")), QStringLiteral("Hi"));
    EXPECT_EQ(conv.ToUnicode(Hex("feff 0048 0069")), QStringLiteral("Hi"));
}

TEST(TextConverter, InvalidInputIsReportedNotFatal)
{
    // Each case gives the bytes, the text expected with U+FFFD in place of each bad sequence, the
    // invalid count, the byte offset of the first bad sequence and whether the input ended inside
    // a character. In the UTF-16LE case the stray byte sits at offset 2.
    struct {
        const char* encoding;
        QByteArray bytes;
        QString text;
        int invalid;
        qsizetype first;
        bool truncated;
    } cases[] = {
        { "UTF-8", Hex("41 ff 42"), QStringLiteral("A\uFFFDB"), 1, 1, false },
        { "windows-1252", Hex("41 81 42 8d"), QStringLiteral("A\uFFFDB\uFFFD"), 2, 1, false },
        { "Shift_JIS", Hex("41 93"), QStringLiteral("A\uFFFD"), 1, 1, true },
        { "UTF-16LE", Hex("4100 41"), QStringLiteral("A\uFFFD"), 1, 2, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        TextConverter conv(QString::fromLatin1(c.encoding));
        TextConverter::Report report;
        EXPECT_EQ(conv.ToUnicode(c.bytes, &report), c.text);
        // A truncated tail counts as one invalid sequence and yields one replacement character, as
        // in the Shift_JIS and UTF-16LE cases.
        EXPECT_EQ(report.invalidCount, c.invalid);
        EXPECT_EQ(report.firstInvalid, c.first);
        EXPECT_EQ(report.truncated, c.truncated);
        EXPECT_FALSE(report.ok());
    }

    // Characters the encoding cannot hold become "?".
    TextConverter latin(QStringLiteral("ISO-8859-1"));
    TextConverter::Report report;
    // Each character the encoding cannot hold becomes one '?', even one stored as a surrogate
    // pair. firstInvalid is an index into the text: the first bad character follows "a", at 1.
    EXPECT_EQ(latin.FromUnicode(QString::fromUtf8("a\xE6\x97\xA5"
                                                  "b\xF0\x9F\x93\xA7"),
                  &report),
        QByteArray("a?b?"));
    EXPECT_EQ(report.invalidCount, 2);
    EXPECT_EQ(report.firstInvalid, 1);
    EXPECT_EQ(TextConverter(QStringLiteral("KOI8-R")).FromUnicode(QString::fromUtf8("\xE2\x82\xAC")), QByteArray("?"));
}

TEST(TextConverter, UnknownEncodingAndCopies)
{
    TextConverter bad(QStringLiteral("no-such-encoding"));
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(TextConverter::IsKnownEncoding(QString()));
    TextConverter::Report report;
    // An unknown encoding converts nothing, and it marks the failure with invalidCount -1 instead
    // of a count.
    EXPECT_TRUE(bad.ToUnicode("abc", &report).isEmpty());
    EXPECT_EQ(report.invalidCount, -1);
    EXPECT_TRUE(bad.FromUnicode(QStringLiteral("abc"), &report).isEmpty());
    EXPECT_EQ(report.invalidCount, -1);

    TextConverter a(QStringLiteral("Mac OS Roman"));
    EXPECT_EQ(a.IconvName(), QStringLiteral("MACINTOSH"));
    TextConverter b = a;
    EXPECT_EQ(b.ToUnicode(Hex("8e")), QString::fromUtf8("\xC3\xA9"));
    a = TextConverter(QStringLiteral("KOI8-R"));
    EXPECT_EQ(a.ToUnicode(Hex("f0")), QString::fromUtf8("\xD0\x9F"));
    // Copies are independent: after a is reassigned, b still converts with the encoding it was
    // copied with.
    EXPECT_EQ(b.ToUnicode(Hex("8e")), QString::fromUtf8("\xC3\xA9"));

    // Large input grows the buffers.
    const QString big = QString(200000, QChar(0x65E5));
    TextConverter sjis(QStringLiteral("Shift_JIS"));
    // The round trip must return the text unchanged, so nothing is lost where the output outgrows
    // the first buffers.
    EXPECT_EQ(sjis.ToUnicode(sjis.FromUnicode(big)), big);
}
