// The XML form of a syntax definition (root element highlightDefinition).
#include "editor/HighlightDefinition.h"

#include "editor/SyntaxXml.h"
#include "util/ValueHelpers.h"

#include <QFile>
#include <QSaveFile>
#include <sstream>

namespace qv
{

using namespace syntaxxml;

// Stores the reason that LoadError returns and yields false, so each refusal in loadFromXml is a
// single return.
bool HighlightDefinition::refuse(const QString& why)
{
    loadError_ = why;
    return false;
}

bool HighlightDefinition::loadFromXml(const QString& source)
{
    // Cleared first, so a load that succeeds leaves LoadError empty even after an earlier refusal.
    loadError_.clear();
    pugi::xml_document doc;
    // The text is parsed as a UTF-8 copy with the encoding given to the parser, so the parser does
    // not guess it from the bytes.
    const QByteArray bytes = utf8(source);
    const pugi::xml_parse_result parsed = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    // parsed.offset counts bytes of the UTF-8 copy, so for text with non-ASCII characters it is
    // larger than the character position in source.
    if (!parsed)
        return refuse(QStringLiteral("The syntax definition is not well-formed XML (%1 at byte %2).")
                          .arg(QString::fromUtf8(parsed.description()))
                          .arg(parsed.offset));
    // The document element, also when a comment stands before it.
    const pugi::xml_node root = doc.document_element();
    if (!isNamed(root, "highlightDefinition"))
        return refuse(QStringLiteral("The document is not a syntax definition."));
    // The version is compared as a number against kVersion, so "1.3" is refused while "1.2" and
    // lower go on to be read.
    if (LeadingNumber(attribute(root, "version")) > kVersion)
        return refuse(QStringLiteral("The syntax definition is of a newer version."));
    // Exceptions thrown while the elements are read become refusals carrying their message.
    // Contexts, markers and symbols added before the throw stay in the definition.
    try {
        if (!loadRoot(root))
            return refuse(QStringLiteral("The syntax definition could not be read."));
    } catch (const std::exception& e) {
        return refuse(QString::fromStdString(e.what()));
    }
    // Every pattern compiles now, or the definition is refused before it can
    // fail while highlighting.
    if (const QString error = checkPatterns(); !error.isEmpty())
        return refuse(error);
    return true;
}

// Children are handled in document order, and elements with other names are ignored. A repeated
// name element overwrites Name, and repeated markers go through setBlockStartMarker and
// setBlockEndMarker.
bool HighlightDefinition::loadRoot(const pugi::xml_node& root)
{
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (isNamed(child, "name")) {
            Name = text(child);
        } else if (isNamed(child, "blockStartMarker")) {
            // The indent is kept as a double here, and toXml rounds it back to a whole number.
            setBlockStartMarker(text(child), LeadingNumber(attribute(child, "indent")));
        } else if (isNamed(child, "blockEndMarker")) {
            setBlockEndMarker(text(child));
        } else if (isNamed(child, "symbols")) {
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling()) {
                // Only element children become rules; text and comment nodes between them are
                // skipped.
                if (item.type() != pugi::node_element)
                    continue;
                auto rule = std::make_shared<SymbolsDefinition>();
                rule->loadFromXmlNode(item);
                addSymbol(std::move(rule));
            }
        } else if (isNamed(child, "placeholders")) {
            // A placeholder rule without a pattern would match everywhere:
            // the definition then has none.
            if (text(child).isEmpty())
                continue;
            // The placeholder context is held in PlaceholderContextDef and is also added as a
            // context, so its pattern joins the alternation. toXml recognises it by isPlaceholder
            // and writes it under placeholders instead of contexts.
            auto p = std::make_shared<HighlightContext>(false, false);
            PlaceholderContextDef = p;
            p->EntryRegEx = text(child);
            p->isPlaceholder = true;
            p->Name = QStringLiteral("Placeholders");
            // Colours are read only when the attribute is non-empty, so an absent attribute leaves
            // the context's own default.
            if (const QString c = attribute(child, "highlightColor"); !c.isEmpty())
                p->HighlightColor = readColour(c);
            if (const QString c = attribute(child, "backgroundColor"); !c.isEmpty())
                p->setBackgroundColor(readColour(c));
            readFlag(child, "bold", p->Bold);
            readFlag(child, "italic", p->Italic);
            readFlag(child, "underline", p->Underline);
            addContext(p);
        } else if (isNamed(child, "contexts")) {
            // Case sensitivity is read before the children are built because each context receives
            // CaseSensitive() in its constructor. A missing caseSensitive attribute does not equal
            // "yes", so the definition is then case-insensitive.
            DefaultColor = readColour(attribute(child, "defaultColor"));
            setCaseSensitive(TextEquals(attribute(child, "caseSensitive"), QString::fromLatin1("yes")));
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling()) {
                if (item.type() != pugi::node_element)
                    continue;
                auto context = std::make_shared<HighlightContext>(CaseSensitive(), true);
                context->loadFromXmlNode(item);
                addContext(std::move(context));
            }
        }
    }
    return true;
}

