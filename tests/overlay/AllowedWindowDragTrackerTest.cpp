// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlay/AllowedWindowDragTracker.h"

#include "FakeScreens.h"
#include "LogCapture.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;

namespace {

const QString kEditor = QStringLiteral("com.example.editor");
const QString kChat = QStringLiteral("com.example.chat");
// A fixed starting instant, so every time passed to the tracker is kStart plus an exact offset.
const QDateTime kStart(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// One recorded call of the handoff handler. Defaulted equality lets whole vectors of handoffs be
// compared.
struct Handoff {
    QString bundleID;
    Point pointer;
    bool operator==(const Handoff&) const = default;
};

// Two displays side by side: A (0, 0, 1440, 900) and B (1440, 0, 1920, 1080).
class DragTrackerTest : public testing::Test {
protected:
    DragTrackerTest()
    {
        screens.add(1, QRectF(0, 0, 1440, 900), QStringLiteral("A"));
        screens.add(2, QRectF(1440, 0, 1920, 1080), QStringLiteral("B"));
        // Bounds are keyed by display identifier. B's bounds start at y = −180, its 1080-point
        // height less A's 900, so only B's two rects differ.
        screens.bounds[1] = QRectF(0, 0, 1440, 900);
        screens.bounds[2] = QRectF(1440, -180, 1920, 1080);
    }

    // Rounds to whole milliseconds, so at(0.15) is exactly kStart plus 150 ms rather than a value
    // truncated from 149.999….
    QDateTime at(double seconds) const { return kStart.addMSecs(std::llround(seconds * 1000)); }

    // One frame in the order the overlay's tick runs the drag steps; a window
    // given in `moves` moved from its previous rect to this one.
    void frame(double time, bool down, const std::vector<std::pair<QString, Rect>>& moves = {})
    {
        std::vector<OverlayWindowMotionEvent> events;
        std::vector<OverlayAllowedWindowFragment> fragments;
        for (const auto& [id, rect] : moves) {
            // A window moved for the first time has no earlier rect, so its previous rect is the
            // new one and its delta is zero.
            const Rect previous = windows.contains(id) ? windows[id] : rect;
            events.push_back({id, previous, rect, rect.minX() - previous.minX(), rect.minY() - previous.minY(),
                              down ? std::optional(pointer) : std::nullopt});
            // Stores the rect so the next frame's motion starts from here.
            windows[id] = rect;
        }
        // Every known window, moved or not, is reported as a visible fragment on each frame.
        // Erasing a window from `windows` is how a test makes it disappear.
        for (const auto& [id, rect] : windows)
            fragments.push_back({id, 1u, rect, rect});
        // The order is: seam-stall check, release handoff, then passthrough update. Motion events
        // are only passed while the button is down, and each delivered batch is appended to
        // motionCalls.
        tracker.handleSeamDrag(down, at(time), recordHandoff);
        tracker.handoffSeamDragOnRelease(down, recordHandoff);
        tracker.updateDragPassthrough(down ? events : std::vector<OverlayWindowMotionEvent>{}, fragments, down,
                                      at(time), [this](const auto& delivered) { motionCalls.push_back(delivered); });
    }

    test::LogCapture logs;
    FakeScreens screens;
    // The logger's name is why the expected log lines start with "[OverlayService]".
    VeskLogger logger{QStringLiteral("OverlayService")};
    Point pointer{1200, 400};
    // The lambda reads `pointer` on each call, so a test can move the pointer between frames.
    AllowedWindowDragTracker tracker{logger, screens, [this] { return pointer; }};
    std::map<QString, Rect> windows;
    std::vector<Handoff> handoffs;
    std::vector<std::vector<OverlayWindowMotionEvent>> motionCalls;
    AllowedWindowDragTracker::HandoffHandler recordHandoff = [this](const QString& id, Point at) {
        handoffs.push_back({id, at});
    };
};

// Its right edge is 1000 + 440 = 1440, both A's right edge and B's left.
const Rect kOnSeam{1000, 200, 440, 300}; // right edge on the seam at x = 1440
// Its right edge is 900 + 440 = 1340, 100 points short of the seam.
const Rect kOffSeam{900, 200, 440, 300};

} // namespace

TEST_F(DragTrackerTest, DragWithinOneDisplayRelaxesWhileHeldAndReportsMotionForTheCooldown)
{
    windows[kEditor] = Rect{100, 100, 600, 400};
    frame(0.0, true, {{kEditor, Rect{120, 100, 600, 400}}});
    EXPECT_EQ(tracker.dragPassthroughBundleIDs(), std::set<QString>{kEditor});
    EXPECT_EQ(tracker.dragPassthroughWindowRectsByBundleID().at(kEditor), (Rect{120, 100, 600, 400}));
    // One batch was delivered, because only the first frame carried a motion event.
    ASSERT_EQ(motionCalls.size(), 1u);

    frame(0.1, true); // held still: stays relaxed
    EXPECT_EQ(tracker.dragPassthroughBundleIDs(), std::set<QString>{kEditor});

    frame(0.2, false);
    EXPECT_TRUE(tracker.dragPassthroughBundleIDs().empty());
    EXPECT_TRUE(tracker.dragPassthroughWindowRectsByBundleID().empty());
    EXPECT_EQ(logs.count("Drag passthrough relaxation active — bundleIDs=[\"com.example.editor\"]"), 1);
    EXPECT_EQ(logs.count("Drag passthrough relaxation ended"), 1);
    EXPECT_TRUE(handoffs.empty());

    // The last motion was at 0.0, so with the 0.75 s cooldown the editor is still reported at 0.75
    // s (inclusive) and no longer at 0.76 s.
    const auto during = tracker.dragState(at(0.75), false);
    EXPECT_EQ(during.bundleIDs, std::set<QString>{kEditor});
    EXPECT_EQ(during.lastMotionAt, at(0.0));
    EXPECT_EQ(during.cooldown, 0.75);
    const auto after = tracker.dragState(at(0.76), false);
    EXPECT_TRUE(after.bundleIDs.empty());
    EXPECT_FALSE(after.lastMotionAt.has_value());
}

// A window that grows and shrinks back while the button is held (made full
// screen and put back, say): its relaxed hole is the window as it is now,
// also when the shrink came as no motion (the transition tracker reports an
// abrupt shrink as such, not as a move).
TEST_F(DragTrackerTest, TheRelaxedHoleFollowsTheWindowBackFromALargerRect)
{
    windows[kEditor] = Rect{100, 100, 600, 400};
    frame(0.0, true, {{kEditor, Rect{0, 0, 1440, 900}}});
    EXPECT_EQ(tracker.dragPassthroughWindowRectsByBundleID().at(kEditor), (Rect{0, 0, 1440, 900}));
    // The map is set back without a motion event, so the next frame only reports the smaller
    // fragment.
    windows[kEditor] = Rect{100, 100, 600, 400};
    frame(0.1, true);
    EXPECT_EQ(tracker.dragPassthroughWindowRectsByBundleID().at(kEditor), (Rect{100, 100, 600, 400}));
}

TEST_F(DragTrackerTest, RelaxationEndsForAnApplicationWithoutVisibleFragment)
{
    windows[kEditor] = Rect{100, 100, 600, 400};
    frame(0.0, true, {{kEditor, Rect{150, 100, 600, 400}}});
    windows.erase(kEditor);
    frame(0.1, true);
    EXPECT_TRUE(tracker.dragPassthroughBundleIDs().empty());
}

TEST_F(DragTrackerTest, ReleaseOnTheSeamHandsOffOnceWithTheReleasePointer)
{
    windows[kEditor] = kOffSeam;
    frame(0.0, true, {{kEditor, kOnSeam}});
    // A 10-point move down keeps the right edge at 1440, so the seam log still appears only once.
    frame(0.1, true, {{kEditor, kOnSeam.offsetBy(0, 10)}});
    EXPECT_EQ(logs.count("[OverlayService] drag reached display seam — bundleID=com.example.editor, "
                         "seamEdge=right@1440"),
              1);
    pointer = Point{1500, 420};
    frame(0.15, false);
    EXPECT_EQ(handoffs, (std::vector<Handoff>{{kEditor, Point{1500, 420}}}));
    EXPECT_EQ(logs.count("[OverlayService] seam-drag handoff on release — bundleID=com.example.editor, "
                         "pointer={1500, 420}"),
              1);
    // A second press and release without any motion must not repeat the handoff.
    frame(0.2, true);
    frame(0.3, false);
    EXPECT_EQ(handoffs.size(), 1u);
}

TEST_F(DragTrackerTest, StallOnTheSeamHandsOffOnceAndNotAgainOnRelease)
{
    windows[kEditor] = kOffSeam;
    frame(0.0, true, {{kEditor, kOnSeam}});
    // The last motion was at 0.0. Stalls of 200 ms do not count, while 250 ms does, so the
    // threshold lies between them.
    frame(0.2, true); // 0.2 s without motion: not yet
    EXPECT_TRUE(handoffs.empty());
    frame(0.25, true);
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].bundleID, kEditor);
    EXPECT_EQ(logs.count("[OverlayService] drag session appears to have died at seam — bundleID=com.example.editor, "
                         "msSinceLastMotion=250, seamEdge=right@1440, seamReachedMsAgo=250"),
              1);
    EXPECT_EQ(logs.count("seam-drag handoff on stall"), 1);
    frame(0.5, true);
    frame(0.6, false);
    EXPECT_EQ(handoffs.size(), 1u);
}

