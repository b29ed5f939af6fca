#pragma once

#include "settings/TransportableItem.h"

#include <QString>

namespace qv::TransportableXML
{

// Appends a new element named name to parent and returns it.
pugi::xml_node CreateElement(pugi::xml_node parent, const QString& name);

// Appends a text node holding text to parent and returns it. NUL characters
// cannot be held by XML and are left out.
pugi::xml_node CreateTextNode(pugi::xml_node parent, const QString& text);

// The text of a complete XML document whose root element "TransportableItem"
// holds item's element. Throws what item's AsXMLElement throws.
QString ToXMLString(const TransportableItem& item);

// The item that node describes: node may be a whole document, the
// "TransportableItem" root element or a bare value element. Gives no item for
// an absent node or an element name of no known kind.
// Throws NilObjectException for a document or root element without a child,
// UnsupportedFormatException for collections nested more than kMaxNesting
// deep, and what the item's constructor throws for a damaged element.
TransportableItemRef FromXML(pugi::xml_node node);

// The deepest nesting of items FromXML reads.
inline constexpr int kMaxNesting = 256;

// The parse options that keep a value made only of blanks (the sole text of
// its element) and drop blanks between elements.
unsigned int ParseOptions();

// The value of node's first child as text (empty without children).
QString FirstChildText(pugi::xml_node node);

} // namespace qv::TransportableXML
