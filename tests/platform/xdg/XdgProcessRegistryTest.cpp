// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a process runs, asked of real processes: this one, a child that has
// ended but is not reaped yet, and one that is gone.
#include "platform/xdg/XdgProcessRegistry.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace vesk::platform;

namespace {

// A child that has ended; reaped or left a zombie.
pid_t endedChild(bool reaped)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    siginfo_t info{};
    ::waitid(P_PID, id_t(child), &info, WEXITED | (reaped ? 0 : WNOWAIT));
    return child;
}

TEST(XdgProcessRegistryTest, TellsARunningProcessFromAnEndedOne)
{
    EXPECT_TRUE(XdgProcessRegistry::isAlive(::getpid()));
    EXPECT_TRUE(XdgProcessRegistry::isAlive(1)) << "a process of another's still runs";
    EXPECT_FALSE(XdgProcessRegistry::isAlive(0));
    EXPECT_FALSE(XdgProcessRegistry::isAlive(-1));

    const pid_t zombie = endedChild(false);
    ASSERT_GT(zombie, 0);
    EXPECT_FALSE(XdgProcessRegistry::isAlive(zombie)) << "an ended child not reaped yet";
    siginfo_t info{};
    ::waitid(P_PID, id_t(zombie), &info, WEXITED);
    EXPECT_FALSE(XdgProcessRegistry::isAlive(zombie)) << "a reaped child";
}

} // namespace
