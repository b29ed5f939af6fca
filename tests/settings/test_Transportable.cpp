/*
 * Writes Transportable items of every kind to XML with TransportableXML::ToXMLString, parses the
 * text again with pugixml under TransportableXML::ParseOptions and reads it back with
 * TransportableXML::FromXML, checking that the value survives unchanged. The anonymous helpers
 * carry that path: RoundTrip does the write, parse and read; FromElementText reads hand-written
 * XML; As checks the kind of what came back. Other tests pin down how lenient the reader is with
 * value texts, how it settles duplicate, empty or unknown dictionary entries, which damaged input
 * ends in which exception, the nesting limit, and the bounds rules of the array and dictionary
 * accessors.
 */
#include "framework/Exceptions.h"
#include "settings/TransportableArray.h"
#include "settings/TransportableDictionary.h"
#include "settings/TransportableValue.h"
#include "settings/TransportableXML.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;

namespace
{

// Writes item as a document, parses it again and reads it back.
TransportableItemRef RoundTrip(const TransportableItem& item, QString* text = nullptr)
{
    // The whole item becomes one document text, which the optional text pointer hands back so a
    // test can look at the written form.
    const QString xml = TransportableXML::ToXMLString(item);
    if (text)
        *text = xml;
    // The text is parsed from UTF-8 bytes with the reader's own parse options, as a stored file
    // would be, so the test covers the encoding as well as the markup.
    pugi::xml_document doc;
    const QByteArray utf8 = xml.toUtf8();
    // A parse failure is recorded with the XML text attached, but reading goes on, so a broken
    // document shows up as a null or wrong-kind item in the caller.
    EXPECT_TRUE(doc.load_buffer(utf8.constData(), utf8.size(), TransportableXML::ParseOptions())) << xml.toStdString();
    // The document node itself is passed; FromXML is expected to find the item below the document
    // root.
    return TransportableXML::FromXML(doc);
}

template <typename T> std::shared_ptr<T> As(const TransportableItemRef& item)
{
    // dynamic_pointer_cast gives null both for a null item and for an item of another kind, so
    // either case fails here with "wrong kind" and returns null to the caller.
    auto typed = std::dynamic_pointer_cast<T>(item);
    EXPECT_TRUE(typed) << "wrong kind";
    return typed;
}

// Reads a bare element such as "<boolean>T</boolean>".
TransportableItemRef FromElementText(const char* xml, pugi::xml_document& doc)
{
    // The caller owns the document, so each case can use a fresh one, and a parse failure is
    // reported with the XML text.
    EXPECT_TRUE(doc.load_string(xml, TransportableXML::ParseOptions())) << xml;
    // The first child is the bare value element, not the document, so this exercises FromXML on an
    // element with no TransportableItem wrapper.
    return TransportableXML::FromXML(doc.first_child());
}

} // namespace

TEST(Transportable, StringsRoundTrip)
{
    // Each value sits under key "k" in a dictionary, so strings are tested as they appear inside a
    // collection: null, only blanks, surrounding blanks, every kind of line break, control
    // characters and markup characters such as "]]>" and "&amp;" must all come back exactly.
    const QString cases[] = {
        QString(),
        QStringLiteral("plain"),
        QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                          "e \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x99\x82"),
        QStringLiteral(" "),
        QStringLiteral("  blanks around  "),
        QStringLiteral("tab\there\nline\r\ncrlf\rcr"),
        QString::fromUtf8("ctl \x01\x02\x1b\x1f end"),
        QStringLiteral("<tag attr=\"x\">&amp; ]]> 'q'</tag>"),
    };
    for (const QString& value : cases) {
        TransportableDictionary dict;
        dict.SetValue(QStringLiteral("k"), std::make_shared<TransportableString>(value));
        const auto back = As<TransportableDictionary>(RoundTrip(dict));
        ASSERT_TRUE(back);
        const auto s = As<TransportableString>(back->Value(QStringLiteral("k")));
        ASSERT_TRUE(s) << value.toStdString();
        EXPECT_EQ(s->Value, value) << value.toStdString();
    }
}

