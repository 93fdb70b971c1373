// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/OverlayWindowTransitionTracker.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;
using Reason = OverlayWindowTransitionSuppressionEvent::Reason;

namespace {

const QString kApp = QStringLiteral("com.example.editor");
const QDateTime kStart(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Converts seconds after kStart into a timestamp rounded to whole milliseconds, so one 60 Hz frame
// (1.0 / 60 s) lands 17 ms later and 1.49 lands at 1490 ms.
QDateTime at(double seconds)
{
    return kStart.addMSecs(std::llround(seconds * 1000));
}

// One frame of a single allowed application: its window rect, or none when the
// window has no visible piece, and whether a mouse button is held.
struct Frame {
    double time;
    // An empty optional makes fragmentsOf pass no fragment at all, which the tracker treats as the
    // window being gone.
    std::optional<Rect> window;
    // Held-button state changes how a disappearance is treated: only a window that vanishes with
    // the button down starts a disappeared suppression.
    bool buttonDown = false;
    // What the frame must report.
    bool suppressed = false;
    // When set, the frame must emit exactly one suppression event with this reason and a deadline
    // 1.4 s after the frame's time. When unset, it must emit no events.
    std::optional<Reason> startedReason = std::nullopt;
    // Whether the frame must list the application in endedBundleIDs. This can be true on a frame
    // that is still suppressed, as in the changed-rect return test.
    bool ended = false;
};

// Builds the fragment list for one frame: nothing when the window is absent, otherwise one
// fragment with window number 7 whose two rects are both the given window.
std::vector<OverlayAllowedWindowFragment> fragmentsOf(const QString& bundleID, std::optional<Rect> window)
{
    if (!window)
        return {};
    return {{bundleID, 7u, *window, *window}};
}

// Feeds each frame to the tracker in order and checks suppression, started events and ended IDs
// against the frame's expectations. The allowlist is always kApp alone and no pointer is passed.
void replay(OverlayWindowTransitionTracker& tracker, const std::vector<Frame>& frames)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        // Tags every failure with the frame index and time, since one replay checks many frames.
        SCOPED_TRACE(testing::Message() << "frame " << i << " at t=" << frame.time);
        const auto update =
            tracker.update(fragmentsOf(kApp, frame.window), {kApp}, at(frame.time), frame.buttonDown, std::nullopt);
        EXPECT_EQ(update.suppressedBundleIDs.contains(kApp), frame.suppressed);
        if (frame.startedReason) {
            // ASSERT stops this replay before events[0] is read when the count is wrong.
            ASSERT_EQ(update.events.size(), 1u);
            EXPECT_EQ(update.events[0].reason, *frame.startedReason);
            // The 1.4 s deadline is what the timed tests rely on: a shrink at 0.1 s ends exactly
            // at 1.5 s, and a restore starting at 1.0 s ends at 2.4 s.
            EXPECT_EQ(update.events[0].deadline, at(frame.time + 1.4));
        } else {
            EXPECT_TRUE(update.events.empty());
        }
        EXPECT_EQ(update.endedBundleIDs.contains(kApp), frame.ended);
    }
}

const Rect kLarge{100, 100, 800, 600};

} // namespace

struct ShrinkCase {
    const char* name;
    Rect stable;
    Rect next;
    bool shrunk;
    // Area of next divided by area of stable; it is checked only when shrunk is true.
    double areaRatio;
};

class TransitionTrackerShrinkTest : public testing::TestWithParam<ShrinkCase> { };

TEST_P(TransitionTrackerShrinkTest, SuppressesOnlyAbruptShrinks)
{
    const ShrinkCase& c = GetParam();
    OverlayWindowTransitionTracker tracker;
    // The first update only records the stable rect. The second, one frame later, is the one
    // judged.
    tracker.update(fragmentsOf(kApp, c.stable), {kApp}, at(0), false, std::nullopt);
    const auto update = tracker.update(fragmentsOf(kApp, c.next), {kApp}, at(1.0 / 60), false, std::nullopt);

    EXPECT_EQ(update.suppressedBundleIDs.contains(kApp), c.shrunk);
    if (c.shrunk) {
        ASSERT_EQ(update.events.size(), 1u);
        const auto& event = update.events[0];
        EXPECT_EQ(event.reason, Reason::shrunk);
        EXPECT_EQ(event.previousRect, c.stable);
        EXPECT_EQ(event.currentRect, c.next);
        ASSERT_TRUE(event.areaRatio.has_value());
        // The tolerance absorbs rounded expectations, e.g. narrowButTaller is 440*1000 / 800*600 =
        // 0.91667 against 0.917.
        EXPECT_NEAR(*event.areaRatio, c.areaRatio, 0.0005);
    } else {
        EXPECT_TRUE(update.events.empty());
    }
}

