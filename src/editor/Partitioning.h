#pragma once

#include "editor/EditorTypes.h"

#include <cstddef>
#include <vector>

namespace qv
{

// The start offsets of the lines of a text, kept so that an edit does not
// rewrite every later start. Starts after `stepPartition` owe a pending shift
// of `stepLength`; shifting the lines after an edit moves that step to the
// edited line, touching only the starts between the previous edit and this
// one (a run of edits at one place costs nothing per line).
class Partitioning
{
public:
    LineIndex Count() const { return static_cast<LineIndex>(starts_.size()); }
    CharPos StartOf(LineIndex i) const
    {
        return starts_[static_cast<std::size_t>(i)] + (i > stepPartition_ ? stepLength_ : 0);
    }

    // Every start after line moves by delta.
    void ShiftAfter(LineIndex line, CharPos delta);
    // Inserts starts (their true values) before index at (0 <= at <= Count).
    void Insert(LineIndex at, const std::vector<CharPos>& starts);
    // Removes count starts from index at.
    void Remove(LineIndex at, LineIndex count);
    void Clear();
    // The last line whose start is at most pos; -1 when empty or pos is
    // before the first start.
    LineIndex PartitionFromPosition(CharPos pos) const;
    // Throws std::logic_error unless the starts rise (not strictly).
    void checkInvariants() const;

private:
    // Makes the starts up to and including line true, so stepPartition_ >= line.
    void realUpTo(LineIndex line);
    void moveStep(LineIndex line);

    std::vector<CharPos> starts_;
    LineIndex stepPartition_ = -1;
    CharPos stepLength_ = 0;
};

} // namespace qv
