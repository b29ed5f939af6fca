#pragma once

#include <cstdint>
#include <functional>

namespace qv
{

// Groups keystrokes into undo steps. A run of typing or of deleting shares
// one event id (the tick count, sixtieths of a second, at its first key);
// a key of the other kind, a run older than kRunTicks, or a closed run
// (id 0) starts a new one. The age counts from the run's first key, so long
// uninterrupted typing is cut into steps of about three seconds.
//
// Ids are unique: a run opened within the tick of the previous one gets the
// next free number, so two runs never merge into one undo step however fast
// the keys come. The clock can be replaced (tests).
class UndoRuns
{
public:
    using TickSource = std::function<int32_t()>;
    static constexpr int32_t kRunTicks = 180;

    UndoRuns();

    // Opens a new run or continues the open one for a typing key (typing
    // true) or a delete key (false); currentEventID and typingRun are the
    // editor's run state, updated here.
    void Continue(int32_t& currentEventID, bool& typingRun, bool typingKey);
    // A fresh event id for an edit of its own (a drop, a command): the
    // current tick count, unique as above.
    int32_t NewEventID();

    // The clock: ticks since an arbitrary start, never 0 or below.
    int32_t Ticks() const;
    void SetTickSource(TickSource source) { ticks_ = std::move(source); }

private:
    TickSource ticks_;
    int32_t lastIssued_ = 0;
};

} // namespace qv