// 0.62 of the area still counts as a shrink and 0.63 does not. narrowButTaller keeps 92% of the
// area yet counts, because its width fell to 55%. The moderate cases keep 81% and differ only in
// centre shift: (400,300) to (600,390) is about 22% of the diagonal and suppresses, while a
// 100-point or zero shift does not. The last two start from windows too narrow or too small to
// count as large.
INSTANTIATE_TEST_SUITE_P(
    Ratios, TransitionTrackerShrinkTest,
    testing::Values(ShrinkCase{"quarterArea", Rect{0, 0, 800, 600}, Rect{0, 0, 400, 300}, true, 0.25},
                    ShrinkCase{"areaAtThreshold", Rect{0, 0, 1000, 1000}, Rect{0, 0, 1000, 620}, true, 0.62},
                    ShrinkCase{"areaJustAbove", Rect{0, 0, 1000, 1000}, Rect{0, 0, 1000, 630}, false, 0},
                    ShrinkCase{"narrowButTaller", Rect{0, 0, 800, 600}, Rect{0, 0, 440, 1000}, true, 0.917},
                    // 720x540 keeps 81% of the area: a shrink only when the centre moved by
                    // 20% of the 1000-point diagonal.
                    ShrinkCase{"moderateWithCentreShift", Rect{0, 0, 800, 600}, Rect{240, 120, 720, 540}, true, 0.81},
                    ShrinkCase{"moderateCentreKept", Rect{0, 0, 800, 600}, Rect{40, 30, 720, 540}, false, 0},
                    ShrinkCase{"moderateSmallShift", Rect{0, 0, 800, 600}, Rect{140, 30, 720, 540}, false, 0},
                    ShrinkCase{"slightResize", Rect{0, 0, 800, 600}, Rect{10, 10, 780, 580}, false, 0},
                    ShrinkCase{"tooNarrowToBeLarge", Rect{0, 0, 110, 600}, Rect{0, 0, 50, 300}, false, 0},
                    ShrinkCase{"tooSmallInArea", Rect{0, 0, 190, 200}, Rect{0, 0, 50, 50}, false, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TransitionTrackerTest, UnchangedCentreShrinkBecomesTheNewStableRect)
{
    OverlayWindowTransitionTracker tracker;
    tracker.update(fragmentsOf(kApp, Rect{0, 0, 800, 600}), {kApp}, at(0), false, std::nullopt);
    // A moderate shrink with its centre kept is not suppressed, and its rect replaces the stable
    // one.
    tracker.update(fragmentsOf(kApp, Rect{40, 30, 720, 540}), {kApp}, at(0.1), false, std::nullopt);
    const auto update = tracker.update(fragmentsOf(kApp, Rect{40, 30, 400, 300}), {kApp}, at(0.2), false, std::nullopt);
    ASSERT_EQ(update.events.size(), 1u);
    EXPECT_EQ(update.events[0].previousRect, (Rect{40, 30, 720, 540}));
    // The ratio is measured against the replaced stable rect, 400*300 / 720*540 = 0.309. Measured
    // against the original 800x600 it would be 0.25.
    EXPECT_NEAR(*update.events[0].areaRatio, 120000.0 / 388800.0, 1e-9);
}

TEST(TransitionTrackerTest, ShrinkSuppressesForTheWholeDuration)
{
    OverlayWindowTransitionTracker tracker;
    // 400*300 against 800*600 keeps a quarter of the area, so the second frame is a shrink with
    // deadline 0.1 + 1.4 = 1.5.
    const Rect small(100, 100, 400, 300);
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, small, false, true, Reason::shrunk},
                        {0.5, small, false, true},
                        {1.49, small, false, true},
                        // The suppression ends; the window never went missing, so no restore wait.
                        {1.5, small, false, false, std::nullopt, true},
                        {1.6, small},
                    });
}