// An empty path or a file that cannot be opened returns false without setting LoadError. The
// file's bytes are decoded as UTF-8.
bool HighlightDefinition::loadFromXmlFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return loadFromXml(QString::fromUtf8(file.readAll()));
}

// Only the first start marker is written, and the first end marker only when a start marker
// exists, so further markers are not saved.
QString HighlightDefinition::toXml() const
{
    pugi::xml_document doc;
    // The declaration node added here is written out as is; format_no_declaration only stops
    // pugixml from adding one of its own.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = doc.append_child("highlightDefinition");
    root.append_attribute("version").set_value("1.2");
    IndentNode(appendText(root, "name", Name), 1, false);
    if (!blockStartDef.empty()) {
        pugi::xml_node start = appendText(root, "blockStartMarker", blockStartDef.front().first);
        // The indent is rounded to a whole number, so a stored 2.6 is written as "3".
        setAttribute(start, "indent", QString::number(qRound64(blockStartDef.front().second)));
        IndentNode(start, 1, false);
        if (!blockEndDef.empty())
            IndentNode(appendText(root, "blockEndMarker", blockEndDef.front()), 1, false);
    }
    // The symbols element is written even when there are no symbol rules.
    pugi::xml_node symbols = root.append_child("symbols");
    for (const auto& rule : Symbols)
        rule->appendToXMLNode(symbols, 2);
    IndentNode(symbols, 1, true);
    if (PlaceholderContextDef) {
        const HighlightContext& p = *PlaceholderContextDef;
        pugi::xml_node e = root.append_child("placeholders");
        // highlightColor is always written, backgroundColor only when one is set, and the style
        // flags only when true.
        setAttribute(e, "highlightColor", writeColour(p.HighlightColor));
        if (p.HasBackgroundColor())
            setAttribute(e, "backgroundColor", writeColour(p.BackgroundColor()));
        if (p.Bold)
            setAttribute(e, "bold", QStringLiteral("true"));
        if (p.Italic)
            setAttribute(e, "italic", QStringLiteral("true"));
        if (p.Underline)
            setAttribute(e, "underline", QStringLiteral("true"));
        // The pattern goes in as the element's text, where loadRoot reads it back with
        // text(child).
        e.append_child(pugi::node_pcdata).set_value(utf8(p.EntryRegEx).constData());
        IndentNode(e, 1, false);
    }
    pugi::xml_node contexts = root.append_child("contexts");
    setAttribute(contexts, "defaultColor", writeColour(DefaultColor));
    setAttribute(contexts, "caseSensitive", CaseSensitive() ? QStringLiteral("yes") : QStringLiteral("no"));
    // The context named kWhitespaceName and the placeholder context are left out of contexts; the
    // placeholder already has its own element above.
    for (const auto& c : subContexts) {
        if (!TextEquals(c->Name, QString::fromLatin1(HighlightContext::kWhitespaceName)) && !c->isPlaceholder)
            c->appendToXMLNode(contexts, 2);
    }
    IndentNode(contexts, 1, true);
    IndentNode(root, 0, true);
    std::ostringstream out;
    // format_raw adds no layout of its own, so the indentation comes only from the IndentNode
    // calls.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

bool HighlightDefinition::saveAsXml(const QString& path) const
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = utf8(toXml());
    // A short write returns before commit, so QSaveFile discards its temporary file and the
    // existing file stays unchanged.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace qv
