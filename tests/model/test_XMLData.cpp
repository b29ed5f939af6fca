/*
 * Checks XMLData, the reader over a parsed XML document. The tests cover its typed getters, its
 * handling of empty, duplicate and missing elements, attribute and path queries, arrays of items,
 * readers over nothing, file references, and that a reader keeps its document alive. Most tests
 * read from the one document kDoc, where each element exercises one case. Getters fall back to the
 * given default when a value is absent or empty.
 */
#include "framework/Exceptions.h"
#include "model/XMLData.h"
#include "model/XMLFiles.h"
#include "util/ValueHelpers.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

XMLData Parse(const char* xml) { return ParseXMLString(QString::fromUtf8(xml), false); }

// Element names tell the case: i for integers, b for booleans, enc and bad for percent escapes,
// and html for entity text that XML escapes once more.
const char* kDoc = R"(<root>
  <mName></mName>
  <self/>
  <twice>first</twice>
  <twice>second</twice>
  <i1>12.9</i1><i2>-3.9</i2><i3>abc</i3><i4>12.</i4><i5>.</i5><i6> 7e2x</i6><i7>99999999999</i7>
  <b1>True</b1><b2>1</b2><b3>yes</b3><b4>False</b4><b5>false</b5><b6>no</b6><b7>off</b7><b8>0</b8><b9>0.0</b9>
  <enc>caf%C3%A9%20%26%20%3C%3E%2B+</enc>
  <bad>%FF%G1%</bad>
  <html>caf&amp;eacute; &amp;lt;b&amp;gt; &amp;#x263A; &amp;bogus;</html>
  <color>16711935</color>
  <date>3000000000.3</date>
  <commented><!-- note -->text</commented>
  <nested><child>x</child></nested>
  <attr a="" b="v"/>
  <variables><variable>one</variable><Variable>two</Variable><variable/><other>no</other><variable>thr%20ee</variable></variables>
</root>)";

} // namespace

TEST(XMLData, TypedGettersAndDefaults)
{
    const XMLData r = Parse(kDoc);
    ASSERT_TRUE(r.Exists());
    EXPECT_EQ(r.GetElementName(), QStringLiteral("root"));

    struct IntCase {
        const char* name;
        int32_t expected;
    } ints[] = { { "i1", 12 }, { "i2", -3 }, { "i3", 0 }, { "i4", 12 }, { "i5", 0 }, { "i6", 700 }, { "i7", INT32_MAX },
        { "missing", -5 } };
    for (const auto& c : ints)
        EXPECT_EQ(r.GetInteger(QString::fromLatin1(c.name), -5), c.expected) << c.name;
    EXPECT_DOUBLE_EQ(r.GetDouble(QStringLiteral("i4"), 1), 12);
    EXPECT_DOUBLE_EQ(r.GetDouble(QStringLiteral("i5"), 1), 0);
    EXPECT_DOUBLE_EQ(r.GetDouble(QStringLiteral("i2"), 1), -3.9);
    // An empty element gives the default, not 0.
    EXPECT_DOUBLE_EQ(r.GetDouble(QStringLiteral("mName"), 4.5), 4.5);

    struct BoolCase {
        const char* name;
        bool expected;
    } bools[] = { { "b1", true }, { "b2", true }, { "b3", true }, { "b4", false }, { "b5", false }, { "b6", false },
        { "b7", false }, { "b8", false }, { "b9", false } };
    for (const auto& c : bools) {
        EXPECT_EQ(r.GetBoolean(QString::fromLatin1(c.name), !c.expected), c.expected) << c.name;
    }
    EXPECT_TRUE(r.GetBoolean(QStringLiteral("missing"), true));

    // A '+' is kept rather than turned into a space: %2B and + both give +.
    EXPECT_EQ(r.GetURLDecodedString(QStringLiteral("enc"), QString()), QStringLiteral("café & <>++"));
    EXPECT_EQ(r.GetRawString(QStringLiteral("enc"), QString()), QStringLiteral("caf%C3%A9%20%26%20%3C%3E%2B+"));
    // Broken escapes stay; an invalid byte becomes a replacement character, or
    // a Latin-1 character when read raw.
    EXPECT_EQ(r.GetURLDecodedString(QStringLiteral("bad"), QString()), QStringLiteral("\uFFFD%G1%"));
    EXPECT_EQ(r.GetURLDecodedString(QStringLiteral("bad"), QString(), true), QStringLiteral("\u00FF%G1%"));
    EXPECT_EQ(r.GetURLDecodedString(QStringLiteral("enc"), QString(), true), QStringLiteral("café & <>++"));
    // The XML parse turns &amp; into &, then the HTML entities are decoded; an unknown one such as
    // &bogus; is kept as written.
    EXPECT_EQ(r.GetHTMLDecodedString(QStringLiteral("html"), QString()), QStringLiteral("café <b> \u263A &bogus;"));
    // 16711935 is 0xFF00FF.
    EXPECT_EQ(r.GetColor(QStringLiteral("color"), 1), 0xFF00FFu);
    EXPECT_EQ(r.GetColor(QStringLiteral("missing"), 42), 42u);
    ASSERT_TRUE(r.GetDate(QStringLiteral("date"), std::nullopt).has_value());
    EXPECT_DOUBLE_EQ(r.GetDate(QStringLiteral("date"), std::nullopt)->TotalSeconds(), 3000000000.3);
    EXPECT_FALSE(r.GetDate(QStringLiteral("missing"), std::nullopt).has_value());
    // An empty element yields the default date.
    EXPECT_EQ(r.GetDate(QStringLiteral("mName"), Date::FromTotalSeconds(9))->TotalSeconds(), 9);
}

