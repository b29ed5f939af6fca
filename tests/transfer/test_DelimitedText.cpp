/*
 * Tests the delimited-text import parts. DelimitedText::Split cuts text by a record delimiter and
 * a field delimiter, with optional quote stripping. DelimitedRecords reads any record of UTF-8
 * bytes by index. DelimiterFor maps menu captions to delimiters. Decode turns bytes in a named
 * encoding into text with line ends made LF and NULs removed, and reports why when it fails.
 * ImportEncodings lists the captions and the encodings available here, checked against text
 * converted by the iconv program.
 */
#include "transfer/DelimitedRecords.h"
#include "transfer/DelimitedText.h"
#include "transfer/ImportEncodings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

// Keeps only each record's field list, so split results compare directly with the expected tables.
std::vector<QStringList> Fields(const std::vector<myImportRecord>& records)
{
    std::vector<QStringList> out;
    for (const myImportRecord& r : records)
        out.push_back(r.myFields);
    return out;
}

// One split case: the text, the record and field delimiters, whether quotes are stripped, and the
// fields expected per record.
struct SplitCase {
    const char* name;
    QString text;
    QString record;
    QString field;
    bool strip;
    std::vector<QStringList> expected;
};

} // namespace

TEST(DelimitedText, SplitsATableOfCases)
{
    const QString nl = DelimitedText::PlatformLineEnd();
    // Quotes never protect a delimiter. A final delimiter or line end ends the last record without
    // starting an empty one, but an empty line before it is a record. With stripping, only a quote
    // at both ends is removed: a lone quote becomes empty, inner doubled quotes stay doubled, and
    // a space before a quote leaves the field as it is. An empty delimiter splits nothing, and
    // empty text is one record of one empty field.
    const SplitCase cases[] = {
        { "a final line end ends the last record and starts none", "a\tb\nc\td\n", nl, "\t", false,
            { { "a", "b" }, { "c", "d" } } },
        { "an empty line before the final line end is a record", "a\n\n", nl, "\t", false, { { "a" }, { "" } } },
        { "a final record delimiter ends the last record", "a;b;", ";", ",", false, { { "a" }, { "b" } } },
        { "a final line end ends the last field", "a;b\n", ";", ",", false, { { "a" }, { "b" } } },
        { "quotes protect nothing", "\"a\",b,\"c,d\"", nl, ",", false, { { "\"a\"", "b", "\"c", "d\"" } } },
        { "remove quotes: both ends only", "\"a\",b,\"c,d\"", nl, ",", true, { { "a", "b", "\"c", "d\"" } } },
        { "remove quotes: pairs and singles", "\"\"|\"|\"a\"\"b\"| \"x\"", nl, "|", true,
            { { "", "", "a\"\"b", " \"x\"" } } },
        { "two-character delimiter", "a::b:c::d", nl, "::", false, { { "a", "b:c", "d" } } },
        { "same delimiter for both", "a,b,c", ",", ",", false, { { "a" }, { "b" }, { "c" } } },
        { "empty field delimiter splits nothing", "a,b\nc", nl, "", false, { { "a,b" }, { "c" } } },
        { "empty record delimiter splits nothing", "a,b\nc", "", ",", false, { { "a", "b\nc" } } },
        { "empty pieces kept", "\n\na", nl, ",", false, { { "" }, { "" }, { "a" } } },
        { "empty text", "", nl, ",", false, { { "" } } },
        { "a U+FEFF is text wherever it stands", QStringLiteral("\uFEFFa,\uFEFFb\n\uFEFFc"), nl, ",", false,
            { { QStringLiteral("\uFEFFa"), QStringLiteral("\uFEFFb") }, { QStringLiteral("\uFEFFc") } } },
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fields(DelimitedText::Split(c.text, c.record, c.field, c.strip)), c.expected);
    }
}

