/*
 * Checks the list's exports: CSV that python3's csv module reads back, XML that xmllint accepts
 * with element names built from headings, tab-delimited text, checked rows, tags and a column
 * dictionary, clipboard copy and paste, and column widths saved by heading. MakeList builds a list
 * that is never shown. XmlText serialises a pugixml document with two-space indents so it can be
 * piped to xmllint. The CSV and XML tests need python3 and xmllint to be runnable through
 * qv::test::RunProgram.
 */
#include "support/TestSupport.h"
#include "ui/controls/MegaListbox.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sstream>

using namespace qv;

namespace
{

// A list with the given headings and rows (not shown: exports need no window).
std::unique_ptr<MegaListbox> MakeList(const QStringList& headings, const std::vector<QStringList>& rows)
{
    auto list = std::make_unique<MegaListbox>();
    list->SetColumnCount(static_cast<int>(headings.size()));
    for (int c = 0; c < headings.size(); ++c)
        list->SetHeading(c, headings[c]);
    list->AddRows(rows);
    return list;
}

std::string XmlText(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

} // namespace

TEST(MegaListboxExport, CsvIsReadBackExactlyByPythonsCsvModule)
{
    // Each heading holds a comma or double quotes, so the export has to quote and escape it.
    const QStringList headings { "Name, full", "Note \"quoted\"", "Plain" };
    // The cells cover an embedded newline, a lone quote, an empty cell, non-ASCII letters, an
    // embedded CR LF and a tab.
    const std::vector<QStringList> rows {
        { "Ann, Lee", "she said \"hi\"", "back\\slash" },
        { "multi\nline", "\"", "" },
        { "é ü", "a\r\nb", "tab\there" },
    };
    auto list = MakeList(headings, rows);
    const QString csv = list->AsCSV();
    QByteArray out, err;
    // The CSV reaches Python on stdin as UTF-8. newline='' keeps the CR LF inside a quoted field
    // instead of translating it, and the parsed rows come back as one JSON array.
    const int rc = qv::test::RunProgram(QStringLiteral("python3"),
        { "-c",
            "import csv, io, json, sys; print(json.dumps(list(csv.reader(io.StringIO(sys.stdin.read(), "
            "newline='')))))" },
        &out, &err, 60000, csv.toUtf8());
    ASSERT_EQ(rc, 0) << err.toStdString();
    const QJsonArray parsed = QJsonDocument::fromJson(out).array();
    // The four records are the heading and the 3 rows, so no embedded line break may split a
    // record.
    ASSERT_EQ(parsed.size(), 4);
    QStringList header;
    for (const auto& v : parsed[0].toArray())
        header << v.toString();
    EXPECT_EQ(header, headings);
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (const auto& v : parsed[r + 1].toArray())
            cells << v.toString();
        EXPECT_EQ(cells, rows[static_cast<size_t>(r)]) << r;
    }

    auto empty = MakeList({ "Name", "Note" }, {});
    // A list with no rows exports only its heading line, with every field quoted and the line
    // ended by EndOfLine.
    EXPECT_EQ(empty->AsCSV(), QStringLiteral("\"Name\",\"Note\"") + MegaListbox::EndOfLine());
}

TEST(MegaListboxExport, XmlIsWellFormedWithNamesMadeFromHeadings)
{
    // Headings with letters and digits XML names do not allow (º, ª, µ, ²,
    // ½, ①), a name character that may not start one (·), and one that may
    // (é).
    auto list = MakeList({ "E-Mail Address", "First Name", "1st <&> Try", "", "Nº", "1ª µm²", "½ ①", "·é" },
        { { "ann@example.org", "Ann & <Bo>", "x\x01y", "z", "a", "b", "c", "d" } });
    auto doc = list->AsXML();
    ASSERT_TRUE(doc);
    const std::string text = XmlText(*doc);
    QByteArray out, err;
    const int rc = qv::test::RunProgram(
        QStringLiteral("xmllint"), { "--noout", "-" }, &out, &err, 60000, QByteArray::fromStdString(text));
    // xmllint reads the document from stdin and returns 0 only if it is well formed. The text is
    // printed when it fails.
    EXPECT_EQ(rc, 0) << err.toStdString() << "\n" << text;
    const pugi::xml_node root = doc->child("results");
    EXPECT_STREQ(root.first_child().name(), "header");
    // The header element holds the first heading with its space dropped.
    EXPECT_STREQ(root.first_child().text().get(), "E-MailAddress");
    const pugi::xml_node result = root.child("result");
    // Names are lower-cased and spaces are dropped. "1st <&> Try" becomes "1st<&>Try", then each
    // of < & > becomes _, and the leading digit gets a _ prefix, giving _1st___try.
    EXPECT_STREQ(result.child("e-mailaddress").text().get(), "ann@example.org");
    EXPECT_STREQ(result.child("firstname").text().get(), "Ann & <Bo>");
    // The control character is dropped from the cell text.
    EXPECT_STREQ(result.child("_1st___try").text().get(), "xy");
    // An empty heading becomes "_". º, ª, µ, ², ½ and ① each become "_", and "·é" gets a "_"
    // prefix because · may not start a name.
    EXPECT_STREQ(result.child("_").text().get(), "z");
    EXPECT_STREQ(result.child("n_").text().get(), "a");
    EXPECT_STREQ(result.child("_1__m_").text().get(), "b");
    EXPECT_STREQ(result.child("__").text().get(), "c");
    EXPECT_STREQ(result.child("_·é").text().get(), "d");

    // An owner that writes every row itself leaves only the headers.
    int asked = 0;
    // The handler claims the only row by returning true, so it is called once and no result
    // element is written.
    list->On.AddRowToXML = [&](int, pugi::xml_node&, pugi::xml_document&, std::any& extra) {
        extra = ++asked;
        return true;
    };
    doc = list->AsXML();
    ASSERT_TRUE(doc);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(doc->child("results").child("result"));
}

