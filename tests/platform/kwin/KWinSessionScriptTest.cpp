// SPDX-License-Identifier: GPL-3.0-or-later
// Vesk's session script in the real KWin 5.27 and 6.3 (the Wayland test
// beds): the windows and their changes as KWin reports them, the commands,
// the held desktop, the emergency hotkey while KWin's global shortcuts are
// blocked, and nothing of Vesk's left loaded.
#include "platform/kwin/KWinSessionScript.h"
#include "LogCapture.h"
#include "WaylandTestCompositor.h"
#include "platform/DefaultsCommand.h"
#include "platform/desktopsettings/KGlobalAccelCommandRunner.h"
#include "platform/kwin/KWinScripting.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>

using vesk::platform::KWinScripting;
using vesk::platform::KWinSessionScript;
using vesk::platform::KWinWindow;

namespace {

// Drives KWinSessionScript and KWinScripting against real KWin 5.27 and 6.3 beds and times what
// their commands cost. Each test gets a fresh compositor, a uniquely named D-Bus connection to it,
// and a script whose folder KWin can read. pong_ holds the last ping answered, so scriptCaughtUp
// can wait until earlier commands have taken effect before a check. The helpers call KWin and
// kglobalaccel over that bus, find a client's window by pid, and load a second script as another
// program would. One test relaunches this binary to run a disabled test that leaves the script
// loaded, then checks the cleanup after that crash.
constexpr int timeoutMs = 20000;
// The disabled test exits with this code at its very end, so the parent can tell a child that got
// that far from one that stopped on a failed assertion and exited with another status.
constexpr int crashedExitCode = 42;

// Waits (bounded) for the condition, handling the bus's messages meanwhile.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // WaitForMoreEvents sleeps up to 10 ms when nothing is pending, so the loop neither spins
        // nor overshoots the deadline by much. A condition that is already true returns at once,
        // without processing any events.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Sorts a copy; an even count gives the upper middle value, so {4, 1, 3, 2} sorts to 1, 2, 3, 4
// and gives 3. An empty list gives -1.
qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

class KWinSessionScriptTest : public ::testing::TestWithParam<WaylandCompositor> {
protected:
    void SetUp() override
    {
        const QString missing = WaylandTestCompositor::missingTools(GetParam());
        if (!missing.isEmpty())
            GTEST_SKIP() << "needs " << missing.toStdString();
        ASSERT_TRUE(compositor_.start(GetParam())) << compositor_.error().toStdString();
        // A fresh name per test keeps each test's connection apart; TearDown disconnects it again.
        connectionName_ = QUuid::createUuid().toString();
        ASSERT_TRUE(QDBusConnection::connectToBus(compositor_.dbusAddress(), connectionName_).isConnected());
        // KWin runs as another user here and reads the script from this folder.
        ASSERT_TRUE(scriptFolder_.isValid());
        // Others may read and enter the folder but cannot write to it.
        ASSERT_TRUE(QFile::setPermissions(scriptFolder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                    | QFile::ReadOther | QFile::ExeOther));
        script_ = std::make_unique<KWinSessionScript>(bus(), scriptFolder_.path());
        // Each ping's answer stores its serial here, and scriptCaughtUp waits on it.
        QObject::connect(script_.get(), &KWinSessionScript::pong, [this](int serial) { pong_ = serial; });
    }

    void TearDown() override
    {
        // The script is destroyed while its connection is still open. connectionName_ is still
        // empty when SetUp stopped before naming the connection.
        script_.reset();
        if (!connectionName_.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName_);
    }

    QDBusConnection bus() const { return QDBusConnection(connectionName_); }

    QDBusMessage callKWin(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {}) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
        call.setArguments(arguments);
        // Returns the reply itself; an error, or a timeout after 20 s, comes back as an error
        // message, and callers check its type.
        return bus().call(call, QDBus::Block, timeoutMs);
    }

    int currentDesktop() const
    {
        // Gives -1 when the reply carries no argument, as an error reply does.
        return callKWin(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("currentDesktop"))
            .arguments()
            .value(0, -1)
            .toInt();
    }

    bool setCurrentDesktop(int number) const
    {
        // Returns true only on a proper reply, not an error.
        return callKWin(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("setCurrentDesktop"),
                        {number})
                   .type()
               == QDBusMessage::ReplyMessage;
    }