TEST(Transportable, NulCharactersAreLeftOutNotTruncating)
{
    // A NUL in the middle is dropped and the text after it is kept: "before" + NUL + "after" reads
    // back as "beforeafter", not "before".
    TransportableString s(QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"));
    EXPECT_EQ(As<TransportableString>(RoundTrip(s))->Value, QStringLiteral("beforeafter"));
}

TEST(Transportable, NumbersRoundTrip)
{
    // The extremes of int32_t check that the 32-bit integer kind neither overflows nor loses its
    // sign in text form.
    for (int32_t v : { 0, 1, -1, 800, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() }) {
        const auto back = As<TransportableInteger>(RoundTrip(TransportableInteger(v)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Value, v);
    }
    // (1 << 53) + 1 is 9007199254740993, the smallest positive integer a double cannot hold
    // exactly, so this value proves the int64 kind is never carried through a double.
    const int64_t int64s[] = { 0, -1, (int64_t(1) << 53) + 1, std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() - 1 };
    for (int64_t v : int64s) {
        QString xml;
        const auto back = As<TransportableInt64>(RoundTrip(TransportableInt64(v), &xml));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Value, v) << xml.toStdString();
        // The written XML must hold the plain decimal text of the value, so an int64 is readable
        // as written rather than in some encoded form.
        EXPECT_TRUE(xml.contains(QString::number(v))) << xml.toStdString();
    }
    // The doubles are compared with EXPECT_EQ, not a tolerance, so the written text must carry
    // every bit, including the smallest denormal, the largest finite value and infinity.
    const double doubles[] = { 0.0, 1.0 / 3.0, -2.5,
        3.2e9, // a date's total seconds
        1e300, -1e-300, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity() };
    for (double v : doubles) {
        const auto back = As<TransportableDouble>(RoundTrip(TransportableDouble(v)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Value, v);
    }
    // NaN never compares equal to itself, so only its NaN-ness is checked after the round trip.
    EXPECT_TRUE(std::isnan(As<TransportableDouble>(RoundTrip(TransportableDouble(std::nan(""))))->Value));
    for (bool v : { true, false })
        EXPECT_EQ(As<TransportableBoolean>(RoundTrip(TransportableBoolean(v)))->Value, v);
}

TEST(Transportable, ColourBinaryAndFileRoundTrip)
{
    QString xml;
    // 0xFF8000 is red 255, green 128, blue 0, and the written form is the three decimal components
    // separated by commas.
    const auto orange = As<TransportableColor>(RoundTrip(TransportableColor(0xFF8000), &xml));
    EXPECT_EQ(orange->Value, 0xFF8000u);
    EXPECT_TRUE(xml.contains(QStringLiteral("<color>255,128,0</color>"))) << xml.toStdString();

    // Every byte value from 0 to 255 once, so no byte may be lost or changed by the binary
    // encoding.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // The empty array, all byte values, and 100 bytes of one value, which covers a line break in
    // the encoded text.
    for (const QByteArray& bytes : { QByteArray(), all, QByteArray(100, '\xA5') })
        EXPECT_EQ(As<TransportableBinary>(RoundTrip(TransportableBinary(bytes)))->Value, bytes);

    // A path with non-ASCII letters and a space, compared by native path after the round trip.
    const FolderItem file(QString::fromUtf8("/home/u/Docs/Mailing \xc3\xa9t\xc3\xa9.qvb"));
    EXPECT_EQ(
        As<TransportableFolderItem>(RoundTrip(TransportableFolderItem(file)))->Value.NativePath(), file.NativePath());
}

TEST(Transportable, BinaryIsWrittenInLinesOf76)
{
    // 100 bytes give ceil(100 / 3) * 4 = 136 Base64 characters, which split into a full line of 76
    // and a last line of 60.
    const QByteArray b64 = Base64Lines(QByteArray(100, 'x'));
    const QList<QByteArray> lines = b64.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[1].size(), 60);
    // 57 bytes encode to exactly 76 characters, so a full single line has no trailing line break.
    EXPECT_EQ(Base64Lines(QByteArray(57, 'x')).count('\n'), 0); // exactly 76 characters
    // 58 bytes encode to 80 characters, four more than a line holds, so exactly one line break
    // appears.
    EXPECT_EQ(Base64Lines(QByteArray(58, 'x')).count('\n'), 1);
}

TEST(Transportable, CollectionsNestAndRoundTrip)
{
    auto inner = std::make_shared<TransportableDictionary>();
    inner->SetValue(QStringLiteral("n"), std::make_shared<TransportableInt64>(-5));
    inner->SetValue(QStringLiteral("empty"), std::make_shared<TransportableDictionary>());
    auto array = std::make_shared<TransportableArray>();
    array->Append(std::make_shared<TransportableString>(QStringLiteral("a")));
    array->Append(std::make_shared<TransportableString>(QStringLiteral("b")));
    array->Append(inner);
    array->Append(std::make_shared<TransportableArray>());
    TransportableDictionary outer;
    outer.SetValue(QStringLiteral("list"), array);
    outer.SetValue(QStringLiteral("dict"), inner);
    // A key mapped to null is left out of the written document, so after reading back only "list"
    // and "dict" remain and Count is 2.
    outer.SetValue(QStringLiteral("none"), nullptr); // a key with no item is not written

    // The same inner dictionary is referenced twice, from the array and from "dict", and each
    // reference is written out as its own copy.
    const auto back = As<TransportableDictionary>(RoundTrip(outer));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 2);
    EXPECT_FALSE(back->HasKey(QStringLiteral("none")));
    const auto list = As<TransportableArray>(back->Value(QStringLiteral("list")));
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(As<TransportableString>(list->Item(1))->Value, QStringLiteral("b"));
    const auto d = As<TransportableDictionary>(list->Item(2));
    EXPECT_EQ(As<TransportableInt64>(d->Value(QStringLiteral("n")))->Value, -5);
    EXPECT_EQ(As<TransportableDictionary>(d->Value(QStringLiteral("empty")))->Count(), 0);
    EXPECT_EQ(As<TransportableArray>(list->Item(3))->Count(), 0);
    // HasString matches regardless of case: "B" is found although the array holds "b".
    EXPECT_TRUE(list->HasString(QStringLiteral("B")));
    EXPECT_FALSE(list->HasString(QStringLiteral("c")));
}

