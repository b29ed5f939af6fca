#pragma once

#include "framework/FolderItem.h"
#include "settings/TransportableItem.h"

#include <QByteArray>
#include <QString>

namespace qv
{

// The value kinds of the Preferences file's XML form. Each holds one public
// Value; a new item without a value holds the zero value of its kind.
//
// The constructor from an XML element reads the value from the element's first
// child; an element without children leaves the zero value. Numbers are read
// as the number at the start of the text (0 when there is none).

class TransportableString final : public TransportableItem
{
public:
    TransportableString() = default;
    explicit TransportableString(QString value)
        : Value(std::move(value))
    {
    }
    explicit TransportableString(pugi::xml_node node);
    int32_t Type() const override { return kTypeString; }
    // XML cannot hold U+0000: NUL characters are left out of the element.
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    QString Value;
};

class TransportableInteger final : public TransportableItem
{
public:
    TransportableInteger() = default;
    explicit TransportableInteger(int32_t value)
        : Value(value)
    {
    }
    // A fraction is cut off; a number outside the 32-bit range is clamped.
    explicit TransportableInteger(pugi::xml_node node);
    int32_t Type() const override { return kTypeInteger; }
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    int32_t Value = 0;
};

class TransportableInt64 final : public TransportableItem
{
public:
    TransportableInt64() = default;
    explicit TransportableInt64(int64_t value)
        : Value(value)
    {
    }
    // A plain decimal integer is read exactly over the whole 64-bit range;
    // other number texts (fraction, exponent) go through a double.
    explicit TransportableInt64(pugi::xml_node node);
    int32_t Type() const override { return kTypeInt64; }
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    int64_t Value = 0;
};

class TransportableDouble final : public TransportableItem
{
public:
    TransportableDouble() = default;
    explicit TransportableDouble(double value)
        : Value(value)
    {
    }
    explicit TransportableDouble(pugi::xml_node node);
    int32_t Type() const override { return kTypeDouble; }
    // Written with the fewest digits that read back to the same double.
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    double Value = 0.0;
};

class TransportableBoolean final : public TransportableItem
{
public:
    TransportableBoolean() = default;
    explicit TransportableBoolean(bool value)
        : Value(value)
    {
    }
    // True for "1", "T" and "TRUE" (letter case ignored), false otherwise.
    explicit TransportableBoolean(pugi::xml_node node);
    int32_t Type() const override { return kTypeBoolean; }
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    bool Value = false;
};

class TransportableColor final : public TransportableItem
{
public:
    TransportableColor() = default;
    // value is 0xRRGGBB.
    explicit TransportableColor(uint32_t value)
        : Value(value & 0xFFFFFFu)
    {
    }
    // Reads "red,green,blue"; parts after the third are ignored, each part is
    // clamped to 0..255. Throws OutOfBoundsException for fewer than three.
    explicit TransportableColor(pugi::xml_node node);
    int32_t Type() const override { return kTypeColor; }
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    int Red() const { return (Value >> 16) & 0xFF; }
    int Green() const { return (Value >> 8) & 0xFF; }
    int Blue() const { return Value & 0xFF; }
    static uint32_t FromRGB(int red, int green, int blue);
    uint32_t Value = 0; // 0xRRGGBB, opaque
};

class TransportableBinary final : public TransportableItem
{
public:
    TransportableBinary() = default;
    explicit TransportableBinary(QByteArray value)
        : Value(std::move(value))
    {
    }
    explicit TransportableBinary(pugi::xml_node node);
    int32_t Type() const override { return kTypeBinary; }
    // Base64 in lines of 76 characters (RFC 2045 §6.8).
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    QByteArray Value;
};

// A file reference, stored as the file's absolute path in base64. The file
// need not exist when the reference is read back.
class TransportableFolderItem final : public TransportableItem
{
public:
    TransportableFolderItem() = default;
    explicit TransportableFolderItem(FolderItem value)
        : Value(std::move(value))
    {
    }
    explicit TransportableFolderItem(pugi::xml_node node);
    int32_t Type() const override { return kTypeFolderItem; }
    // Appends nothing and returns an empty node when Value is nil.
    pugi::xml_node AsXMLElement(pugi::xml_node parent) const override;
    FolderItem Value;
};

// Base64 of data in lines of 76 characters joined by LF.
QByteArray Base64Lines(const QByteArray& data);

} // namespace qv
