/*
 * Tests UndoRuns, which gives out event ids that group keystrokes into runs. The tests install
 * their own tick source so that time is set by hand. The Runs helper holds the id and typing flag
 * that Continue reads and updates in place between keys. Together they check how long a run may
 * last, that typing and deleting split runs, that a run closed by setting the id to 0 always gets
 * a new id, and that ids are never 0.
 */
#include "editor/UndoRuns.h"

#include <gtest/gtest.h>

using namespace qv;

namespace
{

struct Runs {
    UndoRuns runs;
    // Ticks the source returns; a run's first id is the tick of its first key, so here it is 1000.
    int32_t now = 1000;
    int32_t id = 0;
    bool typing = false;
    Runs()
    {
        // The source reads now through this, so raising now moves the clock.
        runs.SetTickSource([this] { return now; });
    }
    int32_t type()
    {
        // Continue may keep or replace id and it updates typing; true marks an insertion, false a
        // deletion.
        runs.Continue(id, typing, true);
        return id;
    }
    int32_t del()
    {
        runs.Continue(id, typing, false);
        return id;
    }
};

} // namespace

TEST(UndoRuns, TypingAndDeletingRunsOfAtMostThreeSeconds)
{
    Runs r;
    const int32_t first = r.type();
    EXPECT_EQ(first, 1000);
    r.now += 100;
    // Ticks 1000, 1100 and 1180 all fall within 180 of the first key and share an id; 1181 does
    // not, and its new id is that tick.
    EXPECT_EQ(r.type(), first) << "a run continues within 180 ticks";
    r.now += 80;
    EXPECT_EQ(r.type(), first) << "180 ticks after its first key the run still holds";
    r.now += 1;
    const int32_t second = r.type();
    EXPECT_NE(second, first) << "the age counts from the first key";
    EXPECT_EQ(second, r.now);

    // A switch from typing to deleting starts a new id and clears typing. Going back to typing
    // splits again.
    const int32_t deleting = r.del();
    EXPECT_NE(deleting, second) << "deleting after typing is a step of its own";
    EXPECT_FALSE(r.typing);
    EXPECT_EQ(r.del(), deleting);
    EXPECT_NE(r.type(), deleting);
}

TEST(UndoRuns, ClosedRunsAndFastKeysNeverShareAnId)
{
    Runs r;
    const int32_t a = r.type();
    // The clock stays at 1000, so the new id cannot just be the tick; ids of consecutive closed
    // runs still differ.
    r.id = 0; // an arrow key closes the run
    const int32_t b = r.type();
    EXPECT_NE(a, b) << "same tick, new run";
    r.id = 0;
    const int32_t c = r.type();
    EXPECT_NE(b, c);
    // NewEventID also gives an id unlike the last one handed out.
    EXPECT_NE(r.runs.NewEventID(), c);
}

TEST(UndoRuns, TheClockNeverGivesZero)
{
    UndoRuns runs;
    // A source that returns 0 still yields ticks of at least 1 and a nonzero id, as 0 is what the
    // tests above use for a closed run.
    runs.SetTickSource([] { return 0; });
    EXPECT_GE(runs.Ticks(), 1);
    int32_t id = 0;
    bool typing = false;
    runs.Continue(id, typing, true);
    EXPECT_NE(id, 0);
    UndoRuns real;
    EXPECT_GE(real.Ticks(), 1);
}
