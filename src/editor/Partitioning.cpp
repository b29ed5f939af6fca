/*
 * Keeps the line starts with one pending shift: entries after stepPartition_ are stored short by
 * stepLength_, and StartOf adds it back. ShiftAfter moves that boundary to the edited line before
 * adding its delta. Insert and Remove first make the starts they touch true with realUpTo, so
 * inserted and erased values never mix with ones that still owe the shift.
 */
#include "editor/Partitioning.h"

#include <stdexcept>

namespace qv
{

void Partitioning::moveStep(LineIndex line)
{
    const LineIndex last = Count() - 1;
    if (stepLength_ == 0) {
        stepPartition_ = line;
        return;
    }
    // Moving forward, the starts between the old and the new boundary take the step into their
    // stored value; e.g. step 3 with the boundary going from 2 to 5 adds 3 to entries 3, 4 and 5.
    if (line > stepPartition_) {
        for (LineIndex i = stepPartition_ + 1; i <= std::min(line, last); ++i)
            starts_[static_cast<size_t>(i)] += stepLength_;
        stepPartition_ = line;
    } else if (line < stepPartition_) {
        // Take back the step, or settle it up to the end, whichever is shorter.
        if (stepPartition_ - line <= last - stepPartition_) {
            for (LineIndex i = line + 1; i <= std::min(stepPartition_, last); ++i)
                starts_[static_cast<size_t>(i)] -= stepLength_;
        } else {
            for (LineIndex i = stepPartition_ + 1; i <= last; ++i)
                starts_[static_cast<size_t>(i)] += stepLength_;
            stepLength_ = 0;
        }
        stepPartition_ = line;
    }
    if (stepPartition_ >= last) {
        // Nothing owes the step any more.
        stepLength_ = 0;
    }
}

void Partitioning::realUpTo(LineIndex line)
{
    if (stepPartition_ < line)
        moveStep(line);
}

void Partitioning::ShiftAfter(LineIndex line, CharPos delta)
{
    // The last line has no later start to shift, so a step there would be owed by nothing.
    if (delta == 0 || line >= Count() - 1)
        return;
    moveStep(line);
    stepLength_ += delta;
}

void Partitioning::Insert(LineIndex at, const std::vector<CharPos>& starts)
{
    if (starts.empty())
        return;
    realUpTo(at - 1);
    starts_.insert(starts_.begin() + at, starts.begin(), starts.end());
    if (stepPartition_ >= at - 1)
        stepPartition_ += static_cast<LineIndex>(starts.size());
}

void Partitioning::Remove(LineIndex at, LineIndex count)
{
    if (count <= 0)
        return;
    realUpTo(at + count - 1);
    starts_.erase(starts_.begin() + at, starts_.begin() + at + count);
    stepPartition_ -= count;
    if (stepPartition_ >= Count() - 1)
        stepLength_ = 0;
}

void Partitioning::Clear()
{
    starts_.clear();
    stepPartition_ = -1;
    stepLength_ = 0;
}

LineIndex Partitioning::PartitionFromPosition(CharPos pos) const
{
    if (starts_.empty() || pos < StartOf(0))
        return -1;
    LineIndex lo = 0;
    LineIndex hi = Count() - 1;
    while (lo < hi) {
        const LineIndex mid = lo + (hi - lo + 1) / 2;
        if (StartOf(mid) <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void Partitioning::checkInvariants() const
{
    for (LineIndex i = 1; i < Count(); ++i) {
        if (StartOf(i) < StartOf(i - 1))
            throw std::logic_error("partitioning: starts fall");
    }
}

} // namespace qv
