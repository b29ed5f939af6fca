#pragma once

#include "settings/TransportableItem.h"

#include <QString>
#include <vector>

namespace qv
{

// Items by position, numbered from 0. An entry may be absent (an element of
// unknown kind read from a file leaves one).
class TransportableArray final : public TransportableItem
{
public:
    TransportableArray() = default;
    // One entry per child element, in document order; an absent node leaves
    // the array empty. An element of no known kind throws
    // UnsupportedFormatException (the writer could not write it back).
    explicit TransportableArray(pugi::xml_node node);

    int32_t Type() const override { return kTypeArray; }
    // Throws NilObjectException when an entry is absent.
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;

    // The entry at index; none outside 0..Count()-1.
    TransportableItemRef Item(int32_t index) const;
    // Throws OutOfBoundsException outside 0..Count()-1.
    void SetItem(int32_t index, TransportableItemRef item);
    void Append(TransportableItemRef item) { values_.push_back(std::move(item)); }
    int32_t Count() const { return static_cast<int32_t>(values_.size()); }
    // Throws OutOfBoundsException outside 0..Count()-1.
    void Remove(int32_t index);
    // True when a text entry equals text, letter case ignored. Throws
    // NilObjectException when it meets an absent entry first.
    bool HasString(const QString& text) const;

private:
    std::vector<TransportableItemRef> values_;
};

} // namespace qv
