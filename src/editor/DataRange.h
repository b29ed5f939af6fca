#pragma once

#include "editor/EditorTypes.h"

namespace qv
{

// A start offset and a length with a half-open extent (offset <= x < offset +
// length): characters for segments, selections and lines, line numbers for
// modified line ranges. A subclass learns of a change of length through
// LengthChanged(), run inside setLength after the new value is stored and
// only when the value changed. Nothing here fails: a range may be empty or
// negative in length, and inRange is then false.
class DataRange
{
public:
    DataRange() = default;
    DataRange(int32_t offset, int32_t length);
    virtual ~DataRange() = default;

    int32_t offset() const { return moffset; }
    void setOffset(int32_t value) { moffset = value; }
    int32_t length() const { return mLength; }
    void setLength(int32_t value);
    int32_t EndOffset() const { return moffset + mLength; }

    virtual bool inRange(int32_t position) const;

protected:
    virtual void LengthChanged() { }

private:
    int32_t moffset = 0;
    int32_t mLength = 0;
};

} // namespace qv
