#pragma once

#include "model/QVBContact.h"
#include "model/XMLOut.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qv
{

class ContactList;

// What a contact list writes to XML, copied at one moment: its name, web
// identity and field names, and every contact's texts and date, packed in a
// few blocks (no object per contact, so a copy of 100,000 contacts takes a
// few milliseconds). Taken on the thread that owns the list, it can then be
// written on any thread while the list goes on changing.
//
// WriteToXML is the one writer of the recipient-list element:
// ContactList::WriteToXML goes through it too.
class ContactListSnapshot
{
public:
    explicit ContactListSnapshot(const ContactList& list);

    // Appends one recipient-list element to out. The web-service password is
    // written empty (its holder keeps it in the keyring).
    void WriteToXML(XMLOut& out) const;

    int Count() const { return static_cast<int>(dates_.size()); }

private:
    // The texts of one contact, in this order.
    enum Text { kABUID, kEMail, kFirst, kLast, kStatus, kField0, kTextCount = kField0 + QVBContact::kCustomFieldCount };
    QStringView text(int contact, int which) const;

    QString name_;
    QString webID_;
    std::array<QString, QVBContact::kCustomFieldCount> fieldNames_;
    std::vector<char16_t> chars_;
    std::vector<size_t> ends_; // kTextCount ends per contact, into chars_
    std::vector<double> dates_; // TotalSeconds; NaN when absent
};

} // namespace qv
