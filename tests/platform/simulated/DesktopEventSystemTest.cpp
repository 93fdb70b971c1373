// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopTestScene.h"

#include "platform/DefaultsDomains.h"
#include "platform/simulated/DesktopEventSystem.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::platform;
using vesk::platform::testing::DesktopTestScene;

namespace {

// Tests the simulated event system's path from posted hardware events through event taps and
// monitors to the target application, and the system actions the desktop takes on those events.
// Taps are kept in an order set by head insertion or tail appending, and each one may pass or
// swallow an event unless it only listens. The system may switch a tap off, refuse to switch it
// back on, or refuse to create one without input monitoring. Space switches, Mission Control, App
// Exposé, screenshots and Spotlight happen only for events no tap swallowed, and the actions
// driven by the Dock follow the settings it read at its last start.
constexpr std::uint64_t kMouseDownMask = eventMaskBit(EventType::leftMouseDown)
                                         | eventMaskBit(EventType::rightMouseDown)
                                         | eventMaskBit(EventType::otherMouseDown);
constexpr std::uint64_t kKeyDownMask = eventMaskBit(EventType::keyDown);

class DesktopEventSystemTest : public DesktopTestScene {
protected:
    // The desktop's event system, which every test here drives.
    DesktopEventSystem& events() { return desktop->events(); }

    // A tap that records what it sees under a name and swallows when told to.
    EventTapID recordingTap(const std::string& name, std::uint64_t mask, bool swallow = false,
                            TapOptions options = TapOptions::defaultFilter,
                            TapPlacement placement = TapPlacement::headInsert)
    {
        // Creates a session tap that records name:type and returns nullopt when told to swallow,
        // so the event goes no further; if creation is refused, the test fails and the id is 0.
        const auto tap =
            events().createTap(TapLocation::session, placement, options, mask,
                               [this, name, swallow](int type, const InputEvent& event) -> std::optional<InputEvent> {
                                   seen.push_back(name + ":" + std::to_string(type));
                                   if (swallow)
                                       return std::nullopt;
                                   return event;
                               });
        EXPECT_TRUE(tap);
        return tap.value_or(0);
    }

    // A point inside the editor's window that the browser does not cover.
    static QPointF editorPoint() { return QPointF(150, 150); }

    // Every call of a recording tap, in order, as name:type; a click arrives as type 1 and a key
    // press as type 10.
    std::vector<std::string> seen;
};

TEST_F(DesktopEventSystemTest, EventsPassEnabledTapsInOrderAndASwallowKeepsThemFromTheTarget)
{
    const EventTapID first =
        recordingTap("first", kMouseDownMask, false, TapOptions::defaultFilter, TapPlacement::tailAppend);
    const EventTapID blocker =
        recordingTap("blocker", kMouseDownMask, true, TapOptions::defaultFilter, TapPlacement::tailAppend);
    recordingTap("last", kMouseDownMask, false, TapOptions::defaultFilter, TapPlacement::tailAppend);
    EXPECT_EQ(events().tapsInOrder().front(), first);

    // The blocker swallows the click, so last is never called and the outcome names the blocker.
    const EventOutcome swallowed = events().click(editorPoint());
    EXPECT_FALSE(swallowed.delivered);
    EXPECT_EQ(swallowed.swallowedByTap, blocker);
    EXPECT_EQ(seen, (std::vector<std::string>{"first:1", "blocker:1"}));
    EXPECT_EQ(desktop->frontmostPID(), pidOf("com.example.browser")); // the editor was not clicked

    seen.clear();
    // With the blocker switched off, the click passes the other two taps and reaches the editor.
    events().enableTap(blocker, false);
    const EventOutcome delivered = events().click(editorPoint());
    EXPECT_TRUE(delivered.delivered);
    EXPECT_EQ(delivered.targetPID, pidOf("com.example.editor"));
    EXPECT_EQ(seen, (std::vector<std::string>{"first:1", "last:1"}));
    // A click brings the clicked window's application forward.
    EXPECT_EQ(desktop->frontmostPID(), pidOf("com.example.editor"));
    // The clicked window is now first among the on-screen titles.
    EXPECT_EQ(listedTitles(onScreen).value(0), "notes.txt");
}

TEST_F(DesktopEventSystemTest, HeadInsertedTapSeesEventsBeforeEarlierTaps)
{
    recordingTap("earlier", kKeyDownMask);
    // Head insertion puts each new tap in front, so the later one is called first.
    recordingTap("later", kKeyDownMask);
    events().keyPress(0, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"later:10", "earlier:10"}));
}

