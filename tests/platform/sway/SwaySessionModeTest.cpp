// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sway/SwaySessionMode.h"
#include "platform/DefaultsCommand.h"
#include "platform/sway/SwayCommandRunner.h"
#include "platform/sway/SwayFixture.h"
#include "platform/sway/SwayWindowControl.h"

#include <QSignalSpy>

using namespace vesk::platform;

namespace {

const QString dockKey = QStringLiteral("mcx-expose-disabled");

DefaultsCommand command(const QStringList& arguments)
{
    return std::get<DefaultsCommand>(DefaultsCommand::parse(arguments));
}

const DefaultsCommand readCommand = command({"read", DefaultsCommand::dockDomain, dockKey});
const DefaultsCommand blockCommand = command({"write", DefaultsCommand::dockDomain, dockKey, "-bool", "true"});

// The session's mode and the defaults commands over it, on one connection.
struct SessionSide {
    explicit SessionSide(const QString& socket) { opened = ipc.open(socket) && windows.start(); }

    SwayIpc ipc;
    SwayWindowList windows{ipc};
    SwayWindowControl control{ipc};
    SwaySessionMode mode{ipc};
    SwayCommandRunner runner{mode, windows, control};
    bool opened = false;
};

} // namespace

using SwaySessionModeTest = SwayFixture;

// In the session's mode sway's own key bindings are dead, also after another
// client tried to leave it, and the emergency hotkey is heard as a binding
// event. A process that ends without leaving
// the mode leaves it and a hidden window behind; the next launch puts back
// the backup it read, and sway's keys and the window are back.
TEST_P(SwaySessionModeTest, HoldsOnlyTheEmergencyHotkeyUntilTheNextLaunchRestores)
{
    const SwayWindow* opened = openWindow(QStringLiteral("hidden"));
    ASSERT_TRUE(opened);
    const SwayWindow hidden = *opened;
    QString backup;
    {
        SessionSide session(sway_.swaySocket());
        ASSERT_TRUE(session.opened);
        QSignalSpy emergency(&session.mode, &SwaySessionMode::emergencyHotkeyPressed);
        const CommandResult read = session.runner.run(readCommand);
        ASSERT_EQ(read.exitStatus, 0);
        backup = read.standardOutput.trimmed();
        EXPECT_EQ(backup.toStdString(), R"({"sway":{"mode":"default"}})");
        ASSERT_EQ(session.runner.run(blockCommand).exitStatus, 0);
        EXPECT_EQ(session.mode.current(), SwaySessionMode::modeName);
        ASSERT_TRUE(session.control.hide(hidden));

        // Another client that puts sway back in its own mode has it taken back.
        QStringList modes;
        QObject::connect(&session.mode, &SwaySessionMode::modeChanged, &session.mode,
                         [&](const QString& mode) { modes << mode; });
        ASSERT_TRUE(sway_.runTool(QStringLiteral("swaymsg"), {QStringLiteral("mode default")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return modes.join(' ').endsWith("default vesk"); }, 10000))
            << modes.join(' ').toStdString();

        // sway takes keys in order: once the emergency hotkey is heard, Super+2 was dead before it.
        ASSERT_TRUE(sway_.key(QStringLiteral("super+2")));
        ASSERT_TRUE(sway_.key(QStringLiteral("super+shift+Escape")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return emergency.size() == 1; }, 10000));
        ASSERT_TRUE(windows_.refresh());
        EXPECT_EQ(windows_.focusedWorkspace().toStdString(), "1");
    }
    ASSERT_TRUE(waitUntil(hidden.id, [](const SwayWindow& window) { return window.inScratchpad; }));

    SessionSide nextLaunch(sway_.swaySocket());
    ASSERT_TRUE(nextLaunch.opened);
    EXPECT_EQ(nextLaunch.mode.current(), SwaySessionMode::modeName);
    ASSERT_EQ(nextLaunch.runner.run(command({"write", DefaultsCommand::dockDomain, dockKey, backup})).exitStatus, 0);
    EXPECT_EQ(nextLaunch.mode.current(), SwaySessionMode::defaultMode);
    EXPECT_TRUE(waitUntil(hidden.id, [](const SwayWindow& window) {
        return !window.inScratchpad && window.workspace == "1" && window.marks.isEmpty();
    }));
    ASSERT_TRUE(sway_.key(QStringLiteral("super+2")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows_.focusedWorkspace() == "2"; }, 10000));
}

// Every way a session's end reaches sway leaves the mode and shows what the
// session hid: the backup put back, "delete", the other boolean.
TEST_P(SwaySessionModeTest, EveryEndLeavesTheModeAndShowsTheHiddenWindows)
{
    const SwayWindow* opened = openWindow(QStringLiteral("hidden"));
    ASSERT_TRUE(opened);
    const SwayWindow hidden = *opened;
    SessionSide session(sway_.swaySocket());
    ASSERT_TRUE(session.opened);
    const std::vector<QStringList> ends{
        {"write", DefaultsCommand::dockDomain, dockKey, R"({"sway":{"mode":"default"}})"},
        {"delete", DefaultsCommand::dockDomain, dockKey},
        {"write", DefaultsCommand::dockDomain, dockKey, "-bool", "false"},
    };
    for (const QStringList& end : ends) {
        ASSERT_EQ(session.runner.run(blockCommand).exitStatus, 0);
        ASSERT_TRUE(session.control.hide(hidden));
        ASSERT_TRUE(waitUntil(hidden.id, [](const SwayWindow& window) { return window.inScratchpad; }));

        EXPECT_EQ(session.runner.run(command(end)).exitStatus, 0) << end.join(' ').toStdString();
        EXPECT_EQ(session.mode.current(), SwaySessionMode::defaultMode) << end.join(' ').toStdString();
        EXPECT_TRUE(waitUntil(hidden.id, [](const SwayWindow& window) { return !window.inScratchpad; }))
            << end.join(' ').toStdString();
    }
}

INSTANTIATE_FOR_EVERY_SWAY(SwaySessionModeTest);
