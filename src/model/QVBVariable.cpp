/*
 * Keeps the variables' key-epoch counter and sends identifier changes through
 * RecordArray::ChangeKey; an equal identifier changes nothing. duplicateMe copies the value and
 * identifier but no list membership.
 */
#include "model/QVBVariable.h"

#include "model/RecordArray.h"

namespace qv
{

namespace
{
uint64_t g_variableKeyEpoch = 0;
}

uint64_t QVBVariable::KeyEpoch() { return g_variableKeyEpoch; }

void QVBVariable::advanceKeyEpoch() { ++g_variableKeyEpoch; }

QVBVariableRef QVBVariable::duplicateMe() const
{
    auto copy = Create(value_);
    copy->uniqueID_ = uniqueID_;
    return copy;
}

void QVBVariable::SetUniqueID(int32_t id)
{
    if (uniqueID_ == id)
        return;
    RecordArray<QVBVariable>::ChangeKey(*this, RecordArray<QVBVariable>::Key::UniqueID, [&] { uniqueID_ = id; });
}

} // namespace qv
