/*
 * Implements the XMLData reader and its number helpers. Every typed getter goes through
 * getVariable, which runs query and takes either an attribute's value or an element's first text
 * or CDATA child. query looks up a plain element name as a direct child and hands anything else to
 * XPath, turning XPath errors into XmlException. Numeric getters read the value through
 * LeadingNumberUtf8, which passes on only the leading run of number characters. A reader built
 * over a null node or attribute releases its document reference.
 */
#include "model/XMLData.h"

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "framework/UrlCoding.h"
#include "model/HTMLEntities.h"
#include "util/FileHelpers.h"
#include "util/ValueHelpers.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>

namespace qv
{

namespace
{

// A plain element name: looked up as a child directly, which is what the
// XPath step would select, without compiling a query.
bool IsPlainName(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    const auto first = static_cast<unsigned char>(name[0]);
    // A first byte that is not a letter, an underscore or a non-ASCII byte sends the name to
    // XPath. For example, "@mName" becomes an attribute query and "../x" a path.
    if (!(std::isalpha(first) || first == '_' || first >= 0x80))
        return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Later bytes may also be digits, '-' or '.', so "list-setup" and "a.b" still take the
        // direct lookup. A '/' or '[' anywhere forces XPath.
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80))
            return false;
    }
    // Reserved words of the query language that are not element names.
    return name != "text" && name != "node" && name != "comment";
}

} // namespace

const char* XmlElementText(pugi::xml_node element)
{
    // Only the first child is looked at: an element whose first child is another element gives
    // nullptr even when text follows it.
    const pugi::xml_node first = element.first_child();
    if (first && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    return nullptr;
}

double LeadingNumberUtf8(const char* text)
{
    if (!text)
        return 0;
    // Only the ASCII run of white space, signs, digits, points and exponent
    // letters at the start can make up the number: that run alone goes to the
    // program's one leading-number reader, so no long value is converted.
    size_t n = 0;
    // The loop ends at the terminating NUL, since it matches none of the sets, so n is the length
    // of the run. For example, "  12.5kg" gives n = 6.
    bool onlySpace = true;
    for (;; ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') {
            onlySpace = false;
            continue;
        }
        break;
    }
    // White space outside ASCII may still come before the number.
    if (onlySpace && static_cast<unsigned char>(text[n]) >= 0x80)
        return LeadingNumber(QString::fromUtf8(text));
    // The usual short number is widened on the stack, with no allocation.
    char16_t wide[64];
    // The run is pure ASCII, so copying each byte as one UTF-16 unit is exact. A run longer than
    // 64 characters is copied as Latin-1 instead.
    if (n <= std::size(wide)) {
        for (size_t i = 0; i < n; ++i)
            wide[i] = static_cast<unsigned char>(text[i]);
        return LeadingNumber(QStringView(wide, static_cast<qsizetype>(n)));
    }
    return LeadingNumber(QString::fromLatin1(text, static_cast<qsizetype>(n)));
}

