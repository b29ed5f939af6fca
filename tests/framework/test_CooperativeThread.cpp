/*
 * Exercises CooperativeThread, which runs a step function again and again on the calling (UI)
 * thread in time slices driven by the event loop. The body comes either from SetBody or from an
 * overridden Step, and each call returns Continue or Done. Run, Kill, Suspend, Resume, Sleep and
 * RunSliceNow move the thread between its states. Finished, Failed and SliceEnded report what
 * happened. Priority and slice budget are one setting, and a gap can be forced between slices. The
 * tests pump events with RunUntil and make steps take real time by busy-waiting.
 */
#include "framework/CooperativeThread.h"
#include "framework/Exceptions.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qv;
using namespace std::chrono_literals;
using qv::test::RunUntil;
using State = CooperativeThread::State;
using StepResult = CooperativeThread::StepResult;

namespace
{

// Spins instead of sleeping so that a step really takes the given time without giving the event
// loop a turn. Comparing in nanoseconds lets microsecond durations such as 50us work.
void BusyFor(std::chrono::microseconds time)
{
    QElapsedTimer t;
    t.start();
    while (t.nsecsElapsed() < std::chrono::nanoseconds(time).count()) { }
}

// The int overload is in milliseconds.
void BusyFor(int ms) { BusyFor(std::chrono::milliseconds(ms)); }

// A subclassed thread: counts to a limit.
class Counter : public CooperativeThread
{
public:
    // Counts calls to Step and is kept across runs.
    int count = 0;
    // A limit of zero or less means the counter never finishes by itself.
    int limit = 0;

protected:
    // With limit 5 and count 4, the next call makes count 5 and returns Done.
    StepResult Step() override
    {
        ++count;
        return limit > 0 && count >= limit ? StepResult::Done : StepResult::Continue;
    }
};

} // namespace

// Two equal-priority threads share the UI thread. Each of them must make progress before the other
// ends, and other events must get turns between slices.
TEST(CooperativeThread, TwoThreadsInterleaveOnTheUIThread)
{
    QString log;
    int eventsBetween = 0;
    const Qt::HANDLE ui = QThread::currentThreadId();
    bool allOnUi = true;
    CooperativeThread a;
    CooperativeThread b;
    int na = 0;
    int nb = 0;
    // Builds a body that records its mark, checks that it runs on the UI thread and ends after its
    // 20th step. The counter is captured by reference, so na and nb show progress.
    auto body = [&](QChar mark, int& n) {
        return [&, mark]() {
            allOnUi = allOnUi && QThread::currentThreadId() == ui;
            log += mark;
            BusyFor(2); // longer than the one-millisecond budget: one step a slice
            return ++n < 20 ? StepResult::Continue : StepResult::Done;
        };
    };
    a.SetBody(body(u'a', na));
    b.SetBody(body(u'b', nb));
    // A priority of 1 gives a one-millisecond slice budget; the budget equals the priority in
    // milliseconds (see the SetPriority(7) check below).
    a.SetPriority(1);
    b.SetPriority(1);
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&]() { ++eventsBetween; });
    // A zero-interval timer fires each time the event loop gets control, so its count shows that
    // slices yield back to the loop.
    other.start(0);

    int finished = 0;
    QObject::connect(&a, &CooperativeThread::Finished, [&]() { ++finished; });
    QObject::connect(&b, &CooperativeThread::Finished, [&]() { ++finished; });
    a.Run();
    b.Run();
    // Run only schedules the work. The thread reports Running straight away, and the steps happen
    // inside RunUntil.
    EXPECT_EQ(a.GetState(), State::Running);
    ASSERT_TRUE(RunUntil([&]() { return finished == 2; }));
    EXPECT_EQ(na, 20);
    EXPECT_EQ(nb, 20);
    EXPECT_TRUE(allOnUi);
    // Neither ran to its end before the other started, and other events ran
    // between the slices.
    EXPECT_LT(log.indexOf(u'b'), log.lastIndexOf(u'a'));
    EXPECT_LT(log.indexOf(u'a'), log.lastIndexOf(u'b'));
    EXPECT_GE(eventsBetween, 10);
    EXPECT_EQ(a.GetState(), State::NotRunning);
    EXPECT_FALSE(a.WasKilled());
}

