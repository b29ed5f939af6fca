/*
 * Tests the MIME header and body encoders: ISOEncodeString and ISODecodeString for text,
 * ISOEncodeAddress and ISODecodeAddress for address lists, and MakeAddressString for building one
 * address. The first argument turns the encoding on or off; in ISOEncodeString the second chooses
 * header encoded words (true) or quoted-printable body text (false). Encoded headers are also read
 * back by Python's email decoder through test::PythonDecodeHeaders.
 */
#include "SendTestSupport.h"
#include "send/HeaderWordEncoding.h"

using namespace qv;

namespace
{

TEST(HeaderWordEncoding, SwitchOnMakesEncodedWordsPythonDecodes)
{
    // Covers plain ASCII, the empty string, Latin-1 accents, Cyrillic with a euro sign, the
    // delimiter characters ?=, =? and _, a subject too long for one word, and Japanese text.
    const QStringList texts {
        QStringLiteral("Hello"),
        QString(),
        QStringLiteral("Caf\u00e9 cr\u00e8me for everyone"),
        QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 \u20ac"),
        QStringLiteral("Is it ?= or =? or _ or = a question?"),
        QStringLiteral("A very long subject line that goes on and on with \u00fcmlauts and more words than "
                       "fit in one encoded word, so that it must be split and folded"),
        QStringLiteral("\u65e5\u672c\u8a9e\u306e\u4ef6\u540d\u3067\u3059\u3002\u3068\u3066\u3082\u9577\u3044"
                       "\u4ef6\u540d\u3067\u3059\u3002\u3068\u3066\u3082\u9577\u3044"),
    };
    QStringList encoded;
    for (const QString& t : texts) {
        const QString e = ISOEncodeString(true, true, t);
        EXPECT_TRUE(e.startsWith(QLatin1String("=?"))) << e.toStdString();
        for (const QString& word : e.split(u' ')) {
            // 75 characters is the longest encoded word RFC 2047 allows, which forces the long
            // subjects to split into several space-separated words.
            EXPECT_LE(word.size(), 75) << word.toStdString();
            EXPECT_TRUE(word.endsWith(QLatin1String("?="))) << word.toStdString();
            // mid drops the leading =? and trailing ?=, and section(2) keeps what follows charset
            // and encoding; for =?ISO-8859-1?Q?a_b?= that is a_b, which must hold no space.
            EXPECT_FALSE(word.mid(2, word.size() - 4).section(u'?', 2).contains(u' '));
        }
        // Latin-1 when the text fits, UTF-8 otherwise.
        const bool latin1 = std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 256; });
        EXPECT_EQ(e.startsWith(QLatin1String("=?ISO-8859-1?Q?")), latin1) << e.toStdString();
        EXPECT_EQ(ISODecodeString(true, e), t);
        encoded << e;
    }
    EXPECT_EQ(ISOEncodeString(true, true, QStringLiteral("Hello")), QStringLiteral("=?ISO-8859-1?Q?Hello?="));
    EXPECT_EQ(ISOEncodeString(true, true, QString()),
        QStringLiteral("=?ISO-8859-1?Q?"
                       "?="));
    // A space becomes _, and the literal _, = and ? become =5F, =3D and =3F, so none can be read
    // as part of the word syntax.
    EXPECT_EQ(
        ISOEncodeString(true, true, QStringLiteral("a b_c=d?")), QStringLiteral("=?ISO-8859-1?Q?a_b=5Fc=3Dd=3F?="));
    // Python must decode every encoded form back to the same list of texts, in the same order.
    EXPECT_EQ(test::PythonDecodeHeaders(encoded), texts);
}

TEST(HeaderWordEncoding, LineBreaksNeverReachAHeaderText)
{
    // The text tries to start new header lines with CR, LF and a NUL character in the middle.
    const QString evil = QStringLiteral("Hi\r\nBcc: victim@example.test\nX-Evil: 1\0end");
    for (bool on : { false, true }) {
        const QString e = ISOEncodeString(on, true, evil);
        EXPECT_FALSE(e.contains(u'\r') || e.contains(u'\n') || e.contains(QChar(0)));
        // The line breaks may not come back in escaped form either, where a decoder would restore
        // them.
        EXPECT_FALSE(e.contains(QLatin1String("=0D")) || e.contains(QLatin1String("=0A")));
    }
}