int32_t TruncateToInt32(double value)
{
    // NaN gives 0. Other values are truncated, then clamped: 3e9 gives INT32_MAX and -7.9 gives
    // -7.
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

XMLData::XMLData(XmlDocumentRef document, pugi::xml_node node)
    : document_(std::move(document))
    , node_(node)
{
    // An empty reader keeps no document alive, and Exists() reports false.
    if (!node_)
        document_.reset();
}

XMLData::XMLData(XmlDocumentRef document, pugi::xml_attribute attribute)
    : document_(std::move(document))
    , attribute_(attribute)
{
    if (!attribute_)
        document_.reset();
}

pugi::xpath_node_set XMLData::queryAll(const QString& name) const
{
    if (!node_)
        return {};
    try {
        return node_.select_nodes(name.toUtf8().constData());
    } catch (const pugi::xpath_exception& e) {
        throw XmlException(QStringLiteral("Invalid XML query \"%1\": %2").arg(name, QString::fromUtf8(e.what())));
    }
}

pugi::xpath_node XMLData::query(const QString& name) const
{
    if (!node_)
        return {};
    const QByteArray utf8 = name.toUtf8();
    // A direct child lookup picks the same first child that select_node would return for this
    // single step, without compiling a query.
    if (IsPlainName(utf8))
        return pugi::xpath_node(node_.child(utf8.constData()));
    try {
        return node_.select_node(utf8.constData());
    } catch (const pugi::xpath_exception& e) {
        throw XmlException(QStringLiteral("Invalid XML query \"%1\": %2").arg(name, QString::fromUtf8(e.what())));
    }
}

const char* XMLData::getVariable(const QString& name, bool& found) const
{
    // found is reset first, so every path that finds nothing leaves the caller's default in force.
    found = false;
    const pugi::xpath_node hit = query(name);
    // An attribute counts as found even when its value is empty. An element counts as found only
    // when it has text. Any other node kind, such as a text node chosen by "x/text()", counts as
    // missing.
    if (hit.attribute()) {
        found = true;
        return hit.attribute().value();
    }
    if (hit.node() && hit.node().type() == pugi::node_element) {
        const char* text = XmlElementText(hit.node());
        found = text != nullptr;
        return text;
    }
    return nullptr;
}

QString XMLData::GetRawString(const QString& name, const QString& defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    return found ? QString::fromUtf8(v) : defaultValue;
}

int32_t XMLData::GetInteger(const QString& name, int32_t defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    // For example, "12.9px" reads as 12.9, and GetInteger returns 12.
    return found ? TruncateToInt32(LeadingNumberUtf8(v)) : defaultValue;
}

double XMLData::GetDouble(const QString& name, double defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    return found ? LeadingNumberUtf8(v) : defaultValue;
}

bool XMLData::GetBoolean(const QString& name, bool defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    return found ? IsTrueValue(QString::fromUtf8(v)) : defaultValue;
}

QString XMLData::GetURLDecodedString(const QString& name, const QString& defaultValue, bool raw) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    if (!found)
        return defaultValue;
    // v is non-null here, because found is set only together with a value.
    const auto n = static_cast<qsizetype>(std::strlen(v));
    return raw ? DecodeURLTextRaw(v, n) : DecodeURLTextUtf8(v, n);
}

FolderItem XMLData::GetFile(const QString& name, const FolderItem& defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    if (!found)
        return defaultValue;
    // File references are always decoded with the raw variant.
    return FolderItemFromPathOrURL(DecodeURLTextRaw(v, static_cast<qsizetype>(std::strlen(v))));
}

pugi::xml_node XMLData::GetNode(const QString& name) const
{
    if (!node_)
        return {};
    // An empty name means this reader's own node.
    if (name.isEmpty())
        return node_;
    return query(name).node();
}

uint32_t XMLData::GetColor(const QString& name, uint32_t defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    if (!found)
        return defaultValue;
    // Negative and NaN values give 0, not the default, and values beyond 32 bits clamp to
    // 0xFFFFFFFF. For example, "16711680" gives 0xFF0000.
    const double d = std::trunc(LeadingNumberUtf8(v));
    if (std::isnan(d) || d <= 0)
        return 0;
    if (d >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(d);
}

QStringList XMLData::GetArray(
    const QString& containerName, const QString& itemName, bool decode, bool raw, EmptyItems empties) const
{
    QStringList result;
    const pugi::xml_node container = GetNode(containerName);
    if (!container)
        return result;
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
        // Children that are not elements are skipped. Item names are compared with TextEquals, so
        // "Variable" matches "variable".
        if (child.type() != pugi::node_element || !TextEquals(QString::fromUtf8(child.name()), itemName))
            continue;
        const char* v = XmlElementText(child);
        if (!v) {
            // Keeping an empty item as an empty text preserves the positions of the items after
            // it.
            if (empties == EmptyItems::Keep)
                result.append(QString());
            continue;
        }
        const auto n = static_cast<qsizetype>(std::strlen(v));
        if (!decode)
            result.append(QString::fromUtf8(v, n));
        else
            result.append(raw ? DecodeURLTextRaw(v, n) : DecodeURLTextUtf8(v, n));
    }
    return result;
}

