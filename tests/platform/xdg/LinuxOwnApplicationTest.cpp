// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/LinuxOwnApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// The desktop file name is restored right after the spec is read, so later tests in this process
// see the original value. The spec's bundle identifier follows the desktop file name, its pid the
// process id, and its name the application name.
TEST(LinuxOwnApplicationTest, TakesItsEntriesFromThisProcess)
{
    const QString fileName = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Vesk"));
    const OwnApplicationSpec spec = LinuxOwnApplication::specOfThisProcess();
    QGuiApplication::setDesktopFileName(fileName);
    EXPECT_EQ(spec.pid, ProcessID(QCoreApplication::applicationPid()));
    EXPECT_EQ(spec.bundleIdentifier, QStringLiteral("org.example.Vesk"));
    EXPECT_EQ(spec.name, QCoreApplication::applicationName());
}

TEST(LinuxOwnApplicationTest, TerminatesThroughTheDelegateAsItAnswers)
{
    // Each case gives the delegate's first reply, an optional late answer passed to
    // replyToOwnTerminationRequest, and whether the application should end up terminated.
    struct Case {
        TerminateReply reply;
        std::optional<bool> lateReply;
        bool ended;
    };
    // For example, later then true makes the request return false, then the late answer ends it,
    // so willTerminate and observed each reach 1.
    const Case cases[] = {
        {TerminateReply::now, std::nullopt, true},    {TerminateReply::cancel, std::nullopt, false},
        {TerminateReply::later, std::nullopt, false}, {TerminateReply::later, true, true},
        {TerminateReply::later, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reply));
        // A fresh object and fresh counters per case keep one case's termination from carrying
        // into the next.
        LinuxOwnApplication own{OwnApplicationSpec{}};
        int asked = 0;
        int willTerminate = 0;
        int observed = 0;
        QObject receiver;
        own.setTerminationHandlers(
            [&] {
                ++asked;
                return c.reply;
            },
            [&] { ++willTerminate; });
        own.observeOwnTermination(&receiver, [&] { ++observed; });
        // Returns true only when the delegate answers now.
        const bool endedAtOnce = own.requestOwnTermination();
        if (c.lateReply)
            own.replyToOwnTerminationRequest(*c.lateReply);
        EXPECT_EQ(endedAtOnce, c.reply == TerminateReply::now);
        EXPECT_EQ(own.isOwnApplicationTerminated(), c.ended);
        EXPECT_EQ(willTerminate, c.ended ? 1 : 0);
        EXPECT_EQ(observed, c.ended ? 1 : 0);
        // Ended, or still waiting for the late answer, it does not ask again.
        own.requestOwnTermination();
        // Only a cancel or a late false lets a second request reach the delegate, so asked reaches
        // 2 in just those two cases.
        const bool waiting = c.reply == TerminateReply::later && !c.lateReply;
        EXPECT_EQ(asked, c.ended || waiting ? 1 : 2);
        EXPECT_EQ(willTerminate, c.ended ? 1 : 0);
    }
}

TEST(LinuxOwnApplicationTest, AnUpdateChangesTheEntriesTheProcessReads)
{
    // installOwnBundleUpdate replaces the version and build that ownApplication() reports
    // afterwards.
    LinuxOwnApplication own{OwnApplicationSpec{}};
    own.installOwnBundleUpdate(QStringLiteral("2.0.0"), QStringLiteral("20"));
    EXPECT_EQ(own.ownApplication().version, QStringLiteral("2.0.0"));
    EXPECT_EQ(own.ownApplication().build, QStringLiteral("20"));
}

} // namespace
} // namespace vesk::platform::testing