    bool addDesktop() const
    {
        return callKWin(QStringLiteral("/VirtualDesktopManager"), QStringLiteral("org.kde.KWin.VirtualDesktopManager"),
                        QStringLiteral("createDesktop"), {1u, QStringLiteral("Second")})
                   .type()
               == QDBusMessage::ReplyMessage;
    }

    bool blockGlobalShortcuts(bool blocked) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                                           QStringLiteral("org.kde.KGlobalAccel"),
                                           QStringLiteral("blockGlobalShortcuts"));
        // The blocked flag goes as the call's only argument.
        call << blocked;
        return bus().call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    bool startScript()
    {
        // start alone is not enough, because windows() stays empty until the script's first
        // listing arrives.
        return script_->start() && waitUntil([this] { return script_->hasListed(); });
    }

    // Every command sent before has been carried out.
    bool scriptCaughtUp()
    {
        const int serial = script_->ping();
        return waitUntil([&] { return pong_ == serial; });
    }

    std::optional<KWinWindow> windowOf(qint64 pid) const
    {
        for (const KWinWindow& window : script_->windows()) {
            // A popup carries its client's pid too, so popups are skipped to find the client's own
            // window.
            if (window.pid == pid && !window.popup)
                return window;
        }
        return std::nullopt;
    }

    // Runs a script of the test's own in KWin, as another program would.
    bool runOtherScript(const QByteArray& text)
    {
        const QString path = scriptFolder_.filePath(QStringLiteral("other.js"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return false;
        file.close();
        KWinScripting scripting(bus());
        // A script of this name from an earlier call is unloaded first, because loading under a
        // name already loaded fails. The result is ignored because there may be nothing loaded.
        scripting.unload(QStringLiteral("other"));
        const std::optional<int> id = scripting.load(path, QStringLiteral("other"));
        return id && scripting.run(*id);
    }

    WaylandTestCompositor compositor_;
    QString connectionName_;
    // QTemporaryDir replaces the X's with a unique suffix under /tmp.
    QTemporaryDir scriptFolder_{QStringLiteral("/tmp/vesk-kwin-script-XXXXXX")};
    std::unique_ptr<KWinSessionScript> script_;
    int pong_ = 0;
};

TEST_P(KWinSessionScriptTest, LoadsRunsAndUnloadsAScriptByItsPluginName)
{
    KWinScripting scripting(bus());
    const QString path = scriptFolder_.filePath(QStringLiteral("empty.js"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("var nothing = 0;\n") > 0);
    file.close();

    // load returns the script's id, which run takes, while isLoaded and unload go by the plugin
    // name.
    const std::optional<int> id = scripting.load(path, QStringLiteral("vesk-test"));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(scripting.isLoaded(QStringLiteral("vesk-test")), true);
    EXPECT_FALSE(scripting.load(path, QStringLiteral("vesk-test")).has_value()) << "one of that name is loaded";
    EXPECT_TRUE(scripting.run(*id));
    // KWin 6.3 reports the Plasma 6 scripting API, and 5.27 reports the Plasma 5 one.
    EXPECT_EQ(scripting.api(),
              GetParam() == WaylandCompositor::kwin_6_3 ? KWinScripting::Api::plasma6 : KWinScripting::Api::plasma5);
    EXPECT_TRUE(scripting.unload(QStringLiteral("vesk-test")));
    EXPECT_EQ(scripting.isLoaded(QStringLiteral("vesk-test")), false);
    // Unloading a name that is no longer loaded reports false.
    EXPECT_FALSE(scripting.unload(QStringLiteral("vesk-test")));
}

TEST_P(KWinSessionScriptTest, ReportsTheWindowsAndEachChangeAsItHappens)
{
    // Started before the script, so this window must appear in the first listing rather than as a
    // later change.
    const qint64 first = compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-first"),
                                                  QStringLiteral("--title"), QStringLiteral("First window")});
    ASSERT_NE(first, 0);
    ASSERT_TRUE(startScript());
    const std::optional<KWinWindow> listed = windowOf(first);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->resourceClass, QStringLiteral("vesk-first"));
    EXPECT_EQ(listed->desktopFileName, QStringLiteral("vesk-first"));
    EXPECT_EQ(listed->caption, QStringLiteral("First window"));
    EXPECT_FALSE(listed->minimized);
    EXPECT_TRUE(listed->normal);
    EXPECT_GE(listed->frame.width(), 400);
    EXPECT_EQ(listed->desktops.size(), 1);

    // A window that comes later, with its popup.
    const qint64 second = compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-second"),
                                                   QStringLiteral("--popup"), QStringLiteral("120x80+30+40")});
    ASSERT_NE(second, 0);
    ASSERT_TRUE(waitUntil([&] { return windowOf(second).has_value(); }));
    const QString firstId = listed->id;
    const QString secondId = windowOf(second)->id;
    // The popup where it shows: at its place in the window.
    ASSERT_TRUE(waitUntil([&] {
        const auto windows = script_->windows();
        const QPoint corner = script_->window(secondId)->frame.topLeft();
        return std::any_of(windows.begin(), windows.end(), [&](const KWinWindow& window) {
            return window.pid == second && window.popup
                   && window.frame == QRect(corner + QPoint(30, 40), QSize(120, 80));
        });
    }));

    // Placed: heard once KWin has moved it, again and again (the time to hear it).
    std::vector<qint64> placeTimes;
    for (int step = 0; step < 15; ++step) {
        // Each step moves the frame 10 right and 5 down at a fixed 500x300, so step 3 asks for
        // 130,95.
        const QRect frame(100 + 10 * step, 80 + 5 * step, 500, 300);
        QElapsedTimer clock;
        clock.start();
        script_->place(firstId, frame);
        ASSERT_TRUE(waitUntil([&] { return script_->window(firstId)->frame == frame; }))
            << "step " << step << ": " << script_->window(firstId)->frame.x() << ","
            << script_->window(firstId)->frame.y() << " " << script_->window(firstId)->frame.width() << "x"
            << script_->window(firstId)->frame.height();
        // nsecsElapsed / 1000 gives microseconds, the unit printed below.
        placeTimes.push_back(clock.nsecsElapsed() / 1000);
    }

    // Minimizing goes by the program's pid and must leave the other client's window alone.
    script_->setProgramMinimized(first, true);
    ASSERT_TRUE(waitUntil([&] { return script_->window(firstId)->minimized; }));
    EXPECT_FALSE(script_->window(secondId)->minimized);
    script_->setProgramMinimized(first, false);
    ASSERT_TRUE(waitUntil([&] { return !script_->window(firstId)->minimized; }));

    script_->activate(secondId);
    ASSERT_TRUE(waitUntil([&] { return script_->activeWindowId() == secondId; }));
    script_->activate(firstId);
    ASSERT_TRUE(waitUntil([&] { return script_->activeWindowId() == firstId; }));

    ::kill(static_cast<pid_t>(second), SIGTERM);
    // The script must report the window gone once its client has ended.
    ASSERT_TRUE(waitUntil([&] { return !script_->window(secondId).has_value(); }));

    // Only KWin reports: another client's word is left aside.
    QDBusMessage forged =
        QDBusMessage::createMethodCall(QStringLiteral("org.vesk.Vesk.KWinScript"), QStringLiteral("/KWinScript"),
                                       QStringLiteral("org.vesk.Vesk.KWinScript"), QStringLiteral("report"));
    // The forged event names the first window, which must survive it.
    forged << QStringLiteral("{\"event\":\"removed\",\"id\":\"%1\"}").arg(firstId);
    ASSERT_EQ(bus().call(forged, QDBus::Block, timeoutMs).type(), QDBusMessage::ReplyMessage);
    // The ping's round trip gives the forged report time to act before the window is checked.
    ASSERT_TRUE(scriptCaughtUp());
    EXPECT_TRUE(script_->window(firstId).has_value());

    // What a command costs: one through the running script, and a script of its own.
    std::vector<qint64> pingTimes;
    // Fifteen pings time a command through the already running script; fifteen loads, runs and
    // unloads time a fresh script for each command.
    std::vector<qint64> ownScriptTimes;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(scriptCaughtUp());
        pingTimes.push_back(clock.nsecsElapsed() / 1000);
    }
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(runOtherScript("var nothing = 0;\n"));
        ASSERT_TRUE(KWinScripting(bus()).unload(QStringLiteral("other")));
        ownScriptTimes.push_back(clock.nsecsElapsed() / 1000);
    }
    // The medians are only printed, not asserted, so the two ways of sending a command can be
    // compared.
    std::cout << compositor_.name().toStdString() << ": placed and heard back " << median(placeTimes)
              << " us, a command through the running script " << median(pingTimes)
              << " us, a script of its own loaded, run and unloaded " << median(ownScriptTimes) << " us (medians)"
              << std::endl;
}

