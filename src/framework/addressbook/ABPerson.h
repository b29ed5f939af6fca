#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qv
{

// One e-mail address of a person with its label as the user sees it
// ("Work", "Home", "Other", or a label of the user's own).
struct ABEmail {
    QString address;
    QString label;
};

// One person (or company) of an address book, as read. uniqueId identifies
// the person across reads of the same book (the source's own identifier,
// prefixed by the kind of source). flags is 1 for a card that stands for a
// company, 0 otherwise. Every text has lost CR, LF and NUL.
struct ABPerson {
    QString uniqueId;
    QString firstName;
    QString lastName;
    QString organization;
    int flags = 0;
    std::vector<ABEmail> emails;
};

// One member of a group, in the group's order: a person of the book
// (personId), or an address the group holds alone (personId empty, the
// member's own name and address). address is the address the group mails
// the person at ("" when the group names none), emailIndex the place of
// that address among the person's own (-1 when not given).
struct ABGroupMember {
    QString personId;
    QString address;
    int emailIndex = -1;
    QString name;
};

// A group of an address book (a Thunderbird mailing list, an Evolution
// contact list, a category of Evolution or of a vCard file). id tells it
// from every other group of the user's books, and stays the same from one
// reading of an unchanged book to the next; book is the address book it
// belongs to and kind what sort of group it is, as the user knows them
// ("Arbeit", "mailing list").
struct ABGroup {
    QString id;
    QString name;
    QString book;
    QString kind;
    std::vector<ABGroupMember> members;
};

// A source's own identifier made into a uniqueId: prefix and the
// identifier as it stands, or, when it holds a line break or NUL (which a
// uniqueId never does), its percent-encoded form after "%".
QString StableId(const QString& prefix, const QString& identifier);

// Text from an address book or a web service made safe for one-line
// fields: line breaks become spaces, NUL is dropped.
QString SingleLineText(const QString& text);

// The most characters a contact's field takes from an address book or the
// subscription service. Far beyond any name, address (RFC 5321 §4.5.3.1:
// 254 octets) or note a person types, and small enough that a list of a
// million contacts, each drawn in a row of the editor, stays usable.
inline constexpr qsizetype kMaximumFieldCharacters = 4096;

// SingleLineText cut to kMaximumFieldCharacters (never inside a surrogate
// pair); adds 1 to *cutCount when it was cut.
QString FieldText(const QString& text, int* cutCount = nullptr);

} // namespace qv
