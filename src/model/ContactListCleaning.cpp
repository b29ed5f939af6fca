/*
 * Cleans a whole contact list in place and answers how many contacts were changed. Each command
 * walks MyContacts() in list order and changes the contacts it meets directly, through
 * SetEMailAddress or SetStatus.
 */
#include "model/ContactListCleaning.h"

#include "framework/TextCompare.h"

#include <QSet>

namespace qv::ContactListCleaning
{

int RemoveWhitespaceFromEMails(ContactList& list)
{
    int count = 0;
    for (const QVBContactRef& c : list.MyContacts()) {
        const QStringView address = c->EMailAddressView();
        if (address.isEmpty())
            continue;
        bool changed = false;
        QString cleaned;
        cleaned.reserve(address.size());
        for (const QChar ch : address) {
            const ushort u = ch.unicode();
            if (u == ' ' || u == '\r' || u == '\n' || u == 0)
                changed = true;
            else
                cleaned.append(ch);
        }
        if (changed) {
            c->SetEMailAddress(cleaned);
            ++count;
        }
    }
    return count;
}

int FlagDuplicates(ContactList& list, bool byName)
{
    int count = 0;
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    if (!byName) {
        // The list's address index finds every contact whose address an
        // earlier one has.
        contacts.ForEachRepeatedEMail([&](int i) {
            // The earlier status is overwritten.
            contacts[i]->SetStatus(u"Duplicate E-Mail");
            ++count;
        });
        return count;
    }
    QSet<QString> seen;
    seen.reserve(contacts.Count());
    for (const QVBContactRef& c : contacts) {
        const QString name = c->GetContactName();
        if (TextEquals(name, u"unnamed contact"))
            continue;
        const qsizetype before = seen.size();
        // The set grows only for a key not met before, so an unchanged size means an earlier
        // contact has the same name.
        seen.insert(TextKey(name));
        if (seen.size() == before) {
            c->SetStatus(u"Duplicate Name");
            ++count;
        }
    }
    return count;
}

int FlagMalformedAddresses(ContactList& list, const std::function<bool(QStringView address)>& malformed)
{
    int count = 0;
    list.MyContacts().ForEach([&](const QVBContactRef& c) {
        // The predicate is asked about every contact, including those with an empty address.
        if (malformed(c->EMailAddressView())) {
            c->SetStatus(u"Malformed Address");
            ++count;
        }
    });
    return count;
}

} // namespace qv::ContactListCleaning
