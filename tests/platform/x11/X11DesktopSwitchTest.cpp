// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"
#include "X11DesktopScene.h"
#include "core/ManualScheduler.h"
#include "enforcement/AllowedWindowSpaceClassification.h"
#include "enforcement/SpaceMonitorService.h"
#include "enforcement/SpaceTransitionProbeService.h"
#include "enforcement/SystemAXWindowManager.h"
#include "enforcement/SystemWorkspace.h"
#include "overlay/WindowSnapshotReader.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11TakeBackLimit.h"
#include "platform/xdg/XdgTestFolders.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>

namespace vesk::platform::testing {
namespace {

// The desktop reads the server on a connection of its own, apart from the
// test's window list: what it acts on must be in its own list first.
bool listedBy(const X11Desktop& desktop, std::initializer_list<xcb_window_t> ids)
{
    return std::ranges::all_of(ids, [&](xcb_window_t id) { return desktop.windowCache().window(id) != nullptr; });
}

// Four desktops of each window manager under the X11 desktop's interfaces.
class X11DesktopSwitchTest : public X11DesktopScene, public ::testing::WithParamInterface<X11WindowManager> {
protected:
    X11WindowManager windowManager() const override { return GetParam(); }

    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([&] { return cache->desktopCount() >= 3; }));
    }

    bool switchAsAPagerDoes(quint32 desktop)
    {
        return server.runTool("xdotool", {"set_desktop", QString::number(desktop)});
    }

    // The desktop shown, read from the server now rather than from the window list.
    std::optional<quint32> currentDesktopOnTheServer()
    {
        quint32 desktop = 0;
        if (!xcb_ewmh_get_current_desktop_reply(connection->ewmh(),
                                                xcb_ewmh_get_current_desktop(connection->ewmh(),
                                                                             connection->screenNumber()),
                                                &desktop, nullptr))
            return std::nullopt;
        return desktop;
    }
};

// Bringing an application forward brings up its front-most window on the
// desktop shown, even with a window of it in front on another desktop: a
// window manager that follows the request to that desktop would carry the
// user away, and the session's recovery would do so again after every
// switch taken back.
TEST_P(X11DesktopSwitchTest, ActivatingAnApplicationAsksForItsWindowOnTheDesktopShown)
{
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 restacks no window on request: the window on another desktop cannot be put in front";
    const auto desktop = X11Desktop::open(server.display(), "Vesk");
    ASSERT_TRUE(desktop);
    const auto ids = server.startClient({"--count", "2"}, 2);
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_TRUE(waitFor([&] { return windowOf(ids[0]).pid && windowOf(ids[1]).pid; }));
    const xcb_window_t here = ids[0];
    const xcb_window_t elsewhere = ids[1];
    const xcb_window_t other = openWindow({"--title", "other"});
    ASSERT_NE(other, XCB_WINDOW_NONE);
    const auto frontOf = [&](xcb_window_t first, xcb_window_t second) {
        for (const X11ManagedWindow& window : cache->windows()) {
            if (window.id == first || window.id == second)
                return window.id == first;
        }
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return listedBy(*desktop, {elsewhere, other}); }));
    X11WindowControl& control = desktop->windowControl();
    // Mapped last, the window elsewhere is in front of the one here. (Not
    // raised: after a client's own raise, xfwm4 refused to activate another
    // window.)
    ASSERT_TRUE(control.moveToDesktop(elsewhere, 2));
    ASSERT_TRUE(control.activate(other));
    // The desktop's own window list, which the activation reads, hears of
    // the move apart from the test's.
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* own = desktop->windowCache().window(elsewhere);
        return windowOf(elsewhere).desktop == 2u && frontOf(elsewhere, here) && cache->activeWindow() == other && own
               && own->desktop == 2u;
    }));
    const ProcessID pid = *windowOf(here).pid;
    ASSERT_TRUE(waitFor([&] { return desktop->workspace().runningApplication(pid) != nullptr; }));

    for (const int options : {0, int(ActivateAllWindows)}) {
        ASSERT_TRUE(desktop->workspace().runningApplication(pid)->activate(options));
        EXPECT_TRUE(waitFor([&] { return cache->activeWindow() == here; })) << options;
        EXPECT_EQ(cache->currentDesktop(), 0u) << options;
        ASSERT_TRUE(control.activate(other));
        ASSERT_TRUE(
            waitFor([&] { return cache->activeWindow() == other && desktop->windowCache().activeWindow() == other; }));
    }
}

