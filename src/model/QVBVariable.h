#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace qv
{

class QVBVariable;
template <class> class RecordArray;
// Variables are reference objects, held by their list (see QVBContactRef).
using QVBVariableRef = std::shared_ptr<QVBVariable>;

// One mail-merge value and the identifier its list gave it (never stored).
class QVBVariable
{
public:
    QVBVariable() = default;
    explicit QVBVariable(QString value)
        : value_(std::move(value))
    {
    }
    static QVBVariableRef Create(QString value = QString()) { return std::make_shared<QVBVariable>(std::move(value)); }

    // A new variable with the same Value and UniqueID.
    QVBVariableRef duplicateMe() const;

    const QString& Value() const { return value_; }
    void SetValue(const QString& value) { value_ = value; }

    int32_t UniqueID() const { return uniqueID_; }
    void SetUniqueID(int32_t id);

    // Advanced when the identifier of a variable that several lists hold at
    // once changes (one list holding it is told directly).
    static uint64_t KeyEpoch();

private:
    template <class> friend class RecordArray;

    QString value_;
    static void advanceKeyEpoch();

    int32_t uniqueID_ = 0;
    RecordArray<QVBVariable>* holder_ = nullptr; // the one list holding it; null when none or several
    uint16_t listedCount_ = 0;
};

} // namespace qv