TEST(Transportable, ReadingValueTexts)
{
    struct BoolCase {
        const char* xml;
        bool expected;
    } bools[] = {
        { "<boolean>T</boolean>", true },
        { "<boolean>TRUE</boolean>", true },
        { "<boolean>true</boolean>", true },
        { "<boolean>t</boolean>", true },
        { "<boolean>1</boolean>", true },
        { "<boolean>0</boolean>", false },
        { "<boolean>yes</boolean>", false },
        { "<boolean>false</boolean>", false },
        { "<boolean/>", false },
        { "<BOOLEAN>1</BOOLEAN>", true },
    };
    // A boolean is true only for the forms listed here (T, TRUE, true, t, 1); "yes", "false", "0"
    // and an empty element read as false, and the element name itself is matched regardless of
    // case.
    for (const auto& c : bools) {
        pugi::xml_document doc;
        EXPECT_EQ(As<TransportableBoolean>(FromElementText(c.xml, doc))->Value, c.expected) << c.xml;
    }
    struct IntCase {
        const char* xml;
        int64_t expected;
    } ints[] = {
        { "<integer>42abc</integer>", 42 },
        { "<integer>abc</integer>", 0 },
        { "<integer>-7</integer>", -7 },
        { "<integer> 12</integer>", 12 },
        { "<integer>\n  12\n</integer>", 12 },
        { "<integer>inf</integer>", 0 },
        { "<integer>3.9</integer>", 3 },
        { "<integer>1e12</integer>", std::numeric_limits<int32_t>::max() },
        { "<integer/>", 0 },
        { "<int64>9007199254740993</int64>", 9007199254740993 },
        { "<int64>1.5e3</int64>", 1500 },
        { "<int64>-99999999999999999999</int64>", std::numeric_limits<int64_t>::min() },
    };
    // Cases mix the 32-bit integer kind and the int64 kind; the reader takes leading digits
    // ("42abc" gives 42), skips leading white space including line breaks, cuts off a fraction
    // ("3.9" gives 3), accepts an exponent ("1.5e3" gives 1500), gives 0 for text that is not a
    // number such as "abc" or "inf", and clamps at the bounds of the kind.
    for (const auto& c : ints) {
        pugi::xml_document doc;
        const auto item = FromElementText(c.xml, doc);
        ASSERT_TRUE(item) << c.xml;
        // Type() tells which kind the reader made, so the matching static cast reads its value;
        // for example "1e12" on the integer kind clamps to INT32_MAX.
        const int64_t got = item->Type() == TransportableItem::kTypeInteger
            ? std::static_pointer_cast<TransportableInteger>(item)->Value
            : std::static_pointer_cast<TransportableInt64>(item)->Value;
        EXPECT_EQ(got, c.expected) << c.xml;
    }
    struct ColourCase {
        const char* xml;
        uint32_t expected;
    } colours[] = {
        { "<color>255,128,0</color>", 0xFF8000 },
        { "<color>1,2,3,4</color>", 0x010203 },
        { "<color>300,-4,7</color>", 0xFF0007 },
        { "<color/>", 0 },
    };
    // A colour needs three components: a fourth is ignored ("1,2,3,4" gives 0x010203), each is
    // clamped to 0..255 ("300,-4,7" gives 0xFF0007), and an empty element gives 0.
    for (const auto& c : colours) {
        pugi::xml_document doc;
        EXPECT_EQ(As<TransportableColor>(FromElementText(c.xml, doc))->Value, c.expected) << c.xml;
    }
    pugi::xml_document doc;
    // Only two components is not clamped or defaulted but throws OutOfBoundsException.
    EXPECT_THROW(FromElementText("<color>255,128</color>", doc), OutOfBoundsException);
}

