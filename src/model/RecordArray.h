#pragma once

#include "framework/Exceptions.h"
#include "framework/TextCompare.h"
#include "model/FirstMatchIndex.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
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
// contact it got from the list); records count the lists that hold them and
// such a change advances T::KeyEpoch(), after which the indexes are rebuilt
// at the next lookup. Appending keeps the indexes up to date; inserting,
// removing and replacing mark them for a rebuild at the next lookup.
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

    void Reserve(int n) { items_.reserve(static_cast<size_t>(n)); }

    void Append(Ref record)
    {
        requireRecord(record);
        listed(*record);
        items_.push_back(std::move(record));
        const int32_t pos = static_cast<int32_t>(items_.size() - 1);
        if (idValid_ && idEpoch_ == T::KeyEpoch())
            addId(pos);
        else
            idValid_ = false;
        if constexpr (kHasEMail) {
            if (mailValid_ && mailEpoch_ == T::KeyEpoch())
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
        items_.insert(items_.begin() + i, std::move(record));
        invalidate();
    }

    void Remove(int i)
    {
        checkIndex(i, Count());
        unlisted(*items_[static_cast<size_t>(i)]);
        items_.erase(items_.begin() + i);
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
        invalidate();
    }

    void Clear()
    {
        for (const Ref& r : items_)
            unlisted(*r);
        items_.clear();
        invalidate();
    }

    // Index of the first record whose UniqueID equals id; -1 when none.
    int IndexOfUniqueID(int32_t id) const
    {
        if (!idValid_ || idEpoch_ != T::KeyEpoch())
            rebuildIds();
        return ids_.Find(IntKeyHash(id), [&](int32_t p) { return items_[static_cast<size_t>(p)]->UniqueID() == id; });
    }

    // Index of the first contact whose address equals address under the
    // program's ordinary text equality (letter case ignored, nothing
    // trimmed); -1 when none. Only for records with an address.
    int IndexOfEMail(QStringView address) const requires(requires(const T& t) { t.EMailAddressView(); })
    {
        if (!mailValid_ || mailEpoch_ != T::KeyEpoch())
            rebuildMail();
        return mails_.Find(TextKeyHash(address),
            [&](int32_t p) { return TextEquals(items_[static_cast<size_t>(p)]->EMailAddressView(), address); });
    }

    // Memory held by the array and its indexes (not the records).
    size_t MemoryBytes() const { return items_.capacity() * sizeof(Ref) + ids_.MemoryBytes() + mails_.MemoryBytes(); }

    // Checks that every lookup answer equals a plain scan; for tests.
    bool checkInvariants() const
    {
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
    static void listed(T& r)
    {
        if (r.listedCount_ < 0xFFFF)
            ++r.listedCount_;
    }
    static void unlisted(T& r)
    {
        // A saturated count stays: the record then always counts as listed.
        if (r.listedCount_ > 0 && r.listedCount_ < 0xFFFF)
            --r.listedCount_;
    }

    void invalidate()
    {
        idValid_ = false;
        mailValid_ = false;
    }

    void addId(int32_t pos) const
    {
        ids_.Add(
            pos, IntKeyHash(items_[static_cast<size_t>(pos)]->UniqueID()),
            [&](int32_t a, int32_t b) {
                return items_[static_cast<size_t>(a)]->UniqueID() == items_[static_cast<size_t>(b)]->UniqueID();
            },
            [&](int32_t p) { return IntKeyHash(items_[static_cast<size_t>(p)]->UniqueID()); });
    }
    void addMail(int32_t pos) const
    {
        auto key = [&](int32_t p) { return items_[static_cast<size_t>(p)]->EMailAddressView(); };
        mails_.Add(
            pos, TextKeyHash(key(pos)), [&](int32_t a, int32_t b) { return TextEquals(key(a), key(b)); },
            [&](int32_t p) { return TextKeyHash(key(p)); });
    }
    void rebuildIds() const
    {
        ids_.Clear();
        ids_.Reserve(items_.size());
        for (size_t i = 0; i < items_.size(); ++i)
            addId(static_cast<int32_t>(i));
        idValid_ = true;
        idEpoch_ = T::KeyEpoch();
    }
    void rebuildMail() const
    {
        if constexpr (kHasEMail) {
            mails_.Clear();
            mails_.Reserve(items_.size());
            for (size_t i = 0; i < items_.size(); ++i)
                addMail(static_cast<int32_t>(i));
        }
        mailValid_ = true;
        mailEpoch_ = T::KeyEpoch();
    }

    std::vector<Ref> items_;
    mutable FirstMatchIndex ids_;
    mutable FirstMatchIndex mails_;
    mutable bool idValid_ = false;
    mutable bool mailValid_ = false;
    mutable uint64_t idEpoch_ = 0;
    mutable uint64_t mailEpoch_ = 0;
};

} // namespace qv
