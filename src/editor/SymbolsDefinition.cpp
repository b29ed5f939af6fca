/*
 * Reads and writes one symbol element: its type attribute and its entryRegEx child, both matched
 * with letter case ignored.
 */
#include "editor/SymbolsDefinition.h"

#include "editor/SyntaxXml.h"

namespace qv
{

using namespace syntaxxml;

void SymbolsDefinition::loadFromXmlNode(const pugi::xml_node& node)
{
    Type = attribute(node, "type");
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (isNamed(child, "entryRegEx"))
            EntryRegex = text(child);
    }
}

void SymbolsDefinition::appendToXMLNode(pugi::xml_node& parent, int level) const
{
    pugi::xml_node e = parent.append_child("symbol");
    setAttribute(e, "type", Type);
    // An empty pattern writes no entryRegEx child.
    if (!EntryRegex.isEmpty())
        IndentNode(appendText(e, "entryRegEx", EntryRegex), level + 1, false);
    // The closing indent goes after the child, so the end tag lands on its own line at this level.
    IndentNode(e, level, true);
}

} // namespace qv
