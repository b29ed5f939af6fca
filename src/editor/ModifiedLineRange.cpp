/*
 * Implements a line range that hands out its line indices one per call, starting again at its
 * first line when NeedsReset is set, and a classifier of how two ranges lie against each other.
 */
#include "editor/ModifiedLineRange.h"

namespace qv
{

ModifiedLineRange::ModifiedLineRange(LineIndex first, LineIndex count)
    : DataRange(first, count)
    , mCurrentIndex(first)
{
}

// Returns the current index, then advances. After the range's last line it returns -1 on every
// call until a reset. Example: first 3 and count 2 give 3, then 4, then -1.
LineIndex ModifiedLineRange::CurrentIndex()
{
    if (NeedsReset > 0) {
        mCurrentIndex = offset();
        NeedsReset = 0;
    }
    const LineIndex a = mCurrentIndex;
    if (a < 0)
        return a;
    mCurrentIndex = a + 1;
    if (mCurrentIndex >= offset() + length())
        mCurrentIndex = -1;
    return a;
}

// Tests the cases in a fixed order and returns the number of the first one that holds. Equal
// ranges give 7 before any containment test applies, and 0 means none of the tests held.
int ModifiedLineRange::OverlapsRange(const ModifiedLineRange& b) const
{
    const ModifiedLineRange& a = *this;
    if (a.offset() == b.offset() && a.length() == b.length())
        return 7;
    if (b.inRange(a.offset()) && a.EndOffset() == b.EndOffset())
        return 3;
    if (a.offset() == b.offset() && b.inRange(a.EndOffset()))
        return 6;
    if (a.inRange(b.offset()) && !a.inRange(b.EndOffset()))
        return 1;
    if (b.inRange(a.offset()) && !b.inRange(a.EndOffset()))
        return 4;
    if (b.inRange(a.offset()) && b.inRange(a.EndOffset()))
        return 2;
    if (a.inRange(b.offset()) && a.inRange(b.EndOffset()))
        return 5;
    if (a.offset() + a.length() + 1 == b.offset())
        return 8;
    if (b.offset() + b.length() + 1 == a.offset())
        return 9;
    return 0;
}

} // namespace qv
