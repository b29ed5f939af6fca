#pragma once

#include "framework/addressbook/AddressBookSource.h"

namespace qv
{

// One address book file of a Thunderbird profile (abook.sqlite,
// abook-1.sqlite, ...): the cards of table cards with their properties
// (FirstName, LastName, DisplayName, PrimaryEmail, SecondEmail, Company),
// or the whole vCard that newer versions keep in the _vCard property; the
// mailing lists (lists, list_cards) are the groups.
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
