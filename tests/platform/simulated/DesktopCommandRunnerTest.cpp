// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopTestScene.h"

#include "platform/DefaultsDomains.h"
#include "platform/simulated/DesktopCommandRunner.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::platform;
using vesk::platform::testing::DesktopTestScene;

namespace {

// Tests the simulated command runner standing in for the desktop's defaults and killall tools. It
// covers writes with each type flag and reads that print the stored value, the exit status and
// messages for missing keys and bad arguments, and the history and observer calls for every
// command, even when launching fails. It also checks that killall Dock restarts the Dock so that
// it reads its settings.
class DesktopCommandRunnerTest : public DesktopTestScene {
protected:
    // Runs the defaults tool with the given arguments through the desktop's command runner.
    CommandResult defaults(const QStringList& arguments)
    {
        return desktop->commandRunner().run(DesktopCommandRunner::defaultsPath, arguments);
    }
};

// One write case: name labels the test instance, typeAndValue follows the key on the command line,
// stored is the value and type the store must hold, and readBack is what read prints before its
// newline.
struct WriteCase {
    const char* name;
    QStringList typeAndValue;
    QVariant stored;
    QString readBack;
};

// Runs the write test once for each WriteCase listed below.
class DesktopCommandRunnerWriteTest : public DesktopCommandRunnerTest,
                                      public ::testing::WithParamInterface<WriteCase> { };

TEST_P(DesktopCommandRunnerWriteTest, WriteStoresTheTypedValueAndReadPrintsIt)
{
    const WriteCase& c = GetParam();
    const CommandResult write = defaults(QStringList{"write", "com.apple.dock", "key"} + c.typeAndValue);
    EXPECT_EQ(write.exitStatus, 0) << write.standardError.toStdString();
    const auto stored = desktop->defaults().value("com.apple.dock", "key");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, c.stored);
    // The type is checked separately, because QVariant equality alone lets numbers of different
    // types compare equal.
    EXPECT_EQ(stored->typeId(), c.stored.typeId());
    // Read exits 0, prints the value followed by one newline, and writes nothing to standard
    // error.
    EXPECT_EQ(defaults({"read", "com.apple.dock", "key"}), (CommandResult{0, c.readBack + "\n", ""}));
}

