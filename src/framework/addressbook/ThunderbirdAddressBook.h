#pragma once

#include "framework/addressbook/AddressBookSource.h"

namespace qv
{

// One address book file of a Thunderbird profile (abook.sqlite,
// abook-1.sqlite, ...). Its table properties (card, name, value) holds the
// cards: a card is the properties of one card id, in the order the cards
// first appear. A card is read from its whole vCard (the _vCard property),
// else from FirstName, LastName, DisplayName, PrimaryEmail, SecondEmail and
// Company. The mailing lists (lists, list_cards) are the groups.
class ThunderbirdAddressBook : public AddressBookSource
{
public:
    explicit ThunderbirdAddressBook(const QString& file)
        : file_(file)
    {
    }
    QString Location() const override { return file_; }
    void Read(AddressBookContents& contents) const override;

    // The address book files of every Thunderbird profile under home (the
    // profiles.ini of ~/.thunderbird, ~/.mozilla-thunderbird and the
    // sandboxed installations), in profile order, each profile's files by
    // name.
    static QStringList Files(const QString& home);

private:
    QString file_;
};

} // namespace qv
