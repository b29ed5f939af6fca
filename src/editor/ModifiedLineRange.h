#pragma once

#include "editor/DataRange.h"

namespace qv
{

// A range of lines (offset = first line, length = number of lines) waiting
// to be highlighted again, with a walk that hands its lines out one by one.
// Changing the length, or ResetIndex, restarts the walk at the first line
// (several restarts before the next CurrentIndex count as one).
class ModifiedLineRange : public DataRange
{
public:
    ModifiedLineRange()
        : ModifiedLineRange(0, 0)
    {
    }
    ModifiedLineRange(LineIndex first, LineIndex count);

    // True while the walk has a line to hand out.
    bool NextIndex() const { return mCurrentIndex >= 0 || NeedsReset > 0; }
    // The next line of the walk (advancing it), or -1 when it is finished. A
    // range of length 0 still hands out its offset once.
    LineIndex CurrentIndex();
    void ResetIndex() { ++NeedsReset; }
    // Passes over the lines before `next`: the walk goes on from there (and
    // is finished past the range's end). Ignored while a restart is due.
    void SkipTo(LineIndex next)
    {
        if (NeedsReset == 0 && mCurrentIndex >= 0 && next > mCurrentIndex)
            mCurrentIndex = next < offset() + length() ? next : -1;
    }
    // How this range (A) lies against other (B): 7 same lines, 3 A is B's
    // tail, 6 A is a shorter head of B, 1 B starts inside A and ends at or
    // after A's end, 4 A starts inside B and ends at or after B's end, 2 A
    // inside B, 5 B inside A, 8 one line between A and B, 9 one line between
    // B and A, 0 apart (touching ranges are apart).
    int OverlapsRange(const ModifiedLineRange& other) const;

protected:
    void LengthChanged() override { ++NeedsReset; }

private:
    LineIndex mCurrentIndex = 0;
    int NeedsReset = 0;
};

} // namespace qv