TEST(TransitionTrackerTest, VanishingWithoutButtonStartsNoSuppressionButTheReturnWaits)
{
    OverlayWindowTransitionTracker tracker;
    // A window that disappears without the button held starts nothing. Its return at 2.0 starts a
    // restoring wait that ends at 3.4.
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, std::nullopt},
                        {1.0, std::nullopt},
                        {2.0, kLarge, false, true, Reason::restoring},
                        {3.0, kLarge, false, true},
                        // First frame after the wait: the rect equals its first frame back.
                        {3.4, kLarge, false, false, std::nullopt, true},
                    });
}

// A desktop whose windows go at once and come back in place (the X server
// unmaps them and maps them back where they were): nothing to wait out.
OverlayWindowTransitionTracker::Tuning withoutAnimations()
{
    OverlayWindowTransitionTracker::Tuning tuning;
    // Turns off the timed waits. A returning window is then covered only until its rect repeats.
    tuning.windowsAnimate = false;
    return tuning;
}

TEST(TransitionTrackerTest, WithoutAnimationsAReturningWindowOpensOnItsSecondStillFrame)
{
    OverlayWindowTransitionTracker tracker(withoutAnimations());
    const double frame = 1.0 / 60;
    // Without animations, the return frame is suppressed but emits no event. The next frame with
    // the same rect opens without listing the application as ended.
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, std::nullopt},
                        {1.0, std::nullopt},
                        {2.0, kLarge, false, true},
                        {2.0 + frame, kLarge},
                        // Gone and back again (a second take-back): the same short way.
                        {2.2, std::nullopt},
                        {2.3, kLarge, false, true},
                        {2.3 + frame, kLarge},
                    });
    // After the last return has opened, the tracker reports nothing pending.
    EXPECT_TRUE(tracker.isSettled());
}

TEST(TransitionTrackerTest, WithoutAnimationsAReturningWindowStaysCoveredWhileItsRectChanges)
{
    OverlayWindowTransitionTracker tracker(withoutAnimations());
    const double frame = 1.0 / 60;
    // The rect moves 40, then 20, then 0 points. Each change keeps the cover, and only the first
    // repeat of a rect opens it.
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, std::nullopt},
                        {1.0, kLarge.offsetBy(0, 40), false, true},
                        {1.0 + frame, kLarge.offsetBy(0, 20), false, true},
                        {1.0 + 2 * frame, kLarge, false, true},
                        {1.0 + 3 * frame, kLarge},
                    });
}

// A shrink is the window's new size (a full-screen or maximised state taken
// away), a window gone with the button held is simply gone: the holes follow.
TEST(TransitionTrackerTest, WithoutAnimationsAShrinkOrADisappearanceCoversNothing)
{
    OverlayWindowTransitionTracker tracker(withoutAnimations());
    const Rect small{100, 100, 400, 300};
    const double frame = 1.0 / 60;
    // With animations off, the shrink at 0.1 and the vanish with the button held at 0.3 leave
    // nothing suppressed. Only the return at 0.4 is covered, for one frame.
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, small},
                        {0.2, kLarge, true},
                        {0.3, std::nullopt, true},
                        {0.4, kLarge, true, true},
                        {0.4 + frame, kLarge, true},
                    });
}

TEST(TransitionTrackerTest, ReturnWithChangedRectNeedsOneMoreStableFrame)
{
    OverlayWindowTransitionTracker tracker;
    const Rect moved = kLarge.offsetBy(50, 0);
    // The restore wait started at 1.0 ends at 2.4 and is reported as ended, but the rect differs
    // from the 1.0 frame. The cover therefore stays until 2.5 repeats the moved rect.
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, std::nullopt},
                        {1.0, kLarge, false, true, Reason::restoring},
                        {2.4, moved, false, true, std::nullopt, true},
                        {2.5, moved},
                    });
}

TEST(TransitionTrackerTest, JitterOfThreePointsKeepsAReturningWindowCovered)
{
    OverlayWindowTransitionTracker tracker;
    std::vector<Frame> frames = {{0.0, kLarge}, {0.1, std::nullopt}, {1.0, kLarge, false, true, Reason::restoring}};
    // After the wait the window keeps jittering by 3 points from frame to frame.
    double t = 2.4;
    // Six frames alternate between a 3-point offset and none. Only the first one reports the ended
    // wait, and all of them stay covered because no two in a row agree.
    for (int i = 0; i < 6; ++i, t += 1.0 / 60) {
        const bool firstAfterWait = i == 0;
        frames.push_back({t, kLarge.offsetBy(i % 2 == 0 ? 3 : 0, 0), false, true, std::nullopt, firstAfterWait});
    }
    // Two frames that agree within 1 point open the hole again.
    const Rect settled = kLarge.offsetBy(40, 0);
    // The 40-point jump is itself a change, so this frame stays covered. The next frame differs by
    // 0.5 points, within the 1-point tolerance, and opens.
    frames.push_back({t, settled, false, true});
    frames.push_back({t + 1.0 / 60, settled.offsetBy(0.5, 0), false, false});
    replay(tracker, frames);
}

