#pragma once

#include "settings/TransportableItem.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace qv
{

// Items by text key. A key may be present with no item. Keys are compared
// exactly (letter case counts) and are enumerated in the order they were
// first stored.
class TransportableDictionary final : public TransportableItem
{
public:
    TransportableDictionary() = default;
    // Reads the "item" children of a "dictionary" element. Throws
    // NilObjectException when an item has no "key" child; an item whose key
    // has no text is skipped; a later item with the same key wins.
    explicit TransportableDictionary(pugi::xml_node node);

    int32_t Type() const override { return kTypeDictionary; }
    // Keys holding no item are not written.
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // Throws OutOfBoundsException outside 0..Count()-1.
    QString Key(int32_t index) const;
    // The item under key; none when the key is absent or holds none.
    TransportableItemRef Value(const QString& key) const;
    // Stores item (which may be none) under key, replacing what was there.
    void SetValue(const QString& key, TransportableItemRef item);
    bool HasKey(const QString& key) const { return index_.contains(key); }
    TransportableItemRef LookUp(const QString& key, TransportableItemRef defaultItem) const;

private:
    std::vector<std::pair<QString, TransportableItemRef>> entries_;
    QHash<QString, std::size_t> index_;
};

using TransportableDictionaryRef = std::shared_ptr<TransportableDictionary>;

} // namespace qv
