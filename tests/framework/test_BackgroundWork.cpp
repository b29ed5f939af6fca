#include "framework/BackgroundWork.h"
#include "framework/Exceptions.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv;
using qv::test::RunUntil;

namespace
{

// Each test makes its own application object, so that what happens when it
// goes (the drain) is seen.
class BackgroundWorkTest : public ::testing::Test
{
protected:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }
    std::unique_ptr<QCoreApplication> app_;

private:
    int argc_ = 1;
    char name_[16] = "test";
    char* argv_[2] = { name_, nullptr };
};

// A task that holds a worker until the test lets it go.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

TEST_F(BackgroundWorkTest, AQueueRunsItsTasksOneAtATimeInTheOrderPosted)
{
    BackgroundQueue queue;
    Gate gate;
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    // Posted from the owner and from two other threads at once; each thread's
    // own tasks keep their order, and no two tasks ever run together.
    auto post = [&](int first, int count) {
        for (int i = first; i < first + count; ++i)
            queue.Post([&, i] {
                if (inside.fetch_add(1) != 0)
                    overlapped = true;
                gate.opened.wait();
                {
                    const std::lock_guard lock(mutex);
                    order.push_back(i);
                }
                inside.fetch_sub(1);
            });
    };
    post(0, 100);
    std::thread a(post, 1000, 100);
    std::thread b(post, 2000, 100);
    a.join();
    b.join();
    EXPECT_TRUE(queue.Busy());
    gate.open.set_value();
    queue.Wait();
    EXPECT_FALSE(queue.Busy());
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 300u);
    for (int from : { 0, 1000, 2000 }) {
        std::vector<int> mine;
        for (int i : order)
            if (i >= from && i < from + 100)
                mine.push_back(i);
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(mine[static_cast<size_t>(k)], from + k);
    }
    // The owner's first task ran first: nothing overtook it.
    EXPECT_EQ(order.front(), 0);

    // Posted again after it went idle, it runs again.
    std::atomic<int> later { 0 };
    queue.Post([&] { later = 1; });
    queue.Wait();
    EXPECT_EQ(later, 1);
}

TEST_F(BackgroundWorkTest, ClearDropsTheTasksNotBegunAndTheQueueWaitsForTheOneRunning)
{
    Gate gate;
    std::promise<void> begun;
    std::atomic<int> ran { 0 };
    std::atomic<bool> firstEnded { false };
    std::thread opener;
    {
        BackgroundQueue queue;
        queue.Post([&] {
            begun.set_value();
            gate.opened.wait();
            firstEnded = true;
            ++ran;
        });
        for (int i = 0; i < 5; ++i)
            queue.Post([&] { ++ran; });
        begun.get_future().wait();
        EXPECT_EQ(queue.Clear(), 5);
        opener = std::thread([&] { gate.open.set_value(); });
        // The destructor waits for the task under way.
    }
    opener.join();
    EXPECT_TRUE(firstEnded);
    EXPECT_EQ(ran, 1);
}

TEST_F(BackgroundWorkTest, ATaskIsDoneOnTheContextsThreadOrItsFailureIsToldThere)
{
    struct Case {
        const char* name;
        std::function<void()> task;
        bool done;
        QString failure;
    };
    const Case cases[] = {
        { "ends", [] {}, true, QString() },
        { "program exception", [] { throw IOException(QStringLiteral("The disk is gone")); }, false,
            QStringLiteral("IOException: The disk is gone") },
        { "standard exception", [] { throw std::runtime_error("bad input"); }, false, QStringLiteral("bad input") },
        { "anything else", [] { throw 42; }, false, QStringLiteral("unknown exception") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject context;
        bool done = false;
        bool told = false;
        QString failure;
        QThread* calledOn = nullptr;
        QThread* taskOn = nullptr;
        BackgroundWork::Start(
            &context,
            [&] {
                taskOn = QThread::currentThread();
                c.task();
            },
            [&] {
                done = true;
                calledOn = QThread::currentThread();
            },
            [&](const QString& message) {
                told = true;
                failure = message;
                calledOn = QThread::currentThread();
            });
        // Never at once: through the event loop.
        EXPECT_FALSE(done || told);
        ASSERT_TRUE(RunUntil([&] { return done || told; }));
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(told, !c.done);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(calledOn, QThread::currentThread());
        EXPECT_NE(taskOn, QThread::currentThread());
    }
}

TEST_F(BackgroundWorkTest, AContextGoneBeforeTheTaskEndsHearsNothing)
{
    Gate gate;
    std::promise<void> ended;
    bool called = false;
    auto context = std::make_unique<QObject>();
    BackgroundWork::Start(
        context.get(),
        [&] {
            gate.opened.wait();
            ended.set_value();
        },
        [&] { called = true; }, [&](const QString&) { called = true; });
    context.reset();
    gate.open.set_value();
    ended.get_future().wait();
    BackgroundWork::WaitForAll();
    // Whatever is still in the event queue runs now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(BackgroundWorkTest, NoWorkOutlivesTheApplicationObject)
{
    // Tasks still running, and tasks queued behind them, when the
    // application object goes are run to their end before it is gone.
    std::atomic<int> ended { 0 };
    const int tasks = BackgroundWork::MaxThreads() + 4;
    auto queue = std::make_unique<BackgroundQueue>();
    for (int i = 0; i < tasks; ++i)
        BackgroundWork::Start([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // some work
            ++ended;
        });
    for (int i = 0; i < 3; ++i)
        queue->Post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ended;
        });
    app_.reset();
    EXPECT_EQ(ended, tasks + 3);
    queue.reset();

    // The same for the next application object of the run.
    SetUp();
    std::atomic<bool> again { false };
    BackgroundWork::Start([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        again = true;
    });
    app_.reset();
    EXPECT_TRUE(again);
}

// A program without an application object: when it ends, the task it left
// running ends first, and what the task writes is there whole.
TEST(BackgroundWorkWithoutApplication, TheEndOfTheProgramWaitsForItsTasks)
{
    // The program that ends runs this test anew (a forked one would lack the
    // pool's threads): it writes where the test began, as its environment
    // tells.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!qEnvironmentVariableIsSet("QV_TEST_WRITTEN"))
        qputenv("QV_TEST_WRITTEN", dir.filePath(QStringLiteral("written.txt")).toUtf8());
    const QString path = qEnvironmentVariable("QV_TEST_WRITTEN");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::promise<void> ending;
            BackgroundWork::Start([path, ended = ending.get_future().share()] {
                // Held until the program has begun to end: exit runs the
                // handler below before the static objects made earlier go.
                ended.wait();
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write("whole");
            });
            std::atexit([] { ending.set_value(); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("whole"));
}

} // namespace

int main(int argc, char** argv)
{
    // No application object here: each test makes its own.
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
