#include "model/QVBContact.h"

#include "model/RecordArray.h"

namespace qv
{

namespace
{
uint64_t g_keyEpoch = 0;

// The statuses the program itself sets or offers. They are literals: a
// contact holding one shares the constant text (no allocation, no
// reference count to update), and writing another status into the contact
// replaces its own reference only.
const QString& SharedStatus(QStringView value)
{
    static const QString kNone;
    static const QString kStatuses[] = { QStringLiteral("OK"), QStringLiteral("Sent Successfully"),
        QStringLiteral("Bounced"), QStringLiteral("Unsubscribe"), QStringLiteral("Imported"),
        QStringLiteral("Duplicate E-Mail"), QStringLiteral("Duplicate Name"), QStringLiteral("Malformed Address"),
        QStringLiteral("Flagged"), QStringLiteral("Cancelled"), QStringLiteral("Mailing Cancelled"),
        QStringLiteral("Connection Error"), QStringLiteral("Invalid Exchange"), QStringLiteral("Protocol Error"),
        QStringLiteral("Send Error"), QStringLiteral("Send/Relay Denied"), QStringLiteral("Service Unavailable"),
        QStringLiteral("SMTP Auth Failed"), QStringLiteral("Timeout") };
    // Letter case counts: a status keeps exactly the text it was given.
    for (const QString& s : kStatuses)
        if (s.size() == value.size() && QStringView(s) == value)
            return s;
    return kNone;
}
} // namespace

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
    copy->status_ = status_;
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

void QVBContact::SetStatus(QStringView value)
{
    if (QStringView(status_) == value)
        return;
    if (value.isEmpty()) {
        status_.clear();
        return;
    }
    const QString& shared = SharedStatus(value);
    status_ = shared.isEmpty() ? value.toString() : shared;
}

size_t QVBContact::MemoryBytes() const
{
    // A shared status literal has no heap block of its own (capacity 0).
    return sizeof(*this) + texts_.HeapBytes() + static_cast<size_t>(status_.capacity()) * sizeof(QChar);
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
    for (int i = 0; i < kCustomFieldCount; ++i)
        all[kCustom0 + i] = t.CustomFieldValues[i];
    if (emailChanged)
        RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::EMail, [&] { texts_.SetAll(all); });
    else
        texts_.SetAll(all);
    SetStatus(t.Status);
}

void QVBContact::SetUniqueID(int32_t id)
{
    if (uniqueID_ == id)
        return;
    RecordArray<QVBContact>::ChangeKey(*this, RecordArray<QVBContact>::Key::UniqueID, [&] { uniqueID_ = id; });
}

} // namespace qv
