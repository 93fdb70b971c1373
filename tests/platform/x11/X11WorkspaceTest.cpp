// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Workspace.h"
#include "X11DesktopScene.h"
#include "platform/x11/X11ApplicationActivity.h"
#include "platform/x11/X11ApplicationRegistry.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11WindowControl.h"
#include "platform/xdg/XdgApplicationsFolder.h"
#include "platform/xdg/XdgInstalledApplications.h"
#include "platform/xdg/XdgTestFolders.h"

#include "LogCapture.h"
#include "core/ManualScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <tuple>

namespace vesk::platform::testing {
namespace {

// The workspace over the test's X server. The test client's windows (class
// "VeskTestClient") belong to the installed entry "org.vesk.TestClient";
// "org.vesk.Launched" starts the test client on the test's display.
class X11WorkspaceTest : public X11DesktopScene {
protected:
    // The two desktop entries are written before XdgInstalledApplications scans the folders. The
    // launched entry's Exec sets DISPLAY through /usr/bin/env, so a launch opens its window on the
    // test's server.
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folders.entry("system", "org.vesk.TestClient.desktop",
                      "Type=Application\nName=Test Client\nExec=vesk-test-client\nStartupWMClass=VeskTestClient\n");
        folders.entry(
            "system", "org.vesk.Launched.desktop",
            "Type=Application\nName=Launched Client\nStartupWMClass=LaunchedClient\nExec=/usr/bin/env DISPLAY="
                + server.display().toUtf8() + " " + QByteArray(VESK_X11_TEST_CLIENT)
                + " --class launched,LaunchedClient --title Launched\n");
        applications = std::make_unique<XdgInstalledApplications>(folders.environment());
        control = std::make_unique<X11WindowControl>(*connection, *cache);
        // The workspace is given this process's pid and the manual clock, which the quit-request
        // test advances by hand.
        workspace = std::make_unique<X11Workspace>(*cache, *control, *applications, XdgLauncher(folders.environment()),
                                                   ProcessID(QCoreApplication::applicationPid()), clock);
    }

    void TearDown() override
    {
        // Launched processes are killed before the workspace goes, so no client of a launch
        // outlives the test.
        for (const ProcessID pid : launched)
            ::kill(pid, SIGKILL);
        workspace.reset();
        control.reset();
        applications.reset();
        X11DesktopScene::TearDown();
    }

    // Opens a client window and waits until the workspace lists its process.
    ProcessID openApplicationWindow(QStringList arguments)
    {
        // Returns 0 when the window did not open, its pid never arrived, or the workspace never
        // listed the process.
        const xcb_window_t id = openWindow(std::move(arguments));
        // The owner's pid may come in a later read of the window's properties.
        if (id == XCB_WINDOW_NONE || !waitFor([&] { return windowOf(id).pid.has_value(); }))
            return 0;
        const ProcessID pid = *windowOf(id).pid;
        return waitFor([&] { return workspace->runningApplication(pid) != nullptr; }) ? pid : 0;
    }

    std::vector<xcb_window_t> windowsOfProcess(ProcessID pid) const
    {
        // In cache order. A window without a pid never matches, because an empty optional compares
        // unequal to any pid.
        std::vector<xcb_window_t> ids;
        for (const X11ManagedWindow& window : cache->windows()) {
            if (window.pid == pid)
                ids.push_back(window.id);
        }
        return ids;
    }

    std::optional<ProcessID> activePID() const
    {
        // nullopt when there is no active window, when it is not in the cache, or when it carries
        // no pid.
        const X11ManagedWindow* window = cache->window(cache->activeWindow());
        return window ? window->pid : std::nullopt;
    }

    // Collects the notifications of that name, as they reach the main queue.
    std::shared_ptr<std::vector<ProcessID>> observe(WorkspaceNotification name)
    {
        // The vector is shared with the callback so it stays alive as long as the observer holds
        // it. A null application is recorded as 0.
        auto seen = std::make_shared<std::vector<ProcessID>>();
        workspace->addObserver(name, [seen](std::shared_ptr<RunningApplication> application) {
            // Notifications must reach observers on the main thread.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            seen->push_back(application ? application->processIdentifier() : 0);
        });
        return seen;
    }

    static bool contains(const std::vector<ProcessID>& pids, ProcessID pid)
    {
        return std::find(pids.begin(), pids.end(), pid) != pids.end();
    }

