#include "model/ContactListSnapshot.h"

#include "model/ContactList.h"
#include "model/XMLFiles.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace qv
{

namespace
{
// The texts of one contact, in this order.
enum Text { kABUID, kEMail, kFirst, kLast, kStatus, kField0, kTextCount = kField0 + QVBContact::kCustomFieldCount };
} // namespace

struct ContactListSnapshot::Storage {
    std::vector<char16_t> chars;
    std::vector<size_t> starts; // per contact, into chars
    std::vector<uint32_t> ends; // kTextCount per contact, from its start
    std::vector<double> dates; // TotalSeconds; NaN when absent

    size_t Capacity() const { return dates.capacity(); }
    void Clear()
    {
        chars.clear();
        starts.clear();
        ends.clear();
        dates.clear();
    }
};

namespace
{

// Storage of snapshots that went away. A few sets are kept, the largest
// first to go when there are more.
constexpr size_t kKeptSets = 8;
std::mutex g_keptMutex;
std::vector<std::unique_ptr<ContactListSnapshot::Storage>>& Kept()
{
    static std::vector<std::unique_ptr<ContactListSnapshot::Storage>> kept;
    return kept;
}

// The kept set that fits contacts best (the smallest large enough, or else
// the largest), or a new one.
std::unique_ptr<ContactListSnapshot::Storage> TakeStorage(size_t contacts)
{
    std::lock_guard lock(g_keptMutex);
    auto& kept = Kept();
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const size_t have = (*it)->Capacity();
        if (best == kept.end())
            best = it;
        else if (const size_t bestHave = (*best)->Capacity();
                 have >= contacts ? (bestHave < contacts || have < bestHave) : (bestHave < contacts && have > bestHave))
            best = it;
    }
    if (best == kept.end())
        return std::make_unique<ContactListSnapshot::Storage>();
    std::unique_ptr<ContactListSnapshot::Storage> storage = std::move(*best);
    kept.erase(best);
    return storage;
}

void KeepStorage(std::unique_ptr<ContactListSnapshot::Storage> storage)
{
    storage->Clear();
    std::lock_guard lock(g_keptMutex);
    auto& kept = Kept();
    kept.push_back(std::move(storage));
    if (kept.size() > kKeptSets) {
        auto largest = std::max_element(
            kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a->Capacity() < b->Capacity(); });
        kept.erase(largest);
    }
}

} // namespace

ContactListSnapshot::ContactListSnapshot(const ContactList& list)
    : name_(list.Name)
    , webID_(list.UniqueWebID)
    , fieldNames_(list.FieldNames)
{
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    const size_t count = static_cast<size_t>(contacts.Count());
    storage_ = TakeStorage(count);
    Storage& s = *storage_;
    s.starts.reserve(count);
    s.ends.reserve(count * kTextCount);
    s.dates.reserve(count);
    for (const QVBContactRef& c : contacts) {
        const size_t start = s.chars.size();
        s.starts.push_back(start);
        const QStringView texts[kTextCount]
            = { c->AddressBookUIDView(), c->EMailAddressView(), c->FirstNameView(), c->LastNameView(), c->StatusView(),
                  c->CustomFieldValueView(0), c->CustomFieldValueView(1), c->CustomFieldValueView(2),
                  c->CustomFieldValueView(3), c->CustomFieldValueView(4), c->CustomFieldValueView(5),
                  c->CustomFieldValueView(6), c->CustomFieldValueView(7), c->CustomFieldValueView(8),
                  c->CustomFieldValueView(9), c->CustomFieldValueView(10), c->CustomFieldValueView(11) };
        for (const QStringView& v : texts) {
            s.chars.insert(s.chars.end(), v.utf16(), v.utf16() + v.size());
            s.ends.push_back(static_cast<uint32_t>(s.chars.size() - start));
        }
        const std::optional<Date> date = c->dateSubscribed();
        s.dates.push_back(date ? date->TotalSeconds() : std::nan(""));
    }
}

ContactListSnapshot::~ContactListSnapshot()
{
    if (storage_)
        KeepStorage(std::move(storage_));
}

ContactListSnapshot::ContactListSnapshot(ContactListSnapshot&&) noexcept = default;

ContactListSnapshot& ContactListSnapshot::operator=(ContactListSnapshot&& other) noexcept
{
    if (this != &other) {
        if (storage_)
            KeepStorage(std::move(storage_));
        name_ = std::move(other.name_);
        webID_ = std::move(other.webID_);
        fieldNames_ = std::move(other.fieldNames_);
        storage_ = std::move(other.storage_);
    }
    return *this;
}

int ContactListSnapshot::Count() const { return storage_ ? static_cast<int>(storage_->dates.size()) : 0; }

QStringView ContactListSnapshot::text(size_t contact, int which) const
{
    const Storage& s = *storage_;
    const size_t slot = contact * kTextCount + static_cast<size_t>(which);
    const uint32_t from = which == 0 ? 0 : s.ends[slot - 1];
    return QStringView(s.chars.data() + s.starts[contact] + from, static_cast<qsizetype>(s.ends[slot] - from));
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
    const size_t count = static_cast<size_t>(Count());
    for (size_t k = 0; k < count; ++k) {
        out.Open("user");
        AppendXMLTextElement(out, "AddressBookUID", text(k, kABUID), true);
        AppendXMLTextElement(out, "mEMailAddress", text(k, kEMail), true);
        AppendXMLTextElement(out, "mFirstName", text(k, kFirst), true);
        AppendXMLTextElement(out, "mLastName", text(k, kLast), true);
        AppendXMLTextElement(out, "mStatus", text(k, kStatus), true);
        if (const double date = storage_->dates[k]; !std::isnan(date))
            AppendXMLDoubleElement(out, "mDateSubscribed", date);
        for (int j = 0; j < QVBContact::kCustomFieldCount; ++j)
            AppendXMLTextElement(out, kFieldNames[j], text(k, kField0 + j), true);
        out.Close();
    }
    out.Close();
    out.Close();
}

} // namespace qv
