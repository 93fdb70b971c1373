// SPDX-License-Identifier: GPL-3.0-or-later
#include "logging/VeskLogOnce.h"

#include "LogCapture.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vesk;
using vesk::test::LogCapture;

namespace {

// A row comes once per key however often it comes up, the first text of a
// key being the one written.
TEST(VeskLogOnce, WritesTheFirstRowOfEachKeyOnly)
{
    LogCapture capture;
    const VeskLogger logger(QStringLiteral("LogOnceProbe"));
    VeskLogOnce once;
    EXPECT_FALSE(once.hasLogged());

    once.log(logger, VeskLogLevel::info, QStringLiteral("first"));
    once.log(logger, VeskLogLevel::info, QStringLiteral("first again"));
    once.log(logger, VeskLogLevel::warning, QStringLiteral("Alt+Tab held"), QStringLiteral("Alt+Tab"));
    once.log(logger, VeskLogLevel::warning, QStringLiteral("Alt+Tab cannot"), QStringLiteral("Alt+Tab"));
    once.log(logger, VeskLogLevel::warning, QStringLiteral("Super+Tab held"), QStringLiteral("Super+Tab"));

    EXPECT_TRUE(once.hasLogged());
    EXPECT_EQ(capture.messages(QStringLiteral("LogOnceProbe")),
              QStringList({QStringLiteral("first"), QStringLiteral("Alt+Tab held"), QStringLiteral("Super+Tab held")}));
}

} // namespace