    XdgTestFolders folders;
    // The workspace's clock: quit requests lapse in its time.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::unique_ptr<XdgInstalledApplications> applications;
    std::unique_ptr<X11WindowControl> control;
    std::unique_ptr<X11Workspace> workspace;
    std::vector<ProcessID> launched;
};

// Filled by an open completion that runs off the main thread, as one test checks, so every read
// and write takes the mutex.
struct OpenOutcome {
    std::mutex mutex;
    bool called = false;
    bool onMainThread = true;
    std::shared_ptr<RunningApplication> application;
    std::optional<QString> error;
};

// A child that holds SIGTERM blocked: a SIGTERM sent to it stays pending.
pid_t startProcessHoldingSigterm()
{
    // SIGTERM is blocked in this thread before the fork, so the child has it blocked from its
    // first instruction. No SIGTERM can end it, and a sent one stays pending.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &terminate, &previous);
    const pid_t child = ::fork();
    // The child only waits. A blocked SIGTERM does not wake pause, so only SIGKILL ends it.
    if (child == 0) {
        for (;;)
            ::pause();
    }
    // The parent's mask is restored, so the test process itself still takes SIGTERM normally.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return child;
}

bool hasPendingSigterm(pid_t pid)
{
    // Gives false when the status file cannot be opened, for example once the process is gone.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // ShdPnd holds the signals pending for the whole process and SigPnd those of its thread.
        // Both are hex masks after a seven-character label. SIGTERM is bit SIGTERM - 1, bit 14 for
        // signal 15.
        if (line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) {
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1)))
                return true;
        }
    }
    return false;
}

QString readText(const QString& path)
{
    QFile file(path);
    // An empty string when the file is missing, for example before the client wrote its log.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

OpenCompletion recordInto(const std::shared_ptr<OpenOutcome>& outcome)
{
    // The completion records, under the outcome's lock, that it ran, which thread ran it, and its
    // application and error.
    return [outcome](std::shared_ptr<RunningApplication> application, std::optional<QString> error) {
        std::lock_guard lock(outcome->mutex);
        outcome->called = true;
        outcome->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        outcome->application = std::move(application);
        outcome->error = std::move(error);
    };
}

TEST_F(X11WorkspaceTest, ListsEachWindowOwnerOnceWithTheBundleIdentifierItsWindowsMatch)
{
    // Two windows of a single process must give a single entry.
    const ProcessID matched = openApplicationWindow({"--count", "2"});
    const ProcessID unmatched = openApplicationWindow({"--class", "other,Unknown"});
    ASSERT_NE(matched, 0);
    ASSERT_NE(unmatched, 0);
    // Windows of no process of this machine: no _NET_WM_PID, another host's.
    const xcb_window_t withoutPID = openWindow({"--pid", "0", "--class", "xlogo,XLogo"});
    const xcb_window_t remote = openWindow({"--machine", "elsewhere", "--class", "xeyes,XEyes"});
    ASSERT_TRUE(waitFor([&] { return windowOf(withoutPID).mapped && windowOf(remote).mapped; }));
    // Such owners get a synthetic pid; the checks below expect it to be negative.
    const ProcessID untied = windowOf(withoutPID).owner();
    const ProcessID remoteOwner = windowOf(remote).owner();
    ASSERT_TRUE(waitFor([&] { return workspace->runningApplication(remoteOwner) != nullptr; }));

    EXPECT_EQ(workspace->bundleIdentifierOfProcess(matched), QStringLiteral("org.vesk.TestClient"));
    // A program no entry describes is known by a name no entry can have: one
    // the user never allows. It is hidden like any other, but never offered.
    for (const auto& [pid, id, name] : {std::tuple(unmatched, "untied/Unknown", "Unknown"),
                                        std::tuple(untied, "untied/XLogo", "XLogo"),
                                        std::tuple(remoteOwner, "untied/XEyes", "XEyes")}) {
        EXPECT_EQ(workspace->bundleIdentifierOfProcess(pid), QString::fromLatin1(id));
        const auto program = workspace->runningApplication(pid);
        ASSERT_NE(program, nullptr) << id;
        EXPECT_EQ(program->localizedName(), QString::fromLatin1(name));
        EXPECT_EQ(program->activationPolicy(), ActivationPolicy::accessory) << id;
    }
    EXPECT_LT(untied, 0);
    EXPECT_LT(remoteOwner, 0);
    const auto application = workspace->runningApplication(matched);
    EXPECT_EQ(application->bundleIdentifier(), QStringLiteral("org.vesk.TestClient"));
    EXPECT_EQ(application->bundleURL(), XdgApplicationsFolder::bundleURL(QStringLiteral("org.vesk.TestClient")));
    EXPECT_EQ(application->localizedName(), QStringLiteral("Test Client"));
    EXPECT_EQ(application->activationPolicy(), ActivationPolicy::regular);

    std::vector<ProcessID> listed;
    for (const auto& running : workspace->runningApplications())
        listed.push_back(running->processIdentifier());
    // Each owner is listed once, in the order its first window appeared, including the two
    // synthetic ones.
    EXPECT_EQ(listed, (std::vector<ProcessID>{matched, unmatched, untied, remoteOwner}))
        << "once each, in the order they appeared";
    // An unknown pid gives null.
    EXPECT_EQ(workspace->runningApplication(999999), nullptr);
    // The URL of an installed entry whether or not it runs; nullopt for an id that no entry has.
    EXPECT_EQ(workspace->urlForApplication(QStringLiteral("org.vesk.Launched")),
              XdgApplicationsFolder::bundleURL(QStringLiteral("org.vesk.Launched")));
    EXPECT_EQ(workspace->urlForApplication(QStringLiteral("org.vesk.Missing")), std::nullopt);
}

TEST_F(X11WorkspaceTest, HideIconifiesEveryWindowOfTheApplicationAndUnhideBringsThemBack)
{
    const ProcessID pid = openApplicationWindow({"--count", "2"});
    const ProcessID other = openApplicationWindow({"--class", "other,Other"});
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() == 2; }));
    const auto application = workspace->runningApplication(pid);
    ASSERT_FALSE(application->isHidden());

    ASSERT_TRUE(application->hide());
    EXPECT_TRUE(waitFor([&] { return application->isHidden(); }));
    for (const xcb_window_t id : windowsOfProcess(pid))
        EXPECT_TRUE(windowOf(id).hidden) << id;
    // Hiding is scoped to the one application's windows.
    EXPECT_FALSE(windowOf(windowsOfProcess(other).front()).hidden) << "another application's window stays";

    ASSERT_TRUE(application->unhide());
    EXPECT_TRUE(waitFor([&] {
        const auto ids = windowsOfProcess(pid);
        // Shown again means mapped and not hidden, for every window of the process.
        return std::all_of(ids.begin(), ids.end(),
                           [&](xcb_window_t id) { return !windowOf(id).hidden && windowOf(id).mapped; });
    }));
    EXPECT_FALSE(application->isHidden());
}

