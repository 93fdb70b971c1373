// SPDX-License-Identifier: GPL-3.0-or-later
#include "stage/StageVeskService.h"

#include "DesktopSpecs.h"
#include "LogCapture.h"
#include "platform/simulated/DesktopTestScene.h"

#include "enforcement/SystemAXWindowManager.h"
#include "enforcement/SystemWorkspace.h"
#include "overlay/WindowSnapshotReader.h"
#include "platform/simulated/DesktopAccessibility.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

const QString editor = QStringLiteral("com.example.editor");
const QString browser = QStringLiteral("com.example.browser");

// The stage as the composition builds it, over the simulated desktop: the
// real window manager and the default providers. The editor's window is at
// (100, 100, 600, 400) top-left on the 1440 × 900 primary display, the
// browser's at (300, 200, 800, 500); the second display is to the right.
class StageOnSimulatedDesktopTest : public vesk::platform::testing::DesktopTestScene {
protected:
    // The base SetUp must run first because it creates the desktop that the reader, the workspace
    // and the screens all come from.
    void SetUp() override
    {
        DesktopTestScene::SetUp();
        // The reader is optional only because it can be built no earlier than here; the lambdas
        // below read it through this when they are called, not when they are made.
        reader.emplace(desktop->interfaces().windowList, test::bundleIdentifierLookup(*desktop));
        const ScreenProviding& screens = desktop->interfaces().screens;
        // One snapshot source is shared by the classification, the visible-rect provider and the
        // environment, so all three see the same windows.
        const auto onScreenWindows = [this] { return reader->copyOnScreenWindowSnapshots(); };
        // The shared pointer is captured by value below, so the workspace lives as long as the
        // classification sources do.
        auto workspace = std::make_shared<SystemWorkspace>(desktop->interfaces().workspace);
        // displayGeometry captures the screens by reference, so it depends on the desktop
        // outliving the stage.
        AllowedWindowSpaceClassification::Sources sources{
            .runningApplication = [workspace](const QString& id) -> std::shared_ptr<RunningApplicationControlling> {
                // The first running application with this bundle id that has not terminated wins.
                for (const auto& app : workspace->runningApplications()) {
                    if (app->bundleIdentifier() == id && !app->isTerminated())
                        return app;
                }
                // No match, or only terminated ones, counts as not running.
                return nullptr;
            },
            .onScreenWindowSnapshots = onScreenWindows,
            .allWindowSnapshots = [this] { return reader->copyAllWindowSnapshots(); },
            .minimizedWindowCounts = [](const QString&) { return AXWindowManaging::WindowCounts{}; },
            .displayGeometry = [&screens] { return DisplayGeometry::current(screens); },
        };
        // The scheduler serves as both clocks of the environment, and accessibility trust is
        // always granted.
        stage = std::make_unique<StageVeskService>(
            std::make_shared<SystemAXWindowManager>(desktop->interfaces().workspace,
                                                    desktop->interfaces().accessibility, screens),
            StageVeskService::defaultVisibleWindowRectsProvider(screens, onScreenWindows),
            StageVeskService::defaultWindowSpaceClassificationProvider(sources),
            StageVeskServiceEnvironment{scheduler, scheduler, screens, [] { return true; }, onScreenWindows});
    }

    // Expects the application to have at least one window; the first one stands for the app.
    QRectF boundsOf(const QString& bundleID) const { return desktop->windowsOf(pidOf(bundleID)).front()->bounds; }
    void runFor(double seconds)
    {
        // Steps of 0.05 s; the 1e-9 slack keeps a rounding error in the sum from adding a step, so
        // runFor(1.5) advances exactly 30 times.
        for (double passed = 0; passed < seconds - 1e-9; passed += 0.05)
            scheduler.advance(0.05);
    }

    std::optional<WindowSnapshotReader> reader;
    std::unique_ptr<StageVeskService> stage;
    test::LogCapture logs;
};

} // namespace

// The model stores bottom-left rectangles: the editor's top-left y of 100 and height of 400 on the
// 900 pt display give y = 900 − 100 − 400 = 400.
TEST_F(StageOnSimulatedDesktopTest, SeedsInBottomLeftCoordinatesAndLaysOutSlotsOnTheDesktop)
{
    stage->activate({editor, browser}, {}, StageVeskScreenID{1});
    EXPECT_EQ(stage->state().apps.at(editor).position->rect(), (Rect{100, 400, 600, 400}));
    EXPECT_EQ(stage->state().apps.at(browser).position->rect(), (Rect{300, 200, 800, 500}));
    // Each window's visit takes about half a second, and the two go one after another.
    runFor(1.5); // both windows visited the second display and came back
    EXPECT_EQ(boundsOf(editor), QRectF(100, 100, 600, 400));
    EXPECT_EQ(logs.count("prewarm display registration"), 2);

    stage->setPhase(StageVeskPhase::split, StageVeskScreenID{1});
    // Stage area (190, 80, 1220, 740): two 604 pt columns; top-left y = 900 − 820. The browser
    // comes first in text order, so it was seeded first and is the lower window: slot 0.
    EXPECT_EQ(boundsOf(browser), QRectF(190, 80, 604, 740));
    // 190 + 604 + 12 pt gap = 806; two columns plus the gap fill the 1220 pt width.
    EXPECT_EQ(boundsOf(editor), QRectF(806, 80, 604, 740));
    runFor(1.0);
    EXPECT_EQ(boundsOf(editor), QRectF(806, 80, 604, 740)) << "reconciliation leaves slot windows in place";
}

TEST_F(StageOnSimulatedDesktopTest, AWindowThatCannotBeMovedGetsFourRetriesThenTheStageGivesUp)
{
    stage->activate({editor}, {}, StageVeskScreenID{1});
    runFor(1.0);
    // Every position write to the editor's window now fails, so no move can land.
    desktop->accessibilityBackend().refuseSetting(AXElement{AXElement::Kind::window, pidOf(editor),
                                                            firstWindowOf(editor)},
                                                  AXName::position, AXError::cannotComplete);

    // x = 2400 is past 1440, the right edge of the primary display.
    stage->handleSeamDragHandoff(editor, {2400, 500}); // released over the second display
    // Enough virtual time for all retries and the final give-up.
    runFor(6.0);

    // Each retry finds the window still on display 1 instead of the target display 2.
    EXPECT_EQ(logs.count("placement enforcement retry — bundleID=com.example.editor, targetScreen=2, actualScreen=1"),
              4);
    EXPECT_EQ(logs.count("placement enforcement gave up (attempts) — bundleID=com.example.editor"), 1);
    EXPECT_EQ(boundsOf(editor).topLeft(), QPointF(100, 100));
    EXPECT_EQ(stage->state().apps.at(editor).screenID, StageVeskScreenID{1}) << "the model follows the window back";
}
