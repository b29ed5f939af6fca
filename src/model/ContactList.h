#pragma once

#include "model/QVBContact.h"
#include "model/RecordArray.h"
#include "model/XMLData.h"
#include "model/XMLOut.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

namespace qv
{

class ContactList;
// Lists are reference objects too: holders keep shared references.
using ContactListRef = std::shared_ptr<ContactList>;

// A named list of contacts with the names of its twelve custom fields and its
// identity at the subscription web service.
//
// The list owns MyContacts(), an array of shared contact references that
// other parts change directly (append, insert, remove, replace). Lookups by
// identifier and by address answer the first match in list order without
// scanning (RecordArray keeps the indexes).
//
// Identifiers: generateNewContactUID() pre-increments a counter that only
// grows, so an identifier is never issued twice by one list; duplicateMe()
// copies carry the counter and every contact's identifier.
class ContactList
{
public:
    ContactList() = default;
    ContactList(const ContactList&) = delete;
    ContactList& operator=(const ContactList&) = delete;
    static ContactListRef Create() { return std::make_shared<ContactList>(); }

    RecordArray<QVBContact>& MyContacts() { return contacts_; }
    const RecordArray<QVBContact>& MyContacts() const { return contacts_; }

    QString Name;
    int32_t UniqueID = 0;
    std::array<QString, QVBContact::kCustomFieldCount> FieldNames;
    QString UniqueWebID;
    // The list's password at the subscription web service. Held in memory
    // only; it is never written to a file (see WriteToXML).
    QString WebIDSecret;

    int32_t generateNewContactUID() { return ++masterItemCount_; }
    int32_t returnContactArrayPosFromUniqueID(int32_t identifier) const
    {
        return contacts_.IndexOfUniqueID(identifier);
    }
    int32_t returnContactArrayPosFromEMail(QStringView address) const { return contacts_.IndexOfEMail(address); }
    // The property searched is always the address, whatever fieldName says.
    bool HasContact(QStringView value, QStringView fieldName = u"EMailAddress") const;
    // The list's own contact (not a copy), or null.
    QVBContactRef GetContactByEmail(QStringView address) const;

    // A list sharing no contact with this one: names, web identity, counter,
    // identifier and a copy of every contact in order.
    ContactListRef duplicateMe() const;

    // Reads a recipient-list element (see ContactListXML) into this list:
    // name, web identity and field names are overwritten, contacts read are
    // appended and numbered on from the counter.
    void SetupFromXML(const XMLData& data);
    // Appends one recipient-list element to parent. The web-service password
    // is written empty (it is kept in the keyring by its holder). To write
    // the list on another thread, take a ContactListSnapshot here and write
    // that there.
    void WriteToXML(pugi::xml_node parent) const;
    void WriteToXML(XMLOut& out) const;

    // The counter's last value (for tests and copies).
    int32_t MasterItemCount() const { return masterItemCount_; }

private:
    RecordArray<QVBContact> contacts_;
    int32_t masterItemCount_ = 0;
};

} // namespace qv
