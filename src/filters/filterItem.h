#pragma once

#include <QString>
#include <cstdint>

namespace qv
{

// One criterion of a recipient filter: which value of a contact it tests
// (FieldName), the operand (FieldValue: a text, or a number of days for the
// date tests) and the test (compareType, one of filterCompare's codes).
struct filterItem {
    QString FieldName;
    QString FieldValue;
    int32_t compareType = 0;

    friend bool operator==(const filterItem&, const filterItem&) = default;
};

} // namespace qv