// Values in files read their numbers exactly as the rest of the program does,
// also when a hand-edited file puts line breaks around them.
TEST(XMLData, NumbersReadAsTheProgramReadsThem)
{
    // Each text is read both as UTF-8 bytes and as a QString, and the two readers must agree. The
    // texts cover whitespace, signs, partial exponents, junk, overflow and a very long run of
    // leading zeros.
    const char* texts[] = { "12.", "\n  12.\n", "\r\n-3.5e2x", "\t+7",
        " \xC2\xA0"
        "5",
        "\xC2\xA0",
        "\xE2\x80\x83"
        "9",
        ".", ".5", "1e", "1e+", "--1", "- 1", "abc", "", "12 34", "1.2.3", "99999999999999999999999", "1e999",
        "  0000000000000000000000000000000000000000000000000000000000000000000000000000000012.5e1z" };
    for (const char* t : texts) {
        const double expected = LeadingNumber(QString::fromUtf8(t));
        EXPECT_EQ(LeadingNumberUtf8(t), expected) << t;
    }
    EXPECT_EQ(LeadingNumberUtf8("\n  12.\n"), 12);
    // Line breaks around a value in a file do not stop it being read as a number.
    EXPECT_EQ(Parse("<r><n>\n  12.\n</n></r>").GetInteger(QStringLiteral("n"), -1), 12);
}