// Counter has no limit here, so only Kill can stop it.
TEST(CooperativeThread, KillStopsAtTheNextYield)
{
    Counter c;
    c.Run();
    ASSERT_TRUE(RunUntil([&]() { return c.count > 100; }));
    bool finished = false;
    QObject::connect(&c, &CooperativeThread::Finished, [&]() { finished = true; });
    // Kill acts at once: Finished has been emitted and the state is NotRunning before Kill
    // returns.
    c.Kill();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(c.WasKilled());
    EXPECT_EQ(c.GetState(), State::NotRunning);
    const int stoppedAt = c.count;
    // The predicate is always false, so this just pumps events for 30 ms to show that no further
    // step runs.
    RunUntil([]() { return false; }, 30);
    EXPECT_EQ(c.count, stoppedAt);

    // Killed from inside its own step: that step finishes, no other runs.
    int steps = 0;
    CooperativeThread self;
    // Kill is called from inside the body during the third step. That step still returns, but no
    // fourth one starts.
    self.SetBody([&]() {
        if (++steps == 3)
            self.Kill();
        return StepResult::Continue;
    });
    self.Run();
    ASSERT_TRUE(RunUntil([&]() { return !self.IsRunning(); }));
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(self.WasKilled());

    // It can run again afterwards.
    c.limit = c.count + 5;
    c.Run();
    ASSERT_TRUE(RunUntil([&]() { return !c.IsRunning(); }));
    EXPECT_EQ(c.count, c.limit);
    EXPECT_FALSE(c.WasKilled());
}

TEST(CooperativeThread, SleepSuspendResume)
{
    int steps = 0;
    QElapsedTimer clock;
    qint64 wokeAfter = -1;
    CooperativeThread t;
    // Step 2 sleeps for 60 ms, and step 3 records how long the sleep actually lasted.
    t.SetBody([&]() {
        ++steps;
        if (steps == 2) {
            clock.start();
            t.Sleep(60);
        } else if (steps == 3) {
            wokeAfter = clock.elapsed();
        }
        // The huge limit keeps the thread running for as long as the test needs.
        return steps < 1000000 ? StepResult::Continue : StepResult::Done;
    });
    t.Run();
    ASSERT_TRUE(RunUntil([&]() { return t.GetState() == State::Sleeping; }));
    EXPECT_EQ(steps, 2);
    ASSERT_TRUE(RunUntil([&]() { return steps > 2; }));
    // A 5 ms allowance below the 60 ms sleep absorbs timer coarseness.
    EXPECT_GE(wokeAfter, 55);
    EXPECT_EQ(t.GetState(), State::Running);

    // Suspend freezes the thread immediately, and 30 ms of pumped events leave the step count
    // unchanged.
    t.Suspend();
    EXPECT_EQ(t.GetState(), State::Suspended);
    const int frozen = steps;
    RunUntil([]() { return false; }, 30);
    EXPECT_EQ(steps, frozen);
    t.Resume();
    EXPECT_EQ(t.GetState(), State::Running);
    ASSERT_TRUE(RunUntil([&]() { return steps > frozen; }));
    // Calling Run while the thread runs neither restarts it nor resets its steps.
    t.Run(); // ignored while running
    EXPECT_GT(steps, frozen);
    t.Kill();
    EXPECT_EQ(t.GetState(), State::NotRunning);
}

