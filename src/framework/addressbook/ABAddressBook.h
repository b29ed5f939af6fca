#pragma once

#include "framework/addressbook/AddressBookSource.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace qv
{

// The user's address book: the desktop's address books offered together
// (every Thunderbird address book, every Evolution book, and the vCard
// file or folder the user chose), read once, when the object is made, into
// a snapshot of persons and groups. Nothing is written to any of them.
//
// Handle() is 0 when the desktop has no address book at all. A source that
// could not be read whole (a locked, damaged or forbidden file) leaves what
// it read and a line in Refusals(); Complete() is then false.
class ABAddressBook
{
public:
    // The user's own books (under HOME and the XDG data folder) plus
    // vCardPath when it is not empty.
    // progress, when set, is told the percentage read (0 to 100) as the
    // reading goes on, on the thread that reads.
    using Progress = std::function<void(int percent)>;
    explicit ABAddressBook(const QString& vCardPath = QString(), const Progress& progress = {});
    // The given sources (for tests and for callers that pick them).
    explicit ABAddressBook(std::vector<std::unique_ptr<AddressBookSource>> sources, const Progress& progress = {});

    static std::vector<std::unique_ptr<AddressBookSource>> UserSources(const QString& vCardPath);

    int Handle() const { return sourceCount_ > 0 ? 1 : 0; }
    bool Complete() const { return contents_.refusals.isEmpty(); }
    const QStringList& Refusals() const { return contents_.refusals; }
    // How many values were longer than a contact's field and were cut.
    int CutValues() const { return contents_.cutValues; }

    const std::vector<ABPerson>& people() const { return contents_.people; }
    const std::vector<ABGroup>& groups() const { return contents_.groups; }
    // A group's members, in the group's order, as the group has them: a
    // person of the book with the address the group mails first (moved
    // there from among the person's addresses, or added when the person no
    // longer has it); an address the group holds alone as a person of its
    // own (uniqueId: the group's id and the address). A member the book no
    // longer holds is left out.
    std::vector<ABPerson> members(const ABGroup& group) const;

    // The name under which each group is offered (in the order of groups;
    // "" for a group without a name): its name, and where named groups
    // share it, the book it belongs to, then its kind, then its place
    // among the rest ("Team (Arbeit)", "Friends (Personal, category)").
    static QStringList GroupTitles(const std::vector<ABGroup>& groups);

    // The text under which a label is shown: the sources give shown labels
    // already, so this is the label itself.
    static QString LocalizedPropertyOrLabel(const QString& label) { return label; }

private:
    void load(const std::vector<std::unique_ptr<AddressBookSource>>& sources, const Progress& progress);

    int sourceCount_ = 0;
    AddressBookContents contents_;
    QHash<QString, size_t> byId_;
};

} // namespace qv
