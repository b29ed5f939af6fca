#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>

namespace qv
{

// Slicing work on the user-interface thread: the program's one way.
//
// A cooperative thread: its body runs on the user-interface thread, in
// slices, between the events of the event loop. No operating-system thread
// is involved, so the data it shares with windows needs no lock. Long work
// that touches what windows share (a list being searched, filled into a
// list box, imported, highlighted, indexed, a mailing's messages built) is
// sliced here, not by a timer of its own that loops against a clock. Work
// that touches nothing shared may go to a worker thread instead
// (BackgroundWork).
//
// The body is a step function: Step() does one small piece of work and
// returns Continue (more to do) or Done. Every return from Step() is a yield
// point. A slice calls Step() repeatedly (at least once) until its time
// budget is spent (SliceBudget(), default 5 ms; Priority() is the same
// budget in whole milliseconds), then hands control back to the event loop;
// a timer SliceGap() milliseconds long (default 0) starts the next slice.
// Subclasses override Step(), or any thread runs a function given to
// SetBody(). The two numbers are the user's trade: a larger budget finishes
// sooner, a smaller one keeps typing and scrolling smoother; a gap above 0
// leaves other timers their turn while the work goes on for long. The budget
// may change at any time and is read when a slice starts, so a thread whose
// work competes with something it waits for (a server's replies) can follow
// it from slice to slice. RunSliceNow() runs the next slice at once instead of
// when its timer fires, for when what the thread waited for has come.
//
// SliceEnded is emitted whenever a slice hands control back with the thread
// still running: the place to show what the slice did (a row count, the
// rows themselves) once per slice instead of once per step.
//
// Kill() stops the thread at its next yield point: Step() is not called
// again. Sleep(ms) and Suspend() take effect at the next yield point too.
// An exception thrown by Step() ends the thread; it is kept (LastException,
// LastError) and reported through the Failed signal, and written as a
// warning when nothing is connected to Failed: it is never lost silently.
//
// States follow the framework's thread: Running, Waiting (not used here),
// Suspended, Sleeping and NotRunning.
class CooperativeThread : public QObject
{
    Q_OBJECT
public:
    enum class State { Running = 0, Waiting = 1, Suspended = 2, Sleeping = 3, NotRunning = 4 };
    enum class StepResult { Continue, Done };

    explicit CooperativeThread(QObject* parent = nullptr);
    ~CooperativeThread() override;

    // Runs the body from its start. Ignored while the thread is running,
    // sleeping or suspended.
    void Run();
    // Stops the thread at its next yield point (at once when it is not
    // inside Step()). Finished is emitted.
    void Kill();
    // Pauses between slices until Resume().
    void Suspend();
    void Resume();
    // Waits ms milliseconds before the next slice (from inside Step(): after
    // the current step). Wakes early with Resume().
    void Sleep(int ms);

    State GetState() const { return state_; }
    bool IsRunning() const { return state_ != State::NotRunning; }
    // True after Kill() until the next Run().
    bool WasKilled() const { return killed_; }

    // Runs the next slice now, not when its timer fires, when the thread is
    // between slices or sleeping. Ignored when it is suspended, not running,
    // or called from inside Step().
    void RunSliceNow();

    // Work per slice, 1 microsecond to 100 milliseconds (default 5 ms). A
    // change takes effect at the next slice.
    std::chrono::microseconds SliceBudget() const { return budget_; }
    void SetSliceBudget(std::chrono::microseconds budget);
    // The budget in whole milliseconds, set from 1 to 100.
    int Priority() const;
    void SetPriority(int priority);
    // Milliseconds between one slice and the next, 0 to 1000 (default 0).
    int SliceGap() const { return sliceGap_; }
    void SetSliceGap(int ms);

    // A body for threads that are not subclassed.
    void SetBody(std::function<StepResult()> body) { body_ = std::move(body); }

    // The exception that ended the last run, if any.
    std::exception_ptr LastException() const { return lastException_; }
    QString LastError() const { return lastError_; }

signals:
    void Started();
    // Emitted whenever a run ends: done, killed, or failed.
    void Finished();
    // Emitted (before Finished) when Step() threw; message is what() or the
    // program exception's message.
    void Failed(const QString& message);
    // A slice handed control back to the event loop; the thread goes on
    // (after its gap, its sleep, or its Resume).
    void SliceEnded();

protected:
    // One piece of work. The default calls the body given to SetBody(), or
    // returns Done when there is none.
    virtual StepResult Step();

private:
    void slice();
    void finish();
    void schedule(int delayMs);

    QTimer timer_;
    State state_ = State::NotRunning;
    std::chrono::microseconds budget_ { std::chrono::milliseconds(5) };
    int sliceGap_ = 0;
    bool inStep_ = false;
    bool killed_ = false;
    bool killPending_ = false;
    int sleepPending_ = -1;
    bool suspendPending_ = false;
    std::function<StepResult()> body_;
    std::exception_ptr lastException_;
    QString lastError_;
};

} // namespace qv
