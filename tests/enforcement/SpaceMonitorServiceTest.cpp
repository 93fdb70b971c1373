// SPDX-License-Identifier: GPL-3.0-or-later
#include "enforcement/SpaceMonitorService.h"
#include "LogCapture.h"
#include "platform/simulated/DesktopTestScene.h"
#include "platform/simulated/DesktopWorkspace.h"

using namespace vesk;

namespace {

// The first display has two Spaces; each switch posts a Space change.
class SpaceMonitorServiceTest : public platform::testing::DesktopTestScene {
protected:
    // Picks whichever of the first display's first two Spaces is not active, so calls alternate
    // between them. For example, with spaceIDs[0] active it switches to spaceIDs[1]. runPending
    // delivers the posted change before returning, so reports is already updated when this
    // returns.
    void switchSpace()
    {
        const auto& display = desktop->displays()[0];
        const int other = display.activeSpaceID == display.spaceIDs[0] ? display.spaceIDs[1] : display.spaceIDs[0];
        desktop->switchToSpace(other);
        scheduler.runPending();
    }

    void activate()
    {
        // Reports are appended in the order the monitor delivers them, so counts() and
        // reports.back() follow the switch order.
        monitor->activate([this](const SpaceChangeContext& context) { reports.push_back(context); });
    }

    std::vector<int> counts() const
    {
        // Keeps only changesSinceActivation from each report, in delivery order. Three switches
        // after one activation therefore read {1, 2, 3}.
        std::vector<int> result;
        for (const SpaceChangeContext& context : reports)
            result.push_back(context.changesSinceActivation);
        return result;
    }

    void SetUp() override
    {
        DesktopTestScene::SetUp();
        // The monitor needs the workspace of the desktop that the base SetUp builds, so it is held
        // in an optional and constructed only afterwards.
        monitor.emplace(desktop->workspace());
    }

    std::optional<SpaceMonitorService> monitor;
    std::vector<SpaceChangeContext> reports;
    test::LogCapture logs;
};

TEST_F(SpaceMonitorServiceTest, CountsTheChangesSinceEachActivation)
{
    // The monitor is not yet active, so this change produces no report, and the first counted
    // change below is 1 rather than 2.
    switchSpace(); // before activation: not counted
    activate();
    for (int i = 0; i < 3; ++i)
        switchSpace();
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(reports.back().frontmostBundleID, "com.example.browser");
    EXPECT_TRUE(logs.contains("[SpaceMonitorService] active space changed — frontmost=com.example.browser, "
                              "sinceActivation=3"));

    // A deactivated monitor reports nothing. A later activation restarts the count, so the next
    // change reads 1 rather than 4.
    monitor->deactivate();
    switchSpace();
    EXPECT_EQ(reports.size(), 3u);
    activate();
    switchSpace();
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(SpaceMonitorServiceTest, ReportsNilWithoutAFrontmostApplicationAndWarnsOnASecondActivation)
{
    activate();
    // A second activate on an active monitor only logs a warning. The first callback keeps
    // receiving changes, and the FAIL here would end the test if it were ever called.
    monitor->activate([](const SpaceChangeContext&) { FAIL() << "the first callback stays"; });
    EXPECT_TRUE(logs.contains("[SpaceMonitorService] activate called while already active"));
    // With all three applications terminated there is no frontmost application, so the report
    // carries nullopt and the log writes nil.
    desktop->forceTerminate(pidOf("com.example.browser"));
    desktop->forceTerminate(pidOf("com.example.editor"));
    desktop->forceTerminate(pidOf("com.apple.finder"));
    // Delivers the terminations before the switch, so the monitor sees an empty workspace when the
    // Space changes.
    scheduler.runPending();
    switchSpace();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].frontmostBundleID, std::nullopt);
    EXPECT_TRUE(logs.contains("frontmost=nil, sinceActivation=1"));
}

TEST_F(SpaceMonitorServiceTest, ACallbackMayDeactivateTheMonitor)
{
    // The callback deactivates the monitor while a change is being delivered. The test checks that
    // this works and logs the deactivation exactly once.
    monitor->activate([this](const SpaceChangeContext&) { monitor->deactivate(); });
    switchSpace();
    EXPECT_FALSE(monitor->isActive());
    EXPECT_EQ(logs.count("[SpaceMonitorService] deactivated"), 1);
    // A deactivate on an already inactive monitor logs nothing, so the count stays at one.
    monitor->deactivate();
    EXPECT_EQ(logs.count("[SpaceMonitorService] deactivated"), 1) << "nothing to do the second time";
}

} // namespace
