#pragma once

#include "framework/addressbook/ABPerson.h"

#include <QString>
#include <QStringList>
#include <functional>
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
    // How many values were longer than a contact's field holds and were cut.
    int cutValues = 0;

    // The most persons the sources together give: beyond any real address
    // book, short of what a hostile file could make of a few kilobytes.
    static constexpr size_t kMaximumPeople = 2'000'000;
    // Whether one more person fits; when not, location's line says so (once).
    bool Room(const QString& location)
    {
        if (people.size() < kMaximumPeople)
            return true;
        if (!toldFull_) {
            toldFull_ = true;
            refusals.append(location
                + QStringLiteral(": The address books hold more than %L1 contacts; the others were not read.")
                      .arg(static_cast<qulonglong>(kMaximumPeople)));
        }
        return false;
    }

    // Told, on the reading thread, how far the source being read is (0 to
    // 1); may be unset.
    std::function<void(double)> progress;
    void Progress(double fraction) const
    {
        if (progress)
            progress(fraction);
    }

private:
    bool toldFull_ = false;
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