INSTANTIATE_TEST_SUITE_P(Types, DesktopCommandRunnerWriteTest,
                         ::testing::Values(WriteCase{"boolTrue", {"-bool", "true"}, true, "1"},
                                           WriteCase{"boolNo", {"-bool", "no"}, false, "0"},
                                           WriteCase{"integer", {"-int", "42"}, qlonglong(42), "42"},
                                           WriteCase{"float", {"-float", "1000"}, 1000.0, "1000"},
                                           WriteCase{"fraction", {"-float", "0.5"}, 0.5, "0.5"},
                                           WriteCase{"string", {"-string", "bottom"}, QString("bottom"), "bottom"},
                                           WriteCase{"untyped", {"left"}, QString("left"), "left"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DesktopCommandRunnerTest, MissingKeysAndBadArgumentsFailWithAMessage)
{
    const CommandResult missing = defaults({"read", "com.apple.dock", "autohide-delay"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_TRUE(missing.standardOutput.isEmpty());
    EXPECT_TRUE(missing.standardError.contains("(com.apple.dock, autohide-delay) does not exist"));
    // Deleting a key that does not exist fails as well.
    EXPECT_EQ(defaults({"delete", "com.apple.dock", "autohide-delay"}).exitStatus, 1);
    // An unknown bool word, an infinite float, a missing value and an unknown verb each exit with
    // status 1.
    EXPECT_EQ(defaults({"write", "com.apple.dock", "autohide", "-bool", "maybe"}).exitStatus, 1);
    EXPECT_EQ(defaults({"write", "com.apple.dock", "autohide-delay", "-float", "inf"}).exitStatus, 1);
    EXPECT_EQ(defaults({"write", "com.apple.dock", "autohide", "-bool"}).exitStatus, 1);
    EXPECT_EQ(defaults({"frobnicate", "com.apple.dock"}).exitStatus, 1);
    // None of the failed writes stored anything.
    EXPECT_FALSE(desktop->defaults().value("com.apple.dock", "autohide"));
    // A tool the runner does not simulate exits 1 with a message.
    const CommandResult other = desktop->commandRunner().run("/usr/bin/osascript", {"-e", "beep"});
    EXPECT_EQ(other.exitStatus, 1);
    EXPECT_FALSE(other.standardError.isEmpty());
}

TEST_F(DesktopCommandRunnerTest, AMissingKeyIsReportedAsTheToolDoesAfterABlankLine)
{
    const CommandResult missing = defaults({"read", "com.apple.dock", "autohide-delay"});
    // The message is a blank line, a line containing defaults[, the pair message, and a final
    // newline that leaves an empty last part, four parts in all.
    EXPECT_TRUE(missing.standardError.startsWith("\n"));
    const QStringList lines = missing.standardError.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(" defaults[")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "The domain/default pair of (com.apple.dock, autohide-delay) does not exist");
    EXPECT_EQ(lines[3], "");
}

TEST_F(DesktopCommandRunnerTest, EveryCommandIsRecordedInOrderAlsoWhenNoToolCanStart)
{
    std::vector<std::pair<QString, bool>> observed;
    // The observer is called with false as each command starts and with true when it ends.
    desktop->commandRunner().setCommandObserver(
        [&](const QStringList& commandLine, bool finished) { observed.emplace_back(commandLine.join(' '), finished); });
    defaults({"write", "com.apple.dock", "autohide", "-bool", "true"});
    // From here no tool starts, and every run answers with this message as its standard error.
    desktop->commandRunner().setLaunchFailure(QStringLiteral("launch path not accessible"));
    EXPECT_EQ(defaults({"delete", "com.apple.dock", "autohide"}), (CommandResult{1, "", "launch path not accessible"}));
    // The delete that could not start left the value in place.
    EXPECT_EQ(desktop->defaults().value("com.apple.dock", "autohide"), QVariant(true));
    desktop->commandRunner().setLaunchFailure(std::nullopt);
    desktop->commandRunner().run(DesktopCommandRunner::killallPath, {"Dock"});

    const std::vector<QStringList> expected{{"/usr/bin/defaults", "write", "com.apple.dock", "autohide", "-bool",
                                             "true"},
                                            {"/usr/bin/defaults", "delete", "com.apple.dock", "autohide"},
                                            {"/usr/bin/killall", "Dock"}};
    // The command that could not start is still recorded in the history, in order.
    EXPECT_EQ(desktop->commandRunner().history(), expected);
    // Three commands, each seen twice by the observer.
    ASSERT_EQ(observed.size(), 6u);
    EXPECT_EQ(observed[0],
              std::make_pair(QString("/usr/bin/defaults write com.apple.dock autohide -bool true"), false));
    EXPECT_EQ(observed[1], std::make_pair(QString("/usr/bin/defaults write com.apple.dock autohide -bool true"), true));
    EXPECT_EQ(observed[5], std::make_pair(QString("/usr/bin/killall Dock"), true));
}

TEST_F(DesktopCommandRunnerTest, DeleteRemovesTheKey)
{
    defaults({"write", "com.apple.screencapture", "show-thumbnail", "-bool", "false"});
    EXPECT_EQ(defaults({"delete", "com.apple.screencapture", "show-thumbnail"}).exitStatus, 0);
    EXPECT_FALSE(desktop->defaults().value("com.apple.screencapture", "show-thumbnail"));
    EXPECT_EQ(defaults({"read", "com.apple.screencapture", "show-thumbnail"}).exitStatus, 1);
}

TEST_F(DesktopCommandRunnerTest, KillallDockRestartsTheDockWhichReadsItsSettings)
{
    const ProcessID oldDock = pidOf("com.apple.dock");
    QSignalSpy terminated(desktop.get(), &SimulatedDesktop::applicationTerminated);
    QSignalSpy launched(desktop.get(), &SimulatedDesktop::applicationLaunched);
    defaults({"write", "com.apple.dock", "autohide", "-bool", "true"});
    // The running Dock has not read the new value yet.
    EXPECT_FALSE(desktop->appliedDockPreferences().contains("autohide"));

    EXPECT_EQ(desktop->commandRunner().run(DesktopCommandRunner::killallPath, {"Dock"}).exitStatus, 0);
    // One restart gives a new pid, one termination signal and one launch signal, and the Dock then
    // applies autohide.
    EXPECT_EQ(desktop->dockRestartCount(), 1);
    EXPECT_NE(pidOf("com.apple.dock"), oldDock);
    EXPECT_EQ(terminated.count(), 1);
    EXPECT_EQ(launched.count(), 1);
    EXPECT_EQ(desktop->appliedDockPreferences().value("autohide"), true);
    // killall of Finderx fails but still counts in the history, which holds the write, killall
    // Dock and killall Finderx.
    EXPECT_EQ(desktop->commandRunner().run(DesktopCommandRunner::killallPath, {"Finderx"}).exitStatus, 1);
    EXPECT_EQ(desktop->commandRunner().history().size(), 3u);
}

TEST_F(DesktopCommandRunnerTest, KillallWithoutARunningDockFails)
{
    // With the Dock ended there is nothing to kill, so killall fails and no restart is counted.
    desktop->forceTerminate(pidOf("com.apple.dock"));
    const CommandResult result = desktop->commandRunner().run(DesktopCommandRunner::killallPath, {"Dock"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(desktop->dockRestartCount(), 0);
}

} // namespace
