// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputEnforcementScene.h"

#include "enforcement/EmergencyHotkeyService.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

// Drives EmergencyHotkeyService inside the shared input scene. The service gets the scene's
// scheduler and the platform's event taps and permissions, and is activated with a callback that
// counts triggers. Triggers show up only after the scheduler runs, because the service queues them
// instead of calling back from inside the tap. The tests cover matching modifier sets, the
// half-second debounce, the fallback to local and global monitors without Input Monitoring, the
// two-second health check that re-enables or re-installs the tap, and teardown by deactivate or by
// destruction.
constexpr std::int64_t escape = 53;
// Both command and shift must be present; extra modifiers such as option still match.
constexpr std::uint64_t commandShift = EventFlag::command | EventFlag::shift;

class EmergencyHotkeyServiceTest : public test::InputEnforcementScene {
protected:
    void SetUp() override
    {
        InputEnforcementScene::SetUp();
        const PlatformInterfaces platform = desktop->interfaces();
        // The one manual scheduler fills both scheduler parameters, so advance drives every timer
        // and queued call of the service.
        hotkey =
            std::make_unique<EmergencyHotkeyService>(scheduler, scheduler, platform.eventTaps, platform.permissions);
    }

    void activate()
    {
        hotkey->activate([this] { ++triggers; });
    }

    EventOutcome press(std::int64_t keyCode, std::uint64_t flags) { return events().keyPress(keyCode, flags); }

    QStringList hotkeyLog() const { return logs.messages(QStringLiteral("EmergencyHotkeyService")); }

    std::unique_ptr<EmergencyHotkeyService> hotkey;
    int triggers = 0;
};

TEST_F(EmergencyHotkeyServiceTest, CommandShiftEscapeFiresOnceAndIsSwallowed)
{
    activate();
    const EventOutcome outcome = press(escape, commandShift);
    // swallowedByTap names the tap that consumed the event, and the service installs exactly one.
    EXPECT_EQ(outcome.swallowedByTap, taps().front());
    EXPECT_EQ(triggers, 0); // delivered later, on the main queue
    advance(0);
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(logs.contains("Emergency hotkey triggered via CGEventTap (Cmd+Shift+Escape)"));

    // Further modifiers still match; Command+Escape alone does not.
    advance(1.0);
    // The earlier advance(1.0) moved past the debounce window, so this press counts as a second
    // trigger.
    EXPECT_TRUE(swallowed(press(escape, commandShift | EventFlag::option)));
    EXPECT_TRUE(press(escape, EventFlag::command).delivered);
    EXPECT_TRUE(press(escape, EventFlag::shift).delivered);
    advance(0);
    EXPECT_EQ(triggers, 2);
}

TEST_F(EmergencyHotkeyServiceTest, TwoPressesWithinHalfASecondTriggerOnce)
{
    activate();
    press(escape, commandShift);
    // The second press lands 0.4 s after the first trigger, inside the 0.5 s window, so it is
    // dropped with the debounce log line.
    advance(0.4);
    press(escape, commandShift);
    advance(0);
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(logs.contains("Emergency trigger debounced — too soon after last trigger"));
    // 0.4 + 0.1 = 0.5 s since the last trigger, which is no longer too soon, so this press
    // triggers again.
    advance(0.1);
    press(escape, commandShift);
    advance(0);
    EXPECT_EQ(triggers, 2);
}

TEST_F(EmergencyHotkeyServiceTest, WithoutTheTapTheLocalMonitorSwallowsAndTheGlobalMonitorOnlyObserves)
{
    // With the permission off, activate installs no tap and relies on the two monitors.
    desktop->setInputMonitoringGranted(false);
    activate();
    EXPECT_TRUE(taps().empty());
    EXPECT_TRUE(logs.contains("Input Monitoring permission not granted — CGEventTap not installed"));

    // Another application in front: the keystroke reaches it, and is reported.
    const EventOutcome toBrowser = press(escape, commandShift);
    EXPECT_TRUE(toBrowser.delivered);
    EXPECT_EQ(toBrowser.targetPID, pidOf(browserID));
    // The global monitor only reports the press, and the queued trigger runs once the scheduler
    // advances.
    advance(1.0);
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(logs.contains("Emergency hotkey triggered via global monitor (Cmd+Shift+Escape)"));

    // Vesk in front: the local monitor swallows it.
    desktop->activate(desktop->ownPID(), 0);
    // With Vesk frontmost, the local monitor both triggers and consumes the keystroke.
    const EventOutcome toVesk = press(escape, commandShift);
    EXPECT_TRUE(toVesk.swallowedByMonitor);
    advance(0);
    EXPECT_EQ(triggers, 2);
    EXPECT_TRUE(logs.contains("Emergency hotkey triggered via local monitor (Cmd+Shift+Escape)"));
}

