// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputEnforcementScene.h"

#include "enforcement/GestureBlockerService.h"

using namespace vesk;
using namespace vesk::platform;

namespace {

// Exercises GestureBlockerService in the shared input scene. The service gets the scene scheduler,
// the platform's event taps, permissions and workspace, and Vesk's own bundle identifier, and is
// activated with an allowlist. Each posted event's outcome tells whether the tap swallowed it or
// which process received it. With the pointer fixed over the browser's window, the tests show that
// decisions follow the frontmost application and that a dock swipe is swallowed from start to end.
// They also show that a permission missing at activation leaves the whole session unblocked, and
// that a switched-off tap is re-enabled or re-installed.
class GestureBlockerServiceTest : public test::InputEnforcementScene {
protected:
    void SetUp() override
    {
        InputEnforcementScene::SetUp();
        const PlatformInterfaces platform = desktop->interfaces();
        blocker = std::make_unique<GestureBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                          platform.workspace, veskID);
        // The pointer rests on the browser's window throughout.
        desktop->setMouseLocation(desktop->cocoaPoint(onBrowser));
    }

    EventOutcome post(const InputEvent& event) { return events().post(event); }
    static InputEvent pinch() { return InputEvent::gesture(EventType::magnify); }

    std::unique_ptr<GestureBlockerService> blocker;
};

TEST_F(GestureBlockerServiceTest, PinchGoesByTheFrontmostApplicationNotTheWindowUnderThePointer)
{
    blocker->activate({editorID});
    ASSERT_EQ(taps().size(), 1u);

    // The browser is frontmost and not allowed, so the pinch is swallowed.
    EXPECT_EQ(post(pinch()).swallowedByTap, taps().front()); // the browser is in front
    desktop->activate(pidOf(editorID), 0);
    // With the allowed editor in front, the pinch passes but still goes to the browser under the
    // pointer. Delivery follows the pointer, while the decision follows the front application.
    const EventOutcome passed = post(pinch());
    EXPECT_TRUE(passed.delivered);
    EXPECT_EQ(passed.targetPID, pidOf(browserID));
    EXPECT_TRUE(logs.contains("Gesture event rawType=30, hidType=0, subtype=nil, focused=com.example.editor, "
                              "allowedFocused=true, dockSwipeActive=false, action=pass"));

    // Vesk itself in front counts as no allowed application, even when listed.
    blocker->updateAllowlist({editorID, veskID});
    desktop->activate(desktop->ownPID(), 0);
    // A rotate with Vesk frontmost is swallowed like one with an unlisted app in front.
    EXPECT_TRUE(swallowed(post(InputEvent::gesture(EventType::rotate))));
}

TEST_F(GestureBlockerServiceTest, DockSwipeIsDroppedFromItsFirstEventToItsLast)
{
    desktop->activate(pidOf(editorID), 0);
    blocker->activate({editorID});
    // The space is recorded so the test can show the swipe did not switch spaces.
    const int space = desktop->activeSpaceID(0);

    // The swipe's first event is swallowed even though the allowed editor is in front.
    EXPECT_TRUE(swallowed(post(InputEvent::dockSwipe(1, 1))));
    EXPECT_TRUE(blocker->isDockSwipeActive());
    // While the swipe runs, its other events on the swipe types go too.
    EXPECT_TRUE(swallowed(post(InputEvent::gesture(EventType::gesture, 0))));
    EXPECT_TRUE(swallowed(post(InputEvent::dockSwipe(2, 1))));
    // Phase 4 ends the stream: this event is still swallowed, and the swipe state clears
    // afterwards.
    EXPECT_TRUE(swallowed(post(InputEvent::dockSwipe(4, 1))));
    EXPECT_FALSE(blocker->isDockSwipeActive());
    EXPECT_EQ(desktop->activeSpaceID(0), space);
    EXPECT_TRUE(logs.contains("Blocked Space-switch DockSwipe — phase=4, streamEnded=true"));

    // The swipe is over: a pinch with the editor in front passes again.
    EXPECT_TRUE(post(pinch()).delivered);
}