// A hide under each window manager: the windows are iconified where the
// manager iconifies; where it cannot (i3), the hide reports failure, the log
// says so once, and the manager is not asked and waited for again.
class X11WorkspaceHideTest : public X11WorkspaceTest, public ::testing::WithParamInterface<X11WindowManager> {
protected:
    // Each run uses the window manager given by the test parameter.
    X11WindowManager windowManager() const override { return GetParam(); }
};

TEST_P(X11WorkspaceHideTest, AHideReportsWhetherTheWindowManagerIconifiedTheWindows)
{
    const QString cannot =
        "The window manager does not iconify windows: hidden applications stay under the overlay";
    // All managers except i3 iconify.
    const bool iconifies = GetParam() != X11WindowManager::i3;
    test::LogCapture logs;
    const ProcessID pid = openApplicationWindow({"--count", "2"});
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() == 2; }));
    const auto application = workspace->runningApplication(pid);

    EXPECT_EQ(application->hide(), iconifies);
    // Where the manager cannot iconify, the hide never takes effect, so a short wait of 500 ms is
    // enough to confirm it.
    EXPECT_EQ(waitFor([&] { return application->isHidden(); }, iconifies ? 15000 : 500), iconifies);
    for (const xcb_window_t id : windowsOfProcess(pid))
        EXPECT_EQ(windowOf(id).hidden, iconifies) << id;

    // The next sweep's hide: the same answer, at once where the manager cannot.
    QElapsedTimer again;
    again.start();
    EXPECT_EQ(application->hide(), iconifies);
    if (!iconifies) {
        // Under half the read-back time shows that the hide neither asked the manager nor waited
        // for a read-back.
        EXPECT_LT(again.elapsed(), X11ApplicationRegistry::hideReadBackTime / 2);
    }
    // The log line comes once where the manager cannot iconify, and never elsewhere.
    EXPECT_EQ(logs.messages("X11ApplicationRegistry").filter(cannot).size(), iconifies ? 0 : 1);

    // A second application's windows are not asked for either.
    const ProcessID other = openApplicationWindow({"--class", "other,Other"});
    ASSERT_NE(other, 0);
    again.restart();
    // A second application's hide is answered from what was learned about the manager: still
    // quick, and no second log line.
    EXPECT_EQ(workspace->runningApplication(other)->hide(), iconifies);
    if (!iconifies) {
        EXPECT_LT(again.elapsed(), X11ApplicationRegistry::hideReadBackTime / 2);
    }
    EXPECT_EQ(logs.messages("X11ApplicationRegistry").filter(cannot).size(), iconifies ? 0 : 1);
}

// A hidden program keeps no focus, whether the manager iconifies its window
// or, as i3, leaves it where it is: the focus goes back to the program before.
TEST_P(X11WorkspaceHideTest, HidingTheProgramWithTheFocusGivesTheFocusBackToTheOneBefore)
{
    const ProcessID kept = openApplicationWindow({"--title", "Kept"});
    ASSERT_NE(kept, 0);
    // The first program is given the focus explicitly, so that it is the program before the next
    // one.
    ASSERT_TRUE(workspace->runningApplication(kept)->activate(ActivateIgnoringOtherApps));
    ASSERT_TRUE(waitFor([&] { return activePID() == kept; }));
    const xcb_window_t untiedWindow = openWindow({"--pid", "0", "--class", "xlogo,XLogo"});
    ASSERT_TRUE(waitFor([&] { return windowOf(untiedWindow).mapped; }));
    const ProcessID untied = windowOf(untiedWindow).owner();
    ASSERT_TRUE(waitFor([&] { return workspace->runningApplication(untied) != nullptr; }));
    ASSERT_TRUE(workspace->runningApplication(untied)->activate(ActivateIgnoringOtherApps));
    // The window without a pid now holds the focus.
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == untiedWindow; }));

    workspace->runningApplication(untied)->hide();
    EXPECT_TRUE(waitFor([&] { return activePID() == kept; }));
}

