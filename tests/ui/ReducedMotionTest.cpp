// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiFixture.h"

#include "ui/GalaxyBackdropView.h"
#include "ui/WormveskSymbol.h"

#include <QSignalSpy>

namespace vesk {
namespace {

using ReducedMotionTest = test::UiFixture;

// isOn is on when either the desktop or the setting is on, and changed fires only when that
// combined value flips: two sources switching on give one signal, and the second one switching off
// gives the next.
TEST_F(ReducedMotionTest, EitherTheSystemOrTheSettingTurnsItOn)
{
    QSignalSpy changed(&reducedMotion, &ReducedMotion::changed);
    EXPECT_FALSE(reducedMotion.isOn());

    desktop.setReduceMotion(true);
    EXPECT_TRUE(reducedMotion.isOn());
    settings.setReducedMotion(true);
    EXPECT_TRUE(reducedMotion.isOn());
    EXPECT_EQ(changed.count(), 1) << "the combined value changed once";

    desktop.setReduceMotion(false);
    EXPECT_TRUE(reducedMotion.isOn()) << "the setting still holds it";
    settings.setReducedMotion(false);
    EXPECT_FALSE(reducedMotion.isOn());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ReducedMotionTest, StartsFromTheCurrentValues)
{
    desktop.setReduceMotion(true);
    // A ReducedMotion built while the desktop already asks for it starts on, without waiting for a
    // change signal.
    const ReducedMotion fromSystem(desktop.reduceMotion(), settings);
    EXPECT_TRUE(fromSystem.isOn());
}

TEST_F(ReducedMotionTest, TimelinesStopWhileItIsOnAndResumeAfter)
{
    GalaxyBackdropView backdrop(scheduler, scheduler, reducedMotion, WormveskStyle::cosmic, 140, 28);
    WormveskSymbol symbol(scheduler, scheduler, reducedMotion, WormveskStyle::cosmic, 220, true);
    EXPECT_FALSE(backdrop.isTimelineRunning()) << "hidden views do not tick";
    backdrop.show();
    symbol.show();
    EXPECT_TRUE(backdrop.isTimelineRunning());
    EXPECT_TRUE(symbol.isTimelineRunning());
    // Moving the scheduler's date moves the symbol's pose; 5.5 s past the reference date the tilt
    // is −14.
    scheduler.setDate(referenceDatePlus(5.5));
    EXPECT_NEAR(symbol.currentMotion().tilt, -14, 1e-9) << "the pose follows the clock";

    settings.setReducedMotion(true);
    EXPECT_FALSE(backdrop.isTimelineRunning());
    EXPECT_FALSE(symbol.isTimelineRunning());
    // Stopping also clears the timelines' scheduled callbacks, so none stay pending.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // Under reduced motion the symbol shows its still pose, tilt −22 and pulse 0.5, whatever the
    // clock says.
    EXPECT_EQ(symbol.currentMotion().tilt, -22);
    EXPECT_EQ(symbol.currentMotion().pulse, 0.5);

    settings.setReducedMotion(false);
    EXPECT_TRUE(backdrop.isTimelineRunning());
    EXPECT_TRUE(symbol.isTimelineRunning());
    // A timeline that reduced motion has released still stops when its view is hidden.
    symbol.hide();
    EXPECT_FALSE(symbol.isTimelineRunning());
}

} // namespace
} // namespace vesk
