#pragma once

#include "framework/addressbook/ABPerson.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qv
{

// What sources of an address book read: persons and groups in the sources'
// order, and one line for each source that could not be read whole (its
// file and the reason). A source that fails adds what it read before the
// failure, if anything, and its line.
struct AddressBookContents {
    std::vector<ABPerson> people;
    std::vector<ABGroup> groups;
    QStringList refusals;
};

// One address book of the desktop (a Thunderbird address book file, an
// Evolution book, vCard files). Sources only read: nothing is ever written
// to their files.
class AddressBookSource
{
public:
    virtual ~AddressBookSource() = default;
    // Where the source lives, for messages.
    virtual QString Location() const = 0;
    // Appends what the source holds now to contents.
    virtual void Read(AddressBookContents& contents) const = 0;
};

} // namespace qv