// The classification's sources as the session builds them, over the desktop.
class X11AllowedWindowSpaceTest : public X11DesktopSwitchTest {
protected:
    void SetUp() override
    {
        X11DesktopSwitchTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"Here", "Elsewhere", "Iconified", "Minimized"}) {
            folders.entry("system", QStringLiteral("org.vesk.%1.desktop").arg(name),
                          QStringLiteral("Type=Application\nName=%1\nExec=vesk-test-client\nStartupWMClass=%1\n")
                              .arg(name)
                              .toUtf8());
        }
        const XdgEnvironment environment = folders.environment();
        qputenv("HOME", environment.home.toUtf8());
        qputenv("XDG_DATA_HOME", environment.dataHome.toUtf8());
        qputenv("XDG_DATA_DIRS", environment.dataDirs.join(':').toUtf8());
        desktop = X11Desktop::open(server.display(), "Vesk");
        ASSERT_TRUE(desktop);
    }

    void TearDown() override
    {
        desktop.reset();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            saved.restore(name);
        X11DesktopSwitchTest::TearDown();
    }

    AllowedWindowSpaceClassification classify(const QString& bundleID)
    {
        const PlatformInterfaces platform = desktop->interfaces();
        const WindowSnapshotReader snapshots(platform.windowList, [&platform](qint32 pid) {
            return platform.workspace.bundleIdentifierOfProcess(ProcessID(pid));
        });
        SystemWorkspace workspace(platform.workspace);
        const AllowedWindowSpaceClassification::Sources sources{
            .runningApplication = [&](const QString& id) -> std::shared_ptr<RunningApplicationControlling> {
                for (const auto& app : workspace.runningApplications()) {
                    if (app->bundleIdentifier() == id && !app->isTerminated())
                        return app;
                }
                return nullptr;
            },
            .onScreenWindowSnapshots = [&] { return snapshots.copyOnScreenWindowSnapshots(); },
            .allWindowSnapshots = [&] { return snapshots.copyAllWindowSnapshots(); },
            .minimizedWindowCounts =
                [&](const QString& id) {
                    return SystemAXWindowManager(platform.workspace, platform.accessibility, platform.screens)
                        .minimizedWindowCounts(id);
                },
            .displayGeometry = [&] { return DisplayGeometry::current(platform.screens); },
        };
        return AllowedWindowSpaceClassification::classify(bundleID, sources);
    }

    // Saves a variable of the process's environment and puts it back.
    struct SavedEnvironment {
        std::map<QByteArray, std::optional<QByteArray>> values;
        SavedEnvironment()
        {
            for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
                values[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        }
        void restore(const char* name) const
        {
            const auto& value = values.at(name);
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    };

    SavedEnvironment saved;
    XdgTestFolders folders;
    std::unique_ptr<X11Desktop> desktop;
};

// An application whose every window is minimised is a hidden one here (hiding
// iconifies every window); one with a minimised window and the rest on
// other desktops is a minimised one.
TEST_P(X11AllowedWindowSpaceTest, WindowsOnAnotherDesktopAreOnAnotherSpaceAndComeOnScreenWithIt)
{
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 iconifies no window";
    ASSERT_NE(openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"}), XCB_WINDOW_NONE);
    ASSERT_NE(openWindow({"--class", "elsewhere,Elsewhere", "--geometry", "300x200+400+40", "--desktop", "2"}),
              XCB_WINDOW_NONE);
    const xcb_window_t iconified = openWindow({"--class", "iconified,Iconified", "--geometry", "300x200+40+400"});
    ASSERT_NE(iconified, XCB_WINDOW_NONE);
    const auto pair =
        server.startClient({"--class", "minimized,Minimized", "--geometry", "300x200+400+400", "--count", "2"}, 2);
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_TRUE(waitFor([&] {
        return windowOf(pair[0]).mapped && windowOf(pair[1]).mapped
               && listedBy(*desktop, {iconified, pair[0], pair[1]});
    }));
    X11WindowControl& control = desktop->windowControl();
    ASSERT_TRUE(control.minimize(iconified));
    ASSERT_TRUE(control.minimize(pair[0]));
    ASSERT_TRUE(control.moveToDesktop(pair[1], 2));

    const std::vector<std::pair<QString, AllowedWindowSpaceState>> expected{
        {"org.vesk.Here", AllowedWindowSpaceState::onActiveSpace},
        {"org.vesk.Elsewhere", AllowedWindowSpaceState::onOtherSpace},
        {"org.vesk.Iconified", AllowedWindowSpaceState::hidden},
        {"org.vesk.Minimized", AllowedWindowSpaceState::minimized},
        {"org.vesk.Absent", AllowedWindowSpaceState::notRunning},
    };
    for (const auto& [bundleID, state] : expected) {
        EXPECT_TRUE(waitFor([&, &bundleID = bundleID, &state = state] { return classify(bundleID).state == state; }))
            << bundleID.toStdString() << ": " << classify(bundleID).description().toStdString();
    }
    const AllowedWindowSpaceClassification elsewhere = classify("org.vesk.Elsewhere");
    EXPECT_EQ(elsewhere.allWindows, 1);
    EXPECT_EQ(elsewhere.totalAXWindows, 0);

    ASSERT_TRUE(control.switchToDesktop(2));
    EXPECT_TRUE(
        waitFor([&] { return classify("org.vesk.Elsewhere").state == AllowedWindowSpaceState::onActiveSpace; }));
    EXPECT_TRUE(waitFor([&] { return classify("org.vesk.Here").state == AllowedWindowSpaceState::onOtherSpace; }));
}

// The real Space monitor takes a pager's switch back until its stop; the
// Space probe's sample after it finds the allowed window on screen again.
TEST_P(X11AllowedWindowSpaceTest, ASwitchIsTakenBackWhileTheSpaceMonitorRunsAndNotAfterItsStop)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    const xcb_window_t allowed = openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"});
    ASSERT_NE(allowed, XCB_WINDOW_NONE);
    const PlatformInterfaces platform = desktop->interfaces();
    ManualScheduler scheduler;
    const WindowSnapshotReader snapshots(platform.windowList, [&platform](qint32 pid) {
        return platform.workspace.bundleIdentifierOfProcess(ProcessID(pid));
    });
    SpaceTransitionProbeService probe(scheduler, SpaceTransitionProbeService::defaultInterval,
                                      SpaceTransitionProbeService::defaultProviders(snapshots, platform.screens,
                                                                                    platform.workspace, scheduler));
    probe.activate({"org.vesk.Here"});
    const QString onScreen = QStringLiteral("org.vesk.Here{count=1,ids=[%1]}").arg(allowed);
    const auto sample = [&] {
        vesk::test::LogCapture log;
        probe.startBurst("reveal:org.vesk.Here", 10.0);
        return log.messages("SpaceTransitionProbeService").join('\n');
    };
    ASSERT_TRUE(waitFor([&] { return sample().contains(onScreen); })) << sample().toStdString();

    SpaceMonitorService monitor(desktop->workspace());
    std::vector<SpaceChangeContext> reported;
    monitor.activate([&](const SpaceChangeContext& context) { reported.push_back(context); });
    ASSERT_TRUE(switchAsAPagerDoes(2));
    EXPECT_TRUE(waitFor([&] { return reported.size() == 1 && cache->currentDesktop() == 0; }));
    ASSERT_TRUE(switchAsAPagerDoes(1));
    // The way back is no change of its own: the desktop's own list has seen
    // it, and what that told the observers has reached them.
    EXPECT_TRUE(waitFor([&] {
        return reported.size() == 2 && cache->currentDesktop() == 0 && desktop->windowCache().currentDesktop() == 0;
    }));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back().changesSinceActivation, 2);
    EXPECT_TRUE(waitFor([&] { return sample().contains(onScreen); })) << sample().toStdString();

    monitor.deactivate();
    vesk::test::LogCapture afterTheStop;
    ASSERT_TRUE(switchAsAPagerDoes(2));
    // The desktop takes a switch back as its own list sees it, and says so.
    EXPECT_TRUE(waitFor([&] { return cache->currentDesktop() == 2 && desktop->windowCache().currentDesktop() == 2; }));
    EXPECT_EQ(afterTheStop.count("taken back"), 0);
    EXPECT_EQ(currentDesktopOnTheServer(), 2u);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_TRUE(sample().contains("org.vesk.Here{count=0,ids=[]}")) << sample().toStdString();
    probe.deactivate();
}

