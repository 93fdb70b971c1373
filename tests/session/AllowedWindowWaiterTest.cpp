// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionLogCapture.h"
#include "SessionTestDoubles.h"

#include "core/ManualScheduler.h"
#include "session/AllowedWindowWaiter.h"
#include "session/SerialQueueSessionTimerFactory.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vesk;

namespace {

class AllowedWindowWaiterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records the uptime of each poll, so the tests can check the 0.25 s spacing and when the
        // wait ended.
        detector->onPoll = [this] { polls.push_back(scheduler.uptime()); };
    }

    ManualScheduler scheduler;
    SessionLogCapture logs;
    std::shared_ptr<test::FakeDetector> detector = std::make_shared<test::FakeDetector>();
    // When the detector was asked, in seconds of uptime.
    std::vector<double> polls;
    AllowedWindowWaiter waiter{detector, scheduler};
    int completions = 0;
    // Counts completions, so a test can see that a wait completes once and that an abandoned wait
    // never does.
    std::function<void()> complete = [this] { ++completions; };
};

} // namespace

TEST_F(AllowedWindowWaiterTest, VisibleWindowCompletesInsideTheCall)
{
    detector->visible = {"a"};
    waiter.waitForAllowedWindows({"a"}, complete);
    // The first poll runs inside the call. The window is already visible, so the wait completes
    // there and leaves nothing scheduled.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_TRUE(
        logs.contains("Allowed app window detected — proceeding with overlay activation", "AllowedWindowWaiter"));
}

TEST_F(AllowedWindowWaiterTest, GivesUpAtTheFirstPollAtOrAfterFiveSeconds)
{
    detector->covered = {"a"}; // covered windows do not end the wait
    waiter.waitForAllowedWindows({"a"}, complete);
    scheduler.advance(4.9);
    EXPECT_EQ(completions, 0);
    scheduler.advance(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(logs.contains("Timeout waiting for allowed app windows — proceeding anyway", "AllowedWindowWaiter"));
    // Polls at 0, 0.25, ..., 5.0 s make 21. The one at 5.0 s is the first at or past the
    // five-second limit, and it gives up.
    ASSERT_EQ(polls.size(), 21u);
    EXPECT_DOUBLE_EQ(polls[1], 0.25);
    EXPECT_DOUBLE_EQ(polls.back(), 5.0);
    // Ten more seconds bring no second completion.
    scheduler.advance(10);
    EXPECT_EQ(completions, 1);
}

TEST_F(AllowedWindowWaiterTest, WindowOnTheLastPollStillCountsAsDetected)
{
    waiter.waitForAllowedWindows({"a"}, complete);
    scheduler.advance(4.75);
    detector->visible = {"a"};
    // The window appears after the 4.75 s poll. The 5.0 s poll sees it, so detection wins over the
    // timeout at that poll.
    scheduler.advance(0.25);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(logs.contains("Timeout waiting", "AllowedWindowWaiter"));
}

TEST_F(AllowedWindowWaiterTest, CancelAndASecondWaitAbandonTheFirst)
{
    waiter.waitForAllowedWindows({"a"}, complete);
    waiter.cancel();
    scheduler.advance(10);
    EXPECT_EQ(completions, 0);
    // Only the poll made inside the call ran; cancel stopped the rest.
    EXPECT_EQ(polls.size(), 1u);

    int second = 0;
    waiter.waitForAllowedWindows({"a"}, complete);
    scheduler.advance(1);
    // A second wait replaces the first and drops its completion, so only the new handler runs once
    // the window shows.
    waiter.waitForAllowedWindows({"a"}, [&] { ++second; });
    detector->visible = {"a"};
    scheduler.advance(10);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(second, 1);
}

TEST(SerialQueueSessionTimerFactoryTest, TicksOnItsOwnQueueFromOneIntervalOnUntilCancelled)
{
    std::mutex mutex;
    std::condition_variable ticked;
    std::vector<std::thread::id> threads;
    const auto made = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration firstTickAfter{};

    SerialQueueSessionTimerFactory factory;
    auto timer = factory.makeTimer(0.02, [&] {
        std::lock_guard lock(mutex);
        if (threads.empty())
            firstTickAfter = std::chrono::steady_clock::now() - made;
        threads.push_back(std::this_thread::get_id());
        ticked.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // Waits up to 5 s for three ticks at the 0.02 s interval.
        ASSERT_TRUE(ticked.wait_for(lock, std::chrono::seconds(5), [&] { return threads.size() >= 3; }));
    }
    timer->cancel();
    std::size_t ticksAtCancel;
    {
        std::lock_guard lock(mutex);
        ticksAtCancel = threads.size();
        // The first tick comes no earlier than one interval after the timer is made. It runs on a
        // thread other than the test's, and the first and last ticks share that thread.
        EXPECT_GE(firstTickAfter, std::chrono::milliseconds(20));
        EXPECT_NE(threads.front(), std::this_thread::get_id());
        EXPECT_EQ(threads.front(), threads.back());
    }
    // No call starts after cancel() returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::lock_guard lock(mutex);
    // After 60 ms, three intervals, the count is still what it was at cancel.
    EXPECT_EQ(threads.size(), ticksAtCancel);
}