TEST(TransitionTrackerTest, DisappearingWithButtonHeldIsSuppressedThenRestores)
{
    OverlayWindowTransitionTracker tracker;
    // Vanishing with the button held at 0.1 starts a disappeared suppression with deadline 1.5.
    // Coming back at 0.6 does not shorten it. At 1.5 it ends and a restoring wait to 2.9 starts on
    // the same frame.
    replay(tracker, {
                        {0.0, kLarge, true},
                        {0.1, std::nullopt, true, true, Reason::disappeared},
                        {0.6, kLarge, true, true},
                        {1.0, kLarge, false, true},
                        // The disappearance ends at 1.5 and the restore wait starts on the same frame.
                        {1.5, kLarge, false, true, Reason::restoring, true},
                        {2.8, kLarge, false, true},
                        {2.9, kLarge, false, false, std::nullopt, true},
                    });
}

TEST(TransitionTrackerTest, WindowCoveredByABlockerCountsAsGone)
{
    OverlayWindowTransitionTracker tracker;
    replay(tracker, {
                        {0.0, kLarge},
                        {0.1, std::nullopt}, // wholly hidden: no fragment
                        {0.5, kLarge, false, true, Reason::restoring},
                    });
}

TEST(TransitionTrackerTest, MotionIsReportedOnlyWithAButtonHeldAndBeyondOnePoint)
{
    OverlayWindowTransitionTracker tracker;
    const Point pointer(500, 400);
    // The pointer is passed only while the button is down, matching how the motion events report
    // it.
    auto frame = [&](double t, Rect rect, bool down) {
        return tracker.update(fragmentsOf(kApp, rect), {kApp}, at(t), down,
                              down ? std::optional(pointer) : std::nullopt);
    };
    EXPECT_TRUE(frame(0.00, kLarge, true).motionEvents.empty()); // no previous rect yet
    // A 1-point move on each axis is not beyond the threshold, so no motion is reported.
    EXPECT_TRUE(frame(0.02, kLarge.offsetBy(1, 1), true).motionEvents.empty());
    const auto moved = frame(0.04, kLarge.offsetBy(21, -9), true);
    ASSERT_EQ(moved.motionEvents.size(), 1u);
    // The deltas are taken from the previous frame's rect, (1,1) to (21,-9), giving 20 and -10
    // rather than offsets from kLarge.
    const OverlayWindowMotionEvent expected{kApp, kLarge.offsetBy(1, 1), kLarge.offsetBy(21, -9), 20, -10, pointer};
    EXPECT_EQ(moved.motionEvents[0], expected);
    EXPECT_TRUE(moved.suppressedBundleIDs.empty());
    // An 80-point move with the button up reports no motion.
    EXPECT_TRUE(frame(0.06, kLarge.offsetBy(80, 0), false).motionEvents.empty());
}

TEST(TransitionTrackerTest, LeavingTheAllowlistEndsThePendingSuppression)
{
    OverlayWindowTransitionTracker tracker;
    tracker.update(fragmentsOf(kApp, kLarge), {kApp}, at(0), false, std::nullopt);
    // A 300x200 window against 800x600 keeps 12.5% of the area, starting a shrink suppression that
    // is still pending at 0.2.
    tracker.update(fragmentsOf(kApp, Rect{100, 100, 300, 200}), {kApp}, at(0.1), false, std::nullopt);
    // An empty allowlist drops the application, reports its suppression as ended and leaves
    // nothing suppressed.
    const auto update = tracker.update(fragmentsOf(kApp, kLarge), {}, at(0.2), false, std::nullopt);
    EXPECT_EQ(update.endedBundleIDs, std::set<QString>{kApp});
    EXPECT_TRUE(update.suppressedBundleIDs.empty());
    // Back on the allowlist it starts from scratch: seen for the first time, not as returning.
    const auto back = tracker.update(fragmentsOf(kApp, kLarge), {kApp}, at(0.3), false, std::nullopt);
    EXPECT_TRUE(back.suppressedBundleIDs.empty());
    EXPECT_TRUE(back.events.empty());
}

