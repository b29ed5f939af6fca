#pragma once

#include "framework/addressbook/AddressBookSource.h"

namespace qv
{

// One local address book of Evolution (its contacts.db): every contact's
// vCard, read from the book's folder table; each CATEGORIES value is a
// group, and so is each contact list (its members are the contacts it
// names).
class EvolutionAddressBook : public AddressBookSource
{
public:
    explicit EvolutionAddressBook(const QString& file)
        : file_(file)
    {
    }
    QString Location() const override { return file_; }
    void Read(AddressBookContents& contents) const override;

    // The contacts.db of every book under dataHome/evolution/addressbook
    // ("system" first, then the others by name).
    static QStringList Files(const QString& dataHome);

private:
    QString file_;
};

} // namespace qv
