#include "model/ContactListSnapshot.h"

#include "framework/BackgroundWork.h"
#include "framework/LargePageAllocator.h"
#include "model/ContactList.h"
#include "model/XMLFiles.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_map>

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
    // Room for contacts contacts of about chars characters in all, made now.
    void Reserve(size_t contacts, size_t chars)
    {
        this->chars.reserve(chars);
        starts.reserve(contacts);
        ends.reserve(contacts * kTextCount);
        dates.reserve(contacts);
    }
    // Appends one contact: its texts in the order of Text, and its date.
    void Append(const QStringView (&texts)[kTextCount], double date)
    {
        const size_t start = chars.size();
        starts.push_back(start);
        for (const QStringView& v : texts) {
            chars.insert(chars.end(), v.utf16(), v.utf16() + v.size());
            ends.push_back(static_cast<uint32_t>(chars.size() - start));
        }
        dates.push_back(date);
    }
    void Append(const QVBContact& c)
    {
        const QStringView texts[kTextCount] = { c.AddressBookUIDView(), c.EMailAddressView(), c.FirstNameView(),
            c.LastNameView(), c.StatusView(), c.CustomFieldValueView(0), c.CustomFieldValueView(1),
            c.CustomFieldValueView(2), c.CustomFieldValueView(3), c.CustomFieldValueView(4), c.CustomFieldValueView(5),
            c.CustomFieldValueView(6), c.CustomFieldValueView(7), c.CustomFieldValueView(8), c.CustomFieldValueView(9),
            c.CustomFieldValueView(10), c.CustomFieldValueView(11) };
        const std::optional<Date> date = c.dateSubscribed();
        Append(texts, date ? date->TotalSeconds() : std::nan(""));
    }
};

namespace
{
// What a contact held when it was about to change, for a snapshot being
// taken that may not have copied it yet.
struct Held {
    std::array<QString, kTextCount> texts;
    double date;
    explicit Held(const QVBContact& c)
        : texts { c.AddressBookUID(), c.EMailAddress(), c.FirstName(), c.LastName(), c.Status(), c.CustomFieldValue(0),
            c.CustomFieldValue(1), c.CustomFieldValue(2), c.CustomFieldValue(3), c.CustomFieldValue(4),
            c.CustomFieldValue(5), c.CustomFieldValue(6), c.CustomFieldValue(7), c.CustomFieldValue(8),
            c.CustomFieldValue(9), c.CustomFieldValue(10), c.CustomFieldValue(11) }
    {
        const std::optional<Date> d = c.dateSubscribed();
        date = d ? d->TotalSeconds() : std::nan("");
    }
    void AppendTo(ContactListSnapshot::Storage& s) const
    {
        QStringView views[kTextCount];
        for (int i = 0; i < kTextCount; ++i)
            views[i] = texts[static_cast<size_t>(i)];
        s.Append(views, date);
    }
};
} // namespace

struct ContactListSnapshot::Taking {
    ContactListRef list;
    size_t count = 0; // the list's contacts when the snapshot began
    size_t next = 0; // the next to copy
    size_t chars = 0; // about how many characters they hold
    // The order of the contacts from restFrom on, as it was, once the list's
    // order changed.
    bool orderKept = false;
    size_t restFrom = 0;
    std::vector<QVBContactRef> rest;
    // What contacts held before they changed (under g_takingMutex).
    std::unordered_map<const QVBContact*, Held> held;

