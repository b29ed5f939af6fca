#pragma once

// Helpers of the syntax-definition XML form shared by the definition, its
// contexts and its symbol rules.

#include "editor/EditorTypes.h"
#include "framework/TextCompare.h"

#include <QString>
#include <pugixml.hpp>

namespace qv::syntaxxml
{

inline QString fromUtf8(const char* s) { return QString::fromUtf8(s); }
inline QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Element names compare with letter case ignored.
inline bool isNamed(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && TextEquals(fromUtf8(node.name()), QString::fromLatin1(name));
}

// The element's text (its first text or CDATA child); empty for an empty
// element.
inline QString text(const pugi::xml_node& node) { return fromUtf8(node.child_value()); }

inline QString attribute(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (TextEquals(fromUtf8(a.name()), QString::fromLatin1(name)))
            return fromUtf8(a.value());
    }
    return QString();
}

// "#RRGGBB": the first character is dropped and the rest read as hex; no
// digits read as 0 (black).
inline Colour readColour(const QString& value)
{
    bool ok = false;
    const uint c = value.mid(1).toUInt(&ok, 16);
    return ok ? (c & 0xFFFFFF) : 0;
}

inline QString writeColour(Colour c) { return QLatin1Char('#') + QString::number(c & 0xFFFFFF, 16).toUpper(); }

// A style flag: set only when the attribute is present and non-empty, then
// true exactly for "true" (any letter case).
inline void readFlag(const pugi::xml_node& node, const char* name, bool& flag)
{
    const QString v = attribute(node, name);
    if (!v.isEmpty())
        flag = TextEquals(v, QString::fromLatin1("true"));
}

inline void setAttribute(pugi::xml_node& node, const char* name, const QString& value)
{
    node.append_attribute(name).set_value(utf8(value).constData());
}

inline pugi::xml_node appendText(pugi::xml_node& parent, const char* name, const QString& value)
{
    pugi::xml_node e = parent.append_child(name);
    e.append_child(pugi::node_pcdata).set_value(utf8(value).constData());
    return e;
}

// Puts node on a new line after count tabs; with closing, its end tag too.
inline void IndentNode(pugi::xml_node node, int count, bool closing)
{
    const QByteArray indent = "\n" + QByteArray(count, '\t');
    pugi::xml_node parent = node.parent();
    if (parent && parent.type() != pugi::node_document)
        parent.insert_child_before(pugi::node_pcdata, node).set_value(indent.constData());
    if (closing)
        node.append_child(pugi::node_pcdata).set_value(indent.constData());
}

} // namespace qv::syntaxxml
