#pragma once

#include <QString>

namespace qv
{

// The contact values a filter criterion names without the list's custom
// fields, by the names the evaluation accepts (letter case ignored): "First
// Name", "Last Name", "Email Address" or "E-mail Address", "Full Name",
// "Status", "Date Subscribed" or "Subscribed Date". One rule for the
// evaluation and the filter editor.
enum class BuiltInFilterField { None, FirstName, LastName, EMail, FullName, Status, DateSubscribed };

// The built-in value name names, or None for any other name (a custom field
// or nothing).
BuiltInFilterField BuiltInFilterFieldNamed(const QString& name);

} // namespace qv
