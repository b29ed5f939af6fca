// The XML form of a highlight context.
#include "editor/HighlightContext.h"

#include "editor/SyntaxXml.h"

#include <stdexcept>

namespace qv
{

using namespace syntaxxml;

void HighlightContext::loadFromXmlNode(const pugi::xml_node& node, int depth)
{
    // The depth check comes before any attribute or child is read, so the recursion never goes
    // deeper than the limit.
    if (depth > kMaxNestingDepth)
        throw std::runtime_error(QStringLiteral("Highlight contexts are nested more than %1 levels deep.")
                                     .arg(kMaxNestingDepth)
                                     .toStdString());
    Name = attribute(node, "name");
    HighlightColor = readColour(attribute(node, "highlightColor"));
    // backgroundColor is applied only when present, so HasBackgroundColor stays false for a
    // context that does not have it.
    if (const QString bg = attribute(node, "backgroundColor"); !bg.isEmpty())
        setBackgroundColor(readColour(bg));
    readFlag(node, "bold", Bold);
    readFlag(node, "italic", Italic);
    readFlag(node, "underline", Underline);
    // Children are read in document order: a repeated pattern element replaces the earlier one,
    // while keyword and pattern lists add up.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (isNamed(child, "startRegEx")) {
            StartRegEx = text(child);
        } else if (isNamed(child, "endRegEx")) {
            EndRegEx = text(child);
        } else if (isNamed(child, "entryRegEx")) {
            EntryRegEx = text(child);
        } else if (isNamed(child, "keywords") || isNamed(child, "regExes")) {
            const bool words = isNamed(child, "keywords");
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling()) {
                // Only element children count as items, so text and comment nodes are skipped;
                // empty items are then dropped by addKeyword and addRegEx.
                if (item.type() != pugi::node_element)
                    continue;
                if (words)
                    addKeyword(text(item));
                else
                    addRegEx(text(item));
            }
        } else if (isNamed(child, "highlightContext")) {
            // A nested context takes this one's case sensitivity and gets its own whitespace
            // context. It is added only after it is fully read, because addSubContext reads and
            // caches its pattern at once.
            auto sub = std::make_shared<HighlightContext>(caseSensitive_, true);
            sub->loadFromXmlNode(child, depth + 1);
            addSubContext(std::move(sub));
        }
    }
}

void HighlightContext::appendToXMLNode(pugi::xml_node& parent, int level) const
{
    pugi::xml_node e = parent.append_child("highlightContext");
    setAttribute(e, "name", Name);
    setAttribute(e, "highlightColor", writeColour(HighlightColor));
    // Background, style flags, patterns and lists are written only when set, and loadFromXmlNode
    // reads an absent one as unset.
    if (mHasbackgroundcolor)
        setAttribute(e, "backgroundColor", writeColour(mBackgroundcolor));
    if (Bold)
        setAttribute(e, "bold", QStringLiteral("true"));
    if (Italic)
        setAttribute(e, "italic", QStringLiteral("true"));
    if (Underline)
        setAttribute(e, "underline", QStringLiteral("true"));
    const std::pair<const char*, const QString*> patterns[]
        = { { "startRegEx", &StartRegEx }, { "endRegEx", &EndRegEx }, { "entryRegEx", &EntryRegEx } };
    for (const auto& [name, value] : patterns) {
        if (!value->isEmpty())
            IndentNode(appendText(e, name, *value), level + 1, false);
    }
    const std::pair<const char*, const QStringList*> lists[] = { { "keywords", &keywords_ }, { "regExes", &regexes_ } };
    for (const auto& [name, items] : lists) {
        if (items->isEmpty())
            continue;
        pugi::xml_node list = e.append_child(name);
        for (const QString& item : *items)
            IndentNode(appendText(list, "string", item), level + 2, false);
        IndentNode(list, level + 1, true);
    }
    // The whitespace and placeholder sub-contexts are not written, since the constructor and
    // setPlaceholderContextDef add them on their own.
    for (const auto& sub : subContexts_) {
        if (!TextEquals(sub->Name, QString::fromLatin1(kWhitespaceName)) && !sub->isPlaceholder)
            sub->appendToXMLNode(e, level + 1);
    }
    IndentNode(e, level, true);
}

} // namespace qv
