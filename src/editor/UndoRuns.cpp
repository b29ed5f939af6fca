/*
 * Issues tick-based event ids and decides for each keystroke whether it continues the open undo
 * run or starts a new one through NewEventID.
 */
#include "editor/UndoRuns.h"

#include <QElapsedTimer>
#include <algorithm>

namespace qv
{

namespace
{

int32_t processTicks()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Sixtieths of a second, from 1 so that no run ever gets the id 0.
    return static_cast<int32_t>(clock.elapsed() * 60 / 1000) + 1;
}

} // namespace

UndoRuns::UndoRuns()
    : ticks_(processTicks)
{
}

int32_t UndoRuns::Ticks() const { return std::max<int32_t>(ticks_(), 1); }

int32_t UndoRuns::NewEventID()
{
    // Ids strictly rise: if 50 was issued and the clock still reads 50, the next id is 51.
    lastIssued_ = std::max(Ticks(), lastIssued_ + 1);
    return lastIssued_;
}

void UndoRuns::Continue(int32_t& currentEventID, bool& typingRun, bool typingKey)
{
    const int32_t now = Ticks();
    const bool sameKind = typingRun == typingKey;
    // A run with id 100 still takes keys at tick 280 and is replaced from tick 281 on.
    if (!sameKind || currentEventID == 0 || currentEventID + kRunTicks < now)
        currentEventID = NewEventID();
    typingRun = typingKey;
}

} // namespace qv
