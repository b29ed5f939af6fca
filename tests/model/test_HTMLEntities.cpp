/*
 * Checks EncodeHTMLAttribute on plain URLs, quote-breaking and tag-like input, bare and already
 * encoded ampersands, character references and the empty text, comparing each result with the
 * expected text. For every case it also checks that the result holds no double quote or angle
 * bracket, and that decoding it gives what decoding the input gives.
 */
#include "model/HTMLEntities.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(HTMLEntities, AttributeValuesCannotLeaveTheirQuotesAndAreNeverEncodedTwice)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "http://x/p.png", "http://x/p.png" },
        { "a\" onerror=\"alert(1)", "a&quot; onerror=&quot;alert(1)" },
        { "<script>", "&lt;script&gt;" },
        { "http://x/?a=1&b=2", "http://x/?a=1&amp;b=2" },
        { "http://x/?a=1&amp;b=2", "http://x/?a=1&amp;b=2" }, // already encoded
        { "caf&eacute; &#233; &#xE9;", "caf&eacute; &#233; &#xE9;" },
        { "&nosuch; & &#0;", "&amp;nosuch; &amp; &amp;#0;" },
        { "it's", "it's" },
        { "", "" },
    };
    // Named, decimal and hex references pass through untouched, but an unknown name like &nosuch;,
    // a lone & and &#0; are not taken as references, so their & becomes &amp;.
    for (const auto& c : cases) {
        const QString encoded = EncodeHTMLAttribute(QString::fromUtf8(c.in));
        EXPECT_EQ(encoded, QString::fromUtf8(c.out)) << c.in;
        // The apostrophe case comes out unchanged, so the single quote is not among the characters
        // kept out of the value.
        EXPECT_FALSE(encoded.contains(u'"') || encoded.contains(u'<') || encoded.contains(u'>')) << c.in;
        // What a reader decodes is what was typed, references decoded.
        EXPECT_EQ(DecodeHTMLEntities(encoded), DecodeHTMLEntities(QString::fromUtf8(c.in))) << c.in;
    }
}