TEST_F(DragTrackerTest, LeavingTheSeamBeforeReleaseMeansNoHandoff)
{
    windows[kEditor] = kOffSeam;
    frame(0.0, true, {{kEditor, kOnSeam}});
    // Moving back to x = 1340 leaves the seam and drops the record.
    frame(0.1, true, {{kEditor, kOffSeam}});
    EXPECT_FALSE(tracker.hasSeamRecord(kEditor));
    frame(0.2, false);
    EXPECT_TRUE(handoffs.empty());
}

TEST_F(DragTrackerTest, TwoApplicationsOnSeamsAreBothHandedOffOnRelease)
{
    windows[kEditor] = kOffSeam;
    windows[kChat] = Rect{1600, 500, 400, 300};
    // The chat window reaches B's left edge, the seam at x = 1440.
    frame(0.0, true, {{kEditor, kOnSeam}, {kChat, Rect{1440, 500, 400, 300}}});
    frame(0.1, false);
    ASSERT_EQ(handoffs.size(), 2u);
    // The chat app is handed off first even though the editor's move was listed first, which
    // matches the bundle IDs' text order.
    EXPECT_EQ(handoffs[0].bundleID, kChat);
    EXPECT_EQ(handoffs[1].bundleID, kEditor);
}

TEST_F(DragTrackerTest, MotionLinesAreThrottledPerApplication)
{
    windows[kEditor] = Rect{100, 100, 600, 400};
    for (int i = 1; i <= 30; ++i)
        frame(i / 60.0, true, {{kEditor, Rect{100.0 + 5 * i, 100, 600, 400}}});
    // Half a second of frames at 60 per second gives a line at most every 0.1 s.
    const int lines = logs.count("[OverlayService] drag motion — bundleID=com.example.editor");
    // Frames are 1/60 s apart and a line comes at most every 0.1 s. The range allows for where the
    // first line falls and for rounding to milliseconds.
    EXPECT_GE(lines, 4);
    EXPECT_LE(lines, 5);
}

