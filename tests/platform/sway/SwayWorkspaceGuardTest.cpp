// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwayWorkspaceGuard.h"
#include "platform/sway/SwayFixture.h"
#include "platform/sway/SwayWindowControl.h"

#include <QSignalSpy>

using namespace vesk::platform;

using SwayWorkspaceGuardTest = SwayFixture;

// While held, a switch to another workspace (another client's command, sway's
// own key binding) is taken back and a window moved away comes back; a
// window hidden in the scratchpad stays there. Released, a switch holds.
TEST_P(SwayWorkspaceGuardTest, TakesBackSwitchesAndMovedWindows)
{
    const SwayWindow* opened = openWindow(QStringLiteral("moved"));
    ASSERT_TRUE(opened);
    const qint64 movedId = opened->id;
    opened = openWindow(QStringLiteral("hidden"));
    ASSERT_TRUE(opened);
    // The hidden window is copied as a value, to be handed to control.hide() later on.
    const SwayWindow hidden = *opened;
    SwayWindowControl control(ipc_);
    SwayWorkspaceGuard guard(ipc_, windows_, control);
    QSignalSpy switches(&guard, &SwayWorkspaceGuard::switchTakenBack);
    QSignalSpy sentBack(&guard, &SwayWorkspaceGuard::windowSentBack);
    // hold() is called while workspace 1 is focused, so "1" is the only held workspace.
    guard.hold();
    ASSERT_EQ(guard.heldWorkspaces(), QStringList{"1"});
    // A second IPC connection acts as another client, so the switches and moves come from outside
    // the guard's own connection.
    SwayIpc pager;
    ASSERT_TRUE(pager.open(sway_.swaySocket()));

    ASSERT_TRUE(pager.runCommand(QStringLiteral("workspace 3")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return switches.size() == 1 && windows_.focusedWorkspace() == "1"; }, 10000));
    // This key press uses sway's binding to workspace 2, not an IPC command.
    ASSERT_TRUE(sway_.key(QStringLiteral("super+2")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return switches.size() == 2 && windows_.focusedWorkspace() == "1"; }, 10000));

    ASSERT_TRUE(pager.runCommand(QStringLiteral("[con_id=%1] move container to workspace 4").arg(movedId)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sentBack.size() == 1 && windows_.window(movedId)->workspace == "1"; }, 10000));

    // A move to the scratchpad is a hide, not a move away. After a fresh read of the tree the
    // window is still there and sentBack stays at 1.
    ASSERT_TRUE(control.hide(hidden));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows_.window(hidden.id)->inScratchpad; }, 10000));
    ASSERT_TRUE(windows_.refresh());
    EXPECT_TRUE(windows_.window(hidden.id)->inScratchpad);
    EXPECT_EQ(sentBack.size(), 1);

    // Once released, a switch is left alone: focus reaches 3 and the count of taken-back switches
    // stays at 2.
    guard.release();
    ASSERT_TRUE(pager.runCommand(QStringLiteral("workspace 3")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows_.focusedWorkspace() == "3"; }, 10000));
    EXPECT_EQ(switches.size(), 2);
}

INSTANTIATE_FOR_EVERY_SWAY(SwayWorkspaceGuardTest);
