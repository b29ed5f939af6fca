/*
 * Loads highlight definitions from XML strings and files and checks what they read. The tests
 * cover which root versions are accepted, element names in any letter case, how attribute values
 * become flags and colours, and patterns rejected at load. They also cover the limit on nested
 * contexts and its error text. Finally, the built-in HTML definition and a placeholder definition
 * are written back with toXml and must read back to the same text.
 */
#include "HighlightTestSupport.h"

#include "../support/TestSupport.h"
#include "editor/BuiltInHtmlDefinition.h"
#include "editor/HighlightDefinition.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{
// Wraps body in a highlightDefinition root whose start tag carries rootAttributes, which may be
// empty.
QString doc(const QString& rootAttributes, const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\"?><highlightDefinition %1>%2</highlightDefinition>")
        .arg(rootAttributes, body);
}

// Shared contexts block. The comment between the keywords must be skipped, and both string and
// item children count as keywords, as the keywords() check below expects.
const QString kContexts
    = QStringLiteral("<contexts defaultColor=\"#0\" caseSensitive=\"no\">"
                     "<highlightContext name=\"Words\" highlightColor=\"#FF\" bold=\"TRUE\" italic=\"yes\">"
                     "<keywords><string>one</string><!-- skipped --><item>two</item></keywords>"
                     "</highlightContext></contexts>");
} // namespace

// Versions up to 1.2 are accepted, as are an empty, absent or non-numeric version. 1.21 and higher
// are refused, and a refused load leaves Name empty.
TEST(SyntaxXml, VersionsUpTo12AreRead)
{
    struct Case {
        const char* version;
        bool accepted;
    } cases[] = { { "version=\"1.2\"", true }, { "version=\"1.1\"", true }, { "version=\"\"", true }, { "", true },
        { "version=\"x\"", true }, { "version=\"1.21\"", false }, { "version=\"1.3\"", false },
        { "version=\"2\"", false } };
    for (const auto& c : cases) {
        HighlightDefinition d;
        EXPECT_EQ(d.loadFromXml(doc(QString::fromLatin1(c.version), QStringLiteral("<name>N</name>"))), c.accepted)
            << c.version;
        EXPECT_EQ(d.Name, c.accepted ? QStringLiteral("N") : QString()) << c.version;
    }
}

// A leading XML comment and an upper-case root are accepted. A different root name or an unclosed
// document is refused.
TEST(SyntaxXml, RootAndElementsAreFoundWhateverTheirCase)
{
    HighlightDefinition d;
    EXPECT_TRUE(d.loadFromXml(
        QStringLiteral("<!-- made by hand --><HIGHLIGHTDEFINITION><NAME>X</NAME></HIGHLIGHTDEFINITION>")));
    EXPECT_EQ(d.Name, QStringLiteral("X"));
    HighlightDefinition other;
    EXPECT_FALSE(other.loadFromXml(QStringLiteral("<definition/>")));
    EXPECT_FALSE(other.loadFromXml(QStringLiteral("<highlightDefinition><name>")));
}

TEST(SyntaxXml, ValuesFlagsAndColours)
{
    HighlightDefinition d;
    ASSERT_TRUE(d.loadFromXml(doc(QString(),
        QStringLiteral("<name/><blockStartMarker>&lt;div</blockStartMarker>"
                       "<blockStartMarker indent=\"1\">&lt;ul</blockStartMarker>")
            + kContexts)));
    EXPECT_TRUE(d.Name.isEmpty()); // an empty element reads as empty text
    // Two markers are read, and the first, which has no indent attribute, gets 0.0 as its second
    // value.
    ASSERT_EQ(d.blockStartMarkers().size(), 2u);
    EXPECT_EQ(d.blockStartMarkers()[0].second, 0.0);
    EXPECT_EQ(d.isBlockStart(QStringLiteral("<div>")), 0);
    EXPECT_FALSE(d.CaseSensitive());
    const auto words = d.Contexts().at(0);
    // The short "#FF" colour reads as 0x0000FF.
    EXPECT_EQ(words->HighlightColor, 0x0000FFu);
    EXPECT_TRUE(words->Bold);
    // In kContexts bold is "TRUE" and italic is "yes", yet only Bold comes out true.
    EXPECT_FALSE(words->Italic);
    EXPECT_EQ(words->keywords(), (QStringList { "one", "two" }));

    // For caseSensitive, "YES" reads as true, while "true" and an empty value read as false.
    for (const auto& [value, expected] : { std::pair { "YES", true }, { "true", false }, { "", false } }) {
        HighlightDefinition c;
        ASSERT_TRUE(c.loadFromXml(
            doc(QString(), QStringLiteral("<contexts caseSensitive=\"%1\"/>").arg(QString::fromLatin1(value)))));
        EXPECT_EQ(c.CaseSensitive(), expected) << value;
    }
}

// An invalid regular expression, whether in a context's entryRegEx or in a block end marker, makes
// the whole load fail.
TEST(SyntaxXml, BadPatternsAreRefusedAtLoad)
{
    HighlightDefinition d;
    EXPECT_FALSE(d.loadFromXml(doc(QString(),
        QStringLiteral("<contexts><highlightContext name=\"bad\">"
                       "<entryRegEx>(unclosed</entryRegEx>"
                       "</highlightContext></contexts>"))));
    HighlightDefinition marker;
    EXPECT_FALSE(marker.loadFromXml(doc(QString(), QStringLiteral("<blockEndMarker>[a-</blockEndMarker>"))));
}

