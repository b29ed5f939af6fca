#pragma once

#include "framework/Exceptions.h"
#include "framework/FilledPages.h"
#include "framework/TextCompare.h"
#include "model/FirstMatchIndex.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv
{

// Told, once, before the order of the records of an array it watches
// changes (a record comes, goes or is replaced): a copy of the array taken
// in steps keeps the rest of the order as it was (see ContactListSnapshot).
class RecordOrderWatch
{
public:
    virtual void BeforeOrderChange() = 0;

protected:
    ~RecordOrderWatch() = default;
};

// The ordered records of a list (a list's MyContacts or MyVariables): a
// growable, zero-based array of shared record references, with lookup
// indexes kept beside it so that finding the first record with a given
// UniqueID (or, for contacts, a given address, letter case ignored) does not
// scan the array. Lookups answer exactly what a scan from index 0 would.
//
// The indexes follow every change made through this class. A record's key
// may also change behind the array's back (a caller sets the address of a
// contact it got from the list). A record held by one array only knows that
// array, and its key change goes through ChangeKey, which moves the record's
// index entry to the new key in place: a loop of "change an address, look
// one up" stays linear, and no other list is touched. A record that several
// arrays hold at once advances T::KeyEpoch() instead, and the arrays that
// hold such shared records rebuild their indexes at the next lookup.
// Appending keeps the indexes up to date; inserting, removing and replacing
// mark them for a rebuild at the next lookup.
//
// Null references are refused (NilObjectException); an index outside the
// array gives OutOfBoundsException.
template <class T> class RecordArray
{
public:
    using Ref = std::shared_ptr<T>;
    using const_iterator = typename std::vector<Ref>::const_iterator;

    RecordArray() = default;
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    ~RecordArray() { Clear(); }

    int Count() const { return static_cast<int>(items_.size()); }
    int size() const { return Count(); }
    bool isEmpty() const { return items_.empty(); }
    // The last index (-1 when empty).
    int LastIndex() const { return Count() - 1; }

    const Ref& at(int i) const
    {
        checkIndex(i, Count());
        return items_[static_cast<size_t>(i)];
    }
    const Ref& operator[](int i) const { return at(i); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Makes room for n records in the array and its current indexes (an
    // index built later is sized for the room too), so that appending up to
    // n records moves nothing.
    void Reserve(int n)
    {
        reserved_ = static_cast<size_t>(std::max(n, 0));
        items_.reserve(reserved_);
        if constexpr (kHasEMail)
            mailHashes_.reserve(reserved_);
        if (current(idsTaken_))
            ids_.Reserve(reserved_);
        if (current(mailsTaken_))
            mails_.Reserve(reserved_);
    }

    // Watch is told before the next change of the order, then forgotten;
    // nullptr forgets the watch set before. One watch at a time.
    void SetOrderWatch(RecordOrderWatch* watch) const { orderWatch_ = watch; }
    RecordOrderWatch* OrderWatch() const { return orderWatch_; }

    void Append(Ref record)
    {
        requireRecord(record);
        beforeOrderChange();
        listed(*record);
        const bool hashes = hashesCurrent();
        items_.push_back(std::move(record));
        if constexpr (kHasEMail) {
            if (hashes)
                mailHashes_.push_back(mailHash(*items_.back()));
        }
        ++mailChanges_;
        const int32_t pos = static_cast<int32_t>(items_.size() - 1);
        if (current(idsTaken_))
            addId(pos);
        else
            idsTaken_ = kStale;
        if constexpr (kHasEMail) {
            if (current(mailsTaken_))
                addMail(pos);
            else
                mailsTaken_ = kStale;
        }
    }

    void Insert(int i, Ref record)
    {
        checkIndex(i, Count() + 1);
        requireRecord(record);
        beforeOrderChange();
        listed(*record);
        const bool hashes = hashesCurrent();
        items_.insert(items_.begin() + i, std::move(record));
        if constexpr (kHasEMail) {
            if (hashes)
                mailHashes_.insert(mailHashes_.begin() + i, mailHash(*items_[static_cast<size_t>(i)]));
        }
        invalidate();
    }

    void Remove(int i)
    {
        checkIndex(i, Count());
        beforeOrderChange();
        unlisted(*items_[static_cast<size_t>(i)]);
        const bool hashes = hashesCurrent();
        items_.erase(items_.begin() + i);
        if constexpr (kHasEMail) {
            if (hashes)
                mailHashes_.erase(mailHashes_.begin() + i);
        }
        invalidate();
    }

    // Puts record at index i in place of the one there.
    void Replace(int i, Ref record)
    {
        checkIndex(i, Count());
        requireRecord(record);
        beforeOrderChange();
        listed(*record);
        unlisted(*items_[static_cast<size_t>(i)]);
        items_[static_cast<size_t>(i)] = std::move(record);
        if constexpr (kHasEMail) {
            if (hashesCurrent())
                mailHashes_[static_cast<size_t>(i)] = mailHash(*items_[static_cast<size_t>(i)]);
        }
        invalidate();
    }

    // Empties the array. A large one (a list of 100,000 records or more)
    // also lets go of its room, and gives back to the system the heap
    // memory its records freed.
    void Clear()
    {
        beforeOrderChange();
        for (const Ref& r : items_)
            unlisted(*r);
        const bool large = items_.size() >= kLargeList;
        if (large) {
            std::vector<Ref>().swap(items_);
            std::vector<uint32_t>().swap(mailHashes_);
        } else {
            items_.clear();
            mailHashes_.clear();
        }
        holdsShared_ = false;
        hashesTaken_ = T::KeyEpoch();
        invalidate();
        if (large)
            FilledPages::ReleaseFreedHeap();
    }

    // Index of the first record whose UniqueID equals id; -1 when none.
    int IndexOfUniqueID(int32_t id) const
    {
        if (!current(idsTaken_))
            rebuildIds();
        return ids_.Find(IntKeyHash(id), [&](int32_t p) { return items_[static_cast<size_t>(p)]->UniqueID() == id; });
    }

    // Index of the first contact whose address equals address under the
    // program's ordinary text equality (letter case ignored, nothing
    // trimmed); -1 when none. Only for records with an address.
    int IndexOfEMail(QStringView address) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!current(mailsTaken_))
            rebuildMail();
        return mails_.Find(TextKeyHash(address),
            [&](int32_t p) { return TextEquals(items_[static_cast<size_t>(p)]->EMailAddressView(), address); });
    }

    // The same, also telling whether a later contact has that address too
    // (when not, the answer is the only contact with it).
    int IndexOfEMail(QStringView address, bool& more) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!current(mailsTaken_))
            rebuildMail();
        return mails_.Find(
            TextKeyHash(address),
            [&](int32_t p) { return TextEquals(items_[static_cast<size_t>(p)]->EMailAddressView(), address); }, more);
    }

    // Changes whenever an address in the array may have changed, or a record
    // came, went or moved: two equal versions mean every contact has the same
    // address at the same position.
    struct EMailVersion {
        uint64_t changes;
        uint64_t epoch;
        bool operator==(const EMailVersion&) const = default;
    };
    EMailVersion EMailsVersion() const { return { mailChanges_, holdsShared_ ? T::KeyEpoch() : 0 }; }

    // Asks the processor to fetch where address is looked up, ahead of an
    // IndexOfEMail or an Append of it: a loop over many addresses that
    // prefetches a few ahead overlaps the index's cache misses.
    void PrefetchEMail(QStringView address) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (current(mailsTaken_))
            mails_.Prefetch(TextKeyHash(address));
    }

    // Positions, ascending, of the contacts whose address an earlier contact
    // has (letter case ignored, as IndexOfEMail compares): one pass over the
    // list through the address index. Only for records with an address.
    std::vector<int> RepeatedEMails() const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        std::vector<int> repeats;
        ForEachRepeatedEMail([&](int pos) { repeats.push_back(pos); });
        return repeats;
    }
    // The same, calling f(position) for each in ascending order, during the
    // pass. f must not change the list or a record's address.
    template <class F> void ForEachRepeatedEMail(F f) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!current(mailsTaken_)) {
            rebuildMail(f);
            return;
        }
        repeatedInRange(0, items_.size(), f);
    }
    // The same for the positions from begin up to (not including) end only,
    // so that a long pass can be taken in slices.
    template <class F>
    void ForEachRepeatedEMail(int begin, int end, F f) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!current(mailsTaken_))
            rebuildMail();
        const size_t from = static_cast<size_t>(std::max(begin, 0));
        const size_t to = std::min(static_cast<size_t>(std::max(end, 0)), items_.size());
        if (from < to)
            repeatedInRange(from, to, f);
    }

    // Calls f(record) for every record in order, the same as a range for
    // loop, but faster on a large list: the records ahead are fetched from
    // memory while f runs. f must not add or remove records.
    template <class F> void ForEach(F f) const
    {
        for (size_t i = 0; i < items_.size(); ++i) {
            prefetchAhead(i);
            f(items_[i]);
        }
    }

    // Which key of a record changes.
    enum class Key { UniqueID, EMail };

    // Changes a key of record r by calling apply(). The arrays holding r keep
    // their indexes true: the one array holding it alone moves r's entry in
    // place; if several do, they rebuild at their next lookup.
    template <class Apply> static void ChangeKey(T& r, Key key, Apply apply)
    {
        if (r.listedCount_ == 0) {
            apply();
            return;
        }
        RecordArray* holder = r.holder_;
        if (!holder) {
            apply();
            T::advanceKeyEpoch();
            return;
        }
        const int32_t pos = holder->keyChanging(r, key);
        apply();
        holder->keyChanged(key, pos);
    }

    // Number of index rebuilds so far (for tests).
    int RebuildCount() const { return rebuilds_; }

    // Memory held by the array and its indexes (not the records).
    size_t MemoryBytes() const
    {
        return items_.capacity() * sizeof(Ref) + mailHashes_.capacity() * sizeof(uint32_t) + ids_.MemoryBytes()
            + mails_.MemoryBytes();
    }

    // Whether the hashes of the addresses are kept in list order beside the
    // records, so that the next index rebuild reads no record for them
    // (for tests).
    bool EMailHashesKept() const { return hashesCurrent(); }

    // Checks that every lookup answer equals a plain scan, and that kept
    // address hashes are those of the records; for tests.
    bool checkInvariants() const
    {
        if constexpr (kHasEMail)
            if (hashesCurrent())
                for (size_t i = 0; i < items_.size(); ++i)
                    if (mailHashes_[i] != static_cast<uint32_t>(mailHash(*items_[i])))
                        return false;
        for (int i = 0; i < Count(); ++i) {
            const Ref& r = items_[static_cast<size_t>(i)];
            if (!r)
                return false;
            int first = -1;
            for (int k = 0; k < Count() && first < 0; ++k)
                if (items_[static_cast<size_t>(k)]->UniqueID() == r->UniqueID())
                    first = k;
            if (IndexOfUniqueID(r->UniqueID()) != first)
                return false;
            if constexpr (kHasEMail) {
                first = -1;
                for (int k = 0; k < Count() && first < 0; ++k)
                    if (TextEquals(items_[static_cast<size_t>(k)]->EMailAddressView(), r->EMailAddressView()))
                        first = k;
                if (IndexOfEMail(r->EMailAddressView()) != first)
                    return false;
            }
        }
        return true;
    }

