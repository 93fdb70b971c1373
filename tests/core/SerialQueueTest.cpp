// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vesk;
using namespace std::chrono_literals;

TEST(SerialQueue, RunsBlocksInOrderOnItsOwnThread)
{
    // The async blocks queue up in order and the sync below waits behind them, so once it returns
    // all 50 have run and the vector can be read without further waiting.
    SerialQueue queue("test.order");
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        queue.async([&order, i] { order.push_back(i); });
    bool onQueue = false;
    // isCurrent is true inside a block running on the queue and false from the test thread.
    queue.sync([&] { onQueue = queue.isCurrent(); });
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, SyncFromInsideTheQueueRunsInline)
{
    SerialQueue queue("test.reentrant");
    std::vector<std::string> steps;
    // The inner sync on the same queue runs at once, between "outer" and "after", rather than
    // waiting behind the block that issued it.
    queue.sync([&] {
        steps.push_back("outer");
        queue.sync([&] { steps.push_back("inner"); });
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
}

TEST(SerialQueue, RepeatingTimerFirstFiresOneIntervalAfterStart)
{
    SerialQueue queue("test.timer.first");
    std::atomic<int> fired{0};
    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::chrono::steady_clock::duration> firstAfter{};
    // The handle is kept in timer so that the timer goes on firing; the first firing records the
    // time elapsed, which must be at least the 50 ms interval.
    auto timer = queue.scheduleRepeating(50ms, [&] {
        if (fired++ == 0)
            firstAfter = std::chrono::steady_clock::now() - started;
    });
    queue.sync([] {});
    while (fired.load() == 0)
        std::this_thread::sleep_for(1ms);
    EXPECT_GE(firstAfter.load(), 50ms);
}

TEST(SerialQueue, RepeatingTimerFiresUntilCancelledOrDestroyed)
{
    SerialQueue queue("test.timer");
    std::atomic<int> fired{0};
    auto timer = queue.scheduleRepeating(5ms, [&] { ++fired; });
    while (fired.load() < 3)
        std::this_thread::sleep_for(1ms);
    // After cancel, a sync waits out anything already running on the queue, so the count taken
    // then must stay the same for the next 30 ms.
    timer->cancel();
    queue.sync([] {});
    const int atCancel = fired.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(fired.load(), atCancel);

    std::atomic<int> other{0};
    {
        // The handle is dropped at the end of this scope, which must stop the timer before its
        // first 5 ms firing.
        auto dropped = queue.scheduleRepeating(5ms, [&] { ++other; });
    }
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(other.load(), 0);
}
