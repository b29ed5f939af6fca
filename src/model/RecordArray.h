#pragma once

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "model/FirstMatchIndex.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv
{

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
        if (idCurrent())
            ids_.Reserve(reserved_);
        if (mailCurrent())
            mails_.Reserve(reserved_);
    }

    void Append(Ref record)
    {
        requireRecord(record);
        listed(*record);
        const bool hashes = hashesCurrent();
        items_.push_back(std::move(record));
        if constexpr (kHasEMail) {
            if (hashes)
                mailHashes_.push_back(mailHash(*items_.back()));
        }
        ++mailChanges_;
        const int32_t pos = static_cast<int32_t>(items_.size() - 1);
        if (idCurrent())
            addId(pos);
        else
            idValid_ = false;
        if constexpr (kHasEMail) {
            if (mailCurrent())
                addMail(pos);
            else
                mailValid_ = false;
        }
    }

    void Insert(int i, Ref record)
    {
        checkIndex(i, Count() + 1);
        requireRecord(record);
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
        listed(*record);
        unlisted(*items_[static_cast<size_t>(i)]);
        items_[static_cast<size_t>(i)] = std::move(record);
        if constexpr (kHasEMail) {
            if (hashesCurrent())
                mailHashes_[static_cast<size_t>(i)] = mailHash(*items_[static_cast<size_t>(i)]);
        }
        invalidate();
    }

    void Clear()
    {
        for (const Ref& r : items_)
            unlisted(*r);
        items_.clear();
        mailHashes_.clear();
        hashesValid_ = true;
        holdsShared_ = false;
        invalidate();
    }

    // Index of the first record whose UniqueID equals id; -1 when none.
    int IndexOfUniqueID(int32_t id) const
    {
        if (!idCurrent())
            rebuildIds();
        return ids_.Find(IntKeyHash(id), [&](int32_t p) { return items_[static_cast<size_t>(p)]->UniqueID() == id; });
    }

    // Index of the first contact whose address equals address under the
    // program's ordinary text equality (letter case ignored, nothing
    // trimmed); -1 when none. Only for records with an address.
    int IndexOfEMail(QStringView address) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!mailCurrent())
            rebuildMail();
        return mails_.Find(TextKeyHash(address),
            [&](int32_t p) { return TextEquals(items_[static_cast<size_t>(p)]->EMailAddressView(), address); });
    }

    // The same, also telling whether a later contact has that address too
    // (when not, the answer is the only contact with it).
    int IndexOfEMail(QStringView address, bool& more) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!mailCurrent())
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
        if (mailCurrent())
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
        if (!mailCurrent()) {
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
        if (!mailCurrent())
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
        startPrefetch();
        for (size_t i = 0; i < items_.size(); ++i) {
            prefetchAhead(static_cast<ptrdiff_t>(i));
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
        idValid_ = false;
        mailValid_ = false;
    }

    // Whether mailHashes_ holds the kept hash of every record's address, in
    // list order. It follows appends, inserts, removals and replacements,
    // and the address changes of the records this array alone holds while
    // the address index is current (which gives their positions); after
    // any other address change it is refilled by the next index rebuild.
    bool hashesCurrent() const
    {
        return kHasEMail && hashesValid_ && mailHashes_.size() == items_.size()
            && (!holdsShared_ || hashesEpoch_ == T::KeyEpoch());
    }
    bool idCurrent() const { return idValid_ && (!holdsShared_ || idEpoch_ == T::KeyEpoch()); }
    bool mailCurrent() const { return mailValid_ && (!holdsShared_ || mailEpoch_ == T::KeyEpoch()); }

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
    // r's position, or -1 after marking the index for a rebuild.
    int32_t keyChanging(const T& r, Key key)
    {
        const bool mail = key == Key::EMail;
        if (mail)
            ++mailChanges_;
        if (!(mail ? mailCurrent() : idCurrent())) {
            (mail ? mailValid_ : idValid_) = false;
            if (mail)
                hashesValid_ = false;
            return -1;
        }
        const int32_t pos = (mail ? mails_ : ids_).Take(keyHash(r, key), [&](int32_t p) {
            return items_[static_cast<size_t>(p)].get() == &r;
        });
        if (pos < 0) {
            (mail ? mailValid_ : idValid_) = false;
            if (mail)
                hashesValid_ = false;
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
    // Asks the processor for what the record i + 2 * kAhead and the texts
    // of record i + kAhead hold, while record i is read: records and their
    // texts lie anywhere in memory, and a loop over a large list otherwise
    // waits for two cache misses per record one after the other. Called
    // with i from -2 * kAhead, it starts the pipeline.
    static constexpr size_t kAhead = 16;
    void prefetchAhead(ptrdiff_t i) const
    {
        constexpr ptrdiff_t ahead = static_cast<ptrdiff_t>(kAhead);
        const ptrdiff_t count = static_cast<ptrdiff_t>(items_.size());
        if (i + 2 * ahead >= 0 && i + 2 * ahead < count)
            __builtin_prefetch(items_[static_cast<size_t>(i + 2 * ahead)].get());
        if (i + ahead >= 0 && i + ahead < count)
            prefetchTexts(static_cast<size_t>(i + ahead));
    }
    void prefetchTexts(size_t i) const
    {
        if constexpr (requires(const T& t) { t.PrefetchTexts(); })
            items_[i]->PrefetchTexts();
    }
    void startPrefetch() const
    {
        for (ptrdiff_t i = -2 * static_cast<ptrdiff_t>(kAhead); i < 0; ++i)
            prefetchAhead(i);
    }

    // Calls f(position) for every position from begin to end whose address
    // an earlier record has; the address index is current.
    template <class F> void repeatedInRange(size_t begin, size_t end, F f) const
    {
        forEachMailBatch(begin, end, [&](int32_t pos, uint64_t hash) {
            auto key = [&](int32_t p) { return items_[static_cast<size_t>(p)]->EMailAddressView(); };
            if (mails_.Find(hash, [&](int32_t p) { return p == pos || TextEquals(key(p), key(pos)); }) != pos)
                f(static_cast<int>(pos));
        });
    }
    // Calls f(position, hash of its address) for every record in order (or
    // those from begin to end), the hashes read from mailHashes_, as a
    // pipeline whose stages run kStage records apart, so that the cache
    // misses of many records overlap instead of adding up: 3 * kStage
    // records ahead the slot of a hash in the table is fetched; 2 * kStage
    // ahead the slot is read, and when it holds another position with the
    // same hash bits (the record may repeat an earlier address, and f will
    // compare the two), both records are fetched; kStage ahead, their texts.
    // No record is read for its hash.
    static constexpr size_t kStage = 8;
    static constexpr size_t kRing = 2 * kStage; // candidates from stage 1 until stage 2
    template <class F> void forEachMailBatch(F f) const { forEachMailBatch(0, items_.size(), f); }
    template <class F> void forEachMailBatch(size_t begin, size_t end, F f) const
    {
        const uint32_t* const hashes = keptHashes();
        int32_t candidates[kRing];
        auto record = [&](size_t i) { return items_[i].get(); };
        auto stage = [&](size_t i, int which) {
            if (which == 0) {
                mails_.Prefetch(hashes[i]);
            } else if (which == 1) {
                int32_t c = mails_.Candidate(hashes[i]);
                if (c == static_cast<int32_t>(i))
                    c = -1;
                if (c >= 0) {
                    __builtin_prefetch(record(static_cast<size_t>(c)));
                    __builtin_prefetch(record(i));
                }
                candidates[i % kRing] = c;
            } else if (const int32_t c = candidates[i % kRing]; c >= 0) {
                prefetchTexts(static_cast<size_t>(c));
                prefetchTexts(i);
            }
        };
        const ptrdiff_t from = static_cast<ptrdiff_t>(begin);
        const ptrdiff_t to = static_cast<ptrdiff_t>(end);
        constexpr ptrdiff_t step = static_cast<ptrdiff_t>(kStage);
        for (ptrdiff_t i = from - 3 * step; i < to; ++i) {
            for (int which = 0; which < 3; ++which) {
                const ptrdiff_t j = i + (3 - which) * step;
                if (j >= from && j < to)
                    stage(static_cast<size_t>(j), which);
            }
            if (i >= from)
                f(static_cast<int32_t>(i), hashes[static_cast<size_t>(i)]);
        }
    }
    void rebuildIds() const
    {
        ids_.Clear();
        ids_.Reserve(std::max(items_.size(), reserved_));
        for (size_t i = 0; i < items_.size(); ++i)
            addId(static_cast<int32_t>(i));
        idValid_ = true;
        idEpoch_ = T::KeyEpoch();
        ++rebuilds_;
    }
    // Rebuilds the address index, calling repeated(position) for each
    // position whose address an earlier record has.
    void rebuildMail() const
    {
        rebuildMail([](int) {});
    }
    template <class F> void rebuildMail(F repeated) const
    {
        if constexpr (kHasEMail) {
            mails_.Clear();
            mails_.Reserve(std::max(items_.size(), reserved_));
            const bool built = mails_.SlotCount() >= kRegionSlots * 64 && rebuildMailByRegion(repeated);
            if (!built)
                forEachMailBatch([&](int32_t pos, uint64_t hash) {
                    if (addMail(pos, hash))
                        repeated(static_cast<int>(pos));
                });
        }
        mailValid_ = true;
        mailEpoch_ = T::KeyEpoch();
        ++rebuilds_;
    }

    // mailHashes_, current: taken again from the records when stale.
    const uint32_t* keptHashes() const
    {
        if (hashesCurrent())
            hashesEpoch_ = T::KeyEpoch(); // true now, as the index built from it will be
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
            if (i + 2 * kAhead < n)
                __builtin_prefetch(items_[i + 2 * kAhead].get());
            mailHashes_[i] = static_cast<uint32_t>(mailHash(*items_[i]));
        }
        hashesValid_ = true;
        hashesEpoch_ = T::KeyEpoch();
    }

    // Builds the address index of a large list (the index emptied and
    // sized). A table far larger than the processor's caches costs a memory
    // access for every contact added in list order, more than the rest of
    // the pass; so the positions are first grouped, from the kept hashes,
    // by the part of the table (kRegionSlots slots) where
    // they start looking. Each part is then filled while it stays cached:
    // every contact whose hash bits meet no entry's is the first with its
    // address, and is added without reading any address. The few others
    // (mostly repeats) are compared afterwards in list order, with the
    // records they compare fetched ahead, and repeated(position) is called
    // for each repeat, in ascending order.
    //
    // Within a part the positions come in ascending order, and contacts with
    // the same address have the same hash: a contact added unread has no
    // address that a lower contact set apart has (that one's bits would meet
    // its entry too), so the entries and repeats are those of a build in
    // list order. False (the index left empty) when the memory for the
    // grouping cannot be had.
    static constexpr size_t kRegionSlots = size_t(1) << 14;
    struct PosHash {
        int32_t pos;
        uint32_t hash;
    };
    template <class F> bool rebuildMailByRegion(F repeated) const
    {
        const size_t n = items_.size();
        const size_t regions = mails_.SlotCount() / kRegionSlots;
        std::optional<ScratchArray<PosHash>> groupedRoom;
        std::vector<uint64_t> setApart;
        try {
            groupedRoom.emplace(n);
            setApart.assign(n / 64 + 1, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const uint32_t* const hashes = keptHashes();
        PosHash* const grouped = groupedRoom->data;
        auto regionOf = [&](uint32_t h) { return mails_.HomeSlot(h) / kRegionSlots; };

        // The positions of every part, counted from the hashes column.
        std::vector<size_t> starts(regions + 1, 0);
        for (size_t i = 0; i < n; ++i)
            ++starts[regionOf(hashes[i]) + 1];
        for (size_t r = 0; r < regions; ++r)
            starts[r + 1] += starts[r];
        {
            std::vector<size_t> next(starts.begin(), starts.end() - 1);
            for (size_t i = 0; i < n; ++i)
                grouped[next[regionOf(hashes[i])]++] = { static_cast<int32_t>(i), hashes[i] };
        }
        // Part by part, the contacts that meet no entry; the next part's
        // slots are fetched meanwhile, evenly over this part's contacts.
        for (size_t r = 0; r < regions; ++r) {
            const size_t begin = starts[r];
            const size_t end = starts[r + 1];
            const size_t next = (r + 1) * kRegionSlots;
            size_t fetched = 0;
            constexpr size_t kSlotsPerStep = 32;
            for (size_t j = begin; j < end; ++j) {
                const size_t due = (j + 1 - begin) * kRegionSlots / (end - begin);
                if (due >= fetched + kSlotsPerStep) {
                    mails_.PrefetchSlots(next + fetched, next + due);
                    fetched = due;
                }
                const PosHash e = grouped[j];
                if (!mails_.AddIfNoMatch(e.pos, e.hash))
                    setApart[static_cast<size_t>(e.pos) / 64] |= uint64_t(1) << (e.pos % 64);
            }
        }
        // The others in list order: the table's slot, the list's entry, the
        // record and the texts of each contact and of the one it compares
        // with, each fetched a few contacts before it is read.
        size_t count = 0;
        for (size_t w = 0; w < setApart.size(); ++w)
            for (uint64_t bits = setApart[w]; bits; bits &= bits - 1) {
                const size_t pos = w * 64 + static_cast<size_t>(std::countr_zero(bits));
                grouped[count++] = { static_cast<int32_t>(pos), hashes[pos] };
            }
        constexpr ptrdiff_t kStep = 12;
        int32_t candidates[4 * kStep];
        auto record = [&](int32_t p) { return items_[static_cast<size_t>(p)].get(); };
        auto fetch = [&](ptrdiff_t j, int level) {
            if (j < 0 || j >= static_cast<ptrdiff_t>(count))
                return;
            const PosHash e = grouped[j];
            int32_t& c = candidates[j % (4 * kStep)];
            if (level == 3) {
                mails_.Prefetch(e.hash);
                __builtin_prefetch(&items_[static_cast<size_t>(e.pos)]);
            } else if (level == 2) {
                c = mails_.Candidate(e.hash);
                if (c >= 0)
                    __builtin_prefetch(&items_[static_cast<size_t>(c)]);
                __builtin_prefetch(record(e.pos));
            } else if (level == 1) {
                if (c >= 0)
                    __builtin_prefetch(record(c));
                prefetchTexts(static_cast<size_t>(e.pos));
            } else if (c >= 0) {
                prefetchTexts(static_cast<size_t>(c));
            }
        };
        auto key = [&](int32_t p) { return record(p)->EMailAddressView(); };
        for (ptrdiff_t j = -4 * kStep; j < static_cast<ptrdiff_t>(count); ++j) {
            for (int level = 3; level >= 0; --level)
                fetch(j + (level + 1) * kStep, level);
            if (j < 0)
                continue;
            const PosHash e = grouped[j];
            if (mails_.Add(e.pos, e.hash, [&](int32_t a, int32_t b) { return TextEquals(key(a), key(b)); }))
                repeated(static_cast<int>(e.pos));
        }
        return true;
    }

    std::vector<Ref> items_;
    // The kept hash of every record's address, in list order, while
    // hashesCurrent(): the address index is built from it without reading
    // the records, which on a large list lie far apart in memory.
    mutable std::vector<uint32_t> mailHashes_;
    mutable bool hashesValid_ = true;
    mutable uint64_t hashesEpoch_ = 0;
    mutable FirstMatchIndex ids_;
    mutable FirstMatchIndex mails_;
    mutable bool idValid_ = false;
    mutable bool mailValid_ = false;
    mutable uint64_t idEpoch_ = 0;
    mutable uint64_t mailEpoch_ = 0;
    mutable int rebuilds_ = 0;
    // Counts the changes EMailsVersion tells of.
    uint64_t mailChanges_ = 0;
    // Some record here is (or was) held by another array as well.
    bool holdsShared_ = false;
    // Records the last Reserve made room for.
    size_t reserved_ = 0;
};

} // namespace qv
