// MegaListbox: export as XML, tab-delimited text and CSV, column arrays, the
// clipboard, and column widths kept by heading.

#include "ui/controls/MegaListbox.h"

#include "framework/Exceptions.h"
#include "framework/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

namespace qv
{

namespace
{
// XML 1.0 §2.2: characters a document may hold.
bool xmlChar(char32_t c)
{
    // Surrogates, U+FFFE and U+FFFF fall outside every range. So do the C0 controls other than
    // tab, LF and CR; for example U+0008 is rejected.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string xmlText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (char32_t c : s.toUcs4())
        if (xmlChar(c))
            out.append(QString::fromUcs4(&c, 1));
    return out.toStdString();
}

// XML 1.0 (fifth edition) §2.3 NameStartChar, without ":" (Namespaces in
// XML: an NCName). Letters such as "º", "ª" and "µ" are not among them.
bool nameStartChar(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || c == U'_' || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// §2.3 NameChar, without ":".
bool nameChar(char32_t c)
{
    return nameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An element name made from a heading: characters a name may not hold become
// "_", and a name that may not start as it does gets a "_" in front.
std::string elementName(const QString& heading)
{
    QString out;
    for (const char32_t c : heading.toUcs4()) {
        if (nameChar(c))
            out.append(QString::fromUcs4(&c, 1));
        else
            out.append(u'_');
    }
    if (out.isEmpty() || !nameStartChar(out.toUcs4().front()))
        out.prepend(u'_');
    return out.toStdString();
}

QString withoutSpaces(QString s) { return s.remove(QLatin1Char(' ')); }

// RFC 4180 §2: every field quoted, quotes inside doubled.
QString csvField(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar ch : text) {
        if (ch == u'"')
            out += u'"';
        out += ch;
    }
    out += u'"';
    return out;
}
} // namespace

// Header elements keep each heading's case without its spaces, while the element names for cells
// are the same text lower-cased and made into names. On an XmlException the user sees a message
// box and the caller gets nullptr.
std::unique_ptr<pugi::xml_document> MegaListbox::AsXML()
{
    auto doc = std::make_unique<pugi::xml_document>();
    try {
        pugi::xml_node root = doc->append_child("results");
        const int rows = ListCount();
        const int columns = ColumnCount();
        std::vector<std::string> names;
        for (int c = 0; c < columns; ++c) {
            root.append_child("header")
                .append_child(pugi::node_pcdata)
                .set_value(xmlText(withoutSpaces(Heading(c))).c_str());
            names.push_back(elementName(withoutSpaces(Heading(c)).toLower()));
        }
        // One value for the whole export, empty at first, handed to every AddRowToXML call so the
        // owner can carry state from row to row.
        std::any extra;
        // The row count is checked again each time because AddRowToXML runs owner code between
        // rows. The column bound of the loop below also stops at the size of names.
        for (int r = 0; r < rows && r < ListCount(); ++r) {
            // A true result means no result element is added for that row. Because root is passed
            // by reference, a handler that replaces it moves every later row under the new node.
            if (On.AddRowToXML && On.AddRowToXML(r, root, *doc, extra))
                continue;
            pugi::xml_node result = root.append_child("result");
            for (int c = 0; c < columns && c < ColumnCount(); ++c)
                result.append_child(names[static_cast<size_t>(c)].c_str())
                    .append_child(pugi::node_pcdata)
                    .set_value(xmlText(Cell(r, c)).c_str());
        }
    } catch (const XmlException& e) {
        ShowMessageBox(QStringLiteral("XML Error ") + EndOfLine() + e.Message());
        return nullptr;
    }
    return doc;
}

// The trailing tab is chopped from the heading line; with no columns, chop on an empty string does
// nothing.
QString MegaListbox::AsTabDelimited() const
{
    QString s;
    for (int c = 0; c < ColumnCount(); ++c)
        s += Heading(c) + QLatin1Char('\t');
    s.chop(1);
    return s + EndOfLine() + model_->AllText(EndOfLine());
}

// Every row, the last included, ends with EndOfLine(). Example: a heading He said "hi" becomes "He
// said ""hi""".
QString MegaListbox::AsCSV() const
{
    QString s;
    for (int c = 0; c < ColumnCount(); ++c)
        s += csvField(Heading(c)) + QLatin1Char(',');
    s.chop(1);
    s += EndOfLine();
    const int rows = ListCount();
    const int columns = ColumnCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                s += QLatin1Char(',');
            s += csvField(model_->CellView(r, c));
        }
        s += EndOfLine();
    }
    return s;
}

