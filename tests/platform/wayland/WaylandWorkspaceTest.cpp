// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/WaylandWorkspace.h"
#include "FixtureCompositorWindows.h"
#include "platform/xdg/XdgInstalledApplications.h"
#include "platform/xdg/XdgTestFolders.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

using testing::FixtureCompositorWindows;
using testing::shownWindow;

// Process numbers no process of this machine has (above the kernel's largest).
constexpr qint64 firstPID = 5000001;
// The two numbers are process ids the fixture's windows are reported under.
constexpr qint64 secondPID = 5000002;

class WaylandWorkspaceTest : public ::testing::Test {
protected:
    WaylandWorkspaceTest()
    {
        // Three installed entries. The editor's id has several dotted parts, the viewer's entry
        // names a StartupWMClass, and the sleeper's has a program behind it.
        folders.entry(QStringLiteral("system"), QStringLiteral("org.example.Editor.desktop"),
                      "Type=Application\nName=Editor\nExec=editor\n");
        folders.entry(QStringLiteral("system"), QStringLiteral("viewer.desktop"),
                      "Type=Application\nName=Viewer\nExec=viewer-bin\nStartupWMClass=ImageViewer\n");
        folders.entry(QStringLiteral("system"), QStringLiteral("sleeper.desktop"),
                      "Type=Application\nName=Sleeper\nExec=sleeper\n");
        // The sleeper program runs sleep for 60 seconds, so a launch gives a process that stays
        // alive through the test.
        folders.program(QStringLiteral("sleeper"), "#!/bin/sh\nexec sleep 60\n");
        // Built after the entries are written, so that the applications read them.
        applications = std::make_unique<XdgInstalledApplications>(folders.environment());
    }

    // Kept apart from the constructor so a test can report windows before the workspace exists.
    // Windows present at start count as already running, not as launched.
    void start()
    {
        // The test process's own id is given as the workspace's own process.
        workspace = std::make_unique<WaylandWorkspace>(compositor, *applications, XdgLauncher(folders.environment()),
                                                       ProcessID(QCoreApplication::applicationPid()));
    }

    std::vector<std::optional<QString>> runningIdentifiers() const
    {
        std::vector<std::optional<QString>> ids;
        // The identifiers come in the order runningApplications() gives them.
        for (const auto& application : workspace->runningApplications())
            ids.push_back(application->bundleIdentifier());
        return ids;
    }

    // Waits up to 10 seconds, running events meanwhile, so that notifications sent later can
    // arrive.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    // Declared so each is built before whatever uses it. The workspace is built last and destroyed
    // first.
    testing::XdgTestFolders folders;
    std::unique_ptr<XdgInstalledApplications> applications;
    FixtureCompositorWindows compositor;
    std::unique_ptr<WaylandWorkspace> workspace;
};

// The app id ties a process to an entry as the X11 desktop's WM_CLASS does:
// by the entry's StartupWMClass, its id or the id's last part; a program no
// entry describes is known by a name no entry has.
TEST_F(WaylandWorkspaceTest, RunningApplicationsAreTheProcessesWithWindowsTiedToTheirEntriesByAppId)
{
    struct Case {
        QString appId;
        std::optional<QString> bundleIdentifier;
    };
    // Each app id is matched a different way: ImageViewer through the viewer's StartupWMClass,
    // org.example.Editor through the entry id, editor through that id's last part, and
    // strange-tool through no entry, giving the "untied/" name.
    const std::vector<Case> cases = {
        {QStringLiteral("ImageViewer"), QStringLiteral("viewer")},
        {QStringLiteral("org.example.Editor"), QStringLiteral("org.example.Editor")},
        {QStringLiteral("editor"), QStringLiteral("org.example.Editor")},
        {QStringLiteral("strange-tool"), QStringLiteral("untied/strange-tool")},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId.toStdString());
        compositor.set({shownWindow(QStringLiteral("w1"), firstPID, c.appId)});
        EXPECT_EQ(workspace->bundleIdentifierOfProcess(ProcessID(firstPID)), c.bundleIdentifier);
        // Clearing the windows must drop the process, so each case starts with nothing running.
        compositor.set({});
        EXPECT_EQ(workspace->runningApplication(ProcessID(firstPID)), nullptr);
    }
}

