/*
 * Stores a range's offset and length; setLength calls LengthChanged only on a real change, and
 * inRange tests the half-open extent.
 */
#include "editor/DataRange.h"

namespace qv
{

DataRange::DataRange(int32_t offset, int32_t length)
    : moffset(offset)
    , mLength(length)
{
}

void DataRange::setLength(int32_t value)
{
    if (value == mLength)
        return;
    mLength = value;
    LengthChanged();
}

bool DataRange::inRange(int32_t position) const { return moffset <= position && position < moffset + mLength; }

} // namespace qv
