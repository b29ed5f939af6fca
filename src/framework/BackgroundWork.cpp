#include "framework/BackgroundWork.h"

#include "framework/Exceptions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <memory>

namespace qv
{

namespace
{

// Long tasks (a ZIP run, an address book waiting on a locked database, a
// settings write) must not hold back short ones: more threads than cores,
// made only when needed and let go after a while unused.
int PoolSize() { return std::max(8, 2 * QThread::idealThreadCount()); }

// The pool is kept for the whole run (never destroyed, so that a static
// object going at exit, such as a list freeing its records, can still start
// a task), but the end of the program waits for it: a static object made
// with it lets every task started or queued run to its end when the program
// ends (main returns or exit is called), with or without an application
// object. A task started after that runs at once on the caller's thread:
// nothing is left to run it later.
struct PoolHolder {
    QThreadPool* const pool = new QThreadPool;
    std::atomic<bool> ended { false };
    std::atomic<int> underWay { 0 }; // tasks started and not yet ended
};

struct WaitAtEnd {
    PoolHolder* holder;
    ~WaitAtEnd()
    {
        holder->pool->waitForDone();
        holder->ended = true;
    }
};

PoolHolder& Holder()
{
    static PoolHolder* const holder = [] {
        auto* made = new PoolHolder;
        made->pool->setMaxThreadCount(PoolSize());
        return made;
    }();
    static const WaitAtEnd waitAtEnd { holder };
    return *holder;
}

// Runs task on the pool, counted while it is under way; at once on the
// caller's thread once the end of the program has waited for the pool.
void StartOnPool(std::function<void()> task)
{
    PoolHolder& holder = Holder();
    if (holder.ended) {
        task();
        return;
    }
    ++holder.underWay;
    holder.pool->start([&holder, task = std::move(task)] {
        task();
        --holder.underWay;
    });
}

// The drain runs from the application object's destructor. Its routines are
// called once and forgotten, so the drain is added again by the first task
// after it ran (for the next application object, or for a task that a task
// started while the drain waited: the destructor then calls it again).
std::mutex g_drainMutex;
bool g_drainAdded = false;

void Drain()
{
    {
        const std::lock_guard lock(g_drainMutex);
        g_drainAdded = false;
    }
    BackgroundWork::WaitForAll();
}

void DrainAtExit()
{
    if (!QCoreApplication::instance())
        return; // the pool's holder waits, at the end of the program
    const std::lock_guard lock(g_drainMutex);
    if (g_drainAdded)
        return;
    g_drainAdded = true;
    qAddPostRoutine(&Drain);
}

// Runs a task, keeping what it throws from the pool's thread.
QString RunCatching(const BackgroundWork::Task& task)
{
    try {
        task();
    } catch (...) {
        return BackgroundWork::DescribeCurrentException();
    }
    return QString();
}

void Warn(const QString& message) { qWarning("A background task ended with an exception: %s", qPrintable(message)); }

// The way back to a context: made on its thread as its child, so it goes
// with it. The worker posts to it under the lock its destructor takes, so a
// post never meets a context being destroyed; a post still pending when it
// goes is dropped with it.
struct ReplyLink {
    std::mutex mutex;
    QObject* carrier = nullptr;
};

class ReplyCarrier : public QObject
{
public:
    ReplyCarrier(QObject* context, std::shared_ptr<ReplyLink> link)
        : QObject(context)
        , link_(std::move(link))
    {
        link_->carrier = this;
    }
    ~ReplyCarrier() override
    {
        const std::lock_guard lock(link_->mutex);
        link_->carrier = nullptr;
    }

private:
    std::shared_ptr<ReplyLink> link_;
};

} // namespace

void BackgroundWork::Start(Task task)
{
    DrainAtExit();
    StartOnPool([task = std::move(task)] {
        if (const QString failure = RunCatching(task); !failure.isNull())
            Warn(failure);
    });
}

void BackgroundWork::Start(
    QObject* context, Task task, std::function<void()> done, std::function<void(const QString&)> failed)
{
    auto link = std::make_shared<ReplyLink>();
    new ReplyCarrier(context, link);
    DrainAtExit();
    StartOnPool([link, task = std::move(task), done = std::move(done), failed = std::move(failed)]() mutable {
        const QString failure = RunCatching(task);
        const std::lock_guard lock(link->mutex);
        if (!link->carrier)
            return; // the context is gone: nobody is told
        QObject* carrier = link->carrier;
        QMetaObject::invokeMethod(
            carrier,
            [carrier, failure, done = std::move(done), failed = std::move(failed)] {
                // Let go first: a handler may delete the context.
                carrier->deleteLater();
                if (failure.isNull()) {
                    if (done)
                        done();
                } else if (failed) {
                    failed(failure);
                } else {
                    Warn(failure);
                }
            },
            Qt::QueuedConnection);
    });
}

void BackgroundWork::WaitForAll() { Holder().pool->waitForDone(); }

int BackgroundWork::MaxThreads() { return Holder().pool->maxThreadCount(); }

int BackgroundWork::TasksUnderWay() { return Holder().underWay.load(); }

QString BackgroundWork::DescribeCurrentException()
{
    try {
        throw;
    } catch (const RuntimeException& e) {
        return e.KindName() + QStringLiteral(": ") + e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

BackgroundQueue::~BackgroundQueue() { Wait(); }

void BackgroundQueue::Post(Task task)
{
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (running_)
            return; // the running drain takes it
        running_ = true;
    }
    BackgroundWork::Start([this] { drain(); });
}

int BackgroundQueue::Clear()
{
    const std::lock_guard lock(mutex_);
    const int dropped = static_cast<int>(tasks_.size());
    tasks_.clear();
    return dropped;
}

void BackgroundQueue::Wait()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_; });
}

bool BackgroundQueue::Busy() const
{
    const std::lock_guard lock(mutex_);
    return running_;
}

void BackgroundQueue::drain()
{
    std::unique_lock lock(mutex_);
    while (!tasks_.empty()) {
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        if (const QString failure = RunCatching(task); !failure.isNull())
            Warn(failure);
        task = nullptr; // what it holds goes here, on the worker
        lock.lock();
    }
    running_ = false;
    // Notified under the lock: the owner may destroy the queue as soon as
    // it sees it idle.
    idle_.notify_all();
}

} // namespace qv