// Each kind of exception thrown from a step yields its own message. A standard exception gives
// what(), a program exception gives its class name and message, and anything else gives "unknown
// exception". The thread then ends.
TEST(CooperativeThread, AnExceptionIsReportedNotLost)
{
    struct {
        std::function<void()> raise;
        QString message;
    } cases[] = {
        { []() { throw std::runtime_error("disk on fire"); }, QStringLiteral("disk on fire") },
        { []() { throw NilObjectException(QStringLiteral("no list")); },
            QStringLiteral("NilObjectException: no list") },
        { []() { throw 42; }, QStringLiteral("unknown exception") },
    };
    for (const auto& c : cases) {
        int steps = 0;
        CooperativeThread t;
        t.SetBody([&]() {
            if (++steps == 2)
                c.raise();
            return StepResult::Continue;
        });
        QString failed;
        bool finished = false;
        QObject::connect(&t, &CooperativeThread::Failed, [&](const QString& m) { failed = m; });
        QObject::connect(&t, &CooperativeThread::Finished, [&]() { finished = true; });
        t.Run();
        ASSERT_TRUE(RunUntil([&]() { return finished; }));
        EXPECT_EQ(failed, c.message);
        EXPECT_EQ(t.LastError(), c.message);
        // LastException keeps the caught exception as an exception_ptr, so callers can rethrow it.
        EXPECT_TRUE(t.LastException() != nullptr);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(t.GetState(), State::NotRunning);
    }

    // Without a receiver the exception is still kept and rethrowable.
    CooperativeThread lone;
    // The body throws on its first step, and no Failed receiver is connected.
    lone.SetBody([]() -> StepResult { throw std::logic_error("kept"); });
    lone.Run();
    ASSERT_TRUE(RunUntil([&]() { return !lone.IsRunning(); }));
    EXPECT_THROW(std::rethrow_exception(lone.LastException()), std::logic_error);
}

TEST(CooperativeThread, EachSliceEndsOnceAndTheNextWaitsForTheGap)
{
    // Every step overruns the 2 ms budget: one step a slice.
    CooperativeThread t;
    // Priority 2 gives a 2 ms budget. The gap of 30 ms is the least time from the end of one slice
    // to the start of the next.
    t.SetPriority(2);
    t.SetSliceGap(30);
    EXPECT_EQ(t.SliceGap(), 30);
    int steps = 0;
    int sliceEnds = 0;
    bool finished = false;
    QElapsedTimer sinceSliceEnd;
    qint64 shortestGap = -1;
    t.SetBody([&]() {
        // The timer is invalid until the first SliceEnded, so the first step measures no gap.
        if (sinceSliceEnd.isValid()) {
            const qint64 gap = sinceSliceEnd.elapsed();
            shortestGap = shortestGap < 0 ? gap : std::min(shortestGap, gap);
        }
        // Three milliseconds overrun the 2 ms budget, so there are four steps in four slices and
        // three slice ends.
        BusyFor(3);
        return ++steps < 4 ? StepResult::Continue : StepResult::Done;
    });
    QObject::connect(&t, &CooperativeThread::SliceEnded, [&]() {
        ++sliceEnds;
        EXPECT_TRUE(t.IsRunning());
        sinceSliceEnd.start();
    });
    QObject::connect(&t, &CooperativeThread::Finished, [&]() { finished = true; });
    t.Run();
    ASSERT_TRUE(RunUntil([&]() { return finished; }));
    EXPECT_EQ(steps, 4);
    // The last slice ends the thread: Finished, not SliceEnded.
    EXPECT_EQ(sliceEnds, 3);
    // The check uses 25 rather than 30 to leave slack for timer coarseness.
    EXPECT_GE(shortestGap, 25);

    // A sleep ends the slice too; a thread whose work fits one slice has none.
    CooperativeThread quick;
    int quickEnds = 0;
    int quickSteps = 0;
    QObject::connect(&quick, &CooperativeThread::SliceEnded, [&]() { ++quickEnds; });
    // Sleep(0) in the first step ends that slice. Steps 2 and 3 fit into the next slice, which
    // ends the thread with Finished, so exactly one SliceEnded is expected.
    quick.SetBody([&]() {
        if (++quickSteps == 1)
            quick.Sleep(0);
        return quickSteps < 3 ? StepResult::Continue : StepResult::Done;
    });
    quick.Run();
    ASSERT_TRUE(RunUntil([&]() { return !quick.IsRunning(); }));
    EXPECT_EQ(quickEnds, 1);
}

