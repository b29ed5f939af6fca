#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>

namespace qv
{

// One typed value of the Preferences file's XML form. Items are shared:
// containers and callers hold references to the same object, never copies.
//
// Every kind answers a kind code (Type) and can write itself as an XML
// element; each class also has a constructor that reads the value back from
// such an element. TransportableXML turns a whole item into a document and an
// element back into the right class.
class TransportableItem
{
public:
    virtual ~TransportableItem() = default;

    // The kind code of the item (see the kType constants).
    virtual int32_t Type() const = 0;

    // Appends the item's element to parent and returns it. A file item that
    // holds no file appends nothing and returns an empty node.
    // Throws NilObjectException when a collection meets an absent entry that
    // cannot be written.
    virtual pugi::xml_node AsXMLElement(pugi::xml_node parent) const = 0;

    // Kind codes. 0 and 1 belong to no class.
    static constexpr int32_t kTypeInteger = 2;
    static constexpr int32_t kTypeDouble = 3;
    static constexpr int32_t kTypeBoolean = 4;
    static constexpr int32_t kTypeArray = 5;
    static constexpr int32_t kTypeDictionary = 6;
    static constexpr int32_t kTypeColor = 7;
    static constexpr int32_t kTypeFolderItem = 8;
    static constexpr int32_t kTypeBinary = 9;
    static constexpr int32_t kTypeString = 10;
    static constexpr int32_t kTypeInt64 = 11;
};

using TransportableItemRef = std::shared_ptr<TransportableItem>;

} // namespace qv
