/*
 * Implements the contact's storage rules. A status equal to a row of ContactStatus::Table() is
 * kept as that row's number rather than as text. Copies go to the heap or to an arena. Changes to
 * the address or identifier run inside RecordArray::ChangeKey, so the lists that index them can
 * follow. Setters of the texts and the date call aboutToChange before changing anything, so a
 * watcher sees the old values.
 */
#include "model/QVBContact.h"

#include "model/ContactStatus.h"
#include "model/RecordArray.h"

namespace qv
{

namespace
{
uint64_t g_keyEpoch = 0;

// The statuses the program itself gives contacts, by number: the table's
// row plus one; 0 stands for none of them.
const QString& CommonStatus(uint8_t number) { return ContactStatus::Table()[number - 1].text; }
} // namespace

uint8_t QVBContact::commonStatusOf(QStringView status)
{
    if (status.isEmpty())
        return 0;
    const auto& rows = ContactStatus::Table();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].text.size() == status.size() && QStringView(rows[i].text) == status)
            return static_cast<uint8_t>(i + 1);
    return 0;
}

QString QVBContact::Status() const { return commonStatus_ ? CommonStatus(commonStatus_) : texts_.Text(kStatus); }

QStringView QVBContact::StatusView() const
{
    return commonStatus_ ? QStringView(CommonStatus(commonStatus_)) : texts_.View(kStatus);
}

void QVBContact::SetStatus(QStringView value)
{
    const uint8_t common = commonStatusOf(value);
    aboutToChange();
    // A common status leaves the status slot empty, so its text takes no space in the block.
    // aboutToChange runs even when the status is unchanged.
    texts_.Set(kStatus, common ? QStringView() : value);
    commonStatus_ = common;
}

uint64_t QVBContact::KeyEpoch() { return g_keyEpoch; }

std::atomic<QVBContact::ChangeWatcher> QVBContact::changeWatcher_ { nullptr };

QVBContact::QVBContact()
    : date_(Date::Now().TotalSeconds())
{
}

void QVBContact::advanceKeyEpoch() { ++g_keyEpoch; }

QVBContactRef QVBContact::duplicateMe() const
{
    // There is no clock query, because copyValuesTo copies the date over. Assigning texts_ gives
    // the copy its own heap block, even when this contact's block is in an arena.
    auto copy = std::make_shared<QVBContact>(WithoutDate {});
    copy->texts_ = texts_;
    copyValuesTo(*copy);
    return copy;
}

QVBContactRef QVBContact::CopyIn(RecordArena& arena) const
{
    QVBContactRef copy = CreateIn(arena);
    std::array<QStringView, decltype(texts_)::kCount> all;
    for (int k = 0; k < decltype(texts_)::kCount; ++k)
        all[static_cast<size_t>(k)] = texts_.View(k);
    copy->texts_.SetAll(all, &arena);
    copyValuesTo(*copy);
    return copy;
}

void QVBContact::copyValuesTo(QVBContact& copy) const
{
    // holder_, listedCount_ and inArena_ are not copied, so the copy starts out in no list.
    copy.commonStatus_ = commonStatus_;
    copy.date_ = date_;
    copy.uniqueID_ = uniqueID_;
    copy.mailHash_ = mailHash_;
    copy.ignoreDuringMail_ = ignoreDuringMail_;
}

QString QVBContact::GetContactName() const
{
    const QStringView first = FirstNameView();
    const QStringView last = LastNameView();
    if (first.isEmpty() && last.isEmpty())
        return QStringLiteral("unnamed contact");
    if (last.isEmpty())
        return first.toString();
    if (first.isEmpty())
        return last.toString();
    // Example: first name "Ann" and last name "Lee" give "Ann Lee"; an empty first name gives
    // "Lee".
    return first.toString() + QLatin1Char(' ') + last.toString();
}

template <class SetText> void QVBContact::changeEMail(SetText setText)
{
    // The address and its hash change together within the lambda given to ChangeKey for the EMail
    // key, so the stored hash always matches the new text.
    RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::EMail, [&] {
        setText();
        mailHash_ = static_cast<uint32_t>(TextKeyHash(texts_.View(kEMail)));
    });
}

void QVBContact::SetEMailAddress(QStringView value)
{
    if (texts_.View(kEMail) == value)
        return;
    aboutToChange();
    changeEMail([&] { texts_.Set(kEMail, value); });
}

void QVBContact::SetCustomFieldValue(int i, QStringView value)
{
    const int slot = customSlot(i);
    if (slot < 0)
        return;
    aboutToChange();
    texts_.Set(slot, value);
}

QStringList QVBContact::CustomFieldValues() const
{
    QStringList values;
    values.reserve(kCustomFieldCount);
    for (int i = 0; i < kCustomFieldCount; ++i)
        values.append(CustomFieldValue(i));
    return values;
}

void QVBContact::SetTexts(const Texts& t, RecordArena* arena)
{
    aboutToChange();
    // Tested before the texts are replaced. When the address stays the same, the texts are set
    // without going through ChangeKey.
    const bool emailChanged = texts_.View(kEMail) != t.EMailAddress;
    std::array<QStringView, kCustom0 + kCustomFieldCount> all;
    all[kABUID] = t.AddressBookUID;
    all[kEMail] = t.EMailAddress;
    all[kFirst] = t.FirstName;
    all[kLast] = t.LastName;
    const uint8_t common = commonStatusOf(t.Status);
    all[kStatus] = common ? QStringView() : t.Status;
    for (int i = 0; i < kCustomFieldCount; ++i)
        all[kCustom0 + i] = t.CustomFieldValues[i];
    if (emailChanged)
        changeEMail([&] { texts_.SetAll(all, arena); });
    else
        texts_.SetAll(all, arena);
    commonStatus_ = common;
}

void QVBContact::SetUniqueID(int32_t id)
{
    // An unchanged identifier returns before ChangeKey is called.
    if (uniqueID_ == id)
        return;
    RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::UniqueID, [&] { uniqueID_ = id; });
}

} // namespace qv