// While a session holds the desktop, with the workspace's own watcher.
class X11DesktopHoldTest : public X11AllowedWindowSpaceTest {
protected:
    void TearDown() override
    {
        release();
        X11AllowedWindowSpaceTest::TearDown();
    }

    void hold()
    {
        watch = desktop->workspace().addObserver(WorkspaceNotification::activeSpaceDidChange,
                                                 [this](const auto&) { ++spaceChanges; });
    }

    void release()
    {
        if (watch && desktop)
            desktop->workspace().removeObserver(*watch);
        watch.reset();
    }

    bool supports(xcb_atom_t atom)
    {
        xcb_ewmh_get_atoms_reply_t supported;
        if (!xcb_ewmh_get_supported_reply(connection->ewmh(),
                                          xcb_ewmh_get_supported(connection->ewmh(), connection->screenNumber()),
                                          &supported, nullptr))
            return false;
        const bool found = std::find(supported.atoms, supported.atoms + supported.atoms_len, atom)
                           != supported.atoms + supported.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&supported);
        return found;
    }

    // As a pager does, from a client of its own.
    void switchFromThePager(quint32 target)
    {
        xcb_ewmh_request_change_current_desktop(connection->ewmh(), connection->screenNumber(), target,
                                                XCB_CURRENT_TIME);
        connection->flush();
    }

    // Every 50 ms, between two desktops (so that each is a switch even
    // where the last one was not taken back), until the take-backs stop:
    // a loaded window manager answers late, and several switches at once.
    // How many seconds that took.
    double switchFromThePagerUntilTheTakeBacksStop(const vesk::test::LogCapture& log)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        for (int i = 0; log.count("Desktop take-backs stopped") == 0 && elapsed.elapsed() < 10000; ++i) {
            switchFromThePager(1 + quint32(i % 2));
            QTest::qWait(50);
        }
        return double(elapsed.elapsed()) / 1000.0;
    }

    std::optional<WorkspaceObserverToken> watch;
    int spaceChanges = 0;
};

