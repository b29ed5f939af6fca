#pragma once

#include "framework/addressbook/ABPerson.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv
{

// One content line of a vCard. group is the "item1" of "item1.EMAIL"; name
// and parameter names are upper-case; a parameter written as a
// comma-separated list gives one entry per value, and a bare vCard 2.1
// parameter ("WORK", "QUOTED-PRINTABLE") is filed under TYPE or ENCODING.
// value is the line's text after transfer decoding (quoted-printable) and
// character decoding (CHARSET, else UTF-8, else Latin-1), with vCard
// escapes still in place.
struct VCardProperty {
    QString group;
    QString name;
    QList<QPair<QString, QString>> params;
    QString value;

    QStringList ParamValues(const QString& paramName) const;
};
using VCard = std::vector<VCardProperty>;

// One entry of a contact list card: the UID of the member's own card ("" when
// the entry names none), the address the list mails, which of the member's
// addresses that is (X-EVOLUTION-DEST-EMAIL-NUM, -1 when not given) and
// the name written with it.
struct VCardListMember {
    QString uid;
    QString address;
    int emailIndex = -1;
    QString name;
};

// An address as a card may write it: bare, or in display form with a name
// ("Walk In <walkin@example.org>", the name possibly in RFC 2047 words).
struct VCardMailbox {
    QString name;
    QString address;
};

// A card read as a person of an address book, with its CATEGORIES; or an
// Evolution contact list (X-EVOLUTION-LIST:TRUE), which is a group, not a
// person: isList, its name, and the members its EMAIL entries name.
struct VCardPerson {
    ABPerson person;
    QStringList categories;
    // The card's UID ("" when it has none).
    QString uid;
    bool isList = false;
    QString listName;
    std::vector<VCardListMember> members;
    // How many of its values were too long and were cut.
    int cutValues = 0;
};

// Reads vCard 2.1, 3.0 and 4.0 text: folded lines (a line starting with a
// blank continues the previous one), quoted-printable values with soft line
// breaks, CHARSET parameters, and any number of cards one after the other.
// Lines outside BEGIN:VCARD ... END:VCARD are ignored. A card left open
// (no END:VCARD) ends where the next BEGIN:VCARD is, unless that begins the
// card of an AGENT property (vCard 2.1), which is skipped whole; a card
// left open at the end of the data still counts.
class VCardParser
{
public:
    // problems, when given, gets a line for each damaged card (left open);
    // progress, when set, is told how far the reading is (0 to 1) now and
    // then.
    static std::vector<VCard> Parse(
        const QByteArray& data, QStringList* problems = nullptr, const std::function<void(double)>& progress = {});

    // The components of a structured value split at unescaped separator
    // (';' for N and ORG, ',' for CATEGORIES), each unescaped.
    static QStringList Components(const QString& value, QChar separator);
    // A text value unescaped (\n, \, \; \\).
    static QString Text(const QString& value);
    // The address of an EMAIL value and the name written with it (RFC 2047
    // words decoded); a value that is no display form is the address.
    static VCardMailbox Mailbox(const QString& value);

    // The person a card stands for: names from N (else FN, else the
    // organisation, else the name written with an address, as the first
    // name), ORG, every EMAIL in card order (its address, never a display
    // form) with its label (the X-ABLabel of its group, else the first
    // TYPE that names a place, else the first of the user's own; "Other"
    // when none), a company when KIND is "org" or X-ABShowAs is
    // "COMPANY". uniqueId is left empty for the
    // caller. For a contact list, person holds no address: the list's
    // entries are in members. Every text is a FieldText.
    static VCardPerson Person(const VCard& card);
};

} // namespace qv
