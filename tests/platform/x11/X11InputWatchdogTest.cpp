// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11InputWatchdog.h"

#include "LogCapture.h"
#include "X11TestServer.h"
#include "platform/x11/X11Connection.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// A watchdog that cannot start leaves input held while the main thread
// stalls: it says so, and why, when it is made.
TEST(X11InputWatchdogTest, AWatchdogThatCannotStartSaysSo)
{
    if (const QString missing = X11TestServer::missingTools(X11WindowManager::none); !missing.isEmpty())
        GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
    X11TestServer server;
    ASSERT_TRUE(server.start(640, 480, X11WindowManager::none)) << server.error().toStdString();
    const auto connection = X11Connection::open(server.display());
    ASSERT_TRUE(connection);
    server.killServer();

    vesk::test::LogCapture log;
    const X11InputWatchdog watchdog(*connection);
    EXPECT_EQ(log.count("The input watchdog cannot start: no connection of its own to the X server"), 1)
        << log.messages("X11EventTaps").join('\n').toStdString();
}

} // namespace
} // namespace vesk::platform::testing
