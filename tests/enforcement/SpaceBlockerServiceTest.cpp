// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemSettingsScene.h"

#include "enforcement/EmergencyHotkeyService.h"
#include "enforcement/GestureBlockerService.h"
#include "enforcement/SpaceBlockerService.h"
#include "platform/simulated/DesktopEventSystem.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

// Modifier shorthands for the presses below.
constexpr std::uint64_t cmd = EventFlag::command;
constexpr std::uint64_t shift = EventFlag::shift;
constexpr std::uint64_t ctrl = EventFlag::control;
constexpr std::uint64_t opt = EventFlag::option;

// The Space blocker with the application's Dock fallback and gesture blocker,
// and the emergency hotkey switched on before it, as a session starts them.
class SpaceBlockerServiceTest : public test::SystemSettingsScene {
protected:
    // The Space blocker holds references to the Dock fallback and the gesture blocker, so both are
    // built first.
    void SetUp() override
    {
        SystemSettingsScene::SetUp();
        const PlatformInterfaces platform = desktop->interfaces();
        dockFallback = makeDockFallback();
        gestureBlocker = std::make_unique<GestureBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                                 platform.workspace, "com.vesk.app");
        // The scheduler fills both of the first two parameters.
        hotkey =
            std::make_unique<EmergencyHotkeyService>(scheduler, scheduler, platform.eventTaps, platform.permissions);
        spaceBlocker = std::make_unique<SpaceBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                             *dockFallback, *gestureBlocker);
    }

    void startSession(bool hardcore)
    {
        // The hotkey is switched on before the blocker, so its tap is installed first; its
        // callback only counts triggers.
        hotkey->activate([this] { ++hotkeyTriggers; });
        // The editor is the only allowed application; the flag chooses hardcore mode.
        spaceBlocker->activate({"com.example.editor"}, hardcore);
    }

    EventOutcome press(std::int64_t keyCode, std::uint64_t flags) { return desktop->events().keyPress(keyCode, flags); }
    bool droppedBySpaceBlocker(const EventOutcome& outcome) const
    {
        // A drop counts only if the blocker's own keyboard tap swallowed the event, not the
        // gesture blocker's tap or the hotkey's.
        return !outcome.delivered && outcome.swallowedByTap == spaceBlocker->keyboardTapID();
    }
    QStringList blockerLog() const { return logs.messages(QStringLiteral("SpaceBlockerService")); }

    // Members are destroyed in reverse order, so spaceBlocker goes before the Dock fallback and
    // gesture blocker it refers to.
    std::unique_ptr<DockMissionControlFallbackService> dockFallback;
    std::unique_ptr<GestureBlockerService> gestureBlocker;
    std::unique_ptr<EmergencyHotkeyService> hotkey;
    std::unique_ptr<SpaceBlockerService> spaceBlocker;
    int hotkeyTriggers = 0;
};

TEST_F(SpaceBlockerServiceTest, SwitchingShortcutsAreDroppedWithoutEffectWhileScreenshotsPass)
{
    startSession(false);
    const ProcessID browser = pidOf("com.example.browser");
    // Captured first, to prove the dropped shortcuts changed neither the frontmost application nor
    // the Space.
    const int space = desktop->activeSpaceID(0);

    EXPECT_TRUE(droppedBySpaceBlocker(press(48, cmd)));   // application switcher
    EXPECT_TRUE(droppedBySpaceBlocker(press(49, cmd)));   // Spotlight
    EXPECT_TRUE(droppedBySpaceBlocker(press(124, ctrl))); // next Space
    EXPECT_TRUE(droppedBySpaceBlocker(press(126, ctrl))); // Mission Control
    EXPECT_TRUE(droppedBySpaceBlocker(press(99, 0)));     // Mission Control key
    EXPECT_EQ(desktop->frontmostPID(), browser);
    EXPECT_EQ(desktop->activeSpaceID(0), space);
    EXPECT_EQ(desktop->events().spotlightInvocations(), 0);
    EXPECT_EQ(desktop->events().missionControlInvocations(), 0);

    // A screenshot shortcut passes and takes effect; the opt variants below also pass.
    EXPECT_TRUE(press(20, cmd | shift).delivered);
    EXPECT_EQ(desktop->events().screenshotsTaken(), 1);
    EXPECT_TRUE(press(124, ctrl | opt).delivered);
    EXPECT_TRUE(press(48, opt).delivered);
    EXPECT_TRUE(blockerLog().contains(
        QStringLiteral("Blocked session shortcut — keyCode=48, flags=%1, hardcore=false").arg(cmd)));
}

