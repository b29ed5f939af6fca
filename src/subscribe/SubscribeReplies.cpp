/*
 * Reads the subscription service's XML replies with pugixml and turns them into reply structs.
 * HasFailureMarker is a plain text search; ReadShortNameCheck and ReadListDetails parse the reply
 * and walk its elements. ReadListDetails collects the known list settings and, for each
 * custom-field element, its name/value pairs in document order. ApplyCustomFields then copies
 * those pairs onto the editor's CustomFieldRow entries, matching rows by field name.
 */
#include "subscribe/SubscribeReplies.h"

#include "framework/TextCompare.h"
#include "model/HTMLEntities.h"

#include <QByteArray>
#include <cmath>
#include <pugixml.hpp>

namespace qv::SubscribeReplies
{

namespace
{
QString Name(const pugi::xml_node& node) { return QString::fromUtf8(node.name()); }

// The value of an element: the text of its first child node.
QString Value(const pugi::xml_node& node) { return QString::fromUtf8(node.first_child().value()); }

bool Parse(pugi::xml_document& doc, const QString& content, QString& error)
{
    // The text is re-encoded as UTF-8 and parsed with that encoding forced, so any encoding the
    // XML declares is not used.
    const QByteArray bytes = content.toUtf8();
    const pugi::xml_parse_result result = doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    if (result)
        return true;
    error = QString::fromUtf8(result.description());
    return false;
}

// A whole number read from the start of the text (a fraction is cut off);
// 0 when the text does not start with a number.
int32_t LeadingInteger(const QString& text)
{
    // " 12.7" gives 12 (the scan stops at the dot), "-3" gives -3, and "abc" or a lone "+" gives
    // 0.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    const qsizetype digits = end;
    // isDigit also accepts digits of other scripts; the check below 128 keeps only ASCII digits.
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    if (end == digits)
        return 0;
    const double v = t.left(end).toDouble();
    // "99999999999" is above the int32 range and gives 2147483647; a non-finite value gives that
    // maximum when positive, else 0.
    if (!std::isfinite(v) || v > 2147483647.0)
        return v > 0 ? 2147483647 : 0;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

bool DetailFieldOf(const QString& name, DetailField& field)
{
    static const std::pair<const char16_t*, DetailField> kFields[] = {
        { u"listName", DetailField::ListName },
        { u"description", DetailField::Description },
        { u"listsecret", DetailField::ListSecret },
        { u"websiteURL", DetailField::WebsiteURL },
        { u"listOwner", DetailField::ListOwner },
        { u"ownerEmail", DetailField::OwnerEmail },
        { u"websiteName", DetailField::WebsiteName },
        { u"welcomeMessage", DetailField::WelcomeMessage },
    };
    for (const auto& [n, f] : kFields)
        if (TextEquals(name, QStringView(n))) {
            field = f;
            return true;
        }
    return false;
}
} // namespace

bool HasFailureMarker(const QString& content)
{
    // A case-insensitive substring test with no parsing: "<Success>false</Success>" matches, but
    // white space inside the element does not.
    return content.contains(QStringLiteral("<success>FALSE</success>"), Qt::CaseInsensitive);
}

ShortNameReply ReadShortNameCheck(const QString& content)
{
    ShortNameReply reply;
    pugi::xml_document doc;
    if (!Parse(doc, content, reply.xmlError)) {
        reply.answer = ShortNameAnswer::Unreadable;
        return reply;
    }
    // Direct children of the root are read in order, and the first success or code element decides
    // the answer.
    for (pugi::xml_node child : doc.document_element().children()) {
        // An element with no child node, such as "<code/>", is passed over.
        if (!child.first_child())
            continue;
        const QString name = Name(child);
        const QString value = Value(child);
        if (TextEquals(name, u"success") && TextEquals(value, u"FALSE")) {
            reply.answer = ShortNameAnswer::CheckFailed;
            return reply;
        }
        if (TextEquals(name, u"code")) {
            // Only the exact text "0" means free; "00" or " 0" counts as taken.
            reply.answer = value == QStringLiteral("0") ? ShortNameAnswer::Free : ShortNameAnswer::Taken;
            return reply;
        }
    }
    // A reply with neither a success nor a code element counts as taken.
    reply.answer = ShortNameAnswer::Taken;
    return reply;
}

DetailsReply ReadListDetails(const QString& content)
{
    DetailsReply reply;
    pugi::xml_document doc;
    if (!Parse(doc, content, reply.xmlError)) {
        reply.kind = DetailsReply::Kind::Unreadable;
        return reply;
    }
    const pugi::xml_node root = doc.document_element();
    // Any reply whose root is not "result" is returned as a default-constructed reply.
    if (!root || !TextEquals(Name(root), u"result"))
        return reply;
    const pugi::xml_node first = root.first_child();
    if (first.type() != pugi::node_element)
        return reply;
    if (TextEquals(Name(first), u"error")) {
        reply.kind = DetailsReply::Kind::Error;
        reply.error = Value(first);
        return reply;
    }
    if (!TextEquals(Name(first), u"listDetails"))
        return reply;
    reply.kind = DetailsReply::Kind::Details;
    for (pugi::xml_node child : first.children()) {
        DetailField field;
        // Elements with unknown names and empty elements are skipped; the values kept are
        // HTML-entity decoded.
        if (!child.first_child() || !DetailFieldOf(Name(child), field))
            continue;
        reply.settings.emplace_back(field, DecodeHTMLEntities(Value(child)));
    }
    // Custom fields are read only from an element that directly follows listDetails.
    const pugi::xml_node second = first.next_sibling();
    if (second.type() != pugi::node_element || !TextEquals(Name(second), u"customFields"))
        return reply;
    reply.hasCustomFields = true;
    for (pugi::xml_node field : second.children()) {
        if (field.type() != pugi::node_element)
            continue;
        // One list of pairs per field element, in document order; duplicate names are kept.
        std::vector<std::pair<QString, QString>> values;
        for (pugi::xml_node child : field.children()) {
            if (!child.first_child())
                continue;
            values.emplace_back(Name(child), Value(child));
        }
        reply.customFields.push_back(std::move(values));
    }
    return reply;
}

void ApplyCustomFields(std::vector<CustomFieldRow>& rows, const DetailsReply& reply)
{
    for (const auto& field : reply.customFields) {
        // Each field element starts without a row: settings before its
        // "fieldName" must not land on the previous field's row.
        CustomFieldRow* row = nullptr;
        for (const auto& [name, value] : field) {
            // A fieldName with no matching row leaves row null, so the settings after it are
            // skipped until the next fieldName.
            if (TextEquals(name, u"fieldName")) {
                row = nullptr;
                for (CustomFieldRow& r : rows)
                    if (TextEquals(r.name, value)) {
                        row = &r;
                        break;
                    }
            } else if (!row) {
                continue;
            } else if (TextEquals(name, u"doShow")) {
                // "1" or "3abc" gives true; "0", "-1" or "yes" gives false.
                row->show = LeadingInteger(value) > 0;
            } else if (TextEquals(name, u"required")) {
                row->required = LeadingInteger(value) > 0;
            } else if (TextEquals(name, u"values")) {
                // The text is kept in value whichever cell kind the row has; valueChecked is true
                // only for "1", "TRUE" or "checked".
                row->valueChecked = value == u"1" || TextEquals(value, u"TRUE") || TextEquals(value, u"checked");
                row->value = value;
            } else if (TextEquals(name, u"fieldType")) {
                // The type is replaced with whatever text the service sent.
                row->type = value;
            }
        }
    }
}

} // namespace qv::SubscribeReplies
