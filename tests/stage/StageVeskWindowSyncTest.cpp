// SPDX-License-Identifier: GPL-3.0-or-later
#include "StageServiceScene.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks how StageServiceScene's service logs window synchronisation. Activation logs each
// setFrame, raise and skipped hide. An allowlist update logs only skipped hides and one summary
// line listing the visible and hidden bundles. A setFrame that follows a user drag closely is
// reported with the time since the drag. logCount counts log entries that contain the given text,
// and runFor advances the scene's clock.
constexpr StageVeskScreenID first = StageServiceScene::first;

} // namespace

TEST(StageVeskWindowSyncTest, OnlyActivationLogsEveryWindowOperation)
{
    StageServiceScene scene(false);
    // Giving com.a a visible rect lets activation place and raise it. com.b has none, so its hide
    // is skipped while its stage placement is pending.
    scene.visible["com.a"] = {300, 200, 600, 400};
    scene.service->activate({"com.a", "com.b"}, {}, first);
    // The update hides com.c but logs no individual "sync hide —" line for it, as the following
    // checks show.
    scene.service->updateAllowlist({"com.a", "com.b", "com.c"}, {}); // com.c joins without a window or placement

    EXPECT_EQ(scene.logCount("sync setFrame — reason=activate, bundleID=com.a, screenID=1, rect={{300, 200}, {600, "
                             "400}}, ok=true"),
              1);
    EXPECT_EQ(scene.logCount("sync raise — reason=activate, bundleID=com.a, ok=true"), 1);
    EXPECT_EQ(scene.logCount("sync hide skipped (pending stage placement) — reason=activate, bundleID=com.b"), 1);
    EXPECT_EQ(scene.logCount("sync hide skipped (pending stage placement) — reason=allowlistUpdate, bundleID=com.b"), 1)
        << "a skipped hide is logged for every reason";
    // Only com.c is actually hidden. com.b's hides were skipped both times.
    EXPECT_EQ(scene.windowManager->callsStartingWith("hide"), QStringList{"hide com.c"});
    EXPECT_EQ(scene.logCount("sync hide —"), 0);
    // Operations on com.a during the allowlist update produce no per-window log line.
    EXPECT_EQ(scene.logCount("reason=allowlistUpdate, bundleID=com.a"), 0);
    EXPECT_EQ(scene.logCount("synced windows — reason=allowlistUpdate, visible=[\"com.a\"], hidden=[\"com.b\", "
                             "\"com.c\"]"),
              1);
}

TEST(StageVeskWindowSyncTest, AFrameSetRightAfterAUserDragIsReported)
{
    StageServiceScene scene(false);
    scene.visible["com.a"] = {300, 200, 600, 400};
    scene.service->activate({"com.a"}, {}, first);

    // The dragged frame is only 20 / 10 points off the activated one.
    scene.service->syncUserDrag("com.a", std::nullopt, std::nullopt, {320, 210, 600, 400});
    scene.runFor(0.3);
    scene.service->setPhase(StageVeskPhase::quad, first);
    // The phase change 300 ms after the drag sets a frame, and the scheduled time since the drag
    // is logged.
    EXPECT_EQ(scene.logCount("setFrame during recent drag — reason=phaseChanged, bundleID=com.a, msSinceDrag=300"), 1);

    scene.runFor(0.35);
    scene.service->setPhase(StageVeskPhase::split, first);
    // At 650 ms the count stays at 1, so the "recent drag" window closes somewhere between 300 and
    // 650 ms.
    EXPECT_EQ(scene.logCount("setFrame during recent drag"), 1) << "650 ms after the drag";
}