TEST_F(SpaceBlockerServiceTest, TheEmergencyExitReachesTheHotkeyOnlyInANormalSession)
{
    startSession(false);
    EXPECT_FALSE(droppedBySpaceBlocker(press(53, cmd | shift)));
    // The press passes the blocker, but the trigger is counted only once the scheduler runs the
    // hotkey's queued work.
    scheduler.advance(0);
    EXPECT_EQ(hotkeyTriggers, 1);
    EXPECT_TRUE(blockerLog().contains("Emergency exit shortcut detected — passing through"));
    // In a normal session force quit is delivered as well.
    EXPECT_TRUE(press(53, cmd | opt).delivered);
    spaceBlocker->deactivate();

    scheduler.advance(1.0);
    // A new session, this time hardcore.
    spaceBlocker->activate({"com.example.editor"}, true);
    EXPECT_TRUE(droppedBySpaceBlocker(press(53, cmd | shift)));
    EXPECT_TRUE(droppedBySpaceBlocker(press(53, cmd | opt)));
    scheduler.advance(1.0);
    // The count stays at 1 because the blocker's tap, first in the order, drops the press before
    // the hotkey's tap sees it.
    EXPECT_EQ(hotkeyTriggers, 1);
    EXPECT_TRUE(blockerLog().contains(
        "Emergency exit shortcut BLOCKED — hardcore session (only timer/restart end the session)"));
}

TEST_F(SpaceBlockerServiceTest, ActivationSwitchesTheDockAndGesturesOnAndDeactivationTheReverse)
{
    startSession(false);
    EXPECT_TRUE(dockFallback->isActive());
    EXPECT_TRUE(gestureBlocker->isActive());
    EXPECT_TRUE(spaceBlocker->keyboardTapID());
    // The Space blocker's keys come first, then the gestures, then the hotkey.
    const std::vector<EventTapID> taps = desktop->events().tapsInOrder();
    // Exactly three taps: the blocker's keys, the gestures and the hotkey.
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps.front(), *spaceBlocker->keyboardTapID());
    // Activating the Dock fallback restarted the Dock once.
    EXPECT_EQ(desktop->dockRestartCount(), 1);

    spaceBlocker->activate({}, true);
    EXPECT_EQ(blockerLog().last(), "activate called while already active");
    // The repeated activate is refused entirely, so its hardcore true never takes effect.
    EXPECT_FALSE(spaceBlocker->isHardcoreEnabled());

    logs.clear();
    spaceBlocker->deactivate();
    EXPECT_FALSE(dockFallback->isActive());
    EXPECT_FALSE(gestureBlocker->isActive());
    // Only the hotkey's tap is left.
    EXPECT_EQ(desktop->events().tapsInOrder().size(), 1u); // the hotkey's
    EXPECT_EQ(readBack(dock, "autohide"), "0");
    // Filters every log entry down to these four lines to check their order despite other lines in
    // between: the tap goes first, the Dock last.
    const QStringList order{"Space blocker keyboard CGEventTap removed", "Gesture blocker deactivated",
                            "Deactivating Dock Mission Control fallback", "Space blocker deactivated"};
    QStringList seen;
    for (const auto& entry : logs.entries()) {
        if (order.contains(entry.message))
            seen.append(entry.message);
    }
    EXPECT_EQ(seen, order);

    logs.clear();
    spaceBlocker->deactivate();
    // A second deactivate logs nothing, and with no blocker tap left cmd with key 48 is delivered.
    EXPECT_TRUE(logs.entries().empty());
    EXPECT_TRUE(press(48, cmd).delivered);
}

TEST_F(SpaceBlockerServiceTest, TheAllowlistReachesTheGestureBlocker)
{
    startSession(false);
    // A pinch behind the browser is dropped until the browser is allowed.
    EXPECT_FALSE(desktop->events().post(InputEvent::gesture(EventType::magnify)).delivered);
    // The new allowlist is passed on to the gesture blocker, and the same pinch is then delivered.
    spaceBlocker->updateAllowlist({"com.example.editor", "com.example.browser"});
    EXPECT_TRUE(desktop->events().post(InputEvent::gesture(EventType::magnify)).delivered);
}

TEST_F(SpaceBlockerServiceTest, WithoutInputMonitoringShortcutsPassUntilATickAfterTheGrant)
{
    desktop->setInputMonitoringGranted(false);
    spaceBlocker->activate({"com.example.editor"}, false);
    // No tap is installed without the permission, and activation still goes ahead with shortcuts
    // passing.
    EXPECT_FALSE(spaceBlocker->keyboardTapID());
    EXPECT_TRUE(blockerLog().contains("Input Monitoring permission not granted — keyboard shortcut blocking "
                                      "unavailable (fail-open)"));
    EXPECT_TRUE(press(48, cmd).delivered);
    // The Dock fallback still keeps Mission Control shut.
    EXPECT_TRUE(press(126, ctrl).delivered);
    EXPECT_EQ(desktop->events().missionControlInvocations(), 0);

    logs.clear();
    scheduler.advance(2.0);
    // Health ticks during these two seconds find the permission missing and log nothing.
    EXPECT_TRUE(blockerLog().isEmpty()); // silent while the permission is missing
    desktop->setInputMonitoringGranted(true);
    // After the grant, a two-second advance lets a health tick install the tap.
    scheduler.advance(2.0);
    EXPECT_TRUE(spaceBlocker->keyboardTapID());
    EXPECT_TRUE(blockerLog().contains("Space blocker health: tap is nil — attempting re-install"));
    EXPECT_TRUE(droppedBySpaceBlocker(press(48, cmd)));
}