TEST_F(WaylandWorkspaceTest, KeepsTheLaunchOrderAndEndsAProcessWhoseWindowsAreGone)
{
    start();
    // The viewer's window is reported first, then the editor's is added ahead of it. The running
    // list follows the order in which each first showed, not the report order.
    compositor.set({shownWindow(QStringLiteral("w2"), secondPID, QStringLiteral("ImageViewer"))});
    compositor.set({shownWindow(QStringLiteral("w1"), firstPID, QStringLiteral("editor")),
                    shownWindow(QStringLiteral("w2"), secondPID, QStringLiteral("ImageViewer"))});
    EXPECT_EQ(runningIdentifiers(),
              (std::vector<std::optional<QString>>{QStringLiteral("viewer"), QStringLiteral("org.example.Editor")}));
    const auto viewer = workspace->runningApplication(ProcessID(secondPID));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->localizedName(), QStringLiteral("Viewer"));
    // The viewer's only window is gone, so its application is ended and dropped from the list.
    compositor.set({shownWindow(QStringLiteral("w1"), firstPID, QStringLiteral("editor"))});
    EXPECT_TRUE(viewer->isTerminated());
    EXPECT_EQ(runningIdentifiers(), (std::vector<std::optional<QString>>{QStringLiteral("org.example.Editor")}));
}

TEST_F(WaylandWorkspaceTest, TheFrontmostIsTheFocusedWindowsProcessAndObserversHearOfLaunchesAndActivations)
{
    // The editor has a window before start, so it counts as running from the start and is never
    // reported as launched.
    compositor.set({shownWindow(QStringLiteral("w1"), firstPID, QStringLiteral("editor"))});
    start();
    std::vector<ProcessID> launched;
    std::vector<ProcessID> activated;
    workspace->addObserver(WorkspaceNotification::didLaunchApplication,
                           [&](auto application) { launched.push_back(application->processIdentifier()); });
    workspace->addObserver(WorkspaceNotification::didActivateApplication,
                           [&](auto application) { activated.push_back(application->processIdentifier()); });
    // No window is focused yet, so nothing is frontmost.
    EXPECT_EQ(workspace->frontmostApplication(), nullptr);

    CompositorWindow viewer = shownWindow(QStringLiteral("w2"), secondPID, QStringLiteral("ImageViewer"));
    viewer.focused = true;
    compositor.set({shownWindow(QStringLiteral("w1"), firstPID, QStringLiteral("editor")), viewer});
    ASSERT_NE(workspace->frontmostApplication(), nullptr);
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier(), ProcessID(secondPID));
    EXPECT_TRUE(workspace->runningApplication(ProcessID(secondPID))->isActive());
    // The fixture moves focus to w1. The frontmost application follows at once, without waiting.
    compositor.activate(QStringLiteral("w1"));
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier(), ProcessID(firstPID));

    // Notifications come later than the state, so the test waits for both activations before
    // checking them.
    ASSERT_TRUE(waitFor([&] { return activated.size() == 2; }));
    EXPECT_EQ(launched, std::vector<ProcessID>{ProcessID(secondPID)}) << "the editor ran before";
    EXPECT_EQ(activated, (std::vector<ProcessID>{ProcessID(secondPID), ProcessID(firstPID)}));
}

TEST_F(WaylandWorkspaceTest, HidesUnhidesAndActivatesAnApplicationThroughTheCompositor)
{
    // The popup belongs to the same process as w1.
    CompositorWindow popup = shownWindow(QStringLiteral("p1"), firstPID, QStringLiteral("editor"));
    popup.popup = true;
    compositor.set({shownWindow(QStringLiteral("w1"), firstPID, QStringLiteral("editor")), popup,
                    shownWindow(QStringLiteral("w2"), secondPID, QStringLiteral("ImageViewer"))});
    start();
    const auto editor = workspace->runningApplication(ProcessID(firstPID));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isHidden());
    // Hiding is asked of the compositor by process id, which gives the "hide 5000001" request
    // below.
    EXPECT_TRUE(editor->hide());
    EXPECT_TRUE(editor->isHidden());
    // Showing the popup again does not make the editor count as shown. Only its ordinary windows
    // decide.
    compositor.change(QStringLiteral("p1"), [](CompositorWindow& window) { window.hidden = false; });
    EXPECT_TRUE(editor->isHidden()) << "a popup is not what a hide puts away";
    EXPECT_FALSE(workspace->runningApplication(ProcessID(secondPID))->isHidden());
    EXPECT_TRUE(editor->unhide());
    EXPECT_FALSE(editor->isHidden());
    // Unhiding what is not hidden returns false and sends no second show request.
    EXPECT_FALSE(editor->unhide()) << "nothing was put away";
    // Activating goes to w1, not to the popup p1.
    EXPECT_TRUE(editor->activate(0));
    EXPECT_EQ(compositor.requests, (QStringList{QStringLiteral("hide 5000001"), QStringLiteral("show 5000001"),
                                                QStringLiteral("activate w1")}));
}

