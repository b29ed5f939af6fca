#pragma once

#include "subscribe/CustomFieldRow.h"

#include <QString>
#include <utility>
#include <vector>

namespace qv::SubscribeReplies
{

// Reading the subscription web service's replies (XML texts). Element names
// and the words in them are compared without regard to letter case.

// True when the reply says the service refused the request: it holds
// "<success>FALSE</success>" (any letter case).
bool HasFailureMarker(const QString& content);

// The answer to a short-name check ("le").
enum class ShortNameAnswer {
    Free, // the first "code" element says "0"
    Taken, // another code, none, or an empty reply element
    CheckFailed, // a "success" of "FALSE" came before any "code"
    Unreadable, // not well-formed XML: see xmlError
};
struct ShortNameReply {
    ShortNameAnswer answer = ShortNameAnswer::Taken;
    QString xmlError;
};
ShortNameReply ReadShortNameCheck(const QString& content);

// The list settings a details reply ("gd") carries, by the field they fill.
enum class DetailField {
    ListName,
    Description,
    ListSecret,
    WebsiteURL,
    ListOwner,
    OwnerEmail,
    WebsiteName,
    WelcomeMessage
};

// The answer to a details request.
struct DetailsReply {
    enum class Kind {
        Unreadable, // not well-formed XML: see xmlError
        Unexpected, // the root is not "result", or its first child is neither "listDetails" nor "error"
        Details, // settings (and maybe customFields) below
        Error, // the service's error word in error ("WrongSecretCode": wrong list password)
    };
    Kind kind = Kind::Unexpected;
    QString xmlError;
    QString error;
    // In reply order, HTML entities decoded; elements without content are
    // left out (they leave their field as it is).
    std::vector<std::pair<DetailField, QString>> settings;
    // The "customFields" element as the root's second child: one entry per
    // field element, its children's names and values in order, as sent.
    bool hasCustomFields = false;
    std::vector<std::vector<std::pair<QString, QString>>> customFields;
};
DetailsReply ReadListDetails(const QString& content);

// Writes a details reply's custom fields into the rows of the table: each
// field element names its row by "fieldName" (the first row of that name,
// letter case ignored); its "doShow", "required", "values" and "fieldType"
// fill that row. A field element whose name matches no row, or whose
// settings come before its name, changes nothing. Rows are never added or
// removed, and a value cell keeps its kind.
void ApplyCustomFields(std::vector<CustomFieldRow>& rows, const DetailsReply& reply);

} // namespace qv::SubscribeReplies