// The last program the user could see has closed, and another client
// activates a window that is to be hidden (one with no pid here): hidden, it
// keeps no focus, and with no program left to take it the keyboard goes to a
// window of the workspace's own client, never to the hidden one.
TEST_P(X11WorkspaceHideTest, HidingTheProgramWithTheFocusWhenNoneIsLeftGivesTheFocusToVeskItself)
{
    const ProcessID closed = openApplicationWindow({"--title", "Closed"});
    ASSERT_NE(closed, 0);
    ASSERT_TRUE(workspace->runningApplication(closed)->activate(ActivateIgnoringOtherApps));
    ASSERT_TRUE(waitFor([&] { return activePID() == closed; }));
    const xcb_window_t untiedWindow = openWindow({"--pid", "0", "--class", "xlogo,XLogo"});
    ASSERT_TRUE(waitFor([&] { return windowOf(untiedWindow).mapped; }));
    const ProcessID untied = windowOf(untiedWindow).owner();
    ASSERT_TRUE(waitFor([&] { return workspace->runningApplication(untied) != nullptr; }));
    // The only program the user could see ends. It waits until it has left both the cache and the
    // workspace.
    ASSERT_EQ(::kill(closed, SIGTERM), 0);
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(closed).empty() && !workspace->runningApplication(closed); }));
    // The activation comes from another client, not from the workspace.
    xcb_ewmh_request_change_active_window(connection->ewmh(), connection->screenNumber(), untiedWindow,
                                          XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    connection->flush();
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == untiedWindow; }));

    workspace->runningApplication(untied)->hide();
    xcb_connection_t* c = connection->xcb();
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server's current input focus, or None when the query fails.
    const auto focus = [&] {
        const X11Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    };
    const auto isOwn = [&](xcb_window_t window) {
        // Ids of this connection's client carry the setup's resource base outside the resource
        // mask. Values up to PointerRoot (None and PointerRoot) are excluded.
        return window > XCB_INPUT_FOCUS_POINTER_ROOT && (window & ~setup->resource_id_mask) == setup->resource_id_base;
    };
    EXPECT_TRUE(waitFor([&] { return isOwn(focus()); })) << "the focus is on " << focus();
}

// A hide puts away the application's normal and dialog windows only: its
// docks and desktop windows (a file manager drawing the desktop, a dock) stay
// shown, a process with nothing but those is hidden by leaving it be, and no
// manager refusing to iconify a dock is taken for one that cannot iconify.
TEST_P(X11WorkspaceHideTest, AHideLeavesTheDocksAndDesktopWindowsOfTheApplication)
{
    const QString cannot =
        "The window manager does not iconify windows: hidden applications stay under the overlay";
    const bool iconifies = GetParam() != X11WindowManager::i3;
    test::LogCapture logs;
    const ProcessID pid = openApplicationWindow({"--title", "Work"});
    ASSERT_NE(pid, 0);
    // Starts a client whose single window claims the given pid and has the given type. It returns
    // None unless exactly one id came back.
    const auto openOwned = [&](ProcessID owner, const char* type, const char* geometry) {
        const auto ids = server.startClient(
            {"--pid", QString::number(owner), "--type", type, "--geometry", geometry, "--class", "shell,Shell"});
        return ids.size() == 1 ? xcb_window_t(ids.front()) : xcb_window_t(XCB_WINDOW_NONE);
    };
    const xcb_window_t dock = openOwned(pid, "dock", "600x30+0+770");
    const xcb_window_t desktop = openOwned(pid, "desktop", "300x200+900+100");
    // A dock of a process with no other window.
    QProcess dockOwner;
    dockOwner.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(dockOwner.waitForStarted());
    const ProcessID dockOnly = ProcessID(dockOwner.processId());
    const xcb_window_t lone = openOwned(dockOnly, "dock", "30x400+1250+100");
    const std::vector<xcb_window_t> shell{dock, desktop, lone};
    ASSERT_EQ(std::count(shell.begin(), shell.end(), xcb_window_t(XCB_WINDOW_NONE)), 0);
    // Where the manager lists them, the registry sees them as the process's.
    const bool listed =
        waitFor([&] { return windowsOfProcess(pid).size() == 3 && !windowsOfProcess(dockOnly).empty(); }, 5000);
    RecordProperty("shell windows listed", listed ? "yes" : "no");

    if (listed) {
        const auto loneApplication = workspace->runningApplication(dockOnly);
        ASSERT_NE(loneApplication, nullptr);
        QElapsedTimer timer;
        timer.start();
        // A process with only a dock has nothing to put away: the hide succeeds, asks nothing, and
        // leaves it not hidden.
        EXPECT_TRUE(loneApplication->hide()) << "nothing of it is to be put away";
        EXPECT_LT(timer.elapsed(), X11ApplicationRegistry::hideReadBackTime / 2) << "nothing was asked or waited for";
        EXPECT_FALSE(loneApplication->isHidden());
    }
    const auto application = workspace->runningApplication(pid);
    EXPECT_EQ(application->hide(), iconifies);
    EXPECT_EQ(waitFor([&] { return application->isHidden(); }, iconifies ? 15000 : 500), iconifies);
    for (const xcb_window_t id : shell)
        EXPECT_TRUE(!cache->window(id) || (windowOf(id).mapped && !windowOf(id).hidden)) << id;
    // The server still reports every shell window as shown.
    EXPECT_EQ(control->shownOf(shell), shell) << "the server still shows them";
    EXPECT_EQ(logs.messages("X11ApplicationRegistry").filter(cannot).size(), iconifies ? 0 : 1);

    // The sweep after: the shell windows are not asked for again either.
    EXPECT_EQ(application->hide(), iconifies);
    EXPECT_EQ(control->shownOf(shell), shell);
    dockOwner.kill();
    dockOwner.waitForFinished();
}