TEST_P(KWinSessionScriptTest, HoldsTheDesktopItsWindowsAndTheDesktopShown)
{
    // Gives setCurrentDesktop(2) a desktop to go to.
    ASSERT_TRUE(addDesktop());
    const qint64 pid = compositor_.startClient({QStringLiteral("--app-id"), QStringLiteral("vesk-held")});
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(startScript());
    // The held window's desktops as first listed, which the script must restore.
    const KWinWindow held = *windowOf(pid);
    QStringList sentBack;
    QObject::connect(script_.get(), &KWinSessionScript::windowSentBack, [&](const QString& id) { sentBack << id; });
    int desktopsTakenBack = 0;
    int showingTakenBack = 0;
    QObject::connect(script_.get(), &KWinSessionScript::desktopTakenBack, [&] { ++desktopsTakenBack; });
    QObject::connect(script_.get(), &KWinSessionScript::showingDesktopTakenBack, [&] { ++showingTakenBack; });
    script_->holdDesktop(true);
    // The hold must be in force before the switch below, hence the wait.
    ASSERT_TRUE(scriptCaughtUp());

    ASSERT_TRUE(setCurrentDesktop(2));
    // Exactly one switch is reverted, landing back on desktop 1.
    EXPECT_TRUE(waitUntil([&] { return desktopsTakenBack == 1 && currentDesktop() == 1; }));

    // Another program's script sends the window to the second desktop.
    ASSERT_TRUE(runOtherScript("var six = typeof workspace.windowList === 'function';\n"
                               "(six ? workspace.windowList() : workspace.clientList()).forEach(function (w) {\n"
                               "    if (w.resourceClass !== 'vesk-held') return;\n"
                               "    if (six) w.desktops = [workspace.desktops[1]]; else w.desktop = 2;\n"
                               "});\n"));
    // The script sends the window back once, naming only that window.
    EXPECT_TRUE(waitUntil([&] { return sentBack == QStringList{held.id}; }));
    ASSERT_TRUE(scriptCaughtUp());
    EXPECT_EQ(script_->window(held.id)->desktops, held.desktops);

    ASSERT_EQ(
        callKWin(QStringLiteral("/KWin"), QStringLiteral("org.kde.KWin"), QStringLiteral("showDesktop"), {true}).type(),
        QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] {
        // showingDesktop is read as a property of org.kde.KWin through the standard
        // Properties.Get, and it must be false again after one take-back.
        return showingTakenBack == 1
               && !QDBusReply<QVariant>(callKWin(QStringLiteral("/KWin"),
                                                 QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("Get"),
                                                 {QStringLiteral("org.kde.KWin"), QStringLiteral("showingDesktop")}))
                       .value()
                       .toBool();
    }));

    // Let go: a switch stays.
    script_->holdDesktop(false);
    ASSERT_TRUE(scriptCaughtUp());
    ASSERT_TRUE(setCurrentDesktop(2));
    EXPECT_TRUE(waitUntil([&] { return currentDesktop() == 2; }));
    ASSERT_TRUE(scriptCaughtUp());
    // Once released, the script no longer reverts, so the count stays at the one switch taken back
    // during the hold.
    EXPECT_EQ(desktopsTakenBack, 1);
}

