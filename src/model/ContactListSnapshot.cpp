#include "model/ContactListSnapshot.h"

#include "framework/BackgroundWork.h"
#include "framework/LargePageAllocator.h"
#include "model/ContactList.h"
#include "model/XMLFiles.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

namespace qv
{

namespace
{
// The texts of one contact, in this order.
enum Text { kABUID, kEMail, kFirst, kLast, kStatus, kField0, kTextCount = kField0 + QVBContact::kCustomFieldCount };
} // namespace

struct ContactListSnapshot::Storage {
    // A large list's columns lie in mapped memory, which goes back to the
    // system as soon as they are freed.
    template <class T> using Column = std::vector<T, LargePageAllocator<T>>;
    Column<char16_t> chars;
    Column<size_t> starts; // per contact, into chars
    Column<uint32_t> ends; // kTextCount per contact, from its start
    Column<double> dates; // TotalSeconds; NaN when absent

    size_t Capacity() const { return dates.capacity(); }
    size_t Bytes() const
    {
        return chars.capacity() * sizeof(char16_t) + starts.capacity() * sizeof(size_t)
            + ends.capacity() * sizeof(uint32_t) + dates.capacity() * sizeof(double);
    }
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

using StorageRef = std::unique_ptr<ContactListSnapshot::Storage>;

// Storage of snapshots that went away, kept for the next ones while
// together they stay under kKeptBytes (the largest goes first): the
// settings of a few small lists are saved again and again, and their
// snapshots reuse warm memory. A large list's storage goes when its write
// has ended.
constexpr size_t kKeptBytes = size_t(16) << 20;
std::mutex g_keptMutex;
std::vector<StorageRef> g_kept;
// Storage made ready by PrepareFor for a save about to come, of any size:
// each set waits for the snapshot it was made for, and goes when a later
// PrepareFor no longer needs it.
std::vector<StorageRef> g_ready;
// Sets being made ready by PrepareFor, as (contacts, characters) they hold.
std::vector<std::pair<size_t, size_t>> g_preparing;
std::condition_variable g_prepared;

bool Fits(const ContactListSnapshot::Storage& s, size_t contacts, size_t chars)
{
    return s.Capacity() >= contacts && s.chars.capacity() >= chars;
}

// About how many characters a snapshot of contacts holds, from a few of
// them spread over the list.
size_t EstimatedChars(const RecordArray<QVBContact>& contacts)
{
    const int count = contacts.Count();
    if (count == 0)
        return 0;
    constexpr int kSamples = 256;
    const int step = std::max(1, count / kSamples);
    size_t chars = 0;
    int sampled = 0;
    for (int i = 0; i < count; i += step, ++sampled) {
        const QVBContact& c = *contacts[i];
        chars += static_cast<size_t>(c.AddressBookUIDView().size() + c.EMailAddressView().size()
            + c.FirstNameView().size() + c.LastNameView().size() + c.StatusView().size());
        for (int f = 0; f < QVBContact::kCustomFieldCount; ++f)
            chars += static_cast<size_t>(c.CustomFieldValueView(f).size());
    }
    return chars * static_cast<size_t>(count) / static_cast<size_t>(sampled);
}

// Takes the set of sets that fits best (the smallest holding contacts and
// chars; else the smallest holding contacts; else the largest) out of sets;
// nullptr when sets is empty.
StorageRef TakeBest(std::vector<StorageRef>& sets, size_t contacts, size_t chars)
{
    auto best = sets.end();
    // Ranks a set: both fit, contacts fit, neither; then the smaller the
    // better among those that fit, the larger among those that do not.
    auto rank = [&](const ContactListSnapshot::Storage& s) {
        return Fits(s, contacts, chars) ? 2 : s.Capacity() >= contacts ? 1 : 0;
    };
    for (auto it = sets.begin(); it != sets.end(); ++it) {
        if (best == sets.end()) {
            best = it;
            continue;
        }
        const int r = rank(**it), bestRank = rank(**best);
        const size_t have = (*it)->Capacity(), bestHave = (*best)->Capacity();
        if (r > bestRank || (r == bestRank && (r > 0 ? have < bestHave : have > bestHave)))
            best = it;
    }
    if (best == sets.end())
        return nullptr;
    StorageRef storage = std::move(*best);
    sets.erase(best);
    return storage;
}

// The set made ready that fits best (one for at least contacts), else the
// kept one that does, else a new one.
StorageRef TakeStorage(size_t contacts, size_t chars)
{
    StorageRef storage;
    {
        std::lock_guard lock(g_keptMutex);
        storage = TakeBest(g_ready, contacts, chars);
        if (storage && storage->Capacity() < contacts) {
            g_ready.push_back(std::move(storage));
            storage = nullptr;
        }
        if (!storage)
            storage = TakeBest(g_kept, contacts, chars);
    }
    return storage ? std::move(storage) : std::make_unique<ContactListSnapshot::Storage>();
}

void KeepStorage(StorageRef storage)
{
    storage->Clear();
    std::vector<StorageRef> freed;
    {
        std::lock_guard lock(g_keptMutex);
        g_kept.push_back(std::move(storage));
        size_t bytes = 0;
        for (const StorageRef& s : g_kept)
            bytes += s->Bytes();
        while (bytes > kKeptBytes) {
            auto largest = std::max_element(
                g_kept.begin(), g_kept.end(), [](const auto& a, const auto& b) { return a->Bytes() < b->Bytes(); });
            bytes -= (*largest)->Bytes();
            freed.push_back(std::move(*largest));
            g_kept.erase(largest);
        }
    }
    // Freed outside the lock.
}

} // namespace

ContactListSnapshot::ContactListSnapshot(const ContactList& list)
    : name_(list.Name)
    , webID_(list.UniqueWebID)
    , fieldNames_(list.FieldNames)
{
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    const size_t count = static_cast<size_t>(contacts.Count());
    const size_t chars = EstimatedChars(contacts);
    storage_ = TakeStorage(count, chars);
    Storage& s = *storage_;
    s.chars.reserve(chars + chars / 8);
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

void ContactListSnapshot::PrepareFor(const std::vector<const ContactList*>& lists)
{
    // The needs, largest first, each met by a distinct set ready or on its
    // way; the rest are made, and the ready sets no need takes go.
    std::vector<std::pair<size_t, size_t>> needs;
    for (const ContactList* list : lists)
        if (list && list->MyContacts().Count() > 0)
            needs.emplace_back(static_cast<size_t>(list->MyContacts().Count()), EstimatedChars(list->MyContacts()));
    std::sort(needs.begin(), needs.end(), std::greater<>());
    std::vector<std::pair<size_t, size_t>> toMake;
    std::vector<StorageRef> unneeded;
    {
        std::lock_guard lock(g_keptMutex);
        std::vector<bool> readyUsed(g_ready.size()), preparingUsed(g_preparing.size());
        for (const auto& [contacts, chars] : needs) {
            bool met = false;
            for (size_t i = 0; i < g_ready.size() && !met; ++i)
                if (!readyUsed[i] && Fits(*g_ready[i], contacts, chars))
                    readyUsed[i] = met = true;
            for (size_t i = 0; i < g_preparing.size() && !met; ++i)
                if (!preparingUsed[i] && g_preparing[i].first >= contacts && g_preparing[i].second >= chars)
                    preparingUsed[i] = met = true;
            if (!met)
                toMake.emplace_back(contacts, chars);
        }
        for (size_t i = g_ready.size(); i-- > 0;)
            if (!readyUsed[i]) {
                unneeded.push_back(std::move(g_ready[i]));
                g_ready.erase(g_ready.begin() + static_cast<ptrdiff_t>(i));
            }
        g_preparing.insert(g_preparing.end(), toMake.begin(), toMake.end());
    }
    for (const auto& need : toMake)
        BackgroundWork::Start([need] {
            // Written once through, so that the kernel maps every page here.
            auto storage = std::make_unique<Storage>();
            const auto [contacts, chars] = need;
            // Room to spare: the estimate comes from a sample, and the
            // texts may grow before the snapshot.
            storage->chars.resize(chars * 3 / 2 + 4096);
            storage->starts.resize(contacts);
            storage->ends.resize(contacts * kTextCount);
            storage->dates.resize(contacts);
            storage->Clear();
            std::lock_guard lock(g_keptMutex);
            g_ready.push_back(std::move(storage));
            g_preparing.erase(std::find(g_preparing.begin(), g_preparing.end(), need));
            g_prepared.notify_all();
        });
}

void ContactListSnapshot::WaitUntilPrepared()
{
    std::unique_lock lock(g_keptMutex);
    g_prepared.wait(lock, [] { return g_preparing.empty(); });
}

int ContactListSnapshot::KeptSetsFor(size_t contacts)
{
    std::lock_guard lock(g_keptMutex);
    const auto holds = [&](const StorageRef& s) { return s->Capacity() >= contacts; };
    return static_cast<int>(std::count_if(g_kept.begin(), g_kept.end(), holds)
        + std::count_if(g_ready.begin(), g_ready.end(), holds));
}

size_t ContactListSnapshot::KeptBytes()
{
    std::lock_guard lock(g_keptMutex);
    size_t bytes = 0;
    for (const StorageRef& s : g_kept)
        bytes += s->Bytes();
    for (const StorageRef& s : g_ready)
        bytes += s->Bytes();
    return bytes;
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