// One run of the hide tests per window manager the test server offers, named after that manager.
INSTANTIATE_TEST_SUITE_P(WindowManagers, X11WorkspaceHideTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()),
                         [](const auto& param) { return X11TestServer::name(param.param).toStdString(); });

TEST_F(X11WorkspaceTest, ActivationBringsTheApplicationToTheFrontAndIsAnnounced)
{
    const ProcessID first = openApplicationWindow({"--title", "First"});
    const ProcessID second = openApplicationWindow({"--class", "second,Second"});
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    const auto activations = observe(WorkspaceNotification::didActivateApplication);
    // The window manager focuses each new window in its own time: the second
    // one must hold the focus before the first is asked for it, or that ask
    // finds the first active already and nothing changes.
    ASSERT_TRUE(workspace->runningApplication(second)->activate(ActivateIgnoringOtherApps));
    ASSERT_TRUE(waitFor([&] { return activePID() == second; }));

    // First, second, first: every activation changes the focus, and each one is announced again.
    for (const ProcessID pid : {first, second, first}) {
        activations->clear();
        ASSERT_TRUE(workspace->runningApplication(pid)->activate(ActivateIgnoringOtherApps));
        EXPECT_TRUE(waitFor([&] { return activePID() == pid; })) << pid;
        ASSERT_NE(workspace->frontmostApplication(), nullptr);
        EXPECT_EQ(workspace->frontmostApplication()->processIdentifier(), pid);
        EXPECT_TRUE(workspace->runningApplication(pid)->isActive());
        EXPECT_TRUE(waitFor([&] { return contains(*activations, pid); })) << "announced " << pid;
    }
    // Only the last program activated is active.
    EXPECT_FALSE(workspace->runningApplication(second)->isActive());
}

// A launch is a process that started after the observer came: a program's
// background instance that ran before and shows its first window now is not
// launched (a launch's prompt may end the process it names).
TEST_F(X11WorkspaceTest, AProcessThatRanBeforeTheObserverCameIsNoLaunchWhenItShowsItsFirstWindow)
{
    QProcess background;
    background.setProcessEnvironment(server.environment());
    // A client that opens no window until it reads a line on its stdin.
    background.start(QStringLiteral(VESK_X11_TEST_CLIENT), {"--count", "0", "--stdin-opens", "1"});
    ASSERT_TRUE(background.waitForStarted());
    const ProcessID backgroundPID = ProcessID(background.processId());
    // The boot clock, in /proc's ticks, has moved on since the process started.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(backgroundPID));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    // From /proc/pid/stat, the fields after the command's closing parenthesis start with the state
    // (field 3). Index 19 is field 22, the start time in clock ticks since boot.
    const quint64 startTicks = line.mid(line.lastIndexOf(')') + 2).split(' ').value(19).toULongLong();
    // It waits until the registry's boot-relative clock has passed the process's start, so the
    // process clearly ran before the observer was added.
    ASSERT_TRUE(waitFor([&] { return X11ApplicationRegistry::bootTime() > startTicks; }));
    const auto launches = observe(WorkspaceNotification::didLaunchApplication);
    // The background client now shows its first window, after the observer is in place.
    background.write("\n");
    ASSERT_TRUE(waitFor([&] { return workspace->runningApplication(backgroundPID) != nullptr; }));

    const ProcessID started = openApplicationWindow({"--title", "Started"});
    ASSERT_NE(started, 0);
    EXPECT_TRUE(waitFor([&] { return contains(*launches, started); })) << "a new process is a launch";
    EXPECT_FALSE(contains(*launches, backgroundPID)) << "the background instance ran before";
    background.kill();
    background.waitForFinished();
}