// The window manager's "show desktop" puts the allowed window away with every
// other (openbox and xfwm4 unmap it, mutter iconifies it, KWin raises the
// desktop window over it); while the desktop is held it is asked at once to bring them back, and
// after the hold showing the desktop stays.
TEST_P(X11DesktopHoldTest, ShowingTheDesktopIsTakenBackWhileTheDesktopIsHeld)
{
    if (!supports(connection->ewmh()->_NET_SHOWING_DESKTOP))
        GTEST_SKIP() << X11TestServer::name(GetParam()).toStdString() << " cannot show the desktop";
    if (QStandardPaths::findExecutable("wmctrl").isEmpty())
        GTEST_SKIP() << "Missing wmctrl (scripts/deps.sh installs it)";
    // A desktop window as the desktop's file manager or shell has: KWin shows
    // the desktop by raising it over the other windows.
    ASSERT_NE(server
                  .startClient({"--type", "desktop", "--title", "Desktop", "--geometry", "1280x800+0+0", "--background",
                                "202080"})
                  .size(),
              0u);
    constexpr QRgb colour = 0x33cc66;
    const xcb_window_t allowed =
        openWindow({"--class", "here,Here", "--geometry", "300x200+40+40", "--background", "33cc66"});
    ASSERT_NE(allowed, XCB_WINDOW_NONE);
    const auto onScreen = [&] {
        const QImage screen = server.framebuffer();
        const QPoint centre = windowOf(allowed).clientGeometry.center();
        return !screen.isNull() && screen.rect().contains(centre) && (screen.pixel(centre) & 0xffffff) == colour;
    };
    ASSERT_TRUE(waitFor(onScreen));
    vesk::test::LogCapture log;
    hold();

    // Under mutter the iconified window may be brought back first, and
    // activating it ends showing the desktop before the workspace reads it.
    const auto takenBack = [&] {
        return log.count("Showing the desktop taken back") + log.count("iconified by another client — mapped back");
    };
    ASSERT_TRUE(server.runTool("wmctrl", {"-k", "on"}));
    EXPECT_TRUE(waitFor([&] { return takenBack() > 0 && !cache->showingDesktop() && onScreen(); }))
        << "showing the desktop: " << cache->showingDesktop() << ", on screen: " << onScreen() << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_EQ(cache->currentDesktop(), 0u);

    release();
    const int takenBackWhileHeld = takenBack();
    ASSERT_TRUE(server.runTool("wmctrl", {"-k", "on"}));
    EXPECT_TRUE(waitFor([&] { return cache->showingDesktop() && !onScreen(); }))
        << "showing the desktop: " << cache->showingDesktop() << ", on screen: " << onScreen();
    EXPECT_EQ(takenBack(), takenBackWhileHeld);
}