TEST(Transportable, FromXMLAcceptsDocumentRootOrBareElement)
{
    // One dictionary with four tricky entries: "a" given twice, "b" with two value elements, an
    // empty key, and "d" with the unknown kind "date".
    const char* xml = "<?xml version=\"1.0\"?><TransportableItem><dictionary><item><key>a</key>"
                      "<integer>1</integer></item><item><key>a</key><integer>2</integer></item>"
                      "<item><key>b</key><string>x</string><double>2.5</double></item>"
                      "<item><key/><integer>9</integer></item>"
                      "<item><key>d</key><date>2020</date></item></dictionary></TransportableItem>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml, TransportableXML::ParseOptions()));
    // The same dictionary is read starting from the document, from its TransportableItem root, and
    // from the bare dictionary element, and all three must give the same result.
    const pugi::xml_node nodes[] = { doc, doc.first_child(), doc.first_child().first_child() };
    for (const pugi::xml_node& node : nodes) {
        const auto dict = As<TransportableDictionary>(TransportableXML::FromXML(node));
        ASSERT_TRUE(dict);
        EXPECT_EQ(dict->Count(), 3); // the empty key is skipped
        EXPECT_EQ(As<TransportableInteger>(dict->Value(QStringLiteral("a")))->Value, 2); // later wins
        EXPECT_EQ(As<TransportableDouble>(dict->Value(QStringLiteral("b")))->Value, 2.5); // last value element
        // An entry whose value kind is unknown keeps its key, with no item, so HasKey is true
        // while Value returns null.
        EXPECT_TRUE(dict->HasKey(QStringLiteral("d"))); // unknown kind: key, no item
        EXPECT_FALSE(dict->Value(QStringLiteral("d")));
    }
}

TEST(Transportable, DamagedOrUnknownInput)
{
    pugi::xml_document doc;
    // An unknown kind read on its own gives a null item rather than an exception, as does reading
    // an empty node.
    EXPECT_FALSE(FromElementText("<date>2020</date>", doc));
    EXPECT_FALSE(TransportableXML::FromXML(pugi::xml_node()));

    // An unknown element inside an array could not be written back: reading
    // refuses it. An entry left absent by a caller makes writing fail.
    EXPECT_THROW(FromElementText("<array><string>a</string><date/></array>", doc), UnsupportedFormatException);
    const auto array = As<TransportableArray>(FromElementText("<array><string>a</string></array>", doc));
    array->Append(nullptr);
    ASSERT_EQ(array->Count(), 2);
    EXPECT_THROW(TransportableXML::ToXMLString(*array), NilObjectException);
    EXPECT_THROW(array->HasString(QStringLiteral("zzz")), NilObjectException);

    // A dictionary entry with a value but no key element throws NilObjectException, unlike an
    // empty key element, which is skipped.
    EXPECT_THROW(FromElementText("<dictionary><item><string>x</string></item></dictionary>", doc), NilObjectException);
    pugi::xml_document empty;
    // An empty document, and a TransportableItem root with no child, both throw NilObjectException
    // instead of giving a null item.
    EXPECT_THROW(TransportableXML::FromXML(empty), NilObjectException);
    EXPECT_THROW(FromElementText("<TransportableItem/>", doc), NilObjectException);

    // Kept as nodes only when the parser is asked to: a comment before the
    // root element hides the item.
    pugi::xml_document withComment;
    ASSERT_TRUE(withComment.load_string("<!-- c --><TransportableItem><integer>1</integer></TransportableItem>",
        pugi::parse_default | pugi::parse_comments));
    // With parse_comments the comment is the document's first child node, and FromXML then finds
    // no item there and gives null.
    EXPECT_FALSE(TransportableXML::FromXML(withComment));
}

