/*
 * Maps a criterion's field name to a built-in contact value by comparing it, letter case ignored,
 * with each accepted name in turn; e-mail and subscription date each accept two spellings.
 */
#include "filters/FilterFieldNames.h"

#include "framework/TextCompare.h"

namespace qv
{

BuiltInFilterField BuiltInFilterFieldNamed(const QString& name)
{
    if (TextEquals(name, u"First Name"))
        return BuiltInFilterField::FirstName;
    if (TextEquals(name, u"Last Name"))
        return BuiltInFilterField::LastName;
    if (TextEquals(name, u"Email Address") || TextEquals(name, u"E-mail Address"))
        return BuiltInFilterField::EMail;
    if (TextEquals(name, u"Full Name"))
        return BuiltInFilterField::FullName;
    if (TextEquals(name, u"Status"))
        return BuiltInFilterField::Status;
    if (TextEquals(name, u"Date Subscribed") || TextEquals(name, u"Subscribed Date"))
        return BuiltInFilterField::DateSubscribed;
    // Any other name, the empty one included, is left to the custom fields.
    return BuiltInFilterField::None;
}

} // namespace qv
