// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaylandSessionScene.h"

namespace vesk::platform::testing {
namespace {

class WaylandSessionRun : public WaylandSessionScene { };

TEST_F(WaylandSessionRun, KeepsOnlyTheAllowedWindowsInSightAndTheEmergencyHotkeyGivesTheDesktopBack)
{
    SessionManager& session = app->sessionManager();
    ASSERT_NO_FATAL_FAILURE(startTheSession(QStringLiteral("wayland-session-setup")));
    EXPECT_EQ(session.currentAllowlist(), (std::set<QString>{waylandEditorID, waylandNotesID}));

    // The session launches the two allowed programs from their entries and hides the chat.
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());

    // Every output is black but for the allowed windows, each in its hole,
    // and Vesk's bars above the black.
    expectOnlyTheAllowedWindowsShow(QStringLiteral("wayland-session"));

    // The emergency hotkey, pressed as the user presses it, ends the session
    // through the compositor's binding.
    ASSERT_TRUE(key(QStringLiteral("super+shift+Escape")));
    EXPECT_TRUE(runUntil([&] { return !session.isSessionActive(); }));
    EXPECT_TRUE(runUntil([&] { return desktop->ownWindows().overlay() == nullptr; })) << "the black stays";
    keepScreenshot(screenshot(), QStringLiteral("wayland-session-ended"));
}

// The whole session under each compositor of the test beds.
class WaylandSessionEndToEndTest : public ::testing::TestWithParam<WaylandCompositor> { };

TEST_P(WaylandSessionEndToEndTest, RunsASessionOfTheApplicationOnTheCompositor)
{
    runSessionOnTheCompositor(GetParam(), QStringLiteral("WaylandSessionRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryCompositor, WaylandSessionEndToEndTest,
                         ::testing::ValuesIn(WaylandTestCompositor::everyCompositor()), compositorTestName);

} // namespace
} // namespace vesk::platform::testing