QStringList MegaListbox::GetColumnAsArray(int column) const
{
    QStringList out;
    out.reserve(ListCount());
    for (int r = 0; r < ListCount(); ++r)
        out.append(Cell(r, column));
    return out;
}

QVariantList MegaListbox::GetColumnTagsAsArray(int column) const
{
    QVariantList out;
    out.reserve(ListCount());
    for (int r = 0; r < ListCount(); ++r)
        out.append(CellTag(r, column));
    return out;
}

// The check state is always read from column 0, whatever column the text comes from; only state 1
// counts.
QStringList MegaListbox::GetCheckedRowsAsText(int column) const
{
    QStringList out;
    for (int r = 0; r < ListCount(); ++r)
        if (CellState(r, 0) == 1)
            out.append(Cell(r, column));
    return out;
}

// QHash::insert replaces, so when two rows share a key the later row's value is kept.
QHash<QString, QString> MegaListbox::GetColumnsAsDictionary(int keyColumn, int valueColumn) const
{
    QHash<QString, QString> out;
    for (int r = 0; r < ListCount(); ++r)
        out.insert(Cell(r, keyColumn), Cell(r, valueColumn));
    return out;
}

// Cells are joined with "\n" and there is no newline after the last one.
void MegaListbox::CopyColumnToClipboard(int column) const
{
    QApplication::clipboard()->setText(GetColumnAsArray(column).join(QLatin1Char('\n')));
}

// Each clipboard line becomes a new row, with empty cells before the target column. Example:
// "a\r\nb\r\n" pasted to column 2 gives the rows ["","","a"] and ["","","b"]. A lone "\r" is not a
// line break.
void MegaListbox::PastClipboardtoColumn(int column)
{
    const QString text = QApplication::clipboard()->text();
    if (column < 0 || column >= ColumnCount() || text.isEmpty())
        return;
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // A text that ends with a line ending ends its last line there.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(lines.size()));
    for (const QString& line : lines) {
        QStringList cells;
        for (int c = 0; c < column; ++c)
            cells.append(QString());
        cells.append(line);
        rows.push_back(cells);
    }
    AddRows(rows);
}

// Widths are keyed by heading text, so they follow a column through reordering. A width of 0 or
// less is not stored, which keeps the width saved before. Columns that share a heading share one
// entry, and the later column wins.
void MegaListbox::ColumnWidthsSave()
{
    if (!savedColumnWidths)
        savedColumnWidths = std::make_unique<std::map<QString, int>>();
    for (int c = 0; c < ColumnCount(); ++c) {
        const int w = WidthActual(c);
        if (w > 0)
            (*savedColumnWidths)[Heading(c)] = w;
    }
}

// Nothing happens before the first save. Example: with {"Name": 120} saved, columns Name and Size,
// and a defaultWidth of 80, this passes "120,80".
void MegaListbox::ColumnWidthsApply(int defaultWidth)
{
    if (!savedColumnWidths)
        return;
    QStringList widths;
    for (int c = 0; c < ColumnCount(); ++c) {
        const auto it = savedColumnWidths->find(Heading(c));
        const int w = it == savedColumnWidths->end() ? defaultWidth : it->second;
        widths.append(QString::number(w));
    }
    SetColumnWidths(widths.join(QLatin1Char(',')));
}

} // namespace qv
