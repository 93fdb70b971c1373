// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopScene.h"
#include "platform/desktopsettings/XfconfBus.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "core/ManualScheduler.h"
#include "core/UserDefaults.h"
#include "enforcement/DockMissionControlFallbackService.h"
#include "enforcement/EmergencyHotkeyService.h"
#include "enforcement/GestureBlockerService.h"
#include "enforcement/SpaceBlockerService.h"
#include "enforcement/SystemDockCommandRunner.h"
#include "platform/desktopsettings/DesktopSettingsCommandRunner.h"
#include "platform/desktopsettings/GSettingsTool.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11Reply.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QFile>
#include <QUuid>

namespace vesk::platform::testing {
namespace {

// The desktop's own settings switched for a session against the real window
// manager on the test server's session bus: xfwm4 with xfconfd, KWin with
// kglobalaccel, openbox with neither. Two client windows, the later one in
// front logging the keys it gets.
class X11DesktopSettingsTest : public X11DesktopScene {
protected:
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
        ASSERT_TRUE(folder.isValid());
        defaults = std::make_unique<UserDefaults>(QStringLiteral("standard"), folder.path());
        if (windowManager() != X11WindowManager::openbox) {
            ASSERT_TRUE(sessionBus.connect(server.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))));
        }
    }

    void TearDown() override
    {
        spaceBlocker.reset();
        hotkey.reset();
        gestureBlocker.reset();
        dockFallback.reset();
        desktop.reset();
        X11DesktopScene::TearDown();
    }

    std::unique_ptr<DesktopSettingsCommandRunner> runnerOn(const QDBusConnection& bus) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return std::make_unique<DesktopSettingsCommandRunner>(
            std::make_unique<GSettingsCommandRunner>(std::make_unique<GSettingsTool>(environment), QString()), bus,
            QString(), [this] { return cache->windowManagerName(); });
    }

    std::unique_ptr<DockMissionControlFallbackService> fallbackOver(CommandRunning& settings) const
    {
        return std::make_unique<DockMissionControlFallbackService>(std::make_unique<SystemDockCommandRunner>(settings),
                                                                   *defaults);
    }

    // The emergency hotkey and the Space blocker over the X11 desktop's taps.
    void startSession()
    {
        desktop = X11Desktop::open(server.display(), QStringLiteral("Vesk"));
        ASSERT_TRUE(desktop);
        PlatformInterfaces platform = desktop->interfaces();
        dockFallback = fallbackOver(*runner);
        gestureBlocker = std::make_unique<GestureBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                                 platform.workspace, QStringLiteral("vesk"));
        hotkey =
            std::make_unique<EmergencyHotkeyService>(scheduler, scheduler, platform.eventTaps, platform.permissions);
        spaceBlocker = std::make_unique<SpaceBlockerService>(scheduler, platform.eventTaps, platform.permissions,
                                                             *dockFallback, *gestureBlocker);
        hotkey->activate([] {});
        spaceBlocker->activate({}, false);
    }

    void stopSession()
    {
        spaceBlocker->deactivate();
        hotkey->deactivate();
    }

    // Another window first, then the logging one, which has the keyboard.
    void openWindows()
    {
        // xdotool's first key makes the server switch keyboards, which the
        // window manager answers by grabbing its keys anew: done before the windows.
        ASSERT_TRUE(press(QStringLiteral("x")));
        other = openWindow({"--geometry", "300x200+600+100"});
        ASSERT_NE(other, XCB_WINDOW_NONE);
        ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == other; }));
        logging = openWindow({"--geometry", "400x300+100+100", "--log", logPath});
        ASSERT_NE(logging, XCB_WINDOW_NONE);
        ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == logging; }));
    }

    bool press(const QString& chord) { return server.runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), chord}); }

    // Presses the chord, then a plain key: once the logging window has that
    // key's release, the chord has been decided. Whether the window got the
    // chord's key.
    bool loggingWindowGets(const QString& chord, const QString& key)
    {
        const qsizetype before = keyLines().size();
        EXPECT_TRUE(press(chord) && press(QStringLiteral("x")));
        const QString marker = QStringLiteral("release ") + keycodeOf(QStringLiteral("x"));
        EXPECT_TRUE(waitFor([&] { return keyLines().mid(before).contains(marker); })) << chord.toStdString();
        return keyLines().mid(before).contains(QStringLiteral("key ") + keycodeOf(key));
    }

    QStringList keyLines() const
    {
        QFile file(logPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString keycodeOf(const QString& key) const
    {
        QProcess tool;
        tool.setProcessEnvironment(server.environment());
        tool.start(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
        tool.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n')) {
            const QStringList words = line.simplified().split(u' ');
            if (words.size() > 3 && words[3] == key)
                return words[1];
        }
        return {};
    }

    // The services' health checks, every 2 s, until the condition holds.
    bool healthChecksUntil(const std::function<bool()>& condition)
    {
        return waitFor([&] {
            scheduler.advance(2.0);
            return condition();
        });
    }

    QStringList grabbed() { return desktop->eventTaps().keyTap().grabs().grabbedChords(); }

    // Whether a client holds the key with exactly these modifiers (a grab
    // of this test's own is refused then; one that is taken is let go at once).
    bool heldByAnotherClient(const QString& keycode, std::uint16_t modifiers) const
    {
        xcb_connection_t* probe = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(probe)).data->root;
        const X11Reply<xcb_generic_error_t> error(
            xcb_request_check(probe, xcb_grab_key_checked(probe, 0, root, modifiers, std::uint8_t(keycode.toUInt()),
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        xcb_disconnect(probe);
        return error != nullptr;
    }

    QTemporaryDir folder;
    const QString logPath = folder.filePath(QStringLiteral("keys.log"));
    test::LogCapture logs;
    ManualScheduler scheduler;
    XfconfBus sessionBus;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<DesktopSettingsCommandRunner> runner;
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<DockMissionControlFallbackService> dockFallback;
    std::unique_ptr<GestureBlockerService> gestureBlocker;
    std::unique_ptr<EmergencyHotkeyService> hotkey;
    std::unique_ptr<SpaceBlockerService> spaceBlocker;
    xcb_window_t other = XCB_WINDOW_NONE;
    xcb_window_t logging = XCB_WINDOW_NONE;
};

class X11DesktopSettingsXfwm4Test : public X11DesktopSettingsTest {
protected:
    X11WindowManager windowManager() const override { return X11WindowManager::xfwm4; }
};

// xfwm4 holds Alt+Tab, Super+Tab and Ctrl+Alt+arrows itself: the session
// switches them off in xfconf, so that its key tap can take them, and puts
// the user's chords back at its end.
TEST_F(X11DesktopSettingsXfwm4Test, TheSessionTakesXfwm4sSwitchingChordsAndGivesThemBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xfconf-query")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xmodmap")).isEmpty())
        GTEST_SKIP() << "Missing xfconf-query or xmodmap (scripts/deps.sh installs them)";
    // xfwm4 copies its defaults to the user's chords as it starts.
    ASSERT_TRUE(waitFor([&] {
        return sessionBus.xfwm4Shortcuts().contains(QStringLiteral("/xfwm4/custom/<Alt>Tab cycle_windows_key"));
    }));
    const QStringList before = sessionBus.xfwm4Shortcuts();
    runner = runnerOn(sessionBus.bus());
    openWindows();
    // On a loaded machine xfwm4 may still be busy with a cycle when the next
    // press comes: the press is made again until the switch is seen.
    const auto switchesTo = [&](xcb_window_t window) {
        return waitFor([&] {
            return press(QStringLiteral("alt+Tab")) && waitFor([&] { return cache->activeWindow() == window; }, 3000);
        }, 30000);
    };
    ASSERT_TRUE(switchesTo(other)) << "xfwm4 does not switch windows";
    ASSERT_TRUE(switchesTo(logging));

    startSession();
    ASSERT_TRUE(healthChecksUntil([&] {
        return grabbed().contains(QStringLiteral("Alt+Tab")) && grabbed().contains(QStringLiteral("Super+Tab"))
               && grabbed().contains(QStringLiteral("Ctrl+Alt+Right"));
    })) << grabbed().join(u' ').toStdString();
    for (const QString& line : sessionBus.xfwm4Shortcuts()) {
        EXPECT_FALSE(line.endsWith(QStringLiteral(" cycle_windows_key")) || line.endsWith(QStringLiteral(" switch_window_key"))
                     || line.endsWith(QStringLiteral(" right_workspace_key")))
            << line.toStdString();
    }
    const std::pair<QString, QString> chords[] = {
        {QStringLiteral("alt+Tab"), QStringLiteral("Tab")},
        {QStringLiteral("super+Tab"), QStringLiteral("Tab")},
        {QStringLiteral("ctrl+alt+Right"), QStringLiteral("Right")},
    };
    for (const auto& [chord, key] : chords) {
        EXPECT_FALSE(loggingWindowGets(chord, key)) << chord.toStdString();
        EXPECT_EQ(cache->activeWindow(), logging) << chord.toStdString();
        EXPECT_EQ(cache->currentDesktop(), 0u) << chord.toStdString();
    }

    stopSession();
    EXPECT_EQ(sessionBus.xfwm4Shortcuts(), before);
    // xfwm4 hears of each chord over D-Bus and grabs all of them again in its
    // own time, once per chord put back: a press in between goes to the window.
    const QString tab = keycodeOf(QStringLiteral("Tab"));
    EXPECT_TRUE(waitFor([&] { return heldByAnotherClient(tab, XCB_MOD_MASK_1); }, 30000));
    EXPECT_TRUE(switchesTo(other));
}

