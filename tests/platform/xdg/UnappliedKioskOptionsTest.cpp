// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/xdg/UnappliedKioskOptions.h"

#include "LogCapture.h"
#include "platform/xdg/UnkeptDiagnosticPayloads.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

TEST(UnappliedKioskOptionsTest, KeepsTheOptionsAndSaysOnceThatTheyAreNotApplied)
{
    vesk::test::LogCapture log;
    // The platform name given here is what the log message reports.
    UnappliedKioskOptions options(QStringLiteral("X11"));
    // A zero before any other value logs nothing.
    options.setPresentationOptions(0);
    EXPECT_TRUE(log.messages("UnappliedKioskOptions").isEmpty());
    options.setPresentationOptions(PresentationHideDock | PresentationDisableProcessSwitching);
    EXPECT_EQ(options.presentationOptions(), PresentationHideDock | PresentationDisableProcessSwitching);
    // Across these changes, including the return to zero, the getter returns the last value set,
    // and only one message is logged in all.
    options.setPresentationOptions(PresentationHideMenuBar);
    EXPECT_EQ(options.presentationOptions(), PresentationHideMenuBar);
    options.setPresentationOptions(0);
    EXPECT_EQ(options.presentationOptions(), 0);
    EXPECT_EQ(log.messages("UnappliedKioskOptions").size(), 1);
}

TEST(UnkeptDiagnosticPayloadsTest, ASubscriberHearsNothingAndTheAbsenceIsSaidOnce)
{
    vesk::test::LogCapture log;
    UnkeptDiagnosticPayloads payloads(QStringLiteral("Wayland"));
    int delivered = 0;
    // Neither callback is ever invoked, and two subscriptions still give one message.
    payloads.subscribeToDiagnosticPayloads([&](const std::vector<QByteArray>&) { ++delivered; });
    payloads.subscribeToDiagnosticPayloads([&](const std::vector<QByteArray>&) { ++delivered; });
    // An empty function is accepted as a subscription without adding a second message.
    payloads.subscribeToDiagnosticPayloads({});
    EXPECT_EQ(delivered, 0);
    ASSERT_EQ(log.messages("UnkeptDiagnosticPayloads").size(), 1);
    EXPECT_TRUE(log.messages("UnkeptDiagnosticPayloads").first().contains(QStringLiteral("on Wayland")));
}

} // namespace
} // namespace vesk::platform::testing