TEST_F(GestureBlockerServiceTest, SystemDefinedSubtypes16And17AreDroppedWhateverIsInFront)
{
    desktop->activate(pidOf(editorID), 0);
    blocker->activate({editorID});
    // Subtypes 16 and 17 go even with the allowed editor in front, while 15 and a missing subtype
    // pass.
    EXPECT_TRUE(swallowed(post(InputEvent::systemDefined(16))));
    EXPECT_TRUE(swallowed(post(InputEvent::systemDefined(17))));
    EXPECT_TRUE(post(InputEvent::systemDefined(15)).delivered);
    EXPECT_TRUE(post(InputEvent::systemDefined(std::nullopt)).delivered);
    // Scroll-wheel events never reach the tap, so they arrive unchanged.
    EXPECT_TRUE(post(InputEvent::gesture(EventType::scrollWheel)).delivered); // not tapped at all
}

TEST_F(GestureBlockerServiceTest, WithoutInputMonitoringAtActivationNoTapIsInstalledForTheSession)
{
    desktop->setInputMonitoringGranted(false);
    blocker->activate({editorID});
    EXPECT_TRUE(logs.contains("Input Monitoring permission not granted — gesture blocker NOT installed (fail-open)"));
    desktop->setInputMonitoringGranted(true);
    // A permission granted after activation is not picked up: ten seconds pass and still no tap is
    // installed.
    advance(10.0);
    EXPECT_TRUE(taps().empty());
    EXPECT_TRUE(post(pinch()).delivered);

    // The next session starts with the permission.
    blocker->deactivate();
    // Activating again after deactivate checks the permission afresh and installs the tap.
    blocker->activate({editorID});
    EXPECT_EQ(taps().size(), 1u);
}

TEST_F(GestureBlockerServiceTest, DeactivateEndsASwipeInProgress)
{
    blocker->activate({editorID});
    post(InputEvent::dockSwipe(1, 1));
    // Deactivate clears the running swipe and removes the tap, so the swipe's next event passes.
    blocker->deactivate();
    EXPECT_FALSE(blocker->isDockSwipeActive());
    EXPECT_TRUE(taps().empty());
    EXPECT_TRUE(post(InputEvent::dockSwipe(2, 1)).delivered);

    desktop->activate(pidOf(editorID), 0);
    blocker->activate({editorID});
    // After reactivation no stale swipe state remains, so a hid-type-0 magnify with the editor in
    // front passes.
    EXPECT_TRUE(post(InputEvent::gesture(EventType::magnify, 0)).delivered);
}

TEST_F(GestureBlockerServiceTest, SwitchedOffTapIsReEnabledByItsCallbackAndReInstalledWhenThatFails)
{
    blocker->activate({editorID});
    const EventTapID tap = taps().front();
    // The callback re-enables a timeout disable at once and logs that events pass until it is back
    // on.
    events().disableTapByTimeout(tap);
    EXPECT_TRUE(events().isTapEnabled(tap));
    EXPECT_TRUE(logs.contains("Gesture blocker tap disabled by system — re-enabling (fail-open until re-enabled)"));

    events().setRefusesTapEnabling(true);
    events().disableTapByUserInput(tap);
    // While enabling is refused the tap stays off, and events pass through instead of being held.
    EXPECT_TRUE(post(pinch()).delivered); // fail-open while it is off
    // The health check at 2 s fails to enable the tap and installs a new one, which blocks again.
    advance(2.0);
    EXPECT_TRUE(logs.contains("Gesture blocker health: re-enable failed — re-installing"));
    ASSERT_EQ(taps().size(), 1u);
    EXPECT_NE(taps().front(), tap);
    EXPECT_TRUE(swallowed(post(pinch())));
}

} // namespace
