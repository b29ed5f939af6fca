/*
 * Holds an ordered vector of shared items that is read from and written to an "array" element, one
 * child element per entry. Reading hands each child to TransportableXML::FromXML and rejects the
 * whole array on an unknown kind. Writing and HasString throw on an absent entry.
 */
#include "settings/TransportableArray.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "settings/TransportableValue.h"
#include "settings/TransportableXML.h"

namespace qv
{

TransportableArray::TransportableArray(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Text, comments and other non-element children carry no entry and are skipped.
        if (child.type() != pugi::node_element)
            continue;
        // An entry that cannot be read could not be written back either:
        // the whole file counts as damaged rather than failing every save.
        TransportableItemRef value = TransportableXML::FromXML(child);
        if (!value)
            throw UnsupportedFormatException(
                QStringLiteral("An array entry is of an unknown kind: ") + QString::fromUtf8(child.name()));
        values_.push_back(std::move(value));
    }
}

pugi::xml_node TransportableArray::AsXMLElement(pugi::xml_node parent) const
{
    pugi::xml_node array = TransportableXML::CreateElement(parent, QStringLiteral("array"));
    for (const auto& value : values_) {
        if (!value)
            throw NilObjectException(QStringLiteral("An array entry is absent."));
        value->AsXMLElement(array);
    }
    return array;
}

TransportableItemRef TransportableArray::Item(int32_t index) const
{
    // Unlike SetItem and Remove, an index out of range gives null instead of throwing.
    if (index < 0 || index >= Count())
        return nullptr;
    return values_[static_cast<std::size_t>(index)];
}

void TransportableArray::SetItem(int32_t index, TransportableItemRef item)
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Array index %1 is out of range.").arg(index));
    values_[static_cast<std::size_t>(index)] = std::move(item);
}

void TransportableArray::Remove(int32_t index)
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Array index %1 is out of range.").arg(index));
    // Erasing shifts every later entry down by one index.
    values_.erase(values_.begin() + index);
}

bool TransportableArray::HasString(const QString& text) const
{
    for (const auto& value : values_) {
        if (!value)
            throw NilObjectException(QStringLiteral("An array entry is absent."));
        // Only string entries are compared, and the static_cast is valid because Type() says
        // kTypeString. An absent entry throws even when a match comes later.
        if (value->Type() == kTypeString && TextEquals(static_cast<const TransportableString&>(*value).Value, text))
            return true;
    }
    return false;
}

} // namespace qv
