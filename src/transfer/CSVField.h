#pragma once

#include <QString>

namespace qv
{

// One field's text carried out of the CSV reader (CSVRecordSet::IdxField).
class CSVField
{
public:
    explicit CSVField(const QString& value)
        : myValue(value)
    {
    }
    QString StringValue() const { return myValue; }
    void SetStringValue(const QString& value) { myValue = value; }

protected:
    QString myValue;
};

} // namespace qv
