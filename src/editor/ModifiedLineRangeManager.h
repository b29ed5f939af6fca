#pragma once

#include "editor/ModifiedLineRange.h"

#include <memory>
#include <vector>

namespace qv
{

// The queue of line ranges waiting for the highlighter. A range added
// absorbs the queued ranges that overlap it or lie one line apart from it
// (one pass over the queue); ranges come out newest first.
class ModifiedLineRangeManager
{
public:
    // Queues range (the object itself, grown by merging) and returns it;
    // nullptr (nothing queued) for a length of 0 or less.
    std::shared_ptr<ModifiedLineRange> AddRange(std::shared_ptr<ModifiedLineRange> range);
    // Removes and returns the newest range; nullptr when the queue is empty.
    std::shared_ptr<ModifiedLineRange> NextRange();
    bool containsLine(LineIndex line) const;
    // An edit moved the lines from old index `from` on by delta (lines
    // before it, down to from + delta, were rebuilt): every queued range
    // keeps covering its own lines.
    void LinesMoved(LineIndex from, LineIndex delta);
    static void MoveRange(ModifiedLineRange& range, LineIndex from, LineIndex delta);
    void Clear() { Ranges.clear(); }
    int RangeCount() const { return static_cast<int>(Ranges.size()); }
    // The queued ranges, oldest first.
    const std::vector<std::shared_ptr<ModifiedLineRange>>& ranges() const { return Ranges; }

private:
    std::vector<std::shared_ptr<ModifiedLineRange>> Ranges;
};

} // namespace qv
