#include "model/ContactListSnapshot.h"

#include "model/ContactList.h"
#include "model/XMLFiles.h"

#include <cmath>
#include <cstdio>

namespace qv
{

ContactListSnapshot::ContactListSnapshot(const ContactList& list)
    : name_(list.Name)
    , webID_(list.UniqueWebID)
    , fieldNames_(list.FieldNames)
{
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    const size_t count = static_cast<size_t>(contacts.Count());
    dates_.reserve(count);
    ends_.reserve(count * kTextCount);
    size_t chars = 0;
    for (const QVBContactRef& c : contacts)
        chars += c->MemoryBytes();
    chars_.reserve(chars / sizeof(char16_t));
    auto add = [this](QStringView v) {
        chars_.insert(chars_.end(), v.utf16(), v.utf16() + v.size());
        ends_.push_back(chars_.size());
    };
    for (const QVBContactRef& c : contacts) {
        add(c->AddressBookUIDView());
        add(c->EMailAddressView());
        add(c->FirstNameView());
        add(c->LastNameView());
        add(c->StatusView());
        for (int j = 0; j < QVBContact::kCustomFieldCount; ++j)
            add(c->CustomFieldValueView(j));
        const std::optional<Date> date = c->dateSubscribed();
        dates_.push_back(date ? date->TotalSeconds() : std::nan(""));
    }
}

QStringView ContactListSnapshot::text(int contact, int which) const
{
    const size_t slot = static_cast<size_t>(contact) * kTextCount + static_cast<size_t>(which);
    const size_t start = slot == 0 ? 0 : ends_[slot - 1];
    return QStringView(chars_.data() + start, static_cast<qsizetype>(ends_[slot] - start));
}

void ContactListSnapshot::WriteToXML(XMLOut& out) const
{
    out.Open("recipient-list");
    out.Open("list-setup");
    AppendXMLTextElement(out, "mName", name_, true);
    AppendXMLTextElement(out, "mWebID", webID_, true);
    AppendXMLTextElement(out, "mWebIDS", QStringView(), true);
    char name[16];
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i) {
        std::snprintf(name, sizeof name, "fieldname-%d", i);
        AppendXMLTextElement(out, name, fieldNames_[static_cast<size_t>(i)], true);
    }
    out.Close();

    out.Open("recipients");
    static const char* const kFieldNames[] = { "field-0", "field-1", "field-2", "field-3", "field-4", "field-5",
        "field-6", "field-7", "field-8", "field-9", "field-10", "field-11" };
    for (int k = 0; k < Count(); ++k) {
        out.Open("user");
        AppendXMLTextElement(out, "AddressBookUID", text(k, kABUID), true);
        AppendXMLTextElement(out, "mEMailAddress", text(k, kEMail), true);
        AppendXMLTextElement(out, "mFirstName", text(k, kFirst), true);
        AppendXMLTextElement(out, "mLastName", text(k, kLast), true);
        AppendXMLTextElement(out, "mStatus", text(k, kStatus), true);
        if (const double date = dates_[static_cast<size_t>(k)]; !std::isnan(date))
            AppendXMLDoubleElement(out, "mDateSubscribed", date);
        for (int j = 0; j < QVBContact::kCustomFieldCount; ++j)
            AppendXMLTextElement(out, kFieldNames[j], text(k, kField0 + j), true);
        out.Close();
    }
    out.Close();
    out.Close();
}

} // namespace qv
