#pragma once

#include <QString>

namespace qv
{

// One row of the publisher's custom fields table: how one of the list's
// custom fields appears on the subscription form.
struct CustomFieldRow {
    // Column 0: the field is shown on the form.
    bool show = false;
    // Column 1: the field's name (the list's field name).
    QString name;
    // Column 2: "Text" for a new row, else one of "text", "textarea",
    // "checkbox" and "popupmenu" (or what the service sent).
    QString type = QStringLiteral("Text");
    // Column 3: the default value, a text or a check mark; which one counts
    // is told by valueIsCheckBox (the cell's kind).
    QString value;
    bool valueChecked = false;
    bool valueIsCheckBox = false;
    // Column 4: the subscriber must fill the field in.
    bool required = false;

    bool operator==(const CustomFieldRow&) const = default;
};

} // namespace qv
