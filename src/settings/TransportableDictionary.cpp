/*
 * Keeps entries in insertion order in a vector, with index_ mapping each key to its position so
 * lookups need no scan. Reading takes each "item" element's "key" child and one other element
 * child as the value and stores them through SetValue. Writing emits "item"/"key" pairs in that
 * same order. Entries are never removed, so the positions in index_ stay valid.
 */
#include "settings/TransportableDictionary.h"

#include "framework/Exceptions.h"
#include "settings/TransportableXML.h"

namespace qv
{

TransportableDictionary::TransportableDictionary(pugi::xml_node node)
{
    for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element)
            continue; // text between items carries nothing
        pugi::xml_node keyElement;
        pugi::xml_node valueElement;
        for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            // Within one item, the last "key" child and the last other element child win.
            if (QString::fromUtf8(child.name()).compare(u"key", Qt::CaseInsensitive) == 0)
                keyElement = child;
            else
                valueElement = child;
        }
        if (!keyElement)
            throw NilObjectException(QStringLiteral("A dictionary item has no key."));
        // A key element with no content gives no usable key, so the item is skipped instead of
        // being stored under an empty key.
        if (!keyElement.first_child())
            continue;
        // Through SetValue, a later duplicate key replaces the value but keeps the first item's
        // position.
        SetValue(TransportableXML::FirstChildText(keyElement), TransportableXML::FromXML(valueElement));
    }
}

pugi::xml_node TransportableDictionary::AsXMLElement(pugi::xml_node parent) const
{
    pugi::xml_node dictionary = TransportableXML::CreateElement(parent, QStringLiteral("dictionary"));
    for (const auto& [key, value] : entries_) {
        if (!value)
            continue;
        pugi::xml_node item = TransportableXML::CreateElement(dictionary, QStringLiteral("item"));
        pugi::xml_node keyElement = TransportableXML::CreateElement(item, QStringLiteral("key"));
        TransportableXML::CreateTextNode(keyElement, key);
        if (!value->AsXMLElement(item))
            dictionary.remove_child(item); // a file item without a file writes nothing
    }
    return dictionary;
}

QString TransportableDictionary::Key(int32_t index) const
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException(QStringLiteral("Dictionary key index %1 is out of range.").arg(index));
    return entries_[static_cast<std::size_t>(index)].first;
}

TransportableItemRef TransportableDictionary::Value(const QString& key) const
{
    const auto it = index_.constFind(key);
    return it == index_.cend() ? nullptr : entries_[*it].second;
}

void TransportableDictionary::SetValue(const QString& key, TransportableItemRef item)
{
    const auto it = index_.constFind(key);
    if (it != index_.cend()) {
        entries_[*it].second = std::move(item);
        return;
    }
    // The new index equals the size before emplace_back, which is the slot the entry lands in.
    index_.insert(key, entries_.size());
    entries_.emplace_back(key, std::move(item));
}

TransportableItemRef TransportableDictionary::LookUp(const QString& key, TransportableItemRef defaultItem) const
{
    const auto it = index_.constFind(key);
    // A key present with no item returns that null item, not defaultItem; only an absent key gives
    // the default.
    return it == index_.cend() ? defaultItem : entries_[*it].second;
}

} // namespace qv