    void BeforeOrderChange()
    {
        // Nothing has changed the order before (this is told once): the
        // list still holds its first count contacts as they were.
        const RecordArray<QVBContact>& contacts = list->MyContacts();
        rest.assign(contacts.begin() + static_cast<ptrdiff_t>(next), contacts.begin() + static_cast<ptrdiff_t>(count));
        restFrom = next;
        orderKept = true;
    }
    const QVBContact& At(size_t i) const
    {
        return orderKept ? *rest[i - restFrom] : *list->MyContacts()[static_cast<int>(i)];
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
// Sets being made ready on a worker, as (contacts, characters) they hold;
// one released before it is ready is freed by its worker.
struct Preparing {
    uint64_t id;
    size_t contacts;
    size_t chars;
};
std::vector<Preparing> g_preparing;
uint64_t g_lastPreparing = 0;
int g_makers = 0; // workers making a set (or freeing one released)
std::condition_variable g_prepared;

// Snapshots being taken in steps, and the contacts' watcher that keeps for
// them what contacts held before they change.
std::mutex g_takingMutex;
std::vector<ContactListSnapshot::Taking*> g_taking;

void BeforeContactChange(const QVBContact& c)
{
    const std::lock_guard lock(g_takingMutex);
    for (ContactListSnapshot::Taking* t : g_taking) {
        // While the list's order is as it was, its contacts are those it
        // holds: a contact being made, or another list's alone (an editor's
        // working copy flagged all at once), is not kept. (Once the order
        // changed, a contact taken out of the list may still be copied.)
        if (!t->orderKept && (!c.Listed() || (c.SoleHolder() && c.SoleHolder() != &t->list->MyContacts())))
            continue;
        if (t->held.find(&c) == t->held.end())
            t->held.emplace(&c, Held(c));
    }
}

// The snapshots being taken of one list, told together before its order
// changes (an array has one watch), on the list's thread. Made with the
// first of them, gone with the last or once it was told.
struct OrderWatchers final : RecordOrderWatch {
    const RecordArray<QVBContact>* array = nullptr;
    std::vector<ContactListSnapshot::Taking*> takings;
    void BeforeOrderChange() override;
};
std::unordered_map<const RecordArray<QVBContact>*, std::unique_ptr<OrderWatchers>> g_orderWatchers;

void OrderWatchers::BeforeOrderChange()
{
    // The array has forgotten this watch: it goes at the end of this call.
    const std::unique_ptr<OrderWatchers> going = std::move(g_orderWatchers[array]);
    g_orderWatchers.erase(array);
    // (The contacts' watcher reads whether an order was kept.)
    const std::lock_guard lock(g_takingMutex);
    for (ContactListSnapshot::Taking* t : takings)
        t->BeforeOrderChange();
}

void WatchOrder(ContactListSnapshot::Taking* t)
{
    const RecordArray<QVBContact>* array = &t->list->MyContacts();
    std::unique_ptr<OrderWatchers>& watchers = g_orderWatchers[array];
    if (!watchers) {
        watchers = std::make_unique<OrderWatchers>();
        watchers->array = array;
        array->SetOrderWatch(watchers.get());
    }
    watchers->takings.push_back(t);
}

void UnwatchOrder(ContactListSnapshot::Taking* t)
{
    const auto it = g_orderWatchers.find(&t->list->MyContacts());
    if (it == g_orderWatchers.end())
        return;
    std::vector<ContactListSnapshot::Taking*>& takings = it->second->takings;
    takings.erase(std::remove(takings.begin(), takings.end(), t), takings.end());
    if (takings.empty()) {
        it->first->SetOrderWatch(nullptr);
        g_orderWatchers.erase(it);
    }
}

// Below this many contacts, a snapshot's memory is made at once on the
// thread that takes it: a few milliseconds at most.
constexpr size_t kMadeOnWorkerFrom = 50000;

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

// Makes the set need asks for on a worker (need is in g_preparing, and
// g_makers counts it, already).
void StartMaking(const Preparing& need)
{
    BackgroundWork::Start([need] {
        // Written once through, so that the kernel maps every page here.
        auto storage = std::make_unique<ContactListSnapshot::Storage>();
        // Room to spare: the estimate comes from a sample, and the texts may
        // grow before the snapshot.
        storage->chars.resize(need.chars * 3 / 2 + 4096);
        storage->starts.resize(need.contacts);
        storage->ends.resize(need.contacts * kTextCount);
        storage->dates.resize(need.contacts);
        storage->Clear();
        {
            std::lock_guard lock(g_keptMutex);
            const auto it = std::find_if(
                g_preparing.begin(), g_preparing.end(), [&](const Preparing& p) { return p.id == need.id; });
            if (it != g_preparing.end()) {
                g_ready.push_back(std::move(storage));
                g_preparing.erase(it);
            }
        }
        storage.reset(); // released meanwhile: it goes here, on the worker
        std::lock_guard lock(g_keptMutex);
        --g_makers;
        g_prepared.notify_all();
    });
}

// Registers a set to make for contacts and chars; under g_keptMutex.
Preparing NewPreparing(size_t contacts, size_t chars)
{
    const Preparing need { ++g_lastPreparing, contacts, chars };
    g_preparing.push_back(need);
    ++g_makers;
    return need;
}

} // namespace

ContactListSnapshot::ContactListSnapshot() = default;

ContactListSnapshot::ContactListSnapshot(const ContactList& list)
    : name_(list.Name)
    , webID_(list.UniqueWebID)
    , fieldNames_(list.FieldNames)
{
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    const size_t count = static_cast<size_t>(contacts.Count());
    const size_t chars = EstimatedChars(contacts);
    storage_ = TakeStorage(count, chars);
    storage_->Reserve(count, chars + chars / 8);
    for (const QVBContactRef& c : contacts)
        storage_->Append(*c);
}

ContactListSnapshot ContactListSnapshot::Begin(const ContactListRef& list)
{
    ContactListSnapshot snapshot;
    snapshot.name_ = list->Name;
    snapshot.webID_ = list->UniqueWebID;
    snapshot.fieldNames_ = list->FieldNames;
    const RecordArray<QVBContact>& contacts = list->MyContacts();
    auto taking = std::make_unique<Taking>();
    taking->list = list;
    taking->count = static_cast<size_t>(contacts.Count());
    taking->chars = EstimatedChars(contacts);
    WatchOrder(taking.get());
    {
        const std::lock_guard lock(g_takingMutex);
        g_taking.push_back(taking.get());
        QVBContact::SetChangeWatcher(&BeforeContactChange);
    }
    snapshot.taking_ = std::move(taking);
    return snapshot;
}

void ContactListSnapshot::endTaking()
{
    if (!taking_)
        return;
    {
        const std::lock_guard lock(g_takingMutex);
        g_taking.erase(std::find(g_taking.begin(), g_taking.end(), taking_.get()));
        if (g_taking.empty())
            QVBContact::SetChangeWatcher(nullptr);
    }
    UnwatchOrder(taking_.get());
    taking_.reset();
}

bool ContactListSnapshot::CopyMore(std::chrono::microseconds budget)
{
    if (!taking_)
        return true;
    Taking& t = *taking_;
    if (!storage_) {
        // A set made ready (or kept) that holds it all, else one made now
        // for a small list; a large one's is made on a worker meanwhile
        // (its pages would hold this thread for long).
        std::unique_lock lock(g_keptMutex);
        StorageRef ready = TakeBest(g_ready, t.count, t.chars);
        if (ready && !Fits(*ready, t.count, t.chars)) {
            g_ready.push_back(std::move(ready));
            ready = nullptr;
        }
        if (!ready)
            ready = TakeBest(g_kept, t.count, t.chars);
        if (ready && !Fits(*ready, t.count, t.chars)) {
            g_kept.push_back(std::move(ready));
            ready = nullptr;
        }
        if (!ready && t.count < kMadeOnWorkerFrom)
            ready = std::make_unique<Storage>();
        if (!ready) {
            const bool coming = std::any_of(g_preparing.begin(), g_preparing.end(),
                [&](const Preparing& p) { return p.contacts >= t.count && p.chars >= t.chars; });
            if (!coming) {
                const Preparing need = NewPreparing(t.count, t.chars);
                lock.unlock();
                StartMaking(need);
            }
            return false;
        }
        storage_ = std::move(ready);
        storage_->Reserve(t.count, std::max(storage_->chars.capacity(), t.chars));
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 budgetNs = std::max<qint64>(1, std::chrono::nanoseconds(budget).count());
    {
        const std::lock_guard lock(g_takingMutex);
        while (t.next < t.count) {
            const size_t end = std::min(t.count, t.next + 1024);
            for (; t.next < end; ++t.next) {
                const QVBContact& c = t.At(t.next);
                if (!t.held.empty())
                    if (const auto h = t.held.find(&c); h != t.held.end()) {
                        h->second.AppendTo(*storage_);
                        continue;
                    }
                storage_->Append(c);
            }
            if (clock.nsecsElapsed() >= budgetNs)
                break;
        }
    }
    if (t.next < t.count)
        return false;
    endTaking();
    return true;
}

void ContactListSnapshot::CopyRest()
{
    while (taking_ && !CopyMore(std::chrono::hours(1)))
        if (!storage_)
            WaitUntilPrepared(); // then taken (or made) at the next call
}

ContactListSnapshot::~ContactListSnapshot()
{
    endTaking();
    if (storage_)
        KeepStorage(std::move(storage_));
}

ContactListSnapshot::ContactListSnapshot(ContactListSnapshot&&) noexcept = default;

ContactListSnapshot& ContactListSnapshot::operator=(ContactListSnapshot&& other) noexcept
{
    if (this != &other) {
        endTaking();
        taking_ = std::move(other.taking_);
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
    std::vector<std::pair<size_t, size_t>> unmet;
    std::vector<Preparing> toMake;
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
                if (!preparingUsed[i] && g_preparing[i].contacts >= contacts && g_preparing[i].chars >= chars)
                    preparingUsed[i] = met = true;
            if (!met)
                unmet.emplace_back(contacts, chars);
        }
        for (const auto& [contacts, chars] : unmet)
            toMake.push_back(NewPreparing(contacts, chars));
        for (size_t i = g_ready.size(); i-- > 0;)
            if (!readyUsed[i]) {
                unneeded.push_back(std::move(g_ready[i]));
                g_ready.erase(g_ready.begin() + static_cast<ptrdiff_t>(i));
            }
    }
    for (const Preparing& need : toMake)
        StartMaking(need);
}

void ContactListSnapshot::WaitUntilPrepared()
{
    std::unique_lock lock(g_keptMutex);
    g_prepared.wait(lock, [] { return g_preparing.empty() && g_makers == 0; });
}

void ContactListSnapshot::ReleasePrepared()
{
    std::vector<StorageRef> released;
    {
        std::lock_guard lock(g_keptMutex);
        released.swap(g_ready);
        // Their workers free them when they are done.
        g_preparing.clear();
    }
    // Freed outside the lock.
}

int ContactListSnapshot::KeptSetsFor(size_t contacts)
{
    std::lock_guard lock(g_keptMutex);
    const auto holds = [&](const StorageRef& s) { return s->Capacity() >= contacts; };
    return static_cast<int>(
        std::count_if(g_kept.begin(), g_kept.end(), holds) + std::count_if(g_ready.begin(), g_ready.end(), holds));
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