class X11DesktopSettingsKWinTest : public X11DesktopSettingsTest {
protected:
    X11WindowManager windowManager() const override { return X11WindowManager::kwin; }

    void TearDown() override
    {
        X11DesktopSettingsTest::TearDown();
        if (kglobalaccel.state() != QProcess::NotRunning) {
            kglobalaccel.terminate();
            if (!kglobalaccel.waitForFinished(5000)) {
                kglobalaccel.kill();
                kglobalaccel.waitForFinished();
            }
        }
    }

    // kglobalaccel on the server's bus, and KWin started again to register its shortcuts with it.
    void startKGlobalAccel()
    {
        kglobalaccel.setProcessEnvironment(server.environment());
        kglobalaccel.setStandardOutputFile(QProcess::nullDevice());
        kglobalaccel.setStandardErrorFile(QProcess::nullDevice());
        kglobalaccel.start(QStringLiteral("kglobalaccel5"), {});
        ASSERT_TRUE(kglobalaccel.waitForStarted(30000));
        ASSERT_TRUE(waitFor([&] {
            return sessionBus.bus().interface()->isServiceRegistered(QStringLiteral("org.kde.kglobalaccel")).value();
        }, 30000));
        ASSERT_TRUE(server.restartWindowManager()) << server.error().toStdString();
        ASSERT_TRUE(waitFor([&] { return cache->hasWindowManager(); }));
    }