std::optional<Date> XMLData::GetDate(const QString& name, const std::optional<Date>& defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    if (!found)
        return defaultValue;
    // A present value with no leading number still reaches FromTotalSeconds, as 0.
    return Date::FromTotalSeconds(LeadingNumberUtf8(v));
}

QString XMLData::ToString() const
{
    // For an attribute reader the text is name="value", with the value inserted as stored.
    if (attribute_)
        return QString::fromUtf8(attribute_.name()) + QStringLiteral("=\"") + QString::fromUtf8(attribute_.value())
            + QLatin1Char('"');
    if (!node_)
        return QString();
    std::ostringstream out;
    // format_raw writes the node without indentation or line breaks.
    node_.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

bool XMLData::HasValue(const QString& name) const
{
    if (!node_)
        return false;
    // Unlike the typed getters, this counts an element with no text as present.
    return static_cast<bool>(query(name));
}

QStringList XMLData::GetRawStrings(const QString& name) const
{
    QStringList result;
    if (!node_)
        return result;
    const QByteArray utf8 = name.toUtf8();
    // The direct walk matches the name exactly in letter case and skips elements without text.
    if (IsPlainName(utf8)) {
        for (pugi::xml_node c = node_.child(utf8.constData()); c; c = c.next_sibling(utf8.constData()))
            if (const char* v = XmlElementText(c))
                result.append(QString::fromUtf8(v));
        return result;
    }
    // Through XPath, only attribute values and element texts are collected; other node kinds are
    // ignored.
    for (const pugi::xpath_node& hit : queryAll(name)) {
        if (hit.attribute())
            result.append(QString::fromUtf8(hit.attribute().value()));
        else if (hit.node().type() == pugi::node_element)
            if (const char* v = XmlElementText(hit.node()))
                result.append(QString::fromUtf8(v));
    }
    return result;
}

QString XMLData::GetAttribute(const QString& name, const QString& defaultValue) const
{
    if (!node_)
        return defaultValue;
    const pugi::xml_attribute a = node_.attribute(name.toUtf8().constData());
    // The name is used as a literal attribute of this node, not as a query, and an empty value
    // gives the default.
    if (!a || !*a.value())
        return defaultValue;
    return QString::fromUtf8(a.value());
}

QString XMLData::GetElementName() const
{
    if (attribute_)
        return QString::fromUtf8(attribute_.name());
    return node_ ? QString::fromUtf8(node_.name()) : QString();
}

QString XMLData::GetHTMLDecodedString(const QString& name, const QString& defaultValue) const
{
    bool found = false;
    const char* v = getVariable(name, found);
    return found ? DecodeHTMLEntities(QString::fromUtf8(v)) : defaultValue;
}

XMLData XMLData::GetXMLData(const QString& name) const
{
    if (!node_)
        return XMLData();
    // The empty-name copy is reached only over an element. A reader over an attribute has a null
    // node_ and returns an empty reader for any name.
    if (name.isEmpty())
        return *this;
    const pugi::xpath_node hit = query(name);
    // When nothing is found, hit.node() is null, so the constructor yields a reader over nothing.
    if (hit.attribute())
        return XMLData(document_, hit.attribute());
    return XMLData(document_, hit.node());
}

std::vector<pugi::xml_node> XmlChildrenNamed(pugi::xml_node container, const char* name)
{
    std::vector<pugi::xml_node> result;
    const QString wanted = QString::fromLatin1(name);
    // Matching ignores letter case, as in GetArray. name is taken as Latin-1 while each child's
    // name is read as UTF-8.
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && TextEquals(QString::fromUtf8(child.name()), wanted))
            result.push_back(child);
    return result;
}

} // namespace qv
