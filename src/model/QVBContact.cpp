#include "model/QVBContact.h"

#include "model/RecordArray.h"

namespace qv
{

namespace
{
uint64_t g_keyEpoch = 0;
}

uint64_t QVBContact::KeyEpoch() { return g_keyEpoch; }

QVBContact::QVBContact()
    : date_(Date::Now().TotalSeconds())
{
}

void QVBContact::advanceKeyEpoch() { ++g_keyEpoch; }

QVBContactRef QVBContact::duplicateMe() const
{
    auto copy = std::make_shared<QVBContact>(WithoutDate {});
    copy->texts_ = texts_;
    copy->date_ = date_;
    copy->uniqueID_ = uniqueID_;
    copy->ignoreDuringMail_ = ignoreDuringMail_;
    return copy;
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
    return first.toString() + QLatin1Char(' ') + last.toString();
}

void QVBContact::SetEMailAddress(QStringView value)
{
    if (texts_.View(kEMail) == value)
        return;
    RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::EMail, [&] { texts_.Set(kEMail, value); });
}

void QVBContact::SetCustomFieldValue(int i, QStringView value)
{
    const int slot = customSlot(i);
    if (slot >= 0)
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

void QVBContact::SetTexts(const Texts& t)
{
    const bool emailChanged = texts_.View(kEMail) != t.EMailAddress;
    std::array<QStringView, kCustom0 + kCustomFieldCount> all;
    all[kABUID] = t.AddressBookUID;
    all[kEMail] = t.EMailAddress;
    all[kFirst] = t.FirstName;
    all[kLast] = t.LastName;
    all[kStatus] = t.Status;
    for (int i = 0; i < kCustomFieldCount; ++i)
        all[kCustom0 + i] = t.CustomFieldValues[i];
    if (emailChanged)
        RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::EMail, [&] { texts_.SetAll(all); });
    else
        texts_.SetAll(all);
}

void QVBContact::SetUniqueID(int32_t id)
{
    if (uniqueID_ == id)
        return;
    RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::UniqueID, [&] { uniqueID_ = id; });
}

} // namespace qv
