#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace qv
{

// Work off the user-interface thread: the program's one way.
//
// Everything that runs on another operating-system thread runs on the
// worker threads of one pool the program owns, through BackgroundWork (a
// task on its own) or a BackgroundQueue (tasks one at a time, in order).
// No other class makes a thread or a thread pool. Work that must not block
// the user-interface thread but touches what windows share is sliced on
// that thread instead (CooperativeThread); a worker may only run work that
// touches nothing another thread changes (inflating a ZIP entry, reading
// or writing a file from a copy, filling fresh memory) and reports back
// through the event loop.
//
// Which to use:
// - BackgroundWork::Start(task): fire and forget (warming a cache, giving
//   pages back). Nothing waits for it but the drain at exit.
// - BackgroundWork::Start(context, task, done, failed): the task runs on a
//   worker; then done, or failed with the text of what the task threw,
//   runs on the context's thread through its event loop, unless the
//   context is gone by then (nothing is called, nothing leaks).
// - BackgroundQueue: for an owner whose tasks must run in order (the
//   settings writer: a later state is never overtaken by an earlier one)
//   or that must wait for its work before it goes (a ZIP run, an address
//   book reading). It holds no thread while empty: a task on the pool runs
//   its tasks, one after the other, and ends when the queue is empty.
//
// A task that throws does not bring the program down: the text of the
// exception goes to failed, or is written as a warning where nobody
// listens; it is never lost silently.
//
// At exit, when the application object goes, every task started or queued
// is run to its end before the pool's threads are joined (WaitForAll), so
// that no work is left running without the event loop and the objects it
// reports to. A program without an application object gets the same when
// it ends: the pool is destroyed then, after its tasks. A task that waits
// for the user-interface thread would hang the exit there: tasks never wait
// for it. Nor does a task sleep, or wait for a moment to pass: it would
// hold a worker the other tasks (a settings write, a mailing's preparation)
// wait for.
class BackgroundWork
{
public:
    using Task = std::function<void()>;

    // Runs task on a worker thread.
    static void Start(Task task);
    // Runs task on a worker thread, then done (task ended) or failed (task
    // threw; the exception's text) on context's thread, unless context has
    // gone by then. Called from context's thread.
    static void Start(QObject* context, Task task, std::function<void()> done,
        std::function<void(const QString& message)> failed = {});

    // Blocks until every task started or queued so far has ended. Run at exit
    // by the application object's destructor; tests use it too.
    static void WaitForAll();

    // The worker threads the pool may run at once.
    static int MaxThreads();
    // Tasks started and not yet ended (running or waiting for a worker).
    static int TasksUnderWay();

    // The text a task's exception is reported with.
    static QString DescribeCurrentException();
};

// Tasks run one at a time, in the order posted, on the pool's workers. Any
// thread may post; Wait and the destructor belong to the owner.
//
// Destroying the queue waits for its tasks (call Clear first to drop those
// not yet begun): an owner whose tasks use it goes only after them.
class BackgroundQueue
{
public:
    using Task = BackgroundWork::Task;

    BackgroundQueue() = default;
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    void Post(Task task);
    // Drops the tasks not yet begun; gives how many.
    int Clear();
    // Blocks until every task posted has ended.
    void Wait();
    // A task queued or under way.
    bool Busy() const;

private:
    void drain();

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    bool running_ = false; // a pool task is running (or about to run) the queue
};

} // namespace qv