TEST(CooperativeThread, TheBudgetIsReadWhenASliceStarts)
{
    // Every step takes at least 50 microseconds. The first slice runs on
    // 20 ms although its first step sets 100 microseconds; every later slice
    // has room for two steps at most.
    CooperativeThread t;
    t.SetSliceBudget(20ms);
    std::vector<int> stepsPerSlice { 0 };
    t.SetBody([&]() {
        // This condition is true only during the very first step of the first slice.
        if (stepsPerSlice.size() == 1 && stepsPerSlice.back() == 0)
            t.SetSliceBudget(100us);
        BusyFor(50us);
        ++stepsPerSlice.back();
        return stepsPerSlice.size() < 6 ? StepResult::Continue : StepResult::Done;
    });
    QObject::connect(&t, &CooperativeThread::SliceEnded, [&]() { stepsPerSlice.push_back(0); });
    t.Run();
    ASSERT_TRUE(RunUntil([&]() { return !t.IsRunning(); }));
    // At 50us or more per step, at least three steps fit into the first 20 ms slice. Every later
    // slice, on 100us, has room for at most two.
    EXPECT_GE(stepsPerSlice.front(), 3);
    for (size_t i = 1; i < stepsPerSlice.size(); ++i)
        EXPECT_LE(stepsPerSlice[i], 2) << "slice " << i;

    // The budget in milliseconds and in microseconds is one number, kept
    // between a microsecond and 100 ms.
    struct {
        std::chrono::microseconds set;
        std::chrono::microseconds kept;
        int priority;
    } budgets[] = { { 2500us, 2500us, 2 }, { 0us, 1us, 0 }, { 1s, 100ms, 100 } };
    for (const auto& b : budgets) {
        t.SetSliceBudget(b.set);
        EXPECT_EQ(t.SliceBudget(), b.kept);
        EXPECT_EQ(t.Priority(), b.priority);
    }
    // The mapping also runs the other way: priority 7 gives a 7 ms budget.
    t.SetPriority(7);
    EXPECT_EQ(t.SliceBudget(), 7ms);
}

TEST(CooperativeThread, RunSliceNowRunsTheNextSliceAtOnce)
{
    // A second between slices: only RunSliceNow() brings the next one sooner.
    CooperativeThread t;
    // A one-second gap means that within this test, only RunSliceNow can bring on a second slice.
    t.SetSliceGap(1000);
    int slices = 0;
    bool nestedCall = true;
    t.SetBody([&]() {
        if (nestedCall) {
            nestedCall = false;
            t.RunSliceNow(); // from inside a step: ignored
        }
        return StepResult::Continue;
    });
    QObject::connect(&t, &CooperativeThread::SliceEnded, [&]() { ++slices; });
    t.Run();
    ASSERT_TRUE(RunUntil([&]() { return slices == 1; }));
    // Called from outside a step, RunSliceNow runs a whole slice before it returns, so the count
    // is already 2.
    t.RunSliceNow();
    EXPECT_EQ(slices, 2);
    EXPECT_EQ(t.GetState(), State::Running);

    // A sleeping thread wakes for it; a suspended or ended one does not.
    t.Sleep(10000);
    t.RunSliceNow();
    EXPECT_EQ(slices, 3);
    t.Suspend();
    t.RunSliceNow();
    EXPECT_EQ(slices, 3);
    EXPECT_EQ(t.GetState(), State::Suspended);
    t.Kill();
    t.RunSliceNow();
    EXPECT_EQ(slices, 3);
    EXPECT_EQ(t.GetState(), State::NotRunning);
}
