// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/EventTapHealthCheck.h"
#include "LogCapture.h"
#include "core/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace vesk;

// Checks EventTapHealthCheck, which runs its callback on the scheduler every two seconds between
// start and stop. Nothing runs before start, and a second start while running adds neither a
// series nor a log line. The optional subject names the single start message, and without a
// subject start logs nothing. stop halts further callbacks and clears isRunning.
TEST(EventTapHealthCheckTest, ChecksEveryTwoSecondsFromStartUntilStopAndSaysSoOnce)
{
    test::LogCapture logs;
    ManualScheduler scheduler;
    int checks = 0;
    EventTapHealthCheck check(scheduler, VeskLogger(QStringLiteral("Owner")), QStringLiteral("Mouse blocker"),
                              [&] { ++checks; });
    // Time passing before start triggers no check.
    scheduler.advance(5.0);
    EXPECT_EQ(checks, 0);

    check.start();
    check.start(); // already running: no second series, no second line
    scheduler.advance(1.9);
    EXPECT_EQ(checks, 0);
    // The first check lands exactly 2.0 s after start, not at 1.9 s.
    scheduler.advance(0.1);
    EXPECT_EQ(checks, 1);
    // Four more seconds add checks at 4 s and 6 s, for three in all.
    scheduler.advance(4.0);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(logs.messages(QStringLiteral("Owner")),
              QStringList{QStringLiteral("Mouse blocker health check started (every 2.0s)")});

    check.stop();
    scheduler.advance(10.0);
    EXPECT_EQ(checks, 3);
    EXPECT_FALSE(check.isRunning());
}

TEST(EventTapHealthCheckTest, ACheckWithoutSubjectStartsSilently)
{
    test::LogCapture logs;
    ManualScheduler scheduler;
    int checks = 0;
    EventTapHealthCheck check(scheduler, VeskLogger(QStringLiteral("Owner")), std::nullopt, [&] { ++checks; });
    check.start();
    scheduler.advance(2.0);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(logs.messages(QStringLiteral("Owner")).isEmpty());
}
