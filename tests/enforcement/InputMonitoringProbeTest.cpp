// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputEnforcementScene.h"

#include "enforcement/InputMonitoringProbe.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

using InputMonitoringProbeTest = test::InputEnforcementScene;

TEST_F(InputMonitoringProbeTest, ProbeFollowsThePermissionAndLeavesNoTapBehind)
{
    // The taps list is checked after each probe, both granted and refused, so any tap a probe puts
    // in must be gone by the time it returns.
    EXPECT_TRUE(isInputMonitoringGranted(events()));
    EXPECT_TRUE(taps().empty());
    desktop->setInputMonitoringGranted(false);
    EXPECT_FALSE(isInputMonitoringGranted(events()));
    EXPECT_TRUE(taps().empty());
}

TEST_F(InputMonitoringProbeTest, ProbeAnswersWhenThePreflightAnswerLagsBehind)
{
    // With the preflight lagging, the desktop's own flag reads false while access is in fact
    // granted. isInputMonitoringAvailable must still answer true through the event system, and
    // false once the grant is really withdrawn.
    desktop->setInputMonitoringPreflightLags(true);
    EXPECT_FALSE(desktop->isInputMonitoringGranted());
    EXPECT_TRUE(isInputMonitoringAvailable(desktop->permissions(), events()));
    desktop->setInputMonitoringGranted(false);
    EXPECT_FALSE(isInputMonitoringAvailable(desktop->permissions(), events()));
}

TEST_F(InputMonitoringProbeTest, SettingsOpenAtTheInputMonitoringPane)
{
    openInputMonitoringSettings(desktop->workspace());
    EXPECT_EQ(desktop->workspace().openedURLs(),
              QList<QUrl>{QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent")});
}

} // namespace