TEST_F(X11WorkspaceTest, ActivatingAllWindowsBringsEveryWindowOfTheApplicationAboveTheOthers)
{
    const ProcessID pid = openApplicationWindow({"--count", "2"});
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() == 2; }));
    const ProcessID other = openApplicationWindow({"--class", "other,Other"});
    ASSERT_NE(other, 0);
    // The positions, in the cache's window order, of the owner's windows. Index 0 is the front, as
    // the checks below rely on.
    const auto frontIndexOf = [&](ProcessID owner) {
        std::vector<int> indices;
        for (int i = 0; i < int(cache->windows().size()); ++i) {
            if (cache->windows()[i].pid == owner)
                indices.push_back(i);
        }
        return indices;
    };
    ASSERT_TRUE(workspace->runningApplication(other)->activate(0));
    ASSERT_TRUE(waitFor([&] { return frontIndexOf(other) == std::vector<int>{0}; }));

    // Without the option only the application's frontmost window comes up.
    ASSERT_TRUE(workspace->runningApplication(pid)->activate(0));
    // Activation without the option raises only the application's frontmost window, so the other
    // program's window ends up second.
    ASSERT_TRUE(waitFor([&] { return activePID() == pid && frontIndexOf(other) == std::vector<int>{1}; }));
    ASSERT_TRUE(workspace->runningApplication(other)->activate(0));
    ASSERT_TRUE(waitFor([&] { return frontIndexOf(other) == std::vector<int>{0}; }));

    ASSERT_TRUE(workspace->runningApplication(pid)->activate(ActivateAllWindows));
    EXPECT_TRUE(waitFor([&] {
        // With ActivateAllWindows, both of the application's windows take the first two places.
        return activePID() == pid && frontIndexOf(pid) == (std::vector<int>{0, 1});
    })) << "the other application's window is at "
        << frontIndexOf(other).front();
}

TEST_F(X11WorkspaceTest, ActivatingAHiddenApplicationShowsIt)
{
    const ProcessID pid = openApplicationWindow({});
    ASSERT_NE(pid, 0);
    const auto application = workspace->runningApplication(pid);
    ASSERT_TRUE(application->hide());
    ASSERT_TRUE(waitFor([&] { return application->isHidden(); }));
    // Activation alone must both unhide the application and give it the focus.
    ASSERT_TRUE(application->activate(0));
    EXPECT_TRUE(waitFor([&] { return !application->isHidden() && activePID() == pid; }));
}

TEST_F(X11WorkspaceTest, TerminateAsksEachWindowToCloseAndTheApplicationEnds)
{
    // The client writes "close <window id>" to this log for each close request it gets.
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("client.log"));
    const ProcessID pid = openApplicationWindow({"--count", "2", "--log", log});
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() == 2; }));
    const std::vector<xcb_window_t> windows = windowsOfProcess(pid);
    const auto application = workspace->runningApplication(pid);

    ASSERT_TRUE(application->terminate());
    EXPECT_TRUE(waitFor([&] { return application->isTerminated(); }));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString closes = QString::fromUtf8(file.readAll());
    for (const xcb_window_t id : windows)
        EXPECT_TRUE(closes.contains(QStringLiteral("close %1").arg(id))) << closes.toStdString();
    EXPECT_EQ(workspace->runningApplication(pid), nullptr);
    // Once the process has ended it has no bundle identifier either.
    EXPECT_EQ(workspace->bundleIdentifierOfProcess(pid), std::nullopt);
    // A second terminate finds nothing to ask and returns false.
    EXPECT_FALSE(application->terminate()) << "nothing is left to ask";
}

TEST_F(X11WorkspaceTest, AProcessThatOutlivesItsClosedWindowsIsAskedToEndWithSigterm)
{
    // The window names a process of its own that does not end with it.
    QProcess lingering;
    lingering.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(lingering.waitForStarted());
    const ProcessID pid = openApplicationWindow({"--pid", QString::number(lingering.processId())});
    // The workspace lists the process the window names, the sleep, not the client that made the
    // window.
    ASSERT_EQ(pid, ProcessID(lingering.processId()));
    const auto application = workspace->runningApplication(pid);

    ASSERT_TRUE(application->terminate());
    EXPECT_TRUE(waitFor([&] { return lingering.state() == QProcess::NotRunning; }));
    // The window closes but the sleep lives on, so terminate follows up with SIGTERM. Qt reports
    // an end by signal as a crash exit.
    EXPECT_EQ(lingering.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(application->isTerminated());
    if (lingering.state() != QProcess::NotRunning) {
        lingering.kill();
        lingering.waitForFinished();
    }
}

// A quit request stands for as long as the stop waits before it checks who
// quit. The window refuses to close (its program asked "save changes?" and
// the user said to stay); when the user closes it within that time, the
// process it leaves behind gets SIGTERM; later, the process is left alone.
TEST_F(X11WorkspaceTest, AQuitRequestLapsesOnceTheStopHasCheckedWhoQuit)
{
    // The closes at 1.4 s and at 1.6 s of clock time lie on either side of the time the stop
    // waits.
    const struct {
        const char* name;
        double secondsBeforeTheClose;
        bool signalled;
    } cases[] = {
        {"closed while the request stands", 1.4, true},
        {"closed after the request lapsed", 1.6, false},
        {"closed hours later", 3 * 3600.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SIGTERM stays pending with the process, where the test can read it.
        const pid_t lingering = startProcessHoldingSigterm();
        ASSERT_GT(lingering, 0);
        QTemporaryDir logs;
        const QString log = logs.filePath(QStringLiteral("client.log"));
        const xcb_window_t window =
            openWindow({"--pid", QString::number(lingering), "--refuse-close", "1", "--log", log});
        ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE));
        const ProcessID pid = ProcessID(lingering);
        ASSERT_TRUE(waitFor([&] { return workspace->runningApplication(pid) != nullptr; }));

        // The window refuses the close, so the process and its entry stay.
        ASSERT_TRUE(workspace->runningApplication(pid)->terminate());
        ASSERT_TRUE(waitFor([&] { return readText(log).contains(QStringLiteral("close %1").arg(window)); }));
        EXPECT_NE(workspace->runningApplication(pid), nullptr) << "the window stays";
        // Only the manual clock moves; no real time passes.
        clock->advance(c.secondsBeforeTheClose);

        // The user closes the window.
        xcb_kill_client(connection->xcb(), window);
        xcb_flush(connection->xcb());
        EXPECT_TRUE(waitFor([&] { return workspace->runningApplication(pid) == nullptr; }));
        // SIGTERM is pending only when the close came while the request still stood.
        EXPECT_EQ(hasPendingSigterm(lingering), c.signalled);
        ::kill(lingering, SIGKILL);
        ::waitpid(lingering, nullptr, 0);
    }
}

