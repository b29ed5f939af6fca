/*
 * Reads and writes the scalar Transportable kinds (text, integers, doubles, booleans, colours,
 * binary data and file references) as XML elements holding one text child. Each constructor leaves
 * Value as initialized when the element is empty and otherwise parses the text leniently, clamping
 * numbers into the target range. Each AsXMLElement writes text that its constructor reads back to
 * the same value. Binary data and file paths travel as base64 split into lines by Base64Lines.
 */
#include "settings/TransportableValue.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "settings/TransportableXML.h"
#include "util/ValueHelpers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv
{

namespace
{

using TransportableXML::CreateElement;
using TransportableXML::CreateTextNode;
using TransportableXML::FirstChildText;

// A double's text: the program's leading number, and also the words the
// writer uses for values without digits ("inf", "-inf", "nan"), so that
// every double reads back as it was written.
double DoubleFromText(const QString& text)
{
    const QString word = text.trimmed();
    if (TextEquals(word, u"inf") || TextEquals(word, u"+inf"))
        return std::numeric_limits<double>::infinity();
    if (TextEquals(word, u"-inf"))
        return -std::numeric_limits<double>::infinity();
    if (TextEquals(word, u"nan"))
        return std::numeric_limits<double>::quiet_NaN();
    return LeadingNumber(text);
}

template <typename Int> Int ClampToInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Values at or beyond either end clamp to it. For int32, 3e9 clamps to 2147483647 and -3e9 to
    // -2147483648.
    if (v <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // max() of int64 is not a double; 2^63 already overflows.
    if (v >= -static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::max();
    // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<Int>(std::trunc(v));
}

pugi::xml_node ValueElement(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node element = CreateElement(parent, QString::fromLatin1(name));
    CreateTextNode(element, text);
    return element;
}

} // namespace

QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray flat = data.toBase64();
    QByteArray out;
    // Lines are 76 characters, so 100 base64 characters become 76, a newline, then 24.
    out.reserve(flat.size() + flat.size() / 76 + 1);
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            out += '\n';
        out += flat.mid(i, 76);
    }
    return out;
}

// --- string

TransportableString::TransportableString(pugi::xml_node node)
{
    // An empty element leaves Value as initialized; the other kinds follow the same rule.
    if (node.first_child())
        Value = FirstChildText(node);
}

pugi::xml_node TransportableString::AsXMLElement(pugi::xml_node parent) const
{
    return ValueElement(parent, "string", Value);
}

// --- integer

TransportableInteger::TransportableInteger(pugi::xml_node node)
{
    if (node.first_child())
        Value = ClampToInt<int32_t>(LeadingNumber(FirstChildText(node)));
}

pugi::xml_node TransportableInteger::AsXMLElement(pugi::xml_node parent) const
{
    return ValueElement(parent, "integer", QString::number(Value));
}

// --- int64

TransportableInt64::TransportableInt64(pugi::xml_node node)
{
    if (!node.first_child())
        return;
    const QByteArray text = FirstChildText(node).trimmed().toLatin1();
    const char* first = text.constData();
    const char* last = first + text.size();
    // std::from_chars does not accept a leading '+', so it is skipped first.
    if (first != last && *first == '+')
        ++first;
    int64_t exact = 0;
    const auto r = std::from_chars(first, last, exact);
    // The exact parse keeps all 64 bits, which a double cannot hold beyond 2^53. Text with a
    // fraction or exponent, or out of range like "99999999999999999999", falls back to
    // LeadingNumber and clamping, and that example gives the int64 maximum.
    const bool plainInteger
        = r.ec == std::errc() && (r.ptr == last || (*r.ptr != '.' && *r.ptr != 'e' && *r.ptr != 'E'));
    Value = plainInteger ? exact : ClampToInt<int64_t>(LeadingNumber(FirstChildText(node)));
}

pugi::xml_node TransportableInt64::AsXMLElement(pugi::xml_node parent) const
{
    return ValueElement(parent, "int64", QString::number(Value));
}

// --- double

TransportableDouble::TransportableDouble(pugi::xml_node node)
{
    if (node.first_child())
        Value = DoubleFromText(FirstChildText(node));
}

pugi::xml_node TransportableDouble::AsXMLElement(pugi::xml_node parent) const
{
    // The shortest form reads back to the same double, and infinities and NaN come out as the
    // words DoubleFromText accepts.
    return ValueElement(parent, "double", QString::number(Value, 'g', QLocale::FloatingPointShortest));
}

// --- boolean

TransportableBoolean::TransportableBoolean(pugi::xml_node node)
{
    if (!node.first_child())
        return;
    const QString text = FirstChildText(node);
    // Every other text, such as "0", "no" or "yes", reads as false.
    Value = TextEquals(text, u"1") || TextEquals(text, u"T") || TextEquals(text, u"TRUE");
}

pugi::xml_node TransportableBoolean::AsXMLElement(pugi::xml_node parent) const
{
    return ValueElement(parent, "boolean", Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- colour

uint32_t TransportableColor::FromRGB(int red, int green, int blue)
{
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    // Each component is clamped to 0..255 before packing, so FromRGB(300, -5, 128) gives 0xFF0080.
    return (c(red) << 16) | (c(green) << 8) | c(blue);
}

TransportableColor::TransportableColor(pugi::xml_node node)
{
    if (!node.first_child())
        return;
    const QStringList parts = FirstChildText(node).split(u',');
    // Fewer than three comma-separated parts throws; parts after the third are ignored.
    if (parts.size() < 3)
        throw OutOfBoundsException(QStringLiteral("A colour needs three components."));
    Value = FromRGB(ClampToInt<int32_t>(LeadingNumber(parts[0])), ClampToInt<int32_t>(LeadingNumber(parts[1])),
        ClampToInt<int32_t>(LeadingNumber(parts[2])));
}

pugi::xml_node TransportableColor::AsXMLElement(pugi::xml_node parent) const
{
    return ValueElement(parent, "color", QStringLiteral("%1,%2,%3").arg(Red()).arg(Green()).arg(Blue()));
}

// --- binary

TransportableBinary::TransportableBinary(pugi::xml_node node)
{
    // The line breaks written by Base64Lines are skipped when decoding, since
    // QByteArray::fromBase64 ignores characters outside the alphabet by default.
    if (node.first_child())
        Value = QByteArray::fromBase64(FirstChildText(node).toLatin1());
}

pugi::xml_node TransportableBinary::AsXMLElement(pugi::xml_node parent) const
{
    return ValueElement(parent, "binary", QString::fromLatin1(Base64Lines(Value)));
}

// --- file reference

TransportableFolderItem::TransportableFolderItem(pugi::xml_node node)
{
    if (!node.first_child())
        return;
    const QByteArray reference = QByteArray::fromBase64(FirstChildText(node).toLatin1());
    Value = FolderItem(QString::fromUtf8(reference));
}

pugi::xml_node TransportableFolderItem::AsXMLElement(pugi::xml_node parent) const
{
    // With no file, nothing is appended and the empty node tells the dictionary writer to drop the
    // whole item.
    if (Value.IsNil())
        return pugi::xml_node();
    return ValueElement(parent, "file", QString::fromLatin1(Base64Lines(Value.AbsolutePath().toUtf8())));
}

} // namespace qv
