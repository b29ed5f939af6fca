#pragma once

#include <QString>

namespace pugi
{
class xml_node;
}

namespace qv
{

// One symbol rule of a syntax definition: its pattern and the type label it
// gives the symbols it finds.
class SymbolsDefinition
{
public:
    QString Type;
    QString EntryRegex;

    void loadFromXmlNode(const pugi::xml_node& node);
    void appendToXMLNode(pugi::xml_node& parent, int level) const;
};

} // namespace qv