// xfwm4 and mutter iconify every window to show the desktop: an allowed
// window put away so is on another Space, neither hidden nor minimised (the
// stage would queue it), and a window minimised before stays minimised.
TEST_P(X11DesktopHoldTest, AWindowPutAwayToShowTheDesktopIsNotMinimised)
{
    if (!supports(connection->ewmh()->_NET_SHOWING_DESKTOP))
        GTEST_SKIP() << X11TestServer::name(GetParam()).toStdString() << " cannot show the desktop";
    if (GetParam() == X11WindowManager::kwin)
        GTEST_SKIP() << "KWin shows the desktop by raising the desktop's window, the others stay where they are";
    if (QStandardPaths::findExecutable("wmctrl").isEmpty())
        GTEST_SKIP() << "Missing wmctrl (scripts/deps.sh installs it)";
    const xcb_window_t here = openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"});
    const xcb_window_t iconified = openWindow({"--class", "iconified,Iconified", "--geometry", "300x200+400+40"});
    ASSERT_NE(here, XCB_WINDOW_NONE);
    ASSERT_NE(iconified, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return listedBy(*desktop, {iconified}); }));
    ASSERT_TRUE(desktop->windowControl().minimize(iconified));
    ASSERT_TRUE(waitFor([&] { return classify("org.vesk.Iconified").state == AllowedWindowSpaceState::hidden; }));

    ASSERT_TRUE(server.runTool("wmctrl", {"-k", "on"}));
    ASSERT_TRUE(waitFor([&] { return cache->showingDesktop() && (!windowOf(here).mapped || windowOf(here).hidden); }));
    EXPECT_TRUE(waitFor([&] { return classify("org.vesk.Here").state == AllowedWindowSpaceState::onOtherSpace; }))
        << classify("org.vesk.Here").description().toStdString();
    EXPECT_FALSE(windowOf(here).isMinimized());
    EXPECT_EQ(classify("org.vesk.Iconified").state, AllowedWindowSpaceState::hidden);

    ASSERT_TRUE(server.runTool("wmctrl", {"-k", "off"}));
    EXPECT_TRUE(waitFor([&] { return classify("org.vesk.Here").state == AllowedWindowSpaceState::onActiveSpace; }))
        << classify("org.vesk.Here").description().toStdString();
    EXPECT_EQ(classify("org.vesk.Iconified").state, AllowedWindowSpaceState::hidden);
}

// A pager (or a window manager) that answers every switch back with another
// switch gets a few take-backs a second and one row saying they stop; once it
// has been quiet for a second, the held desktop is taken back.
TEST_P(X11DesktopHoldTest, APagerThatKeepsSwitchingAwayGetsAFewTakeBacksASecondAndOneRow)
{
    const xcb_window_t allowed = openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"});
    ASSERT_NE(allowed, XCB_WINDOW_NONE);
    vesk::test::LogCapture log;
    hold();

    const double seconds = switchFromThePagerUntilTheTakeBacksStop(log);

    const int takenBack = log.count("taken back to desktop 0");
    EXPECT_GE(takenBack, X11TakeBackLimit::maximumTakeBacks);
    EXPECT_LE(takenBack, X11TakeBackLimit::maximumTakeBacks * (1 + int(seconds)))
        << takenBack << " take-backs in " << seconds << " s";
    EXPECT_EQ(log.count("Desktop take-backs stopped"), 1) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] {
        return log.count("Desktop take-backs start again") == 1 && cache->currentDesktop() == 0;
    })) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_EQ(log.count("Desktop take-backs stopped"), 1);
}