// KWin gives up a D-Bus call after its timeout: the script's call for
// commands is answered when there are none for a while, and it calls again.
// The stacking it tells after each answer is news only when it changed.
TEST_P(KWinSessionScriptTest, KeepsTakingCommandsAcrossQuietAnswers)
{
    constexpr int quietMs = 20;
    // A new script with quietMs passed in. The fixture's script is destroyed, and its pong
    // connection with it, so pong is connected again on the new one.
    script_ = std::make_unique<KWinSessionScript>(bus(), scriptFolder_.path(), quietMs);
    QObject::connect(script_.get(), &KWinSessionScript::pong, [this](int serial) { pong_ = serial; });
    ASSERT_TRUE(startScript());
    ASSERT_TRUE(scriptCaughtUp());
    int stackingChanges = 0;
    // Connected after the catch-up, so only changes during the quiet rounds count.
    QObject::connect(script_.get(), &KWinSessionScript::stackingChanged, [&] { ++stackingChanges; });
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer quiet;
        quiet.start();
        // More than five times quietMs (100 ms) passes with no command, so several quiet answers
        // come before the next ping, which must still get through.
        ASSERT_TRUE(waitUntil([&] { return quiet.elapsed() > 5 * quietMs; }));
        EXPECT_TRUE(scriptCaughtUp()) << "round " << round;
    }
    // Nothing moved, so the stacking sent again with each answer must never count as a change.
    EXPECT_EQ(stackingChanges, 0);
}