TEST(XMLData, EmptyElementsCountAsMissingButPresent)
{
    const XMLData r = Parse(kDoc);
    // None of these has text of its own to return: one is empty, one self-closed, one has text
    // after a comment, one holds only a child element. Each yields the default, yet each counts as
    // present.
    for (const char* name : { "mName", "self", "commented", "nested" }) {
        EXPECT_EQ(r.GetRawString(QString::fromLatin1(name), QStringLiteral("dflt")), QStringLiteral("dflt")) << name;
        EXPECT_TRUE(r.HasValue(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(r.HasValue(QStringLiteral("missing")));
    // With a repeated element the first wins, while GetRawStrings returns all of them.
    EXPECT_EQ(r.GetRawString(QStringLiteral("twice"), QString()), QStringLiteral("first"));
    EXPECT_EQ(
        r.GetRawStrings(QStringLiteral("twice")), (QStringList { QStringLiteral("first"), QStringLiteral("second") }));
    // The query matches names exactly, so Variable is not found, and the empty variable gives no
    // entry.
    EXPECT_EQ(r.GetRawStrings(QStringLiteral("//variable")),
        (QStringList { QStringLiteral("one"), QStringLiteral("thr%20ee") }));
}

TEST(XMLData, AttributesAndQueries)
{
    const XMLData r = Parse(kDoc);
    // An attribute found by a query is read even when empty.
    EXPECT_EQ(r.GetRawString(QStringLiteral("attr/@a"), QStringLiteral("dflt")), QString());
    EXPECT_EQ(r.GetRawString(QStringLiteral("attr/@b"), QStringLiteral("dflt")), QStringLiteral("v"));
    const XMLData attr = r.GetXMLData(QStringLiteral("attr"));
    // Unlike a query, GetAttribute treats an empty attribute as missing.
    EXPECT_EQ(attr.GetAttribute(QStringLiteral("a"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(attr.GetAttribute(QStringLiteral("b"), QStringLiteral("dflt")), QStringLiteral("v"));
    // A query for all attributes keeps the empty one.
    EXPECT_EQ(r.GetRawStrings(QStringLiteral("attr/@*")), (QStringList { QString(), QStringLiteral("v") }));
    // A reader over an attribute takes the attribute's name as its element name.
    EXPECT_EQ(r.GetXMLData(QStringLiteral("attr/@b")).GetElementName(), QStringLiteral("b"));
    EXPECT_EQ(
        r.GetXMLData(QStringLiteral("nested")).GetRawString(QStringLiteral("child"), QString()), QStringLiteral("x"));
    EXPECT_EQ(r.GetRawString(QStringLiteral("nested/child"), QString()), QStringLiteral("x"));
    // ToString writes the element compactly, with no added whitespace.
    EXPECT_EQ(r.GetXMLData(QStringLiteral("nested")).ToString(), QStringLiteral("<nested><child>x</child></nested>"));
    // A malformed query throws XmlException rather than yielding the default.
    EXPECT_THROW(r.GetRawString(QStringLiteral("a[["), QString()), XmlException);
}

TEST(XMLData, ArraysSkipOrKeepEmptyItemsAndIgnoreCase)
{
    const XMLData r = Parse(kDoc);
    // The third argument chooses decoding: true gives 'thr ee', false gives the raw 'thr%20ee'.
    // Item names match without regard to case, so Variable counts, and empty items are skipped
    // unless Keep is passed.
    EXPECT_EQ(r.GetArray(QStringLiteral("variables"), QStringLiteral("variable"), true, false),
        (QStringList { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("thr ee") }));
    EXPECT_EQ(
        r.GetArray(QStringLiteral("variables"), QStringLiteral("variable"), true, false, XMLData::EmptyItems::Keep),
        (QStringList { QStringLiteral("one"), QStringLiteral("two"), QString(), QStringLiteral("thr ee") }));
    EXPECT_EQ(r.GetArray(QStringLiteral("variables"), QStringLiteral("VARIABLE"), false, false),
        (QStringList { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("thr%20ee") }));
    EXPECT_TRUE(r.GetArray(QStringLiteral("nothing"), QStringLiteral("variable"), true, false).isEmpty());
    // An empty container name means the reader's own node.
    EXPECT_EQ(r.GetXMLData(QStringLiteral("variables")).GetArray(QString(), QStringLiteral("other"), false, false),
        QStringList { QStringLiteral("no") });
}

TEST(XMLData, ReaderOverNothing)
{
    const XMLData none;
    const XMLData alsoNone = Parse(kDoc).GetXMLData(QStringLiteral("missing"));
    // A default reader and one over a missing element behave alike: every getter returns its
    // default or an empty result.
    for (const XMLData& r : { none, alsoNone }) {
        EXPECT_FALSE(r.Exists());
        EXPECT_EQ(r.GetRawString(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_EQ(r.GetInteger(QStringLiteral("x"), 3), 3);
        EXPECT_FALSE(r.HasValue(QString()));
        EXPECT_FALSE(r.GetNode(QString()));
        EXPECT_FALSE(r.GetXMLData(QString()).Exists());
        EXPECT_TRUE(r.GetArray(QString(), QStringLiteral("x"), true, false).isEmpty());
        EXPECT_TRUE(r.GetRawStrings(QStringLiteral("x")).isEmpty());
        EXPECT_EQ(r.ToString(), QString());
        EXPECT_EQ(r.GetElementName(), QString());
        EXPECT_EQ(r.GetAttribute(QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    }
    const XMLData r = Parse(kDoc);
    // An empty query means the reader's own node.
    EXPECT_EQ(r.GetNode(QString()), r.Node());
    EXPECT_EQ(r.GetXMLData(QString()).Node(), r.Node());
    // Parsing an empty string gives a reader over nothing.
    EXPECT_FALSE(ParseXMLString(QString(), true).Exists());
}

TEST(XMLData, FileReferences)
{
    const XMLData r = Parse("<r><abs>%2Ftmp%2Fa%20b.qvb</abs><url>file%3A%2F%2F%2Ftmp%2Fc.qvb</url>"
                            "<junk>not a path</junk><empty/></r>");
    const FolderItem fallback(QStringLiteral("/fallback"));
    // The stored path is percent-decoded, and a file URL is turned into its local path.
    EXPECT_EQ(r.GetFile(QStringLiteral("abs"), fallback).NativePath(), QStringLiteral("/tmp/a b.qvb"));
    EXPECT_EQ(r.GetFile(QStringLiteral("url"), fallback).NativePath(), QStringLiteral("/tmp/c.qvb"));
    // Found but unusable: nil, not the default.
    EXPECT_TRUE(r.GetFile(QStringLiteral("junk"), fallback).IsNil());
    // An empty element falls back to the default.
    EXPECT_EQ(r.GetFile(QStringLiteral("empty"), fallback), fallback);
}

TEST(XMLData, ReaderKeepsDocumentAlive)
{
    XMLData child;
    {
        const XMLData root = Parse("<a><b><c>deep</c></b></a>");
        // child outlives root, the reader it came from, and still reads its value, so it shares
        // the parsed document.
        child = root.GetXMLData(QStringLiteral("b"));
    }
    EXPECT_EQ(child.GetRawString(QStringLiteral("c"), QString()), QStringLiteral("deep"));
}
