/*
 * Tests that filterCompare writes itself to XML and reads itself back. Hostile builds a filter
 * whose name and criteria carry XML-special characters, line breaks, non-ASCII text, an all-empty
 * criterion and a negative code. WriteToXML appends it under a pugixml node, the document is
 * turned into text and parsed again with ParseXMLString, and SetupFromXML fills a fresh
 * filterCompare from the result. ReadFilter sends hand-written XML through the same reader to show
 * which defaults, element names and truth values it accepts. SetupFromXML adds to the criteria a
 * filter already holds, so each read uses a fresh object unless doubling is what is tested.
 */
#include "../support/TestSupport.h"
#include "filters/filterCompare.h"
#include "model/XMLFiles.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sstream>

using namespace qv;
using namespace qv::test;

namespace
{

// Serializes the whole document with two-space indentation, so the round trip passes through real
// text and not only through the in-memory nodes.
std::string ToXml(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

// A reader over the first "filter" child of the root of text.
filterCompare ReadFilter(const QString& text)
{
    // An unparsable text fails the EXPECT with the text printed, but the function still goes on
    // and reads from whatever root came back.
    const XMLData root = ParseXMLString(text, false);
    EXPECT_TRUE(root.Exists()) << text.toStdString();
    filterCompare f;
    // Only the first child named filter under the root is read; in the test texts that is the
    // outer element, whose filters child holds the nested filter criteria.
    f.SetupFromXML(root.GetXMLData(QStringLiteral("filter")));
    return f;
}

filterCompare Hostile()
{
    filterCompare f;
    // The name mixes ampersand, angle brackets, double quotes, a line feed and an accented letter,
    // so any escaping gap in the writer or the reader shows as a mismatch.
    f.filterName = QStringLiteral("A&B <\"x\">\nsecond line é");
    f.isAnd = true;
    f.addFilter({ QStringLiteral("Company & Co <x>"), QStringLiteral("\"quoted\"\r\nZürich 日本 😀"), 2 });
    f.addFilter({ QStringLiteral("Date Subscribed"), QStringLiteral("7"), 9 });
    // An all-empty criterion and the negative code on the next line check that empty text and
    // signed compareType values come back unchanged.
    f.addFilter({ QString(), QString(), 0 });
    // A literal percent sign, an escape-like %41 and a plus sign must come back as written,
    // although the reader percent-decodes FieldName (First%20Name in MissingPartsGiveDefaults), so
    // the writer has to encode them.
    f.addFilter({ QStringLiteral("100% %41 +"), QStringLiteral("]]> '"), -5 });
    return f;
}

} // namespace

TEST(filterXML, RoundTripKeepsEveryCharacterAndTheOrder)
{
    TempHome home;
    const filterCompare original = Hostile();
    filterCompare empty;
    empty.filterName = QStringLiteral("no criteria");

    pugi::xml_document doc;
    pugi::xml_node lists = doc.append_child("qvb-document").append_child("filter-lists");
    original.WriteToXML(lists);
    empty.WriteToXML(lists);
    // Each WriteToXML call appends exactly one child, so the two calls give two filter elements,
    // in call order.
    ASSERT_EQ(std::distance(lists.begin(), lists.end()), 2);

    // The elements in their order; an empty filter still has "filters".
    const pugi::xml_node first = lists.first_child();
    // The written layout: filter-setup first, holding mName then mAnd; filters last; and inside
    // each criterion, FieldName first and compareType last.
    EXPECT_STREQ(first.first_child().name(), "filter-setup");
    EXPECT_STREQ(first.first_child().first_child().name(), "mName");
    EXPECT_STREQ(first.first_child().last_child().name(), "mAnd");
    // isAnd true is written as the text True.
    EXPECT_STREQ(first.first_child().last_child().text().get(), "True");
    EXPECT_STREQ(first.last_child().name(), "filters");
    const pugi::xml_node crit = first.last_child().first_child();
    EXPECT_STREQ(crit.name(), "filter");
    EXPECT_STREQ(crit.child("compareType").text().get(), "2");
    EXPECT_STREQ(crit.first_child().name(), "FieldName");
    EXPECT_STREQ(crit.last_child().name(), "compareType");
    EXPECT_TRUE(lists.last_child().child("filters"));
    // A filter with no criteria still writes a filters element, only with no children.
    EXPECT_FALSE(lists.last_child().child("filters").first_child());

    // An independent parser accepts it.
    const QString path = home.File(QStringLiteral("filters.xml"));
    // The path goes through QFile::encodeName so a non-ASCII temporary path reaches pugixml as
    // local 8-bit bytes; xmllint --noout only checks that the file is well-formed, and its
    // captured error text is printed on failure.
    ASSERT_TRUE(doc.save_file(QFile::encodeName(path).constData()));
    QByteArray err;
    EXPECT_EQ(RunProgram(QStringLiteral("xmllint"), { QStringLiteral("--noout"), path }, nullptr, &err), 0)
        << err.constData();

    const XMLData root = ParseXMLString(QString::fromStdString(ToXml(doc)), false);
    const pugi::xml_node readLists = root.GetNode(QStringLiteral("filter-lists"));
    filterCompare back;
    // Over wraps the raw pugi node read back from the parsed text, so SetupFromXML reads the
    // written element itself.
    back.SetupFromXML(root.Over(readLists.first_child()));
    // The whole-object comparison comes first; the two field checks after it name exactly which
    // text was altered if it fails.
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.filterName, QStringLiteral("A&B <\"x\">\nsecond line é"));
    EXPECT_EQ(back.Item(0).FieldValue, QStringLiteral("\"quoted\"\r\nZürich 日本 😀"));
    filterCompare backEmpty;
    backEmpty.SetupFromXML(root.Over(readLists.last_child()));
    EXPECT_EQ(backEmpty.Count(), 0);
    EXPECT_EQ(backEmpty.filterName, QStringLiteral("no criteria"));