// kglobalaccel's block (what a session asks of KDE Plasma) holds back every
// global shortcut registered before it, a script's too, even registered again
// by the same script; the emergency hotkey's script is loaded anew after the
// block and heard, while Ctrl+F2 stays dead.
TEST_P(KWinSessionScriptTest, HearsTheEmergencyHotkeyWhileGlobalShortcutsAreBlocked)
{
    // Desktop 2 exists so that an unblocked ctrl+F2 has a desktop to switch to.
    ASSERT_TRUE(addDesktop());
    ASSERT_TRUE(startScript());
    int registered = 0;
    int pressed = 0;
    QObject::connect(script_.get(), &KWinSessionScript::emergencyHotkeyRegistered, [&] { ++registered; });
    QObject::connect(script_.get(), &KWinSessionScript::emergencyHotkeyPressed, [&] { ++pressed; });
    const QString hotkey = QStringLiteral("Meta+Shift+Escape");
    ASSERT_TRUE(script_->registerEmergencyHotkey(hotkey));
    // Registration is reported asynchronously, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return registered == 1; }));
    ASSERT_TRUE(compositor_.key(QStringLiteral("super+shift+Escape")));
    EXPECT_TRUE(waitUntil([&] { return pressed == 1; }));

    ASSERT_TRUE(blockGlobalShortcuts(true));
    // Registered again after the block, so the hotkey's script is loaded anew and is not held back
    // by the block.
    ASSERT_TRUE(script_->registerEmergencyHotkey(hotkey));
    ASSERT_TRUE(waitUntil([&] { return registered == 2; }));
    ASSERT_TRUE(compositor_.key(QStringLiteral("ctrl+F2")));
    // Pressed after ctrl+F2, so by the time this press is heard, the switch would already have
    // happened had ctrl+F2 worked.
    ASSERT_TRUE(compositor_.key(QStringLiteral("super+shift+Escape")));
    EXPECT_TRUE(waitUntil([&] { return pressed == 2; }));
    EXPECT_EQ(currentDesktop(), 1);

    // Unblocked, the same key switches: it was the block that held it.
    ASSERT_TRUE(blockGlobalShortcuts(false));
    ASSERT_TRUE(compositor_.key(QStringLiteral("ctrl+F2")));
    EXPECT_TRUE(waitUntil([&] { return currentDesktop() == 2; }));
    // The ctrl+F2 press must not be counted as the hotkey.
    EXPECT_EQ(pressed, 2);
}

// A loaded script outlives the process that loaded it: one whose connection
// went without unloading it (a crash) is unloaded at the next launch.
TEST_P(KWinSessionScriptTest, LeavesNothingLoadedAfterAStopOrACrash)
{
    KWinScripting scripting(bus());
    ASSERT_TRUE(startScript());
    // With the hotkey registered, its own plugin is loaded too, and stop must unload both plugins.
    ASSERT_TRUE(script_->registerEmergencyHotkey(QStringLiteral("Meta+Shift+Escape")));
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::pluginName()), true);
    script_->stop();
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::pluginName()), false);
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::emergencyHotkeyPluginName()), false);

    // A Vesk process that starts its script and ends without stopping it.
    QProcess crashed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child reads the bus address and the script folder from these variables, since it shares
    // no objects with this process.
    environment.insert(QStringLiteral("VESK_KWIN_TEST_BUS"), compositor_.dbusAddress());
    environment.insert(QStringLiteral("VESK_KWIN_TEST_FOLDER"), scriptFolder_.path());
    crashed.setProcessEnvironment(environment);
    // The child's output appears in this test's output.
    crashed.setProcessChannelMode(QProcess::ForwardedChannels);
    // Reruns this test binary with only the disabled crash test selected.
    crashed.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral(
                       "--gtest_filter=KWinSessionScriptCrash.DISABLED_StartsTheScriptAndEndsWithoutStopping")});
    ASSERT_TRUE(crashed.waitForFinished(timeoutMs));
    // Only the crash test's last line exits with this code.
    ASSERT_EQ(crashed.exitCode(), crashedExitCode);
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::pluginName()), true);
    // Both plugins outlive the child's connection.
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::emergencyHotkeyPluginName()), true);

    EXPECT_TRUE(KWinSessionScript::unloadLeftover(bus()));
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::pluginName()), false);
    EXPECT_EQ(scripting.isLoaded(KWinSessionScript::emergencyHotkeyPluginName()), false);
    // Nothing is left the second time, so it reports false.
    EXPECT_FALSE(KWinSessionScript::unloadLeftover(bus()));
    // The next session's script starts as the first did.
    EXPECT_TRUE(startScript());
}