TEST(HeaderWordEncoding, SwitchOffPassesTextAsItIs)
{
    EXPECT_EQ(ISOEncodeString(false, true, QStringLiteral("Caf\u00e9")), QStringLiteral("Caf\u00e9"));
    // With the switch off, even CR LF and = pass through unchanged in body mode.
    EXPECT_EQ(ISOEncodeString(false, false, QStringLiteral("a=b\r\nc")), QStringLiteral("a=b\r\nc"));
    const QString addr = QStringLiteral("\"J\u00fcrgen\" <j@example.test>");
    EXPECT_EQ(ISOEncodeAddress(false, addr), addr);
    EXPECT_EQ(ISODecodeAddress(false, QStringLiteral("=?ISO-8859-1?Q?X?= <x@example.test>")),
        QStringLiteral("=?ISO-8859-1?Q?X?= <x@example.test>"));
    // When off, the decoders also leave encoded words as they are.
    EXPECT_EQ(ISODecodeString(false, QStringLiteral("=?ISO-8859-1?Q?X?=")), QStringLiteral("=?ISO-8859-1?Q?X?="));
}

TEST(HeaderWordEncoding, BodyIsQuotedPrintableAndReadsBack)
{
    EXPECT_EQ(ISOEncodeString(true, false, QStringLiteral("a=b")), QStringLiteral("a=3Db"));
    // é is byte E9 in Latin-1, so quoted-printable writes it as =E9.
    EXPECT_EQ(ISOEncodeString(true, false, QStringLiteral("Caf\u00e9")), QStringLiteral("Caf=E9"));
    for (const QString& body :
        { QStringLiteral("Plain = text\nwith lines \u00e9"), QStringLiteral("Euro \u20ac and \u00e9"), QString() })
        EXPECT_EQ(ISODecodeString(true, ISOEncodeString(true, false, body)).replace(QLatin1String("\r\n"), "\n"), body);
}

TEST(HeaderWordEncoding, AddressesEachEncodedAndDecodedForDisplay)
{
    const struct {
        QString in;
        QString encoded;
        QString display;
    } cases[] = {
        { QStringLiteral("a@example.test"), QStringLiteral("a@example.test"), QStringLiteral("a@example.test") },
        { QStringLiteral("\"Ann Lee\" <ann@example.test>"),
            QStringLiteral("=?ISO-8859-1?Q?Ann_Lee?= <ann@example.test>"),
            QStringLiteral("\"Ann Lee\" <ann@example.test>") },
        { QStringLiteral("\"\u00c9mile\" <e@example.test>"),
            QStringLiteral("=?ISO-8859-1?Q?=C9mile?= <e@example.test>"),
            QStringLiteral("\"\u00c9mile\" <e@example.test>") },
        { QStringLiteral("<a@example.test>"), QStringLiteral("a@example.test"), QStringLiteral("a@example.test") },
        { QStringLiteral("\"Lee, Ann\" <ann@example.test>, b@example.test"),
            QStringLiteral("=?ISO-8859-1?Q?Lee=2C_Ann?= <ann@example.test>, b@example.test"),
            QStringLiteral("\"Lee, Ann\" <ann@example.test>, b@example.test") },
        // Not an address list: left for the message to refuse.
        { QStringLiteral("x <a@example.test> y"), QStringLiteral("x <a@example.test> y"),
            QStringLiteral("x <a@example.test> y") },
    };
    for (const auto& c : cases) {
        const QString e = ISOEncodeAddress(true, c.in);
        EXPECT_EQ(e, c.encoded) << c.in.toStdString();
        EXPECT_EQ(ISODecodeAddress(true, e), c.display) << c.in.toStdString();
    }
}

TEST(HeaderWordEncoding, MakeAddressString)
{
    const struct {
        QString first, last, address, result;
    } cases[] = {
        { "Ann", "Lee", "a@x.test", "\"Ann Lee\" <a@x.test>" },
        { "Ann", "", "a@x.test", "\"Ann\" <a@x.test>" },
        { "", "Lee", "a@x.test", "\"Lee\" <a@x.test>" },
        { "", "", "a@x.test", "a@x.test" },
        { "Ann", "Lee", "", "" },
        { " ", "", "a@x.test", "\" \" <a@x.test>" },
        { "Ann \"Al\"", "Lee\\", "a@x.test", "\"Ann \\\"Al\\\" Lee\\\\\" <a@x.test>" },
        { "Ann\r\nBcc: v@x.test", "", "a@x.test", "\"Ann Bcc: v@x.test\" <a@x.test>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeAddressString(c.first, c.last, c.address), c.result) << c.result.toStdString();
}

} // namespace