TEST(MegaListboxExport, TabDelimitedArraysAndDictionary)
{
    auto list = MakeList({ "A", "B", "C" }, { { "1", "x", "k" }, { "2", "y", "k" }, { "3", "z", "m" } });
    // The heading is the first line, lines are joined by \n and there is no trailing newline.
    EXPECT_EQ(list->AsTabDelimited(), QStringLiteral("A\tB\tC\n1\tx\tk\n2\ty\tk\n3\tz\tm"));
    list->SetCellState(0, 0, 1);
    list->SetCellState(1, 0, 2); // indeterminate does not count
    list->SetCellState(2, 0, 1);
    // Only state 1 counts as checked, so rows 0 and 2 give their column-2 texts.
    EXPECT_EQ(list->GetCheckedRowsAsText(2), (QStringList { "k", "m" }));
    list->SetCellTag(1, 1, 5);
    const QVariantList tags = list->GetColumnTagsAsArray(1);
    ASSERT_EQ(tags.size(), 3);
    // An untagged cell yields an invalid QVariant, not 0.
    EXPECT_FALSE(tags[0].isValid());
    EXPECT_EQ(tags[1].toInt(), 5);
    // Keys come from column 2 and values from column 1. Rows 0 and 1 share "k", so there are 2
    // entries and "k" maps to y.
    const auto dict = list->GetColumnsAsDictionary(2, 1);
    EXPECT_EQ(dict.size(), 2);
    EXPECT_EQ(dict.value("k"), QStringLiteral("y")); // a later row replaces
}

TEST(MegaListboxExport, ClipboardCopyAndPaste)
{
    auto list = MakeList({ "A", "B" }, { { "a" }, { "b" }, { "c" } });
    list->CopyColumnToClipboard(0);
    // The column is joined with \n and has no trailing newline.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\nb\nc"));
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree\n"));
    list->PastClipboardtoColumn(1);
    // The trailing newline adds no row, so the three lines are appended after the 3 existing rows.
    ASSERT_EQ(list->ListCount(), 6);
    EXPECT_EQ(list->GetColumnAsArray(1).mid(3), (QStringList { "one", "two", "three" }));
    // New rows get empty cells in the columns that were not pasted.
    EXPECT_EQ(list->Cell(5, 0), QString());
    list->PastClipboardtoColumn(2);
    // Column 2 does not exist in this two-column list, so the paste adds nothing.
    EXPECT_EQ(list->ListCount(), 6);
}

TEST(MegaListboxExport, ColumnWidthsAreKeptByHeading)
{
    auto list = MakeList({ "Name", "Status", "Note" }, {});
    list->ColumnWidthsApply(80); // nothing saved yet: nothing happens
    list->SetColumnWidths(QStringLiteral("120,0,60"));
    list->ColumnWidthsSave();
    list->SetHeading(2, QStringLiteral("Other"));
    list->SetColumnWidths(QStringLiteral("10,10,10"));
    list->ColumnWidthsApply(100);
    // Column 0 keeps its saved 120. Column 1's saved 0 and column 2's renamed heading both take
    // the 100 passed to ColumnWidthsApply.
    EXPECT_EQ(list->ColumnWidths(), QStringLiteral("120,100,100"));
    EXPECT_EQ(list->WidthActual(0), 120);
}