// Run by LeavesNothingLoadedAfterAStopOrACrash as a process of its own.
TEST(KWinSessionScriptCrash, DISABLED_StartsTheScriptAndEndsWithoutStopping)
{
    const QString name = QStringLiteral("crashing");
    ASSERT_TRUE(QDBusConnection::connectToBus(qEnvironmentVariable("VESK_KWIN_TEST_BUS"), name).isConnected());
    auto script =
        std::make_unique<KWinSessionScript>(QDBusConnection(name), qEnvironmentVariable("VESK_KWIN_TEST_FOLDER"));
    ASSERT_TRUE(script->start());
    ASSERT_TRUE(script->registerEmergencyHotkey(QStringLiteral("Meta+Shift+Escape")));
    ASSERT_TRUE(waitUntil([&] { return script->hasListed(); }));
    // _Exit ends the process without running destructors or atexit handlers, so the script is
    // never stopped and its connection simply drops.
    std::_Exit(crashedExitCode);
}

} // namespace

// KWin on Wayland is the compositor itself: the session's shortcut block
// leaves its compositing alone, neither claims to suspend it nor keeps it
// in the backup.
TEST_P(KWinSessionScriptTest, TheShortcutBlockLeavesTheCompositingOfKWinOnWaylandAlone)
{
    vesk::test::LogCapture log;
    vesk::platform::KGlobalAccelCommandRunner runner(bus());
    // std::get throws if parse returned anything other than a DefaultsCommand.
    const auto run = [&runner](const QStringList& arguments) {
        return runner.run(std::get<vesk::platform::DefaultsCommand>(vesk::platform::DefaultsCommand::parse(arguments)));
    };
    const QString domain = vesk::platform::DefaultsCommand::dockDomain;
    const vesk::platform::CommandResult backup =
        run({QStringLiteral("read"), domain, QStringLiteral("mcx-expose-disabled")});
    ASSERT_EQ(backup.exitStatus, 0) << backup.standardError.toStdString();
    // The backup must not record anything about compositing.
    EXPECT_FALSE(backup.standardOutput.contains(QStringLiteral("compositing"))) << backup.standardOutput.toStdString();
    EXPECT_EQ(run({QStringLiteral("write"), domain, QStringLiteral("mcx-expose-disabled"), QStringLiteral("-bool"),
                   QStringLiteral("true")})
                  .exitStatus,
              0);
    // The write must log nothing about compositing.
    EXPECT_EQ(log.count(QStringLiteral("compositing")), 0)
        << log.messages(QStringLiteral("KGlobalAccelCommandRunner")).join(u'\n').toStdString();
    EXPECT_EQ(run({QStringLiteral("write"), domain, QStringLiteral("mcx-expose-disabled"),
                   backup.standardOutput.trimmed()})
                  .exitStatus,
              0);
}

// One instance per KWin version, with each test named by WaylandTestCompositor::name.
INSTANTIATE_TEST_SUITE_P(EveryKWin, KWinSessionScriptTest,
                         ::testing::Values(WaylandCompositor::kwin_5_27, WaylandCompositor::kwin_6_3),
                         [](const ::testing::TestParamInfo<WaylandCompositor>& compositor) {
                             return WaylandTestCompositor::name(compositor.param).toStdString();
                         });