TEST_F(X11WorkspaceTest, ForceTerminateEndsTheProcessAtOnce)
{
    const ProcessID pid = openApplicationWindow({});
    ASSERT_NE(pid, 0);
    const auto application = workspace->runningApplication(pid);
    ASSERT_TRUE(application->forceTerminate());
    EXPECT_TRUE(waitFor([&] { return application->isTerminated() && windowsOfProcess(pid).empty(); }));
    // Gone means no signal reaches the pid, or it has no /proc exe link, which a reaped or zombie
    // process lacks.
    EXPECT_EQ(::kill(pid, 0) == 0 && QFile::exists(QStringLiteral("/proc/%1/exe").arg(pid)), false);
}

TEST_F(X11WorkspaceTest, LaunchingAnEntryRunsItsExecLineAndAnnouncesTheApplication)
{
    const auto launches = observe(WorkspaceNotification::didLaunchApplication);
    const auto outcome = std::make_shared<OpenOutcome>();
    workspace->openApplication(XdgApplicationsFolder::bundleURL(QStringLiteral("org.vesk.Launched")), {},
                               recordInto(outcome));
    // Blocks until the open's completion has run, so the outcome can be read right after.
    workspace->waitForCompletions();
    std::shared_ptr<RunningApplication> application;
    {
        std::lock_guard lock(outcome->mutex);
        ASSERT_TRUE(outcome->called);
        // The completion runs off the main thread.
        EXPECT_FALSE(outcome->onMainThread);
        EXPECT_EQ(outcome->error, std::nullopt);
        application = outcome->application;
    }
    ASSERT_NE(application, nullptr);
    const ProcessID pid = application->processIdentifier();
    // Recorded so that TearDown kills it if the test stops early.
    launched.push_back(pid);
    EXPECT_EQ(application->bundleIdentifier(), QStringLiteral("org.vesk.Launched"));
    EXPECT_EQ(workspace->bundleIdentifierOfProcess(pid), QStringLiteral("org.vesk.Launched"));
    EXPECT_TRUE(waitFor([&] { return contains(*launches, pid); })) << "the launch is announced";

    ASSERT_TRUE(waitFor([&] { return windowsOfProcess(pid).size() == 1; })) << "its window appears";
    EXPECT_EQ(windowOf(windowsOfProcess(pid).front()).title, QStringLiteral("Launched"));
    EXPECT_FALSE(application->isTerminated());
    // The process's first window does not count as a second launch.
    EXPECT_EQ(std::count(launches->begin(), launches->end(), pid), 1) << "its window is no second launch";

    // Opening it again brings up the running one instead of a second process.
    const auto again = std::make_shared<OpenOutcome>();
    workspace->openApplication(XdgApplicationsFolder::bundleURL(QStringLiteral("org.vesk.Launched")), {},
                               recordInto(again));
    workspace->waitForCompletions();
    {
        std::lock_guard lock(again->mutex);
        ASSERT_NE(again->application, nullptr);
        // Opening the entry again reports the running process and activates it instead of starting
        // another.
        EXPECT_EQ(again->application->processIdentifier(), pid);
    }
    EXPECT_TRUE(waitFor([&] { return activePID() == pid; }));

    ASSERT_TRUE(application->terminate());
    EXPECT_TRUE(waitFor([&] { return application->isTerminated(); })) << "its end is seen";
}

