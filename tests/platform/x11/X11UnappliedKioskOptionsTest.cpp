// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11UnappliedKioskOptions.h"

#include "LogCapture.h"
#include "platform/x11/X11DiagnosticPayloads.h"

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

TEST(X11UnappliedKioskOptionsTest, KeepsTheOptionsAndSaysOnceThatTheyAreNotApplied)
{
    vesk::test::LogCapture log;
    X11UnappliedKioskOptions options;
    // Zero options ask for nothing, so no message is logged yet.
    options.setPresentationOptions(0);
    EXPECT_TRUE(log.messages("X11UnappliedKioskOptions").isEmpty());
    // Non-zero options are kept and read back as set, each set replacing the last, though none is
    // applied.
    options.setPresentationOptions(PresentationHideDock | PresentationDisableProcessSwitching);
    EXPECT_EQ(options.presentationOptions(), PresentationHideDock | PresentationDisableProcessSwitching);
    options.setPresentationOptions(PresentationHideMenuBar);
    EXPECT_EQ(options.presentationOptions(), PresentationHideMenuBar);
    options.setPresentationOptions(0);
    EXPECT_EQ(options.presentationOptions(), 0);
    // After three non-zero sets and a return to zero, one message in all: the notice is given
    // once, not per set.
    EXPECT_EQ(log.messages("X11UnappliedKioskOptions").size(), 1);
}

TEST(X11DiagnosticPayloadsTest, ASubscriberHearsNothingAndTheAbsenceIsSaidOnce)
{
    vesk::test::LogCapture log;
    X11DiagnosticPayloads payloads;
    int delivered = 0;
    payloads.subscribeToDiagnosticPayloads([&](const std::vector<QByteArray>&) { ++delivered; });
    payloads.subscribeToDiagnosticPayloads([&](const std::vector<QByteArray>&) { ++delivered; });
    // Two callbacks and an empty one are accepted alike; none is ever called, and the absence is
    // logged once across the three subscriptions.
    payloads.subscribeToDiagnosticPayloads({});
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(log.messages("X11DiagnosticPayloads").size(), 1);
}

} // namespace
} // namespace vesk::platform::testing