// Records read in any order, from a text long enough for the starts kept
// every 64 records to matter, are those of a plain split.
TEST(DelimitedRecords, AnyRecordInAnyOrderIsThatOfAPlainSplit)
{
    QString text;
    for (int i = 0; i < 1000; ++i)
        text += QStringLiteral("r%1|\"q%1\"|Zo\u00eb \U0001F4E7\n").arg(i) + (i % 7 ? QString() : QStringLiteral("\n"));
    // Built from UTF-8 bytes, with LF between records, | between fields, and quote stripping on.
    const DelimitedRecords records(text.toUtf8(), QStringLiteral("\n"), QStringLiteral("|"), true);
    // The reference drops the final LF and splits on LF, which keeps the empty lines as empty
    // records.
    const QStringList pieces = text.chopped(1).split(u'\n');
    ASSERT_EQ(records.Count(), pieces.size());
    QString buffer;
    std::vector<QStringView> fields;
    for (int step = 0; step < 3000; ++step) {
        // The first 1000 steps read in order. The rest jump with a prime stride modulo the count;
        // for example, step 1000 reads record (1000*7919) % Count.
        const int i = step < 1000 ? step : (step * 7919) % records.Count();
        records.ReadRow(i, buffer, fields);
        // Expected fields are a plain split on | with StripQuotes applied to each, so "q5" becomes
        // q5.
        QStringList expected = pieces[i].split(u'|');
        for (QString& f : expected)
            f = DelimitedText::StripQuotes(f);
        QStringList got;
        for (QStringView f : fields)
            got << f.toString();
        ASSERT_EQ(got, expected) << i;
    }
    // Reading one past the last record gives no fields.
    records.ReadRow(records.Count(), buffer, fields);
    EXPECT_TRUE(fields.empty());
}

TEST(DelimitedText, DelimiterRows)
{
    EXPECT_EQ(DelimitedText::DelimiterFor("Comma", "x"), ",");
    EXPECT_EQ(DelimitedText::DelimiterFor("Space", "x"), " ");
    EXPECT_EQ(DelimitedText::DelimiterFor("Tab", "x"), "\t");
    EXPECT_EQ(DelimitedText::DelimiterFor("Linebreak", "x"), DelimitedText::PlatformLineEnd());
    // Other: takes the second argument as it stands, even when it is empty. An unknown caption
    // gives an empty delimiter.
    EXPECT_EQ(DelimitedText::DelimiterFor("Other:", "ab"), "ab");
    EXPECT_EQ(DelimitedText::DelimiterFor("Other:", ""), "");
    EXPECT_EQ(DelimitedText::DelimiterFor("", "x"), "");
}

TEST(DelimitedText, DecodingNormalisesLineEndsAndRemovesNULs)
{
    // The length 12 keeps the NUL between d and e. CR LF, a lone CR and LF all come out as LF, and
    // dropping the NUL joins d and e.
    const auto d = DelimitedText::Decode(QByteArray("a\r\nb\rc\nd\0e\r", 12), "UTF-8", "Unicode (UTF-8)");
    EXPECT_TRUE(d.error.isEmpty());
    EXPECT_EQ(d.Text(), "a\nb\nc\nde\n");
    // Every line-end style splits the same.
    for (const char* bytes : { "x\ty\r\nz\tw", "x\ty\rz\tw", "x\ty\nz\tw" }) {
        const auto t = DelimitedText::Decode(bytes, "UTF-8", "u");
        EXPECT_EQ(Fields(DelimitedText::Split(t.Text(), "\n", "\t", false)),
            (std::vector<QStringList> { { "x", "y" }, { "z", "w" } }));
    }
    // Text made only of NULs decodes to empty text.
    EXPECT_EQ(DelimitedText::Decode(QByteArray(5, '\0'), "UTF-8", "u").Text(), "");
    // A leading UTF-8 byte-order mark is removed by Decode, whereas Split keeps U+FEFF as text.
    EXPECT_EQ(DelimitedText::Decode("\xEF\xBB\xBFhi", "UTF-8", "u").Text(), "hi");
}

TEST(DelimitedText, AFailedDecodeKeepsNothingAndSaysWhy)
{
    // 0xFF cannot appear in UTF-8. The error names the caption passed in and the position: byte 3,
    // counted from 0 in "ok " followed by 0xFF.
    const auto d = DelimitedText::Decode("ok \xFF\xFE bad", "UTF-8", "Unicode (UTF-8)");
    // A failed decode keeps no partial text.
    EXPECT_TRUE(d.utf8.isEmpty());
    EXPECT_TRUE(d.error.contains("Unicode (UTF-8)"));
    EXPECT_TRUE(d.error.contains("byte 3"));
    // An unknown encoding name fails the same way, with an error and no text.
    const auto u = DelimitedText::Decode("x", "NO-SUCH-ENCODING", "Nowhere");
    EXPECT_TRUE(u.utf8.isEmpty());
    EXPECT_FALSE(u.error.isEmpty());
}