TEST_F(X11WorkspaceTest, ALaunchedProcessCountsAsRunningUntilItEndsEvenWithoutWindows)
{
    folders.entry("system", "org.vesk.Quiet.desktop", "Type=Application\nName=Quiet\nExec=/bin/sleep 30\n");
    // Rescanned so that the entry written after setup can be found.
    applications->rescan();
    const auto outcome = std::make_shared<OpenOutcome>();
    workspace->openApplication(XdgApplicationsFolder::bundleURL(QStringLiteral("org.vesk.Quiet")), {},
                               recordInto(outcome));
    workspace->waitForCompletions();
    std::shared_ptr<RunningApplication> application;
    {
        std::lock_guard lock(outcome->mutex);
        application = outcome->application;
    }
    ASSERT_NE(application, nullptr);
    launched.push_back(application->processIdentifier());
    EXPECT_FALSE(application->isTerminated());
    EXPECT_EQ(workspace->bundleIdentifierOfProcess(application->processIdentifier()), QStringLiteral("org.vesk.Quiet"));

    // With no windows to ask, terminate goes straight to SIGTERM.
    ASSERT_TRUE(application->terminate()) << "without windows it gets SIGTERM";
    EXPECT_TRUE(waitFor([&] { return application->isTerminated(); }));
}

TEST_F(X11WorkspaceTest, ALaunchedProcessThatHasEndedButIsNotReapedYetIsNoLongerRunning)
{
    // A registry of its own, so that update() can be called directly.
    X11ApplicationRegistry registry(*cache, *control, *applications, ProcessID(QCoreApplication::applicationPid()),
                                    clock);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    // Left unreaped until the end of the test: a zombie still answers kill(pid, 0).
    siginfo_t info{};
    // WNOWAIT waits for the exit but leaves the child unreaped, a zombie.
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    registry.addLaunched(ProcessID(child), QStringLiteral("org.vesk.TestClient"));
    // A pid added as launched counts as running until the next update.
    ASSERT_TRUE(registry.isRunning(ProcessID(child)));
    registry.update();
    // The update finds that the process has ended even though it is not yet reaped.
    EXPECT_FALSE(registry.isRunning(ProcessID(child)));
    ::waitpid(child, nullptr, 0);
}

TEST_F(X11WorkspaceTest, OpeningWhatIsNotInstalledOrCannotStartReportsTheError)
{
    // An entry whose Exec names a program that does not exist.
    folders.entry("system", "org.vesk.Broken.desktop", "Type=Application\nName=Broken\nExec=no-such-program\n");
    applications->rescan();
    const struct {
        QString id;
        QString error;
    } cases[] = {
        {"org.vesk.Missing", "The application \"org.vesk.Missing\" could not be found."},
        {"org.vesk.Broken",
         "The application \"Broken\" could not be launched: the program \"no-such-program\" was not found."},
    };
    for (const auto& c : cases) {
        const auto outcome = std::make_shared<OpenOutcome>();
        workspace->openApplication(XdgApplicationsFolder::bundleURL(c.id), {}, recordInto(outcome));
        workspace->waitForCompletions();
        std::lock_guard lock(outcome->mutex);
        // Each failure still calls the completion, with a null application and the error text.
        EXPECT_TRUE(outcome->called) << c.id.toStdString();
        EXPECT_EQ(outcome->application, nullptr);
        EXPECT_EQ(outcome->error, c.error);
    }
}

TEST_F(X11WorkspaceTest, AHandleOutlivingTheWorkspaceReadsAsTerminated)
{
    const ProcessID pid = openApplicationWindow({});
    ASSERT_NE(pid, 0);
    const auto application = workspace->runningApplication(pid);
    workspace.reset();
    // With the workspace gone, the handle reads as terminated and a hide fails, but it still knows
    // its bundle identifier.
    EXPECT_TRUE(application->isTerminated());
    EXPECT_FALSE(application->hide());
    EXPECT_EQ(application->bundleIdentifier(), QStringLiteral("org.vesk.TestClient"));
}

TEST_F(X11WorkspaceTest, TheOwnActivityFollowsTheActiveWindowsProcess)
{
    const ProcessID own = openApplicationWindow({});
    const ProcessID other = openApplicationWindow({"--class", "other,Other"});
    ASSERT_NE(own, 0);
    ASSERT_NE(other, 0);
    ASSERT_TRUE(workspace->runningApplication(other)->activate(0));
    ASSERT_TRUE(waitFor([&] { return activePID() == other; }));
    // The activity follows the process given as own, here a test client, and not this process.
    X11ApplicationActivity activity(*cache, own);
    QSignalSpy became(&activity, &ApplicationActivity::didBecomeActive);
    QSignalSpy resigned(&activity, &ApplicationActivity::didResignActive);
    EXPECT_FALSE(activity.isActive());

    ASSERT_TRUE(workspace->runningApplication(own)->activate(0));
    EXPECT_TRUE(waitFor([&] { return became.count() == 1; }));
    EXPECT_TRUE(activity.isActive());
    ASSERT_TRUE(workspace->runningApplication(other)->activate(0));
    EXPECT_TRUE(waitFor([&] { return resigned.count() == 1; }));
    EXPECT_FALSE(activity.isActive());
    // Only one became-active signal was sent in all.
    EXPECT_EQ(became.count(), 1);
}

} // namespace
} // namespace vesk::platform::testing