// A polite quit closes the windows; a process still running once they are
// gone is sent SIGTERM.
TEST_F(WaylandWorkspaceTest, TerminateClosesTheWindowsAndEndsAProcessThatLingers)
{
    // A real process is started, so that the signal ending it can be seen in its exit status.
    QProcess lingering;
    lingering.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(lingering.waitForStarted());
    const qint64 pid = lingering.processId();
    // Two windows belong to that process and one to another process. Only the first two should get
    // close requests.
    compositor.set({shownWindow(QStringLiteral("w1"), pid, QStringLiteral("editor")),
                    shownWindow(QStringLiteral("w2"), pid, QStringLiteral("editor")),
                    shownWindow(QStringLiteral("w3"), firstPID, QStringLiteral("ImageViewer"))});
    start();
    const auto editor = workspace->runningApplication(ProcessID(pid));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->terminate());
    EXPECT_EQ(compositor.requests, (QStringList{QStringLiteral("close w1"), QStringLiteral("close w2")}));
    EXPECT_TRUE(lingering.waitForFinished(10000));
    // A process ended by a signal reports CrashExit rather than a normal exit.
    EXPECT_EQ(lingering.exitStatus(), QProcess::CrashExit) << "ended by a signal";
    EXPECT_TRUE(editor->isTerminated());
}

TEST_F(WaylandWorkspaceTest, LaunchesThroughTheEntryAndActivatesTheRunningApplicationWhenOpenedAgain)
{
    start();
    // The sleeper entry is installed in the fixture, so the lookup is expected to find it.
    const QUrl url = *workspace->urlForApplication(QStringLiteral("sleeper"));
    std::shared_ptr<RunningApplication> launched;
    // waitForCompletions returns once the completion handler has run, so launched is set by the
    // next line.
    workspace->openApplication(url, {}, [&](auto application, auto) { launched = application; });
    workspace->waitForCompletions();
    ASSERT_NE(launched, nullptr);
    const ProcessID pid = launched->processIdentifier();
    EXPECT_EQ(launched->bundleIdentifier(), QStringLiteral("sleeper"));
    // A freshly launched process counts as running even with no window yet, unlike one whose
    // windows went away.
    EXPECT_FALSE(launched->isTerminated()) << "running before it has windows";

    compositor.set({shownWindow(QStringLiteral("w1"), pid, QStringLiteral("sleeper"))});
    std::shared_ptr<RunningApplication> again;
    // Opening the same application again while it runs gives the same process and activates its
    // window instead of starting another.
    workspace->openApplication(url, {}, [&](auto application, auto) { again = application; });
    workspace->waitForCompletions();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->processIdentifier(), pid);
    // Only the activation goes through the compositor. The launch does not appear in the requests.
    EXPECT_EQ(compositor.requests, QStringList{QStringLiteral("activate w1")});
    // Ends the sleeper so it does not outlive the test.
    EXPECT_TRUE(launched->forceTerminate());
}

// While the active Space is watched (a session runs), the compositor holds
// the workspace.
TEST_F(WaylandWorkspaceTest, HoldsTheWorkspaceWhileTheActiveSpaceIsWatched)
{
    start();
    // Two observers of the active Space. The hold is asked for once, when watching starts.
    const WorkspaceObserverToken first = workspace->addObserver(WorkspaceNotification::activeSpaceDidChange, {});
    const WorkspaceObserverToken second = workspace->addObserver(WorkspaceNotification::activeSpaceDidChange, {});
    // Removing one of two observers keeps the hold. It is released only when the last observer is
    // removed.
    workspace->removeObserver(first);
    EXPECT_EQ(compositor.requests, QStringList{QStringLiteral("hold 1")});
    workspace->removeObserver(second);
    EXPECT_EQ(compositor.requests, (QStringList{QStringLiteral("hold 1"), QStringLiteral("hold 0")}));
}

} // namespace
} // namespace vesk::platform