    // Reading the same element twice doubles the criteria.
    back.SetupFromXML(root.Over(readLists.first_child()));
    ASSERT_EQ(back.Count(), 8);
    EXPECT_EQ(back.Item(4), original.Item(0));
    EXPECT_EQ(back.Item(7), original.Item(3));
}

TEST(filterXML, MissingPartsGiveDefaults)
{
    const filterCompare noSetup = ReadFilter(QStringLiteral(
        "<r><filter><filters><filter><FieldName>First%20Name</FieldName><FieldValue>x</FieldValue></filter>"
        "</filters></filter></r>"));
    // With no filter-setup the name stays empty and isAnd false; a missing compareType reads as 0.
    EXPECT_EQ(noSetup.filterName, QString());
    EXPECT_FALSE(noSetup.isAnd);
    ASSERT_EQ(noSetup.Count(), 1);
    EXPECT_EQ(noSetup.Item(0).FieldName, QStringLiteral("First Name"));
    EXPECT_EQ(noSetup.Item(0).compareType, 0);

    const filterCompare noCriteria
        = ReadFilter(QStringLiteral("<r><filter><filter-setup><mName>n</mName><mAnd/></filter-setup></filter></r>"));
    EXPECT_EQ(noCriteria.filterName, QStringLiteral("n"));
    EXPECT_FALSE(noCriteria.isAnd);
    EXPECT_EQ(noCriteria.Count(), 0);

    // Other children of "filters" are skipped; FILTER is read; a code that is
    // no number reads as 0; empty elements give the empty text.
    const filterCompare mixed = ReadFilter(
        QStringLiteral("<r><filter><filters>"
                       "<criterion><FieldName>skipped</FieldName></criterion>"
                       "<!-- a comment --> text "
                       "<FILTER><FieldName>Status</FieldName><FieldValue/><compareType>abc</compareType></FILTER>"
                       "<filter><compareType>9 days</compareType></filter>"
                       "</filters></filter></r>"));
    // The criterion element is skipped, FILTER is accepted like filter, the missing FieldValue of
    // the first kept criterion reads empty, abc gives 0 and "9 days" gives 9 from its leading
    // digits.
    ASSERT_EQ(mixed.Count(), 2);
    EXPECT_EQ(mixed.Item(0), (filterItem { QStringLiteral("Status"), QString(), 0 }));
    EXPECT_EQ(mixed.Item(1), (filterItem { QString(), QString(), 9 }));
}

TEST(filterXML, ModeIsReadAsATruthValue)
{
    const struct {
        const char* text;
        bool isAnd;
    } cases[] = {
        { "<mAnd>True</mAnd>", true },
        { "<mAnd>yes</mAnd>", true },
        { "<mAnd>1</mAnd>", true },
        { "<mAnd>-3</mAnd>", true },
        { "<mAnd>False</mAnd>", false },
        { "<mAnd>NO</mAnd>", false },
        { "<mAnd>off</mAnd>", false },
        { "<mAnd>0</mAnd>", false },
        { "<mAnd>0.0</mAnd>", false },
        { "<mAnd></mAnd>", false },
        { "", false },
    };
    // Nonzero integers (1, -3) and the words True and yes read as true; False, NO, off, 0, 0.0, an
    // empty mAnd and a missing mAnd read as false, so letter case in the words does not matter.
    for (const auto& c : cases) {
        const filterCompare f
            = ReadFilter(QStringLiteral("<r><filter><filter-setup>%1</filter-setup><filters/></filter></r>")
                             .arg(QString::fromUtf8(c.text)));
        EXPECT_EQ(f.isAnd, c.isAnd) << c.text;
    }
}
