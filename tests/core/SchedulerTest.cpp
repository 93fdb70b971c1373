// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/MainThread.h"
#include "core/ManualScheduler.h"
#include "core/QtScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <numeric>
#include <thread>

using namespace vesk;

TEST(ManualScheduler, RunsDueWorkInTimeThenSchedulingOrder)
{
    ManualScheduler scheduler;
    std::vector<std::string> ran;
    // Items due at the same time run in the order they were booked, so b@2 comes before c@2, while
    // a@1, booked later, runs first; d@3 stays pending.
    scheduler.asyncAfter(2.0, [&] { ran.push_back("b@2"); });
    scheduler.asyncAfter(1.0, [&] { ran.push_back("a@1"); });
    scheduler.asyncAfter(2.0, [&] { ran.push_back("c@2"); });
    scheduler.asyncAfter(3.0, [&] { ran.push_back("d@3"); });

    scheduler.advance(2.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@1", "b@2", "c@2"}));
    // After advance, uptime sits exactly at the target time.
    EXPECT_DOUBLE_EQ(scheduler.uptime(), 2.0);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST(ManualScheduler, CancelledWorkNeverRuns)
{
    ManualScheduler scheduler;
    int runs = 0;
    WorkItem item = scheduler.asyncAfter(1.0, [&] { ++runs; });
    EXPECT_TRUE(item.isPending());
    // A cancelled item stays valid and reports itself cancelled; cancelAndClear also empties the
    // handle, so a second call finds nothing and returns false.
    item.cancel();
    scheduler.advance(5.0);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(item.isPending());
    EXPECT_TRUE(item.isCancelled());

    WorkItem cleared = scheduler.asyncAfter(1.0, [&] { ++runs; });
    EXPECT_TRUE(cleared.cancelAndClear());
    EXPECT_FALSE(cleared.isValid());
    EXPECT_FALSE(cleared.cancelAndClear()) << "nothing left to cancel";
    scheduler.advance(5.0);
    EXPECT_EQ(runs, 0);
}

TEST(ManualScheduler, RunsNestedWorkThatFallsDueWithinTheAdvance)
{
    ManualScheduler scheduler;
    std::vector<double> times;
    scheduler.asyncAfter(1.0, [&] {
        times.push_back(scheduler.uptime());
        // Work booked during an advance runs within it if due by its end: the async item runs at
        // 1.0 and the 0.5 delay at 1.5, while the 5.0 delay falls at 6.0 and waits for the second
        // advance.
        scheduler.asyncAfter(0.5, [&] { times.push_back(scheduler.uptime()); });
        scheduler.asyncAfter(5.0, [&] { times.push_back(scheduler.uptime()); });
        scheduler.async([&] { times.push_back(scheduler.uptime()); });
    });
    scheduler.advance(2.0);
    EXPECT_EQ(times, (std::vector<double>{1.0, 1.0, 1.5}));
    scheduler.advance(4.0);
    EXPECT_EQ(times.back(), 6.0);
}

TEST(ManualScheduler, DateFollowsVirtualTime)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    ManualScheduler scheduler(start);
    scheduler.advance(90.5);
    // 90.5 seconds of virtual time adds 90500 ms to the starting date.
    EXPECT_EQ(scheduler.now(), start.addMSecs(90500));
}

TEST(ManualScheduler, TakesWorkFromOtherThreadsAndRunsItOnlyInsideAdvance)
{
    ManualScheduler scheduler;
    constexpr int threads = 4;
    constexpr int itemsPerThread = 500;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::vector<int>> ranByThread(threads);
    std::atomic<int> ranElsewhere{0};
    std::atomic<bool> scheduling{true};

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Even items go through async and odd ones through asyncAfter(0), so both paths mix in one
        // sequence whose order each thread checks.
        workers.emplace_back([&, t] {
            for (int i = 0; i < itemsPerThread; ++i) {
                auto work = [&, t, i] {
                    if (std::this_thread::get_id() != caller)
                        ++ranElsewhere;
                    ranByThread[t].push_back(i);
                };
                if (i % 2 == 0)
                    scheduler.async(work);
                else
                    scheduler.asyncAfter(0, work);
            }
        });
    }
    // The caller keeps advancing while the others schedule.
    std::thread watcher([&] {
        // The watcher joins the workers on a thread of its own, so the caller can keep running
        // pending work meanwhile.
        for (auto& worker : workers)
            worker.join();
        scheduling = false;
    });
    // runPending is called only from this thread, so any work that runs on another thread bumps
    // ranElsewhere.
    while (scheduling)
        scheduler.runPending();
    watcher.join();
    // What the last workers scheduled after the loop's final pass.
    scheduler.runPending();

    EXPECT_EQ(ranElsewhere, 0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    std::vector<int> expected(itemsPerThread);
    std::iota(expected.begin(), expected.end(), 0);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(ranByThread[t], expected) << "thread " << t; // each exactly once, in the order scheduled
}

TEST(ManualScheduler, WorkFromAnotherThreadWaitsForTheNextAdvance)
{
    ManualScheduler scheduler;
    scheduler.advance(3.0);
    bool ran = false;
    WorkItem delayed;
    // Work booked from another thread counts as pending but runs only when this thread calls
    // runPending or advance; runPending runs the immediate item and leaves the 1-second one until
    // time moves on.
    std::thread([&] {
        scheduler.async([&] { ran = true; });
        delayed = scheduler.asyncAfter(1.0, [] {});
    }).join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(scheduler.pendingCount(), 2);
    scheduler.runPending();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(delayed.isPending());
    scheduler.advance(1.0);
    EXPECT_FALSE(delayed.isPending());
}

TEST(QtScheduler, RunsOnTheMainThreadWhenAskedFromAnother)
{
    QtScheduler scheduler;
    bool onMain = false;
    bool cancelledRan = false;
    QEventLoop loop;
    // Both items are booked from a worker thread; the second must run on the main thread and quits
    // the loop, while the cancelled one must never run.
    std::thread worker([&] {
        WorkItem cancelled = scheduler.asyncAfter(0.01, [&] { cancelledRan = true; });
        cancelled.cancel();
        scheduler.asyncAfter(0.02, [&] {
            onMain = isMainThread();
            loop.quit();
        });
    });
    worker.join();
    // The 2-second single shot ends the loop if the work never comes, so a failure stops instead
    // of hanging.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(cancelledRan);
    EXPECT_TRUE(isMainThread());
}

TEST(QtScheduler, ADelayLongerThanAQtTimerTakesIsNotCutShort)
{
    QtScheduler scheduler;
    bool longRan = false;
    bool shortRan = false;
    // 30 days is more milliseconds than a Qt timer takes in one go.
    scheduler.asyncAfter(30 * 86400.0, [&] { longRan = true; });
    // An infinite delay is booked as well and must never run either.
    scheduler.asyncAfter(std::numeric_limits<double>::infinity(), [&] { longRan = true; });
    scheduler.asyncAfter(0, [&] { shortRan = true; });
    QDeadlineTimer deadline(1000);
    // Events are processed in 10 ms slices until the immediate item has run or a second has
    // passed.
    while (!shortRan && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Let timers that wrongly fell due at once have their turn too.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shortRan);
    EXPECT_FALSE(longRan);
}