TEST_F(SpaceBlockerServiceTest, ATapTheSystemSwitchedOffIsSwitchedOnAgainInItsCallback)
{
    startSession(false);
    const EventTapID tap = *spaceBlocker->keyboardTapID();
    // The simulated timeout calls the tap's callback, which re-enables the same tap in place,
    // keeping its ID.
    desktop->events().disableTapByTimeout(tap);
    EXPECT_TRUE(desktop->events().isTapEnabled(tap));
    EXPECT_EQ(spaceBlocker->keyboardTapID(), tap);
    EXPECT_TRUE(blockerLog().contains("Space blocker tap disabled by system — attempting recovery (fail-open until "
                                      "restored)"));
    EXPECT_TRUE(droppedBySpaceBlocker(press(48, cmd)));
}

// The callback runs inside the tap it would replace: the replacement waits for the main queue.
TEST_F(SpaceBlockerServiceTest, ATapThatStaysOffIsReplacedOnTheMainQueueNotInsideItsCallback)
{
    startSession(false);
    const EventTapID tap = *spaceBlocker->keyboardTapID();
    // Refusing re-enabling makes the recovery inside the callback fail.
    desktop->events().setRefusesTapEnabling(true);
    desktop->events().disableTapByUserInput(tap);
    desktop->events().disableTapByTimeout(tap);
    // Neither notice replaces the tap inside its own callback; the old tap is still valid.
    EXPECT_EQ(spaceBlocker->keyboardTapID(), tap);
    EXPECT_TRUE(desktop->events().isTapValid(tap));
    EXPECT_TRUE(press(48, cmd).delivered); // fail-open meanwhile

    desktop->events().setRefusesTapEnabling(false);
    // Running the main queue performs the queued replacement.
    scheduler.runPending();
    ASSERT_TRUE(spaceBlocker->keyboardTapID());
    EXPECT_NE(*spaceBlocker->keyboardTapID(), tap);
    EXPECT_FALSE(desktop->events().isTapValid(tap));
    // The new tap takes the first place again, ahead of the gesture and hotkey taps.
    EXPECT_EQ(desktop->events().tapsInOrder().front(), *spaceBlocker->keyboardTapID());
    // Two installs logged: the original and the replacement.
    EXPECT_EQ(blockerLog().count("Space blocker keyboard CGEventTap installed"), 2);
    EXPECT_TRUE(droppedBySpaceBlocker(press(48, cmd)));
}

TEST_F(SpaceBlockerServiceTest, AQueuedReplacementFindsTheServiceGoneOrTheSessionOver)
{
    startSession(false);
    const EventTapID tap = *spaceBlocker->keyboardTapID();
    desktop->events().setRefusesTapEnabling(true);
    desktop->events().disableTapByTimeout(tap);
    spaceBlocker->deactivate();
    // The session ended before the queue ran, so the queued replacement installs nothing.
    scheduler.runPending();
    EXPECT_FALSE(spaceBlocker->keyboardTapID());

    spaceBlocker->activate({"com.example.editor"}, false);
    desktop->events().disableTapByTimeout(*spaceBlocker->keyboardTapID());
    spaceBlocker.reset();
    // The service is destroyed while a replacement is still queued, and the queued work must not
    // reach it.
    scheduler.runPending(); // must not touch the destroyed service
    // Afterwards a single tap remains installed.
    EXPECT_EQ(desktop->events().tapsInOrder().size(), 1u);
}

TEST_F(SpaceBlockerServiceTest, TheHealthCheckReEnablesOrReinstallsTheTap)
{
    startSession(false);
    const EventTapID tap = *spaceBlocker->keyboardTapID();
    // Switched off directly, so no callback runs and only the health check can notice.
    desktop->events().enableTap(tap, false); // switched off without a notice
    scheduler.advance(2.0);
    EXPECT_TRUE(desktop->events().isTapEnabled(tap));
    EXPECT_TRUE(blockerLog().contains("Space blocker health: tap disabled — re-enabling"));

    desktop->events().setRefusesTapEnabling(true);
    desktop->events().enableTap(tap, false);
    // With re-enabling refused, the health tick installs a new tap with a different ID.
    scheduler.advance(2.0);
    EXPECT_TRUE(blockerLog().contains("Space blocker health: re-enable failed — re-installing"));
    EXPECT_NE(spaceBlocker->keyboardTapID(), tap);
}

} // namespace
