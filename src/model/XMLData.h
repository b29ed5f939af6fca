#pragma once

#include "framework/Date.h"
#include "framework/FolderItem.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace qv
{

// A parsed XML document, shared by every reader over one of its nodes.
using XmlDocumentRef = std::shared_ptr<pugi::xml_document>;

// The typed reader through which the program takes values out of XML: the
// lists, the program-settings file, the mailing documents, the filters.
//
// A reader wraps one node (as a rule an element, possibly an attribute) and
// keeps the node's document alive. It answers questions by name: the name is
// an XPath expression evaluated with the node as context; a plain element
// name selects the child elements of that name, and the first one found is
// used. A value is the text of the element's first child (when that child
// is text or CDATA) or an attribute's value; an element that is present but
// has no text counts as missing and gives the caller's default.
//
// A reader over nothing (Exists() false) is valid and answers every question
// as missing. Readers never change the XML and never fail for missing data;
// only an XPath expression the query language rejects raises XmlException.
class XMLData
{
public:
    // What GetArray does with an item element that holds no text.
    enum class EmptyItems {
        Skip, // leaves it out: lists of paths, where an empty one names nothing
        Keep, // reads it as an empty text: lists whose every item is a value
    };

    XMLData() = default;
    XMLData(XmlDocumentRef document, pugi::xml_node node);
    XMLData(XmlDocumentRef document, pugi::xml_attribute attribute);

    QString GetRawString(const QString& name, const QString& defaultValue) const;
    // The leading number of the value, truncated toward zero (and clamped to
    // the 32-bit range).
    int32_t GetInteger(const QString& name, int32_t defaultValue) const;
    double GetDouble(const QString& name, double defaultValue) const;
    bool GetBoolean(const QString& name, bool defaultValue) const;
    // The value percent-decoded. raw false: the bytes taken as UTF-8.
    // raw true: the bytes as they are (UTF-8 when valid, else Latin-1).
    QString GetURLDecodedString(const QString& name, const QString& defaultValue, bool raw = false) const;
    // The value percent-decoded (raw) and read as a stored file reference
    // (a path or a file URL); nil when it names no usable file. Not found:
    // defaultValue.
    FolderItem GetFile(const QString& name, const FolderItem& defaultValue) const;
    // The first node the query finds (this reader's own node for an empty
    // name); a null node when there is none. The node stays valid while a
    // reader over its document lives.
    pugi::xml_node GetNode(const QString& name) const;
    // A colour as its 32-bit &hRRGGBB value.
    uint32_t GetColor(const QString& name, uint32_t defaultValue) const;
    bool Exists() const { return node_ || attribute_; }
    // The texts of the item children of the container (letter case of the
    // item name ignored), in document order; an item without text is left
    // out or read as an empty text as empties says.
    QStringList GetArray(const QString& containerName, const QString& itemName, bool decode, bool raw,
        EmptyItems empties = EmptyItems::Skip) const;
    std::optional<Date> GetDate(const QString& name, const std::optional<Date>& defaultValue) const;
    // The XML text of the node; empty over nothing.
    QString ToString() const;
    // True when the query finds any node, an empty element included.
    bool HasValue(const QString& name) const;
    QStringList GetRawStrings(const QString& name) const;
    QString GetAttribute(const QString& name, const QString& defaultValue) const;
    QString GetElementName() const;
    QString GetHTMLDecodedString(const QString& name, const QString& defaultValue) const;
    // A reader over the first node the query finds (this node for an empty
    // name), or over nothing.
    XMLData GetXMLData(const QString& name) const;

    // A reader over another node of the same document.
    XMLData Over(pugi::xml_node node) const { return XMLData(document_, node); }
    pugi::xml_node Node() const { return node_; }
    const XmlDocumentRef& Document() const { return document_; }

private:
    // The lookup shared by the typed getters: sets found and returns the
    // value's UTF-8 text (pointing into the document).
    const char* getVariable(const QString& name, bool& found) const;
    pugi::xpath_node query(const QString& name) const;
    pugi::xpath_node_set queryAll(const QString& name) const;

    XmlDocumentRef document_;
    pugi::xml_node node_;
    pugi::xml_attribute attribute_;
};

// The value of a node's text: the value of its first child when that child
// is text or CDATA, else nullptr (the element counts as empty).
const char* XmlElementText(pugi::xml_node element);

// The element children of container whose name equals name, letter case
// ignored, in document order.
std::vector<pugi::xml_node> XmlChildrenNamed(pugi::xml_node container, const char* name);

// The framework's leading-number conversion: the number at the start of the
// text (sign, digits, point and fraction, exponent); 0 when there is none.
double LeadingNumberUtf8(const char* text);

// Truncates toward zero and clamps to the 32-bit range (NaN gives 0).
int32_t TruncateToInt32(double value);

} // namespace qv