TEST_F(DesktopEventSystemTest, ListenOnlyTapCannotSwallow)
{
    // The tap is told to swallow, but a listen-only tap's answer is ignored; it is still called
    // once.
    recordingTap("listener", kMouseDownMask, true, TapOptions::listenOnly);
    EXPECT_TRUE(events().click(editorPoint()).delivered);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DesktopEventSystemTest, TapsNeedInputMonitoringOrTheSystemRefuses)
{
    desktop->setInputMonitoringGranted(false);
    // Without input monitoring no tap is created, not even a listen-only one; with it,
    // setRefusesTapCreation still refuses.
    EXPECT_FALSE(events().createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly,
                                    kKeyDownMask, [](int, const InputEvent& e) { return e; }));
    desktop->setInputMonitoringGranted(true);
    events().setRefusesTapCreation(true);
    EXPECT_FALSE(events().createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter,
                                    kKeyDownMask, [](int, const InputEvent& e) { return e; }));
}

TEST_F(DesktopEventSystemTest, SystemSwitchingATapOffTellsItAndLetsEventsThrough)
{
    const EventTapID tap = recordingTap("blocker", kMouseDownMask, true);
    // The system's switch-off calls the tap once with the tapDisabledByTimeout type and then lets
    // events past it.
    events().disableTapByTimeout(tap);
    EXPECT_FALSE(events().isTapEnabled(tap));
    EXPECT_EQ(seen, (std::vector<std::string>{"blocker:" + std::to_string(EventType::tapDisabledByTimeout)}));
    EXPECT_TRUE(events().click(editorPoint()).delivered); // fail-open until re-enabled
    events().enableTap(tap, true);
    EXPECT_FALSE(events().click(editorPoint()).delivered);
    // An invalidated tap is gone for good and lets events pass, just as a disabled one does.
    events().invalidateTap(tap);
    EXPECT_FALSE(events().isTapValid(tap));
    EXPECT_TRUE(events().click(editorPoint()).delivered);
}

TEST_F(DesktopEventSystemTest, SystemCanKeepASwitchedOffTapOff)
{
    const EventTapID tap = recordingTap("blocker", kMouseDownMask, true);
    // While enabling is refused, a tap that user input switched off stays off.
    events().setRefusesTapEnabling(true);
    events().disableTapByUserInput(tap);
    events().enableTap(tap, true);
    EXPECT_FALSE(events().isTapEnabled(tap));
    EXPECT_TRUE(events().click(editorPoint()).delivered);
    // A tap created meanwhile starts enabled.
    const EventTapID fresh = recordingTap("fresh", kMouseDownMask, true);
    EXPECT_TRUE(events().isTapEnabled(fresh));
    events().setRefusesTapEnabling(false);
    // Once enabling is allowed again, the old tap comes back on.
    events().enableTap(tap, true);
    EXPECT_TRUE(events().isTapEnabled(tap));
}

TEST_F(DesktopEventSystemTest, TapMayRemoveItselfAndPutInAnotherFromItsOwnCallback)
{
    std::optional<EventTapID> replacement;
    std::optional<EventTapID> tap;
    tap =
        events().createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultFilter, kMouseDownMask,
                           [&](int type, const InputEvent&) -> std::optional<InputEvent> {
                               seen.push_back("first:" + std::to_string(type));
                               // The tap removes itself and adds a replacement while the event is
                               // still passing through the taps.
                               events().invalidateTap(*tap);
                               replacement =
                                   events().createTap(TapLocation::session, TapPlacement::headInsert,
                                                      TapOptions::defaultFilter, kMouseDownMask,
                                                      [this](int t, const InputEvent& e) -> std::optional<InputEvent> {
                                                          seen.push_back("second:" + std::to_string(t));
                                                          return e;
                                                      });
                               // This nullopt still swallows the click, although the tap is
                               // already invalid.
                               return std::nullopt;
                           });
    ASSERT_TRUE(tap);
    // The event the first tap swallowed stays swallowed; the new tap sees the next one.
    EXPECT_FALSE(events().click(editorPoint()).delivered);
    EXPECT_FALSE(events().isTapValid(*tap));
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(events().click(editorPoint()).delivered);
    // The replacement was not called for the click during which it was created; it sees only the
    // next one.
    EXPECT_EQ(seen, (std::vector<std::string>{"first:1", "second:1"}));
}