// Nesting as deep as the reader allows reads back; a damaged file nested far
// deeper ends in an error instead of exhausting the stack.
TEST(Transportable, NestingIsBounded)
{
    // kMaxNesting arrays deep must read; one level more must throw; 200000 levels check that the
    // limit applies long before the recursion could overflow the stack.
    struct Case {
        int depth;
        bool reads;
    } cases[]
        = { { TransportableXML::kMaxNesting, true }, { TransportableXML::kMaxNesting + 1, false }, { 200000, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        QByteArray xml;
        for (int i = 0; i < c.depth; ++i)
            xml += "<array>";
        for (int i = 0; i < c.depth; ++i)
            xml += "</array>";
        pugi::xml_document doc;
        // pugixml itself parses this deep document, so any failure comes from FromXML's own depth
        // limit.
        ASSERT_TRUE(doc.load_buffer(xml.constData(), xml.size(), TransportableXML::ParseOptions()));
        if (c.reads) {
            EXPECT_TRUE(As<TransportableArray>(TransportableXML::FromXML(doc)));
        } else {
            EXPECT_THROW(TransportableXML::FromXML(doc), UnsupportedFormatException);
        }
    }
    // The guard is released on every path: a shallow read works afterwards.
    pugi::xml_document doc;
    // If the depth counter were left raised after the throws above, this two-level read would be
    // refused as well.
    EXPECT_TRUE(As<TransportableArray>(FromElementText("<array><array/></array>", doc)));
}

TEST(Transportable, CollectionBounds)
{
    TransportableArray a;
    a.Append(std::make_shared<TransportableInteger>(1));
    a.Append(std::make_shared<TransportableInteger>(2));
    // Item out of range, below or above, returns null rather than throwing.
    EXPECT_FALSE(a.Item(-1));
    EXPECT_FALSE(a.Item(a.Count()));
    // Remove and SetItem, unlike Item, throw OutOfBoundsException for an index out of range.
    EXPECT_THROW(a.Remove(a.Count()), OutOfBoundsException);
    EXPECT_THROW(a.SetItem(-1, nullptr), OutOfBoundsException);
    // HasString looks only at string items, so integer 1 does not match the text "1".
    EXPECT_FALSE(a.HasString(QStringLiteral("1")));
    // Removing index 0 moves the later items down one place, so the item at 0 is now the integer
    // 2.
    a.Remove(0);
    EXPECT_EQ(std::static_pointer_cast<TransportableInteger>(a.Item(0))->Value, 2);

    TransportableDictionary d;
    d.SetValue(QStringLiteral("x"), nullptr);
    // Setting a key to null still creates the key, and keys are matched with case, so "X" is not
    // found.
    EXPECT_TRUE(d.HasKey(QStringLiteral("x")));
    EXPECT_FALSE(d.HasKey(QStringLiteral("X")));
    EXPECT_EQ(d.Key(0), QStringLiteral("x"));
    EXPECT_THROW(d.Key(1), OutOfBoundsException);
    const auto fallback = std::make_shared<TransportableBoolean>(true);
    // LookUp gives the fallback only for an absent key; a key present with a null item gives null,
    // not the fallback.
    EXPECT_EQ(d.LookUp(QStringLiteral("y"), fallback), fallback);
    EXPECT_EQ(d.LookUp(QStringLiteral("x"), fallback), nullptr);
    // A default FolderItem has no path, so writing it as an XML element reports failure.
    EXPECT_FALSE(TransportableFolderItem().AsXMLElement(pugi::xml_document().append_child("p")));
}
