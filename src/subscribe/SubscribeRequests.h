#pragma once

#include "subscribe/CustomFieldRow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace qv::SubscribeRequests
{

// The forms the publisher posts to the subscription web service (see
// SubscribeService::FunctionsURL), as key and value pairs in the order they
// are sent; the HTTP socket form-encodes them. The key "f" names the
// service's function.
using Form = QList<QPair<QString, QString>>;

// The details of a mailing list as the publisher's fields hold them.
struct ListDetails {
    QString listName; // "ln"
    QString description; // "ld"
    QString password; // "lp"
    QString siteURL; // "su"
    QString owner; // "lo"
    QString ownerEmail; // "le"
    QString siteName; // "wn"
    QString welcome; // "wm", left out when empty
};

// Turns typed text into a short name: blanks become "-", then every
// character but "a" to "z" (either case), "0" to "9" and "-" is dropped, and
// the rest is lower-cased. Tabs and other white space are dropped, not
// turned into "-".
QString FormatListId(const QString& text);

// The list password as it is kept and sent: the typed text without white
// space around it (any other character is the user's choice).
QString FormatListPassword(const QString& text);

// Characters with a meaning in HTML as character references (the service
// decodes the list details it receives).
QString EncodeEntities(const QString& text);

// "le": is the short name still free?
Form ShortNameCheck(const QString& shortName);
// "c" (create) or "ml" (modify): the list's details under its short name,
// entity-encoded; "wm" only for a welcome message that is not empty.
Form CreateList(const QString& shortName, const ListDetails& details);
Form ModifyList(const QString& shortName, const ListDetails& details);
// "cf": the custom fields of the list, six keys per row numbered from 0
// (field, type, value, req, show, sort), with the list password so that
// only the list's owner can change its form.
Form CustomFields(const QString& shortName, const QString& password, const std::vector<CustomFieldRow>& rows);
// "gd": the list's stored details, given its short name and password.
Form GetDetails(const QString& shortName, const QString& password);

// The User-Agent of every request: the program's name and version.
QString UserAgent();

} // namespace qv::SubscribeRequests