// While the take-backs are stopped, a pager that goes on switching keeps
// them stopped: they start again only once the workspace has heard of no
// switch for a second.
TEST_P(X11DesktopHoldTest, TakeBacksStartAgainOnlyAfterASecondWithoutASwitch)
{
    ASSERT_NE(openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"}), XCB_WINDOW_NONE);
    vesk::test::LogCapture log;
    hold();
    switchFromThePagerUntilTheTakeBacksStop(log);
    const auto started = [&] { return log.count("Desktop take-backs start again") > 0; };

    // The last switch the workspace heard of before the take-backs started again.
    QElapsedTimer clock;
    clock.start();
    qint64 lastSwitch = 0;
    QObject watcher;
    QObject::connect(&desktop->windowCache(), &X11WindowCache::currentDesktopChanged, &watcher, [&] {
        if (!started())
            lastSwitch = clock.elapsed();
    });
    // Past the second after the stop.
    for (int i = 0; clock.elapsed() < 1500 && !started(); ++i) {
        switchFromThePager(1 + quint32(i % 2));
        waitFor(started, 100);
    }
    switchFromThePager(0);
    ASSERT_TRUE(waitFor(started)) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_GE(clock.elapsed() - lastSwitch, 900) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_EQ(log.count("Desktop take-backs stopped"), 1) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return cache->currentDesktop() == 0; }));
}

// Showing the desktop while the take-backs are stopped is taken back when
// they start again.
TEST_P(X11DesktopHoldTest, ShowingTheDesktopWhileTheTakeBacksAreStoppedIsTakenBackWhenTheyStartAgain)
{
    if (!supports(connection->ewmh()->_NET_SHOWING_DESKTOP))
        GTEST_SKIP() << X11TestServer::name(GetParam()).toStdString() << " cannot show the desktop";
    if (QStandardPaths::findExecutable("wmctrl").isEmpty())
        GTEST_SKIP() << "Missing wmctrl (scripts/deps.sh installs it)";
    ASSERT_NE(openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"}), XCB_WINDOW_NONE);
    QObject watcher;
    bool shown = false;
    QObject::connect(cache.get(), &X11WindowCache::showingDesktopChanged, &watcher,
                     [&](bool showing) { shown = shown || showing; });
    vesk::test::LogCapture log;
    hold();
    switchFromThePagerUntilTheTakeBacksStop(log);
    switchFromThePager(0);
    ASSERT_TRUE(waitFor([&] { return cache->currentDesktop() == 0 && desktop->windowCache().currentDesktop() == 0; }));

    ASSERT_TRUE(server.runTool("wmctrl", {"-k", "on"}));
    ASSERT_TRUE(waitFor([&] { return shown; })) << "the desktop was not shown";
    EXPECT_TRUE(waitFor([&] {
        return log.count("Desktop take-backs start again") == 1 && log.count("Showing the desktop taken back") == 1
               && !cache->showingDesktop();
    })) << "showing the desktop: "
        << cache->showingDesktop() << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_EQ(cache->currentDesktop(), 0u);
}

// An allowed window on another desktop when the hold begins comes over to
// the held desktop when its application is activated, rather than carrying
// the user to it and the switch being taken back.
TEST_P(X11DesktopHoldTest, AWindowSentToAnotherDesktopIsBroughtToTheHeldDesktopWhenActivated)
{
    if (QStandardPaths::findExecutable("wmctrl").isEmpty())
        GTEST_SKIP() << "Missing wmctrl (scripts/deps.sh installs it)";
    const xcb_window_t allowed = openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"});
    ASSERT_NE(allowed, XCB_WINDOW_NONE);
    // Another window keeps the focus on the held desktop.
    ASSERT_NE(openWindow({"--class", "other,Other", "--geometry", "300x200+400+40"}), XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return windowOf(allowed).pid.has_value(); }));
    const ProcessID pid = *windowOf(allowed).pid;
    ASSERT_TRUE(waitFor([&] { return desktop->workspace().runningApplication(pid) != nullptr; }));
    ASSERT_TRUE(server.runTool("wmctrl", {"-i", "-r", QString::number(allowed), "-t", "1"}));
    // Both the test's window list and the desktop's own, which the
    // activation reads, have heard of the move: they read apart.
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* own = desktop->windowCache().window(allowed);
        return windowOf(allowed).desktop == 1u && own && own->desktop == 1u;
    }));
    vesk::test::LogCapture log;
    hold();
    ASSERT_EQ(cache->currentDesktop(), 0u);
    ASSERT_TRUE(desktop->workspace().runningApplication(pid)->activate(0));
    EXPECT_TRUE(waitFor([&] {
        return windowOf(allowed).desktop == 0u && cache->activeWindow() == allowed && windowOf(allowed).mapped;
    })) << "desktop "
        << windowOf(allowed).desktop.value_or(99) << ", active " << cache->activeWindow();
    EXPECT_EQ(cache->currentDesktop(), 0u);
    EXPECT_EQ(log.count("taken back"), 0) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_EQ(spaceChanges, 0);
}