// A UTF-8 sample converted by iconv(1) into each encoding reads back as the
// original text.
TEST(DelimitedText, ReadsBackTextConvertedByIconv)
{
    struct Sample {
        const char* caption; // the menu row
        const char* iconvTarget; // iconv(1)'s name
        const char* utf8;
    };
    const Sample samples[] = {
        { "Western (Windows Latin 1)", "WINDOWS-1252",
            "Ren\xC3\xA9\tM\xC3\xBCller \xE2\x82\xAC\r\n\xE2\x80\x9Cq\xE2\x80\x9D\tx\n" },
        { "Western (Mac OS Roman)", "MACINTOSH", "Caf\xC3\xA9\t\xE2\x84\xA2\r\n\xC3\x9F\tx\r" },
        { "Japanese (Shift JIS)", "SHIFT_JIS", "\xE6\x97\xA5\xE6\x9C\xAC\t\xE5\xA4\xAA\xE9\x83\x8E\n" },
        { "KOI8_R", "KOI8-R", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\t\xD0\xBC\xD0\xB8\xD1\x80\n" },
        { "Unicode (UTF-16)", "UTF-16", "A\xC3\xA9\t\xF0\x9F\x93\xA7\r\nz\n" },
    };
    // Entries are keyed by caption, so each sample finds its encoding by the text shown in the
    // menu.
    std::map<QString, ImportEncoding> offered;
    for (const ImportEncoding& e : ImportEncodings::Available())
        offered[e.caption] = e;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.caption);
        ASSERT_TRUE(offered.count(s.caption));
        QByteArray converted;
        // The iconv program converts the sample into the target encoding. A nonzero exit fails the
        // case.
        ASSERT_EQ(test::RunProgram(
                      "iconv", { "-f", "UTF-8", "-t", s.iconvTarget }, &converted, nullptr, 60000, QByteArray(s.utf8)),
            0);
        // Decoding uses the iconvName the list gives for the caption, not the iconv target name,
        // so the list's own mapping is what gets tested.
        const auto d = DelimitedText::Decode(converted, offered[s.caption].iconvName, s.caption);
        ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        QString expected = QString::fromUtf8(s.utf8);
        // Decode makes every line end LF, so the expected text turns CR LF and a lone CR into LF
        // as well.
        expected.replace("\r\n", "\n").replace('\r', '\n');
        EXPECT_EQ(d.Text(), expected);
    }
}

TEST(ImportEncodings, NinetyOneCaptionsAndOnlyWorkingOnesOffered)
{
    const auto& all = ImportEncodings::All();
    // The list has 91 captions, checked by name at positions 0, 10, 11 and 90. Exactly one entry
    // has a separator after it, and it is the one at 10.
    ASSERT_EQ(all.size(), 91u);
    EXPECT_EQ(all[0].caption, "System Default");
    EXPECT_EQ(all[10].caption, "Western (Windows Latin 1)");
    EXPECT_TRUE(all[10].separatorAfter);
    EXPECT_EQ(all[11].caption, "ANSI (Windows)");
    EXPECT_EQ(all[90].caption, "Vietnamese (Windows)");
    int separators = 0;
    for (const auto& e : all)
        separators += e.separatorAfter;
    EXPECT_EQ(separators, 1);

    const auto offered = ImportEncodings::Available();
    // At least 55 encodings must have a working converter here.
    EXPECT_GE(offered.size(), 55u);
    for (const ImportEncoding& e : offered) {
        SCOPED_TRACE(e.caption.toStdString());
        // UTF-16 is skipped because plain ASCII bytes are not UTF-16 text.
        if (e.iconvName == "UTF-16")
            continue;
        // Each offered converter decodes plain ASCII text.
        const auto d = DelimitedText::Decode("abc,123", e.iconvName, e.caption);
        EXPECT_EQ(d.Text(), "abc,123") << d.error.toStdString();
    }
    // Any caption not available must end in "(Mac OS)", so every other caption must work on this
    // system.
    for (const ImportEncoding& e : all) {
        if (!e.available) {
            EXPECT_TRUE(e.caption.endsWith("(Mac OS)")) << e.caption.toStdString();
        }
    }
}