TEST(TransitionTrackerTest, ImmediateSuppressionCoversThenWaitsThenNeedsStability)
{
    OverlayWindowTransitionTracker tracker;
    tracker.update(fragmentsOf(kApp, kLarge), {kApp}, at(0), false, std::nullopt);
    // The immediate suppression returns its event directly. That event carries the last seen rect,
    // no current rect, no ratio, and a deadline of 0.5 + 1.4.
    const auto event = tracker.suppressImmediately(kApp, at(0.5));
    EXPECT_EQ(event, (OverlayWindowTransitionSuppressionEvent{kApp, Reason::windowControlClick, kLarge, std::nullopt,
                                                              std::nullopt, at(1.9)}));
    // The update at the same 0.5 instant emits no further event. At 1.9 the click suppression ends
    // and a restoring wait to 3.3 starts.
    replay(tracker, {
                        {0.5, kLarge, false, true},
                        {1.8, kLarge, false, true},
                        {1.9, kLarge, false, true, Reason::restoring, true},
                        {3.3, kLarge, false, false, std::nullopt, true},
                    });
}

TEST(TransitionTrackerTest, ImmediateSuppressionOfAnUnknownWindowHasNoPreviousRect)
{
    OverlayWindowTransitionTracker tracker;
    const auto event = tracker.suppressImmediately(kApp, at(0));
    // With no earlier update for the application, there is no rect to report.
    EXPECT_TRUE(event.previousRect.isNull());
}

TEST(TransitionTrackerTest, ResetForgetsEverySuppression)
{
    OverlayWindowTransitionTracker tracker;
    tracker.update(fragmentsOf(kApp, kLarge), {kApp}, at(0), false, std::nullopt);
    tracker.suppressImmediately(kApp, at(0.1));
    // After reset, the same rect seen at 0.2 is neither suppressed nor reported as a return.
    tracker.reset();
    const auto update = tracker.update(fragmentsOf(kApp, kLarge), {kApp}, at(0.2), false, std::nullopt);
    EXPECT_TRUE(update.suppressedBundleIDs.empty());
    EXPECT_TRUE(update.events.empty());
}

TEST(TransitionTrackerTest, LargestWindowOfEachApplicationCounts)
{
    const QString other = QStringLiteral("com.example.chat");
    // The first rect is identical in every fragment. Only the second rect differs, and it decides
    // which fragment wins.
    const std::vector<OverlayAllowedWindowFragment> fragments = {
        {kApp, 1u, Rect{0, 0, 10, 10}, Rect{0, 0, 300, 300}},
        {kApp, 2u, Rect{0, 0, 10, 10}, Rect{0, 0, 500, 100}},
        {kApp, 3u, Rect{0, 0, 10, 10}, Rect{0, 0, 0, 900}},
        {other, 4u, Rect{0, 0, 10, 10}, Rect{5, 5, 200, 200}},
    };
    // Areas of 90000, 50000 and 0 make the 300x300 window the largest. An application with no
    // fragment gets an empty result.
    EXPECT_EQ(OverlayWindowTransitionTracker::largestWindowRect(fragments, kApp), (Rect{0, 0, 300, 300}));
    EXPECT_EQ(OverlayWindowTransitionTracker::largestWindowRect(fragments, other), (Rect{5, 5, 200, 200}));
    EXPECT_EQ(OverlayWindowTransitionTracker::largestWindowRect(fragments, QStringLiteral("com.example.mail")),
              std::nullopt);
}

TEST(TransitionTrackerTest, ReasonRawTextRoundTrips)
{
    // Every reason must survive conversion to raw text and back.
    for (Reason reason : {Reason::disappeared, Reason::shrunk, Reason::windowControlClick, Reason::restoring})
        EXPECT_EQ(OverlayWindowTransitionSuppressionEvent::fromRaw(
                      OverlayWindowTransitionSuppressionEvent::toRaw(reason)),
                  reason);
    EXPECT_EQ(OverlayWindowTransitionSuppressionEvent::toRaw(Reason::windowControlClick), "windowControlClick");
    // Text that names no reason yields an empty result instead of a default reason.
    EXPECT_FALSE(OverlayWindowTransitionSuppressionEvent::fromRaw("minimized").has_value());
}