TEST_F(EmergencyHotkeyServiceTest, SwitchedOffTapIsReEnabledByItsCallbackAndByTheNextCheck)
{
    activate();
    const EventTapID tap = taps().front();
    // The tap's callback re-enables a timeout disable at once, so the tap is on again before any
    // advance.
    events().disableTapByTimeout(tap);
    EXPECT_TRUE(events().isTapEnabled(tap));
    EXPECT_TRUE(swallowed(press(escape, commandShift)));

    // While enabling is refused, the callback cannot turn the tap back on. Allowing it again lets
    // the two-second check find the tap disabled and enable it.
    events().setRefusesTapEnabling(true);
    events().disableTapByUserInput(tap);
    events().setRefusesTapEnabling(false);
    advance(2.0);
    EXPECT_TRUE(events().isTapEnabled(tap));
    EXPECT_TRUE(logs.contains("EventTap health check: tap is disabled — re-enabling"));

    // When enabling keeps failing at the check, the service replaces the tap with a new one under
    // a different ID.
    events().setRefusesTapEnabling(true);
    events().disableTapByTimeout(tap);
    advance(2.0);
    EXPECT_TRUE(logs.contains("EventTap health check: re-enable failed — re-installing"));
    ASSERT_EQ(taps().size(), 1u);
    EXPECT_NE(taps().front(), tap);
    // The callback re-enables without a word.
    EXPECT_FALSE(logs.contains("re-enabling (fail-open"));
}

TEST_F(EmergencyHotkeyServiceTest, InputMonitoringGrantedLateInstallsTheTapAtTheNextCheck)
{
    desktop->setInputMonitoringGranted(false);
    activate();
    // Four seconds give checks at 2 s and 4 s. Each finds no tap and tries to install, adding to
    // the refusal logged at activation, for three in all.
    advance(4.0);
    EXPECT_EQ(logs.count("EventTap health check: tap is nil — attempting re-install"), 2);
    EXPECT_EQ(logs.count("Input Monitoring permission not granted — CGEventTap not installed"), 3);
    desktop->setInputMonitoringGranted(true);
    // The next check at 6 s finds the permission and installs the tap.
    advance(2.0);
    ASSERT_EQ(taps().size(), 1u);
    EXPECT_TRUE(swallowed(press(escape, commandShift)));
}

TEST_F(EmergencyHotkeyServiceTest, DeactivateRemovesEveryLevelAndDropsAQueuedTrigger)
{
    activate();
    // Activation adds two monitors besides the tap, a local one and a global one.
    EXPECT_EQ(events().monitorCount(), 2);
    press(escape, commandShift);
    // Deactivating before the scheduler runs drops the trigger already queued by the press.
    hotkey->deactivate();
    advance(1.0);
    EXPECT_EQ(triggers, 0);
    EXPECT_TRUE(taps().empty());
    EXPECT_EQ(events().monitorCount(), 0);
    EXPECT_TRUE(press(escape, commandShift).delivered);
    // Ten seconds pass with no health-check line, so deactivate also stopped the periodic check.
    advance(10.0);
    EXPECT_FALSE(logs.contains("EventTap health check:"));

    activate();
    press(escape, commandShift);
    // Destroying the service also removes its tap.
    hotkey.reset(); // a trigger queued before the service went away finds it gone
    advance(1.0);
    EXPECT_EQ(triggers, 0);
    EXPECT_TRUE(taps().empty());
}

TEST_F(EmergencyHotkeyServiceTest, DeactivateWithoutActivateOnlyLogsThatItIsDeactivated)
{
    // Deactivating without a prior activate has nothing to remove and writes only this one line.
    hotkey->deactivate();
    EXPECT_EQ(hotkeyLog(), QStringList{"EmergencyHotkeyService deactivated"});
}

TEST_F(EmergencyHotkeyServiceTest, ActivatingTwiceInstallsEachLevelOnce)
{
    activate();
    // A second activate installs no second tap or monitor, and one press still gives one trigger.
    activate();
    EXPECT_EQ(taps().size(), 1u);
    EXPECT_EQ(events().monitorCount(), 2);
    press(escape, commandShift);
    advance(0);
    EXPECT_EQ(triggers, 1);
    hotkey->deactivate();
    EXPECT_TRUE(taps().empty());
    EXPECT_EQ(events().monitorCount(), 0);
}

} // namespace