TEST_F(DragTrackerTest, CrossingsOfPointerAndWindowAreLoggedWhenTheyChange)
{
    windows[kEditor] = Rect{1200, 200, 400, 300};
    pointer = Point{1300, 300};
    // The pointer at x = 1300 is on A. The window spans 1210 to 1610 across the seam, which gives
    // the boundary log.
    frame(0.0, true, {{kEditor, Rect{1210, 200, 400, 300}}});
    EXPECT_EQ(logs.count("drag pointer crossed display — bundleID=com.example.editor, from=n/a, to=[0]A"), 1);
    EXPECT_EQ(logs.count("Allowed window drag crosses display boundary"), 1);
    pointer = Point{1500, 300};
    // The pointer moves to 1500 (B). The window now spans 1400 to 1800, 40 points on A and 360 on
    // B, so both count as crossing to B.
    frame(0.1, true, {{kEditor, Rect{1400, 200, 400, 300}}});
    EXPECT_EQ(logs.count("drag pointer crossed display — bundleID=com.example.editor, from=[0]A, to=[1]B"), 1);
    EXPECT_EQ(logs.count("drag window crossed display — bundleID=com.example.editor, from=[0]A, to=[1]B"), 1);
}

TEST_F(DragTrackerTest, WithOneDisplayThereIsNoSeamHandlingButRelaxationWorks)
{
    // Removes B, leaving one display with no seam, so no handoff or motion line is expected.
    screens.list.pop_back();
    windows[kEditor] = Rect{900, 200, 440, 300};
    frame(0.0, true, {{kEditor, Rect{1000, 200, 440, 300}}});
    EXPECT_EQ(tracker.dragPassthroughBundleIDs(), std::set<QString>{kEditor});
    frame(0.5, true);
    frame(0.6, false);
    EXPECT_TRUE(handoffs.empty());
    EXPECT_EQ(logs.count("drag motion"), 0);
}

TEST_F(DragTrackerTest, ClearingEverythingForgetsSeamRecords)
{
    windows[kEditor] = kOffSeam;
    frame(0.0, true, {{kEditor, kOnSeam}});
    ASSERT_TRUE(tracker.hasSeamRecord(kEditor));
    // Dropping the record means the release that follows has nothing to hand off.
    tracker.clearDragTracking();
    EXPECT_FALSE(tracker.hasSeamRecord(kEditor));
    frame(0.1, false);
    EXPECT_TRUE(handoffs.empty());
}
