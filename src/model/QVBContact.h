#pragma once

#include "framework/Date.h"
#include "model/FirstMatchIndex.h"
#include "model/PackedTexts.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace qv
{

class QVBContact;
template <class> class RecordArray;
// Contacts are reference objects: a list holds references to its contacts,
// and a lookup hands out the list's own contact, so changes made through it
// change the list.
using QVBContactRef = std::shared_ptr<QVBContact>;

// One recipient: address, names, status, subscription date, twelve custom
// field values, and two run-time items (the identifier its list gave it and
// the flag that leaves it out of the mailing being prepared).
//
// The texts are kept packed in one block (see PackedTexts); read them through
// the getters (a QString copy) or the ...View getters (no copy).
class QVBContact
{
public:
    static constexpr int kCustomFieldCount = 12;

    // A contact with empty texts, UniqueID 0 and the current date.
    QVBContact();
    // The same without a date, for readers and copies that set the date
    // themselves (asking the clock and time zone costs more than the rest).
    struct WithoutDate {
    };
    explicit QVBContact(WithoutDate)
        : date_(std::nan(""))
    {
    }
    // A new shared contact made by the constructor.
    static QVBContactRef Create() { return std::make_shared<QVBContact>(); }
    // A new shared contact without a date, kept in arena (see RecordArena):
    // for the many contacts of an import. It behaves as any other contact.
    static QVBContactRef CreateIn(RecordArena& arena)
    {
        auto made = std::allocate_shared<QVBContact>(RecordArena::Allocator<QVBContact>(&arena), WithoutDate {});
        made->inArena_ = true;
        return made;
    }

    // An independent copy of every property, the UniqueID and the date (an
    // absent date stays absent) included.
    QVBContactRef duplicateMe() const;
    // The same copy kept in arena, texts included (see CreateIn).
    QVBContactRef CopyIn(RecordArena& arena) const;
    // Whether the contact or its texts are kept in an arena.
    bool InArena() const { return inArena_ || texts_.InArena(); }
    // Calls f(block, bytes) for each of its blocks kept in an arena: the
    // object (with its reference counts, bytes about) and the texts.
    template <class F> void ForEachArenaBlock(F f) const
    {
        if (inArena_)
            f(static_cast<const void*>(this), sizeof(QVBContact) + 2 * sizeof(void*));
        if (const void* texts = texts_.ArenaBlock())
            f(texts, texts_.HeapBytes());
    }

    // "unnamed contact", the first name, the last name, or both joined by one
    // space; nothing is trimmed.
    QString GetContactName() const;

    QString EMailAddress() const { return texts_.Text(kEMail); }
    QStringView EMailAddressView() const { return texts_.View(kEMail); }
    void SetEMailAddress(QStringView value);
    // The address's TextKeyHash (its low 32 bits), kept beside the address
    // and renewed with it: the list's address index reads it instead of the
    // text, which is then read only to compare two addresses whose hashes
    // match.
    uint32_t EMailKeyHash() const { return mailHash_; }
    QString FirstName() const { return texts_.Text(kFirst); }
    QStringView FirstNameView() const { return texts_.View(kFirst); }
    void SetFirstName(QStringView value)
    {
        aboutToChange();
        texts_.Set(kFirst, value);
    }
    QString LastName() const { return texts_.Text(kLast); }
    QStringView LastNameView() const { return texts_.View(kLast); }
    void SetLastName(QStringView value)
    {
        aboutToChange();
        texts_.Set(kLast, value);
    }
    QString Status() const;
    QStringView StatusView() const;
    void SetStatus(QStringView value);
    QString AddressBookUID() const { return texts_.Text(kABUID); }
    QStringView AddressBookUIDView() const { return texts_.View(kABUID); }
    void SetAddressBookUID(QStringView value)
    {
        aboutToChange();
        texts_.Set(kABUID, value);
    }

    // Custom field i (0 to 11); an index outside gives the empty text and
    // setting it does nothing.
    QString CustomFieldValue(int i) const { return texts_.Text(customSlot(i)); }
    QStringView CustomFieldValueView(int i) const { return texts_.View(customSlot(i)); }
    void SetCustomFieldValue(int i, QStringView value);
    // All twelve values, in order.
    QStringList CustomFieldValues() const;

    // Sets every text at once: address book id, address, first name, last
    // name, status, then the twelve custom fields (missing entries empty).
    // With an arena, the texts are kept in it (see PackedTexts).
    struct Texts {
        QStringView AddressBookUID, EMailAddress, FirstName, LastName, Status;
        std::array<QStringView, kCustomFieldCount> CustomFieldValues;
    };
    void SetTexts(const Texts& texts, RecordArena* arena = nullptr);
    // Whether the texts are kept in an arena (for tests).
    bool TextsInArena() const { return texts_.InArena(); }

    std::optional<Date> dateSubscribed() const
    {
        if (std::isnan(date_))
            return std::nullopt;
        return Date::FromTotalSeconds(date_);
    }
    void SetDateSubscribed(const std::optional<Date>& date)
    {
        aboutToChange();
        date_ = date ? date->TotalSeconds() : std::nan("");
    }

    bool IgnoreDuringMail() const { return ignoreDuringMail_; }
    void SetIgnoreDuringMail(bool value) { ignoreDuringMail_ = value; }

    int32_t UniqueID() const { return uniqueID_; }
    void SetUniqueID(int32_t id);

    // Asks the processor to fetch the texts' block ahead of a read (a loop
    // over many contacts calls it a few contacts ahead).
    void PrefetchTexts() const { texts_.Prefetch(); }

    // Heap and object bytes of this contact (for memory accounting).
    size_t MemoryBytes() const { return sizeof(*this) + texts_.HeapBytes(); }

    // Advanced by changes of the address or identifier of a contact that
    // several lists hold at once, so those lists' lookup indexes know to
    // rebuild. (A contact one list holds tells that list alone.)
    static uint64_t KeyEpoch();

    // While a copy of lists is taken in steps (ContactListSnapshot), watcher
    // sees every contact before its texts or its date change, on the thread
    // that changes it, so that the copy can keep what it held when the copy
    // began. One watcher for the program; nullptr when none.
    using ChangeWatcher = void (*)(const QVBContact& before);
    static void SetChangeWatcher(ChangeWatcher watcher) { changeWatcher_.store(watcher); }
    // Whether a list holds the contact, and the one array holding it
    // (nullptr when none or several do): for a watcher, which contacts
    // cannot be in a list it copies.
    bool Listed() const { return listedCount_ > 0; }
    const RecordArray<QVBContact>* SoleHolder() const { return holder_; }

private:
    static std::atomic<ChangeWatcher> changeWatcher_;
    void aboutToChange() const
    {
        if (const ChangeWatcher watcher = changeWatcher_.load(std::memory_order_acquire))
            watcher(*this);
    }

    template <class> friend class RecordArray;

    enum Slot { kABUID, kEMail, kFirst, kLast, kStatus, kCustom0 };
    static int customSlot(int i) { return i >= 0 && i < kCustomFieldCount ? kCustom0 + i : -1; }
    static void advanceKeyEpoch();
    // The number of a status the program gives contacts in bulk (its row in
    // ContactStatus::Table() plus one); 0 for any other text.
    static uint8_t commonStatusOf(QStringView status);
    // Sets the address text (all of the texts with it) and its hash.
    template <class SetText> void changeEMail(SetText setText);
    // The values other than the texts, for a copy.
    void copyValuesTo(QVBContact& copy) const;

    PackedTexts<kCustom0 + kCustomFieldCount> texts_;
    double date_; // NaN: absent
    int32_t uniqueID_ = 0;
    uint32_t mailHash_ = static_cast<uint32_t>(kEmptyTextKeyHash); // see EMailKeyHash
    RecordArray<QVBContact>* holder_ = nullptr; // the one list holding it; null when none or several
    uint16_t listedCount_ = 0; // number of lists holding this contact
    bool ignoreDuringMail_ = false;
    // A common status by its number (an import's, a mailing's: no text of
    // its own, and changing it rebuilds nothing), or 0: the status is in
    // texts_.
    uint8_t commonStatus_ = 0;
    // Made by CreateIn: the object is kept in an arena.
    bool inArena_ = false;
};

} // namespace qv