    // Ctrl+F2 is KWin's "Switch to Desktop 2".
    bool switchesDesktopWithItsShortcut()
    {
        const bool switched = waitFor([&] { return press(QStringLiteral("ctrl+F2")) && cache->currentDesktop() == 1; });
        return switched && press(QStringLiteral("ctrl+F1")) && waitFor([&] { return cache->currentDesktop() == 0; });
    }

    bool activateLoggingWindow()
    {
        return server.runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(logging)})
               && waitFor([&] { return cache->activeWindow() == logging; });
    }

    // Whether KWin composites, as it says on the bus.
    bool composited() const
    {
        QDBusInterface compositor(QStringLiteral("org.kde.KWin"), QStringLiteral("/Compositor"),
                                  QStringLiteral("org.kde.kwin.Compositing"), sessionBus.bus());
        return compositor.property("active").toBool();
    }

    QProcess kglobalaccel;
};

// kglobalaccel's block holds KWin's shortcuts for the session; it outlives
// the process that asked for it, so a crashed session's block is lifted at
// the next launch.
TEST_F(X11DesktopSettingsKWinTest, KWinsShortcutsAreBlockedForTheSessionAndAfterACrashUntilTheNextLaunch)
{
    if (QStandardPaths::findExecutable(QStringLiteral("kglobalaccel5")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xmodmap")).isEmpty())
        GTEST_SKIP() << "Missing kglobalaccel5 or xmodmap (scripts/deps.sh installs them)";
    startKGlobalAccel();
    if (HasFatalFailure())
        return;
    runner = runnerOn(sessionBus.bus());
    openWindows();
    ASSERT_TRUE(switchesDesktopWithItsShortcut()) << "KWin's shortcuts do not work";
    ASSERT_TRUE(activateLoggingWindow());

    // kglobalaccel lets go of its keys as it blocks them.
    const auto letGoOfCtrlF2 = [&] {
        return waitFor([&] { return !heldByAnotherClient(keycodeOf(QStringLiteral("F2")), XCB_MOD_MASK_CONTROL); });
    };
    // KWin's compositing is suspended with them, and runs again after. Its
    // start on a software renderer may take long on a loaded machine.
    constexpr int compositingStartMs = 60000;
    ASSERT_TRUE(waitFor([&] { return composited(); }, compositingStartMs));
    dockFallback = fallbackOver(*runner);
    dockFallback->activate();
    EXPECT_TRUE(letGoOfCtrlF2());
    EXPECT_TRUE(loggingWindowGets(QStringLiteral("ctrl+F2"), QStringLiteral("F2")));
    EXPECT_EQ(cache->currentDesktop(), 0u);
    EXPECT_TRUE(waitFor([&] { return !composited(); }));
    dockFallback->deactivate();
    EXPECT_TRUE(switchesDesktopWithItsShortcut());
    EXPECT_TRUE(waitFor([&] { return composited(); }, compositingStartMs));

    // A session whose process dies: its connection to the bus goes with it.
    ASSERT_TRUE(activateLoggingWindow());
    {
        XfconfBus crashing;
        ASSERT_TRUE(crashing.connect(sessionBus.address()));
        auto crashingRunner = runnerOn(crashing.bus());
        fallbackOver(*crashingRunner)->activate();
    }
    EXPECT_TRUE(letGoOfCtrlF2());
    EXPECT_TRUE(loggingWindowGets(QStringLiteral("ctrl+F2"), QStringLiteral("F2"))) << "the block ended with its caller";
    EXPECT_EQ(cache->currentDesktop(), 0u);
    EXPECT_TRUE(waitFor([&] { return !composited(); })) << "the suspension ended with its caller";

    fallbackOver(*runner)->emergencyRestore();
    EXPECT_TRUE(switchesDesktopWithItsShortcut());
    EXPECT_TRUE(waitFor([&] { return composited(); }, compositingStartMs));
}

// A backup that is not kglobalaccel's (another desktop's settings, from a
// session there, or a text that is no backup at all) had no block to keep:
// written back, it lifts the block, and KWin's shortcuts work again.
TEST_F(X11DesktopSettingsKWinTest, ABackupThatIsNotKGlobalAccelsLiftsTheBlock)
{
    if (QStandardPaths::findExecutable(QStringLiteral("kglobalaccel5")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xmodmap")).isEmpty())
        GTEST_SKIP() << "Missing kglobalaccel5 or xmodmap (scripts/deps.sh installs them)";
    startKGlobalAccel();
    if (HasFatalFailure())
        return;
    runner = runnerOn(sessionBus.bus());
    const QString f2 = keycodeOf(QStringLiteral("F2"));
    const auto holdsCtrlF2 = [&] { return heldByAnotherClient(f2, XCB_MOD_MASK_CONTROL); };
    ASSERT_TRUE(waitFor(holdsCtrlF2)) << "kglobalaccel does not hold KWin's Ctrl+F2";
    const auto write = [&](const QStringList& value) {
        return runner
            ->run(QStringLiteral("/usr/bin/defaults"),
                  QStringList{QStringLiteral("write"), QStringLiteral("com.apple.dock"),
                              QStringLiteral("mcx-expose-disabled")}
                      + value)
            .exitStatus;
    };
    const QString notKGlobalAccels[] = {
        QStringLiteral(R"({"org.gnome.desktop.wm.keybindings switch-applications":null})"),
        QString(),
    };
    for (const QString& backup : notKGlobalAccels) {
        SCOPED_TRACE(backup.toStdString());
        ASSERT_EQ(write({QStringLiteral("-bool"), QStringLiteral("true")}), 0);
        ASSERT_TRUE(waitFor([&] { return !holdsCtrlF2(); }));
        // Written back as the restore writes a text: as it is.
        EXPECT_EQ(write({backup}), 0);
        EXPECT_TRUE(waitFor(holdsCtrlF2));
    }
}

// openbox's bindings cannot be switched off: that is said once, and nothing fails.
TEST_F(X11DesktopSettingsTest, OpenboxsChordsPassAndThatIsSaidOnce)
{
    runner = runnerOn(QDBusConnection(QStringLiteral("no-bus")));
    auto fallback = fallbackOver(*runner);
    fallback->activate();
    fallback->deactivate();
    EXPECT_EQ(logs.messages(QStringLiteral("DesktopSettingsCommandRunner"))
                  .filter(QStringLiteral("openbox keeps its key bindings in its own configuration"))
                  .size(),
              1);
}

} // namespace
} // namespace vesk::platform::testing