TEST(SyntaxXml, NestingIsLimitedWithAClearError)
{
    // Contexts that only group others, nested depth levels, around one
    // that finds a word.
    const auto nested = [](int depth) {
        // The loop adds depth-1 grouping contexts, so with the leaf the nesting is exactly depth
        // levels.
        QString open, close;
        for (int i = 1; i < depth; ++i) {
            open += QStringLiteral("<highlightContext name=\"g%1\" highlightColor=\"#%1\">").arg(i);
            close += QStringLiteral("</highlightContext>");
        }
        return doc(QString(),
            QStringLiteral("<contexts>%1<highlightContext name=\"leaf\"><entryRegEx>word</entryRegEx>"
                           "</highlightContext>%2</contexts>")
                .arg(open, close));
    };
    // Exactly kMaxNestingDepth levels must still load, leave no error, and highlight the word.
    const int limit = HighlightContext::kMaxNestingDepth;
    HighlightDefinition deepest;
    EXPECT_TRUE(deepest.loadFromXml(nested(limit))) << deepest.LoadError().toStdString();
    EXPECT_TRUE(deepest.LoadError().isEmpty());
    SegmentList segments;
    PlaceholderList placeholders;
    deepest.highlight(u"a word", segments, placeholders);
    EXPECT_FALSE(segments.empty());

    // Refused at once, without running out of stack, however deep.
    for (const int depth : { limit + 1, 300, 200000 }) {
        HighlightDefinition d;
        EXPECT_FALSE(d.loadFromXml(nested(depth))) << depth;
        EXPECT_EQ(d.LoadError(), QStringLiteral("Highlight contexts are nested more than %1 levels deep.").arg(limit))
            << depth;
    }
    HighlightDefinition broken;
    EXPECT_FALSE(broken.loadFromXml(QStringLiteral("<highlightDefinition><name>")));
    // Malformed XML gets its own error text rather than an empty one.
    EXPECT_TRUE(broken.LoadError().startsWith(QStringLiteral("The syntax definition is not well-formed XML")))
        << broken.LoadError().toStdString();
}

TEST(SyntaxXml, BuiltInHtmlDefinitionLoadsAndWritesBack)
{
    HighlightDefinition d;
    ASSERT_TRUE(d.loadFromXml(BuiltInHtmlDefinition()));
    EXPECT_EQ(d.Name, QStringLiteral("HTML"));
    QStringList names;
    for (const auto& c : d.Contexts())
        names << c->Name;
    // Contexts must come out in the order the built-in definition gives them.
    EXPECT_EQ(names, (QStringList { "Comment", "CDATA", "Doctype", "Escape", "Tags", "Entities" }));
    EXPECT_EQ(d.Keywords(), (QStringList { "HACK", "TODO" }));

    const QString xml = d.toXml();
    // Whatever version was read, toXml writes 1.2.
    EXPECT_TRUE(xml.contains(QStringLiteral("<highlightDefinition version=\"1.2\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<blockStartMarker indent=\"1\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<contexts defaultColor=\"#0\" caseSensitive=\"no\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("\n\t\t<highlightContext name=\"Comment\" highlightColor=\"#236E25\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<symbols>")));
    // Written output must hold no fieldwhitespace text in any case, and no placeholders element,
    // since this definition has no placeholders.
    EXPECT_FALSE(xml.contains(QStringLiteral("fieldwhitespace"), Qt::CaseInsensitive));
    EXPECT_FALSE(xml.contains(QStringLiteral("placeholders")));

    // Read back, the definition is equal: it writes the same text again.
    HighlightDefinition again;
    ASSERT_TRUE(again.loadFromXml(xml));
    // Writing the reloaded definition must give the identical text, so toXml is a fixed point
    // after one round trip.
    EXPECT_EQ(again.toXml(), xml);
    EXPECT_EQ(again.searchPattern(), d.searchPattern());

    // An independent parser agrees the file is well formed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("html.xml"));
    ASSERT_TRUE(d.saveAsXml(path));
    QByteArray out, err;
    // The external xmllint tool must accept the saved file, with exit code 0.
    EXPECT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path }, &out, &err), 0)
        << err.constData();
    HighlightDefinition fromFile;
    EXPECT_TRUE(fromFile.loadFromXmlFile(path));
    // A missing file fails to load, and saving to an empty path fails.
    EXPECT_FALSE(fromFile.loadFromXmlFile(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_FALSE(d.saveAsXml(QString()));
}

TEST(SyntaxXml, PlaceholdersRoundTripWithTheirColours)
{
    HighlightDefinition d;
    ASSERT_TRUE(d.loadFromXml(doc(QString(),
        QStringLiteral("<name>P</name><placeholders highlightColor=\"#AB\" "
                       "backgroundColor=\"#CCDDEE\" bold=\"true\">"
                       "\\{\\{(\\w+)\\}\\}</placeholders>")
            + kContexts)));
    // The placeholders element must create a PlaceholderContextDef.
    ASSERT_TRUE(d.PlaceholderContextDef);
    const QString xml = d.toXml();
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<placeholders highlightColor=\"#AB\" backgroundColor=\"#CCDDEE\" bold=\"true\">")));
    HighlightDefinition again;
    ASSERT_TRUE(again.loadFromXml(xml));
    EXPECT_EQ(again.toXml(), xml);
    SegmentList segments;
    PlaceholderList placeholders;
    // "{{x}}" in this line matches the placeholder pattern once, so exactly one placeholder is
    // expected.
    again.highlight(QStringLiteral("one {{x}}"), segments, placeholders);
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(Describe(*placeholders[0]), QStringLiteral("4,5,4,#0000AB LABEL 6,1 B"));
}