TEST_F(DesktopEventSystemTest, GestureAndSystemDefinedEventsCarryTheirFieldsThroughTheTaps)
{
    std::vector<InputEvent> tapped;
    // Every bit of the mask is set, so this listen-only tap is called for every posted type.
    events().createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly, ~std::uint64_t(0),
                       [&](int, const InputEvent& event) {
                           tapped.push_back(event);
                           return event;
                       });
    events().post(InputEvent::gesture(EventType::magnify, 23, 4));
    events().post(InputEvent::gesture(EventType::rotate));
    events().post(InputEvent::systemDefined(16));
    events().post(InputEvent::systemDefined(std::nullopt));
    ASSERT_EQ(tapped.size(), 4u);
    EXPECT_EQ(tapped[0].type, EventType::magnify);
    EXPECT_EQ(tapped[0].integerField(EventField::gestureHIDType), 23);
    EXPECT_EQ(tapped[0].integerField(EventField::gesturePhase), 4);
    // A gesture created without fields reads 0 for them.
    EXPECT_EQ(tapped[1].integerField(EventField::gestureHIDType), 0);
    EXPECT_EQ(tapped[2].type, EventType::systemDefined);
    EXPECT_EQ(tapped[2].subtype, 16);
    // A system-defined event may have no subtype, and the tap sees that absence.
    EXPECT_EQ(tapped[3].subtype, std::nullopt);
}

TEST_F(DesktopEventSystemTest, PreflightAnswerMayLagBehindTheGrant)
{
    desktop->setInputMonitoringPreflightLags(true);
    // The preflight check says no even though tap creation already works.
    EXPECT_FALSE(desktop->isInputMonitoringGranted());
    EXPECT_TRUE(recordingTap("listener", kKeyDownMask, false, TapOptions::listenOnly));
    desktop->setInputMonitoringGranted(false);
    // Revoking the grant still stops tap creation.
    EXPECT_FALSE(events().createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly,
                                    kKeyDownMask, [](int, const InputEvent& e) { return e; }));
}

TEST_F(DesktopEventSystemTest, ButtonStateAndPointerFollowTheHardwareEvenWhenSwallowed)
{
    // Swallows every event type.
    recordingTap("blocker", ~std::uint64_t(0), true);
    events().post(InputEvent::mouse(EventType::rightMouseDown, QPointF(1500, 100), 1));
    EXPECT_TRUE(desktop->isMouseButtonDown(1));
    EXPECT_FALSE(desktop->isMouseButtonDown(0));
    // Posted at y 100, the pointer reads back at y 800, in the flipped space that the HUD frame
    // below also uses.
    EXPECT_EQ(desktop->mouseLocation(), QPointF(1500, 800));
    events().post(InputEvent::mouse(EventType::rightMouseUp, QPointF(1500, 100), 1));
    EXPECT_FALSE(desktop->isMouseButtonDown(1));
    // Button state is kept per button number: 0 stays up while 1, and then 2, go down.
    events().post(InputEvent::mouse(EventType::otherMouseDown, QPointF(10, 10), 2));
    EXPECT_TRUE(desktop->isMouseButtonDown(2));
}

TEST_F(DesktopEventSystemTest, MonitorsSeeEventsForVeskLocallyAndForOthersGlobally)
{
    OwnWindowSpec hud;
    hud.frame = QRectF(1000, 700, 300, 100); // top-left (1000, 100)
    desktop->addOwnWindow(hud);
    int local = 0;
    int global = 0;
    // Local monitors see the events aimed at Vesk's own windows; this one swallows them.
    events().addLocalMonitor(kMouseDownMask, [&](const InputEvent&) -> std::optional<InputEvent> {
        ++local;
        return std::nullopt; // swallowed by Vesk
    });
    const EventMonitorID globalMonitor =
        events().addGlobalMonitor(kMouseDownMask | kKeyDownMask, [&](const InputEvent&) { ++global; });

    // (1100, 150) lies in the HUD's top-left-based area, 1000 to 1300 across and 100 to 200 down,
    // so the click goes to Vesk and only the local monitor counts it.
    const EventOutcome onHud = events().click(QPointF(1100, 150));
    EXPECT_EQ(onHud.targetPID, desktop->ownPID());
    EXPECT_TRUE(onHud.swallowedByMonitor);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(global, 0);

    events().click(editorPoint());
    // A click on another application reaches the global monitor.
    EXPECT_EQ(global, 1);
    events().keyPress(53, EventFlag::command | EventFlag::shift);
    EXPECT_EQ(global, 2);
    // Keys of other applications reach global monitors only for a trusted process.
    desktop->setAccessibilityTrusted(false);
    events().keyPress(53, EventFlag::command | EventFlag::shift);
    EXPECT_EQ(global, 2);
    // After removal the monitor is no longer called.
    events().removeMonitor(globalMonitor);
    events().click(editorPoint());
    EXPECT_EQ(global, 2);
}