// A window that leaves the held desktop comes back at once: sent away (a
// pager, wmctrl -t, the window manager's keys or window menu), or going along
// with a switch (xfwm4 and mutter bring a window they are asked to activate
// to the desktop they show, and an activation sent just before a pager's
// switch is carried out after it). One iconified, as a session keeps a
// program not allowed, comes back iconified.
TEST_P(X11DesktopHoldTest, AWindowThatLeavesTheHeldDesktopComesBack)
{
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP()
            << "i3 numbers its desktops by the workspaces that hold windows: a window sent away renumbers them";
    const xcb_window_t allowed = openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"});
    ASSERT_NE(allowed, XCB_WINDOW_NONE);
    const xcb_window_t iconified = openWindow({"--class", "other,Other", "--geometry", "300x200+400+40"});
    ASSERT_NE(iconified, XCB_WINDOW_NONE);
    // The hold takes each window's desktop from the desktop's own list.
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* own = desktop->windowCache().window(allowed);
        return windowOf(allowed).desktop == 0u && windowOf(iconified).desktop == 0u && own && own->desktop == 0u
               && listedBy(*desktop, {iconified});
    }));
    ASSERT_TRUE(desktop->windowControl().minimize(iconified));
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* own = desktop->windowCache().window(iconified);
        return own && own->isMinimized();
    }));
    vesk::test::LogCapture log;
    hold();

    const auto sendToDesktop = [&](xcb_window_t window, quint32 target) {
        xcb_ewmh_request_change_wm_desktop(connection->ewmh(), connection->screenNumber(), window, target,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        connection->flush();
    };
    sendToDesktop(iconified, 2);
    EXPECT_TRUE(waitFor([&] {
        return log.count("left for desktop 2") == 1 && windowOf(iconified).desktop == 0u
               && windowOf(iconified).isMinimized();
    })) << "the iconified window on "
        << windowOf(iconified).desktop.value_or(99) << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    sendToDesktop(allowed, 2);
    EXPECT_TRUE(waitFor([&] {
        return log.count("left for desktop 2") == 2 && windowOf(allowed).desktop == 0u && windowOf(allowed).mapped;
    })) << "the window on "
        << windowOf(allowed).desktop.value_or(99) << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    // Both in one go: the window manager has carried out both before Vesk hears of the first.
    xcb_ewmh_request_change_current_desktop(connection->ewmh(), connection->screenNumber(), 1, XCB_CURRENT_TIME);
    xcb_ewmh_request_change_wm_desktop(connection->ewmh(), connection->screenNumber(), allowed, 1,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    // The window manager carries out requests in turn: once the iconified
    // window's move is seen, both before it are done. Mutter may set the
    // window's desktop only after the switch back, or bring it back itself
    // when the take-back activates it, before Vesk reads where it went.
    sendToDesktop(iconified, 2);

    EXPECT_TRUE(waitFor([&] {
        return log.count("Switch to desktop 1 taken back") == 1 && log.count("left for desktop 2") == 3
               && cache->currentDesktop() == 0u && windowOf(allowed).desktop == 0u && windowOf(allowed).mapped
               && windowOf(iconified).desktop == 0u;
    })) << "on desktop "
        << cache->currentDesktop() << ", the window on " << windowOf(allowed).desktop.value_or(99) << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_LE(log.count("left for desktop 1"), 1) << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_TRUE(windowOf(iconified).isMinimized());

    // A window manager late with the activation brings the window along
    // after the switch back.
    switchFromThePager(3);
    ASSERT_TRUE(waitFor([&] {
        return log.count("Switch to desktop 3 taken back") == 1 && cache->currentDesktop() == 0u;
    })) << log.messages("X11Workspace").join('\n').toStdString();
    xcb_ewmh_request_change_wm_desktop(connection->ewmh(), connection->screenNumber(), allowed, 3,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    connection->flush();
    EXPECT_TRUE(waitFor([&] {
        return log.count("left for desktop 3") == 1 && windowOf(allowed).desktop == 0u && windowOf(allowed).mapped;
    })) << "the window on "
        << windowOf(allowed).desktop.value_or(99) << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
}

// A window in sight that another client iconifies (the window manager's
// chords and window menu send the same request as this one) is mapped back
// while the desktop is held; one Vesk iconified itself stays so, and after
// the hold another client's iconify holds.
TEST_P(X11DesktopHoldTest, AWindowAnotherClientIconifiesIsMappedBackWhileTheDesktopIsHeld)
{
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 has no iconic state: it iconifies no window";
    const xcb_window_t allowed = openWindow({"--class", "here,Here", "--geometry", "300x200+40+40"});
    ASSERT_NE(allowed, XCB_WINDOW_NONE);
    const xcb_window_t kept = openWindow({"--class", "other,Other", "--geometry", "300x200+400+40"});
    ASSERT_NE(kept, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return listedBy(*desktop, {allowed, kept}); }));
    vesk::test::LogCapture log;
    hold();
    X11WindowControl anotherClient(*connection, *cache);

    ASSERT_TRUE(desktop->windowControl().minimize(kept));
    ASSERT_TRUE(anotherClient.minimize(allowed));
    EXPECT_TRUE(waitFor([&] {
        return log.count("iconified by another client") == 1 && windowOf(kept).isMinimized()
               && !windowOf(allowed).hidden && windowOf(allowed).mapped;
    })) << "the window "
        << (windowOf(allowed).hidden ? "hidden" : "shown") << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    // Once more, once the desktop's own list has it back: each iconify is answered.
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* own = desktop->windowCache().window(allowed);
        return own && !own->hidden;
    }));
    ASSERT_TRUE(anotherClient.minimize(allowed));
    ASSERT_TRUE(waitFor([&] { return log.count("iconified by another client") == 2; }));
    // And once more before the desktop's own list has seen it back: shown by
    // the server and iconified again at once, it never looks shown to Vesk.
    const auto waitForTheServer = [&](bool shown, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (anotherClient.shownOf({allowed}).empty() == shown) {
            if (deadline.hasExpired())
                return false;
            QTest::qSleep(5);
        }
        return true;
    };
    ASSERT_TRUE(waitForTheServer(true, 15000));
    const int askedAgain = log.count("asked again");
    ASSERT_TRUE(anotherClient.minimize(allowed));
    // A window manager may still hold the activation of the take-back
    // before (xfwm4 under load): it shows the window again before the
    // server is seen to iconify it, and there is nothing left to answer.
    const bool seenIconified = waitForTheServer(false, 2000);
    EXPECT_TRUE(waitFor([&] {
        return (!seenIconified || log.count("asked again") > askedAgain || log.count("iconified by another client") == 3)
               && !windowOf(allowed).hidden && windowOf(allowed).mapped;
    })) << "the window "
        << (windowOf(allowed).hidden ? "hidden" : "shown") << "\n"
        << log.messages("X11Workspace").join('\n').toStdString();
    EXPECT_TRUE(windowOf(kept).isMinimized());

    // The workspace answers in the turn the desktop's own list hears of it.
    release();
    const int answered = log.count("iconified by another client") + log.count("asked again");
    ASSERT_TRUE(anotherClient.minimize(allowed));
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* own = desktop->windowCache().window(allowed);
        return own && own->isMinimized();
    }));
    EXPECT_EQ(log.count("iconified by another client") + log.count("asked again"), answered);
}