private:
    static constexpr size_t kLargeList = 100000;
    // Records with an address keep its hash beside it (EMailKeyHash).
    static constexpr bool kHasEMail = requires(const T& t) { t.EMailAddressView(); };

    static void checkIndex(int i, int limit)
    {
        if (i < 0 || i >= limit)
            throw OutOfBoundsException(QStringLiteral("Index %1 is out of bounds (0 to %2)").arg(i).arg(limit - 1));
    }
    static void requireRecord(const Ref& r)
    {
        if (!r)
            throw NilObjectException(QStringLiteral("A list cannot hold a nil record"));
    }
    void beforeOrderChange()
    {
        if (orderWatch_)
            std::exchange(orderWatch_, nullptr)->BeforeOrderChange();
    }
    void listed(T& r)
    {
        if (r.listedCount_ == 0) {
            r.holder_ = this;
        } else {
            // Held more than once now: its key changes advance the epoch,
            // which every array holding it must then watch.
            if (r.holder_)
                r.holder_->holdsShared_ = true;
            r.holder_ = nullptr;
            holdsShared_ = true;
        }
        if (r.listedCount_ < 0xFFFF)
            ++r.listedCount_;
    }
    void unlisted(T& r)
    {
        // A saturated count stays: the record then always counts as listed.
        if (r.listedCount_ > 0 && r.listedCount_ < 0xFFFF)
            --r.listedCount_;
        if (r.listedCount_ == 0)
            r.holder_ = nullptr;
    }

    void invalidate()
    {
        ++mailChanges_;
        idsTaken_ = kStale;
        mailsTaken_ = kStale;
    }

    // The indexes and the kept hashes each remember the key epoch they were
    // taken at, or kStale: taken at an epoch, they stay true until a change
    // they do not follow, or (for an array holding shared records) a key
    // change elsewhere.
    static constexpr uint64_t kStale = UINT64_MAX;
    bool current(uint64_t taken) const { return taken != kStale && (!holdsShared_ || taken == T::KeyEpoch()); }
    // Whether mailHashes_ holds the kept hash of every record's address, in
    // list order. It follows appends, inserts, removals and replacements,
    // and the address changes of the records this array alone holds while
    // the address index is current (which gives their positions); after
    // any other address change it is refilled by the next index rebuild.
    bool hashesCurrent() const { return kHasEMail && current(hashesTaken_) && mailHashes_.size() == items_.size(); }

    // Records that keep their address's hash give it without reading the
    // address.
    static uint64_t mailHash(const T& r) { return r.EMailKeyHash(); }
    uint64_t keyHash(const T& r, Key key) const
    {
        if constexpr (kHasEMail)
            if (key == Key::EMail)
                return mailHash(r);
        return IntKeyHash(r.UniqueID());
    }

    // Before r's key changes: takes r's entry out of the index and gives
    // r's position, or -1 after marking the index (and for an address, the
    // kept hashes) for a rebuild.
    int32_t keyChanging(const T& r, Key key)
    {
        const bool mail = key == Key::EMail;
        uint64_t& taken = mail ? mailsTaken_ : idsTaken_;
        if (mail)
            ++mailChanges_;
        int32_t pos = -1;
        if (current(taken))
            pos = (mail ? mails_ : ids_).Take(keyHash(r, key), [&](int32_t p) {
                return items_[static_cast<size_t>(p)].get() == &r;
            });
        if (pos < 0) {
            taken = kStale;
            if (mail)
                hashesTaken_ = kStale;
        }
        return pos;
    }
    // After the change: puts the entry back under the new key.
    void keyChanged(Key key, int32_t pos)
    {
        if (pos < 0)
            return;
        if constexpr (kHasEMail)
            if (key == Key::EMail) {
                if (hashesCurrent())
                    mailHashes_[static_cast<size_t>(pos)] = mailHash(*items_[static_cast<size_t>(pos)]);
                addMail(pos);
                return;
            }
        addId(pos);
    }

    void addId(int32_t pos) const
    {
        ids_.Add(pos, IntKeyHash(items_[static_cast<size_t>(pos)]->UniqueID()), [&](int32_t a, int32_t b) {
            return items_[static_cast<size_t>(a)]->UniqueID() == items_[static_cast<size_t>(b)]->UniqueID();
        });
    }
    bool addMail(int32_t pos) const { return addMail(pos, mailHash(*items_[static_cast<size_t>(pos)])); }
    bool addMail(int32_t pos, uint64_t hash) const
    {
        auto key = [&](int32_t p) { return items_[static_cast<size_t>(p)]->EMailAddressView(); };
        return mails_.Add(pos, hash, [&](int32_t a, int32_t b) { return TextEquals(key(a), key(b)); });
    }

    // The one prefetch of a pass over the list: asks the processor, while
    // position i is worked on, for what position i + kAhead needs: in a pass
    // over the kept hashes, its slot in the address index (such a pass reads
    // a record only when its hash bits meet an entry's); otherwise the
    // record itself. Records and slots lie anywhere in memory, and a pass
    // over a large list otherwise waits for each one's cache miss in turn.
    static constexpr size_t kAhead = 16;
    void prefetchAhead(size_t i, const uint32_t* hashes = nullptr) const
    {
        const size_t ahead = i + kAhead;
        if (ahead >= items_.size())
            return;
        if (hashes)
            mails_.Prefetch(hashes[ahead]);
        else
            __builtin_prefetch(items_[ahead].get());
    }

    // Calls f(position) for every position from begin to end whose address
    // an earlier record has; the address index is current.
    template <class F> void repeatedInRange(size_t begin, size_t end, F f) const
    {
        const uint32_t* const hashes = keptHashes();
        auto key = [&](int32_t p) { return items_[static_cast<size_t>(p)]->EMailAddressView(); };
        for (size_t i = begin; i < end; ++i) {
            prefetchAhead(i, hashes);
            const auto pos = static_cast<int32_t>(i);
            if (mails_.Find(hashes[i], [&](int32_t p) { return p == pos || TextEquals(key(p), key(pos)); }) != pos)
                f(static_cast<int>(pos));
        }
    }
    void rebuildIds() const
    {
        ids_.Clear();
        ids_.Reserve(std::max(items_.size(), reserved_));
        for (size_t i = 0; i < items_.size(); ++i)
            addId(static_cast<int32_t>(i));
        idsTaken_ = T::KeyEpoch();
        ++rebuilds_;
    }
    // Rebuilds the address index from the kept hashes, in list order,
    // calling repeated(position) for each position whose address an earlier
    // record has: a record is read only when its hash bits meet an entry's.
    void rebuildMail() const
    {
        rebuildMail([](int) {});
    }
    template <class F> void rebuildMail(F repeated) const
    {
        if constexpr (kHasEMail) {
            mails_.Clear();
            mails_.Reserve(std::max(items_.size(), reserved_));
            const uint32_t* const hashes = keptHashes();
            for (size_t i = 0; i < items_.size(); ++i) {
                prefetchAhead(i, hashes);
                if (addMail(static_cast<int32_t>(i), hashes[i]))
                    repeated(static_cast<int>(i));
            }
        }
        mailsTaken_ = T::KeyEpoch();
        ++rebuilds_;
    }

    // mailHashes_, current: taken again from the records when stale.
    const uint32_t* keptHashes() const
    {
        if (hashesCurrent())
            hashesTaken_ = T::KeyEpoch(); // true now, as the index built from it will be
        else
            refillHashes();
        return mailHashes_.data();
    }
    // Takes the kept hash of every record's address into mailHashes_.
    void refillHashes() const
    {
        const size_t n = items_.size();
        mailHashes_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            prefetchAhead(i);
            mailHashes_[i] = static_cast<uint32_t>(mailHash(*items_[i]));
        }
        hashesTaken_ = T::KeyEpoch();
    }

    std::vector<Ref> items_;
    // The kept hash of every record's address, in list order, while
    // hashesCurrent(): the address index is built from it without reading
    // the records, which on a large list lie far apart in memory.
    mutable std::vector<uint32_t> mailHashes_;
    mutable FirstMatchIndex ids_;
    mutable FirstMatchIndex mails_;
    // When each was taken (see current()): the UniqueID index and the
    // address index are rebuilt at the next lookup when stale; the kept
    // hashes are refilled by the next address index build.
    mutable uint64_t idsTaken_ = kStale;
    mutable uint64_t mailsTaken_ = kStale;
    mutable uint64_t hashesTaken_ = 0;
    // Some record here is (or was) held by another array as well: key
    // changes elsewhere then advance T::KeyEpoch(), which the above watch.
    bool holdsShared_ = false;
    mutable int rebuilds_ = 0;
    mutable RecordOrderWatch* orderWatch_ = nullptr;
    // Counts the changes EMailsVersion tells of.
    uint64_t mailChanges_ = 0;
    // Records the last Reserve made room for.
    size_t reserved_ = 0;
};

} // namespace qv
