/*
 * Converts transportable items to and from pugixml trees. ToXMLString wraps an item's element in a
 * "TransportableItem" root and saves it without indentation. FromXML unwraps a document or that
 * root, picks the item class from the element's name and hands the element to that class's
 * constructor; collections call FromXML again for their entries. A per-thread counter, raised by a
 * guard on each FromXML call, bounds that recursion.
 */
#include "settings/TransportableXML.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "settings/TransportableArray.h"
#include "settings/TransportableDictionary.h"
#include "settings/TransportableValue.h"

#include <sstream>

namespace qv::TransportableXML
{

pugi::xml_node CreateElement(pugi::xml_node parent, const QString& name)
{
    // The UTF-8 temporary lives until the end of the full expression, so the pointer stays valid
    // while append_child copies the name.
    return parent.append_child(name.toUtf8().constData());
}

pugi::xml_node CreateTextNode(pugi::xml_node parent, const QString& text)
{
    QString clean = text;
    // The text goes to pugixml as a C string, where a NUL would end it early; removing every NUL
    // keeps the characters after it.
    clean.remove(QChar(u'\0'));
    pugi::xml_node node = parent.append_child(pugi::node_pcdata);
    node.set_value(clean.toUtf8().constData());
    return node;
}

QString ToXMLString(const TransportableItem& item)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("TransportableItem");
    item.AsXMLElement(root);
    std::ostringstream out;
    // No indentation: blanks between elements would not survive a value made
    // only of blanks.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

unsigned int ParseOptions()
{
    // Line ends inside values are kept as written: a CR is part of the value.
    return (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
}

QString FirstChildText(pugi::xml_node node)
{
    const pugi::xml_node child = node.first_child();
    return child ? QString::fromUtf8(child.value()) : QString();
}

namespace
{
// Collections read their entries through FromXML: a damaged file nested
// deeper than any the program writes must end in an error, not exhaust the
// stack.
thread_local int tNesting = 0;

struct NestingGuard {
    NestingGuard()
    {
        // With kMaxNesting at 256, the 257th nested call raises the count to 257, takes it back
        // and throws. The destructor never runs for a constructor that throws, so the decrement
        // has to happen here.
        if (++tNesting > kMaxNesting) {
            --tNesting;
            throw UnsupportedFormatException(QStringLiteral("The items are nested too deeply."));
        }
    }
    ~NestingGuard() { --tNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};
} // namespace

TransportableItemRef FromXML(pugi::xml_node node)
{
    if (!node)
        return nullptr;
    // The guard is made before anything below can throw, so its destructor restores the count even
    // when an item constructor fails.
    const NestingGuard guard;
    if (node.type() == pugi::node_document) {
        // If the document's first child is not an element, such as a declaration, the type check
        // below gives no item.
        node = node.first_child();
        if (!node)
            throw NilObjectException(QStringLiteral("The XML document holds no element."));
    }
    if (node.type() != pugi::node_element)
        return nullptr;
    const QString name = QString::fromUtf8(node.name());
    if (TextEquals(name, u"TransportableItem")) {
        node = node.first_child();
        if (!node)
            throw NilObjectException(QStringLiteral("The TransportableItem element is empty."));
        if (node.type() != pugi::node_element)
            return nullptr;
    }
    const QString kind = QString::fromUtf8(node.name());
    if (TextEquals(kind, u"string"))
        return std::make_shared<TransportableString>(node);
    if (TextEquals(kind, u"binary"))
        return std::make_shared<TransportableBinary>(node);
    if (TextEquals(kind, u"integer"))
        return std::make_shared<TransportableInteger>(node);
    if (TextEquals(kind, u"int64"))
        return std::make_shared<TransportableInt64>(node);
    if (TextEquals(kind, u"double"))
        return std::make_shared<TransportableDouble>(node);
    if (TextEquals(kind, u"boolean"))
        return std::make_shared<TransportableBoolean>(node);
    if (TextEquals(kind, u"color"))
        return std::make_shared<TransportableColor>(node);
    if (TextEquals(kind, u"array"))
        return std::make_shared<TransportableArray>(node);
    if (TextEquals(kind, u"dictionary"))
        return std::make_shared<TransportableDictionary>(node);
    if (TextEquals(kind, u"file"))
        return std::make_shared<TransportableFolderItem>(node);
    // An unknown element name gives no item instead of an exception.
    return nullptr;
}

} // namespace qv::TransportableXML