// A program with two windows: the one the window manager iconifies comes
// back although the other is still shown (Super+H under mutter, a window
// menu's Minimize).
TEST_P(X11DesktopHoldTest, TheIconifiedOneOfAProgramsTwoWindowsIsMappedBack)
{
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 has no iconic state: it iconifies no window";
    const std::vector<quint32> pair =
        server.startClient({"--class", "here,Here", "--geometry", "300x200+40+40", "--count", "2"}, 2);
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_TRUE(waitFor([&] { return listedBy(*desktop, {pair[0], pair[1]}) && windowOf(pair[1]).mapped; }));
    vesk::test::LogCapture log;
    hold();
    X11WindowControl anotherClient(*connection, *cache);

    ASSERT_TRUE(anotherClient.minimize(pair[1]));
    EXPECT_TRUE(waitFor([&] {
        return log.count("iconified by another client") == 1 && !windowOf(pair[1]).hidden && windowOf(pair[1]).mapped
               && !windowOf(pair[0]).hidden;
    })) << log.messages("X11Workspace").join('\n').toStdString();
}

const auto managerName = [](const ::testing::TestParamInfo<X11WindowManager>& info) {
    return X11TestServer::name(info.param).toStdString();
};
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11DesktopSwitchTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11AllowedWindowSpaceTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11DesktopHoldTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);

} // namespace
} // namespace vesk::platform::testing