TEST_F(DesktopEventSystemTest, SpaceShortcutsAndDockSwipesSwitchSpacesUnlessSwallowed)
{
    QSignalSpy spaceChanged(desktop.get(), &SimulatedDesktop::activeSpaceChanged);
    desktop->setMouseLocation(QPointF(100, 100)); // on the display with two Spaces
    // With control and secondaryFn, this key press switches the display to its second Space.
    events().keyPress(124, EventFlag::control | EventFlag::secondaryFn);
    EXPECT_EQ(spaceChanged.count(), 1);
    EXPECT_EQ(desktop->activeSpaceID(0), desktop->displays()[0].spaceIDs[1]);

    events().post(InputEvent::dockSwipe(1, -1));
    EXPECT_EQ(spaceChanged.count(), 1); // only the end of the swipe switches
    // The end of the swipe switches back to the first Space.
    events().post(InputEvent::dockSwipe(4, -1));
    EXPECT_EQ(spaceChanged.count(), 2);
    EXPECT_EQ(desktop->activeSpaceID(0), desktop->displays()[0].spaceIDs[0]);

    recordingTap("keys", kKeyDownMask, true);
    // A tap that swallows key presses stops the shortcut, so the Space does not change again.
    events().keyPress(124, EventFlag::control);
    EXPECT_EQ(spaceChanged.count(), 2);
}

TEST_F(DesktopEventSystemTest, MissionControlFollowsTheDockSettingsItLastRead)
{
    events().keyPress(126, EventFlag::control);
    EXPECT_EQ(events().missionControlInvocations(), 1);
    // Only the store changes; the running Dock keeps the settings it read when it started.
    desktop->defaults().setValue("com.apple.dock", "mcx-expose-disabled", true);
    events().keyPress(99, 0);
    EXPECT_EQ(events().missionControlInvocations(), 2); // the Dock has not restarted yet
    // After the restart the Dock has read mcx-expose-disabled, so this key press no longer opens
    // Mission Control.
    desktop->restartDock();
    events().keyPress(99, 0);
    EXPECT_EQ(events().missionControlInvocations(), 2);
}

TEST_F(DesktopEventSystemTest, DockSwipesUpAndDownOpenMissionControlAndAppExposeUnlessTheDockStartedWithoutThem)
{
    // Here 2 opens Mission Control and -2 opens App Exposé, each counted once.
    events().post(InputEvent::dockSwipe(4, 2));
    events().post(InputEvent::dockSwipe(4, -2));
    EXPECT_EQ(events().missionControlInvocations(), 1);
    EXPECT_EQ(events().appExposeInvocations(), 1);

    // After a restart, the Mission Control gesture is off while App Exposé keeps working.
    desktop->defaults().setValue("com.apple.dock", "showMissionControlGestureEnabled", false);
    desktop->restartDock();
    events().post(InputEvent::dockSwipe(8, 2));
    events().post(InputEvent::dockSwipe(8, -2));
    EXPECT_EQ(events().missionControlInvocations(), 1);
    EXPECT_EQ(events().appExposeInvocations(), 2);

    // mcx-expose-disabled stops App Exposé as well once the Dock restarts.
    desktop->defaults().setValue("com.apple.dock", "mcx-expose-disabled", true);
    desktop->restartDock();
    events().post(InputEvent::dockSwipe(8, -2));
    EXPECT_EQ(events().appExposeInvocations(), 2);
}

TEST_F(DesktopEventSystemTest, ScreenshotsShowTheFloatingThumbnailUnlessItIsSwitchedOff)
{
    constexpr std::uint64_t commandShift = EventFlag::command | EventFlag::shift;
    events().keyPress(20, commandShift);
    events().keyPress(21, commandShift);
    EXPECT_EQ(events().screenshotsTaken(), 2);
    // Each shortcut with command and shift takes one capture and shows one thumbnail.
    EXPECT_EQ(events().screenshotThumbnailsShown(), 2);

    // The screenshot tool reads its setting at every capture.
    desktop->defaults().setValue("com.apple.screencapture", "show-thumbnail", false);
    // The thumbnail setting takes effect at once: the capture counts, the thumbnail does not.
    events().keyPress(23, commandShift);
    EXPECT_EQ(events().screenshotsTaken(), 3);
    EXPECT_EQ(events().screenshotThumbnailsShown(), 2);
    // Without shift this key press takes no screenshot.
    events().keyPress(20, EventFlag::command);
    EXPECT_EQ(events().screenshotsTaken(), 3);
}

TEST_F(DesktopEventSystemTest, CommandSpaceOpensSpotlightUnlessSwallowed)
{
    events().keyPress(49, EventFlag::command);
    EXPECT_EQ(events().spotlightInvocations(), 1);
    // A tap that swallows key presses keeps Spotlight from opening.
    recordingTap("keys", kKeyDownMask, true);
    events().keyPress(49, EventFlag::command);
    EXPECT_EQ(events().spotlightInvocations(), 1);
}

} // namespace
