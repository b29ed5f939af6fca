#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace qv::ImportDestinations
{

// Where the text of one source column goes. A contact import uses the
// fixed codes below and 0 to 11 (the twelve custom fields); a variable
// import counts every code but Nowhere as the value.
constexpr int32_t kNowhere = -1000;
constexpr int32_t kFirstName = -2;
constexpr int32_t kLastName = -1;
constexpr int32_t kEMailAddress = -3;
constexpr int32_t kSubscribedDate = -7;
constexpr int32_t kStatus = -4;
constexpr int32_t kValue = -1;
constexpr int32_t kFirstCustomField = 0;
constexpr int32_t kLastCustomField = 11;

// Source columns 0 to 128 can be mapped; later columns are never imported.
constexpr int kColumnCount = 129;

// The destination of every source column, indexed by column.
using Array = std::array<int32_t, kColumnCount>;

inline Array Nowhere()
{
    Array codes;
    codes.fill(kNowhere);
    return codes;
}

// True for the codes a contact import writes: the fixed fields and the
// custom fields 0 to 11. Other numbers (a web reply with more than twelve
// custom fields gives 12 and up) are ignored.
inline bool IsContactDestination(int32_t code)
{
    return code == kFirstName || code == kLastName || code == kEMailAddress || code == kSubscribedDate
        || code == kStatus || (code >= kFirstCustomField && code <= kLastCustomField);
}

// The caption of a fixed contact destination ("Nowhere", "First Name",
// "Last Name", "E-Mail Address", "Subscribed Date", "Status"); empty for a
// custom field or an unknown code.
inline QString FixedContactCaption(int32_t code)
{
    switch (code) {
    case kNowhere:
        return QStringLiteral("Nowhere");
    case kFirstName:
        return QStringLiteral("First Name");
    case kLastName:
        return QStringLiteral("Last Name");
    case kEMailAddress:
        return QStringLiteral("E-Mail Address");
    case kSubscribedDate:
        return QStringLiteral("Subscribed Date");
    case kStatus:
        return QStringLiteral("Status");
    default:
        return QString();
    }
}

} // namespace qv::ImportDestinations
