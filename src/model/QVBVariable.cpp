#include "model/QVBVariable.h"

namespace qv
{

namespace
{
uint64_t g_variableKeyEpoch = 0;
}

uint64_t QVBVariable::KeyEpoch() { return g_variableKeyEpoch; }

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
    uniqueID_ = id;
    if (listedCount_ > 0)
        ++g_variableKeyEpoch;
}

} // namespace qv
