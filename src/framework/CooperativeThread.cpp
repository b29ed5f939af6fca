/*
 * Runs a step function on the event-loop thread, driven by one single-shot timer. Run() arms the
 * timer, and each timeout runs slice(), which calls Step() until the budget is spent and then
 * re-arms the timer with the gap. Kill, Suspend and Sleep act at once between slices, but while
 * inStep_ is true they only set pending flags. slice() checks those flags after each step.
 * finish() is the one exit: it stops the timer, clears the flags and emits Finished.
 */
#include "framework/CooperativeThread.h"

#include "framework/BackgroundWork.h"

#include <QMetaMethod>
#include <QtGlobal>

namespace qv
{

CooperativeThread::CooperativeThread(QObject* parent)
    : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CooperativeThread::slice);
}

CooperativeThread::~CooperativeThread() { timer_.stop(); }

void CooperativeThread::SetSliceBudget(std::chrono::microseconds budget)
{
    // Clamped so that a slice is never empty and never holds the event loop longer than 100 ms;
    // for example, 250 ms becomes 100 ms and 0 becomes 1 microsecond.
    budget_ = qBound<std::chrono::microseconds>(
        std::chrono::microseconds(1), budget, std::chrono::milliseconds(100));
}

int CooperativeThread::Priority() const
{
    // Truncates: a budget of 1500 microseconds reads back as 1, and one under a millisecond reads
    // back as 0.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(budget_).count());
}

void CooperativeThread::SetPriority(int priority) { budget_ = std::chrono::milliseconds(qBound(1, priority, 100)); }

void CooperativeThread::SetSliceGap(int ms)
{
    sliceGap_ = qBound(0, ms, 1000);
    // A short gap kept to the millisecond; the coarse default would stretch
    // it to a few.
    timer_.setTimerType(sliceGap_ > 0 ? Qt::PreciseTimer : Qt::CoarseTimer);
}

void CooperativeThread::Run()
{
    if (IsRunning())
        return;
    // Cleared so that a kill, request or exception from the previous run does not carry into this
    // one.
    killed_ = false;
    killPending_ = false;
    suspendPending_ = false;
    sleepPending_ = -1;
    lastException_ = nullptr;
    lastError_.clear();
    state_ = State::Running;
    emit Started();
    // With a delay of 0, the first slice runs on a later event-loop pass, not inside Run().
    schedule(0);
}

void CooperativeThread::Kill()
{
    if (!IsRunning())
        return;
    // A running step is never cut off; slice() sees killPending_ once Step() returns and finishes
    // there.
    if (inStep_) {
        killPending_ = true;
        return;
    }
    killed_ = true;
    finish();
}

void CooperativeThread::Suspend()
{
    if (!IsRunning())
        return;
    if (inStep_) {
        suspendPending_ = true;
        return;
    }
    timer_.stop();
    state_ = State::Suspended;
}

void CooperativeThread::Resume()
{
    // From inside Step() the state is still Running, so only a pending suspend or sleep is
    // cancelled.
    if (inStep_) {
        suspendPending_ = false;
        sleepPending_ = -1;
        return;
    }
    // Restarting the timer with 0 replaces a sleeper's longer delay.
    if (state_ == State::Suspended || state_ == State::Sleeping) {
        state_ = State::Running;
        schedule(0);
    }
}

void CooperativeThread::Sleep(int ms)
{
    if (!IsRunning() || state_ == State::Suspended)
        return;
    if (inStep_) {
        // A negative delay counts as 0, because -1 means that no sleep is pending.
        sleepPending_ = qMax(0, ms);
        return;
    }
    state_ = State::Sleeping;
    schedule(qMax(0, ms));
}

void CooperativeThread::RunSliceNow()
{
    // A sleeper counts: its timer is stopped, and slice() turns Sleeping back into Running.
    if (inStep_ || (state_ != State::Running && state_ != State::Sleeping))
        return;
    timer_.stop();
    slice();
}

CooperativeThread::StepResult CooperativeThread::Step() { return body_ ? body_() : StepResult::Done; }

void CooperativeThread::schedule(int delayMs) { timer_.start(delayMs); }

void CooperativeThread::finish()
{
    timer_.stop();
    state_ = State::NotRunning;
    killPending_ = false;
    suspendPending_ = false;
    sleepPending_ = -1;
    emit Finished();
}

void CooperativeThread::slice()
{
    if (state_ == State::Sleeping)
        state_ = State::Running;
    if (state_ != State::Running)
        return;
    // Read once per slice, so a budget changed by a step applies from the next slice.
    const qint64 budgetNs = std::chrono::nanoseconds(budget_).count();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        StepResult result = StepResult::Done;
        QString error;
        std::exception_ptr caught;
        inStep_ = true;
        try {
            result = Step();
        } catch (...) {
            caught = std::current_exception();
            error = BackgroundWork::DescribeCurrentException();
        }
        inStep_ = false;

        if (caught) {
            lastException_ = caught;
            lastError_ = error;
            // Either the signal or a warning reports the error, never neither.
            if (isSignalConnected(QMetaMethod::fromSignal(&CooperativeThread::Failed)))
                emit Failed(error);
            else
                qWarning("A cooperative thread ended with an exception: %s", qPrintable(error));
            finish();
            return;
        }
        if (result == StepResult::Done) {
            finish();
            return;
        }
        // Checked only after a Continue result, so a finished step never ends Suspended or
        // Sleeping; a kill wins over a suspend, and a suspend wins over a sleep.
        if (killPending_) {
            killed_ = true;
            finish();
            return;
        }
        if (suspendPending_) {
            suspendPending_ = false;
            state_ = State::Suspended;
            emit SliceEnded();
            return;
        }
        if (sleepPending_ >= 0) {
            const int ms = sleepPending_;
            sleepPending_ = -1;
            state_ = State::Sleeping;
            schedule(ms);
            emit SliceEnded();
            return;
        }
        // Checked after the step, so a slice with a 1-microsecond budget still runs one step.
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    schedule(sliceGap_);
    emit SliceEnded();
}

} // namespace qv
