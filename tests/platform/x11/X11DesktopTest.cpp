// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Desktop.h"
#include "X11DesktopScene.h"

#include "platform/CommandResult.h"

#include <QCoreApplication>

#include <QCoreApplication>

namespace vesk::platform::testing {
namespace {

class X11DesktopTest : public X11DesktopScene { };

TEST_F(X11DesktopTest, ListsTheServersWindowsAndActsOnThem)
{
    // The test ends here when `open` fails, because every later step uses `desktop`.
    const auto desktop = X11Desktop::open(server.display(), "Vesk");
    ASSERT_TRUE(desktop);
    const xcb_window_t id = openWindow({"--title", "seen by both"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // Re-reads the on-screen list on each call and matches the entry's window number, as a 64-bit
    // integer, against the xcb id. `waitFor` can call it again and again until the list catches up
    // with the server.
    auto listed = [&] {
        for (const QVariantMap& entry : desktop->windowList().copyWindowInfo(WindowListOnScreenOnly)) {
            if (entry.value(kWindowNumber).toLongLong() == qint64(id))
                return true;
        }
        return false;
    };
    // `waitFor` retries the check, so the window may show up in the list some time after
    // `openWindow` returns.
    EXPECT_TRUE(waitFor(listed));
    ASSERT_TRUE(desktop->windowControl().minimize(id));
    // A minimized window has to drop out of the on-screen-only list. A failure here means it
    // stayed listed after `minimize` reported success.
    EXPECT_TRUE(waitFor([&] { return !listed(); }));
}

TEST_F(X11DesktopTest, ItsAccessibilityListsAnApplicationsWindows)
{
    const auto desktop = X11Desktop::open(server.display(), "Vesk");
    ASSERT_TRUE(desktop);
    // The client's own pid: a window naming this process's pid would be taken as another's false claim.
    const xcb_window_t id = openWindow({});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // Waits until the cache both has the window and knows its pid. Either one can be missing at
    // first.
    ASSERT_TRUE(waitFor([&] {
        const X11ManagedWindow* window = desktop->windowCache().window(id);
        return window && window->pid;
    }));
    // The assertion above holds both the cache entry and its pid, so both dereferences rest on it.
    const ProcessID pid = *desktop->windowCache().window(id)->pid;
    const AXElement application = desktop->accessibility().createApplication(pid);
    // Exactly one window element, naming this pid and the window's number. The comparison fails if
    // the application reports no windows or any extra window.
    const QVariantList expected{QVariant::fromValue(AXElement{AXElement::Kind::window, pid, WindowNumber(id)})};
    EXPECT_TRUE(waitFor([&] {
        QVariant windows;
        return desktop->accessibility().copyAttributeValue(application, AXName::windows, &windows) == AXError::success
               && windows.toList() == expected;
    }));
}

TEST_F(X11DesktopTest, HandsOutEveryPartAsItsInterface)
{
    const auto desktop = X11Desktop::open(server.display(), "Vesk");
    ASSERT_TRUE(desktop);
    // The bundle is compared by address, so each member must be the desktop's own part and not a
    // copy. `screens` serves both `screens` and `screenChanges`, and `screenCapturer` is the part
    // behind `screenCapture`.
    const PlatformInterfaces platform = desktop->interfaces();
    EXPECT_EQ(&platform.windowList, &desktop->windowList());
    EXPECT_EQ(&platform.screens, &desktop->screens());
    EXPECT_EQ(&platform.screenChanges, &desktop->screens());
    EXPECT_EQ(&platform.workspace, &desktop->workspace());
    EXPECT_EQ(&platform.files, &desktop->files());
    EXPECT_EQ(&platform.bundles, &desktop->bundles());
    EXPECT_EQ(&platform.accessibility, &desktop->accessibility());
    EXPECT_EQ(&platform.eventTaps, &desktop->eventTaps());
    EXPECT_EQ(&platform.defaultsDomains, &desktop->defaultsDomains());
    EXPECT_EQ(&platform.commandRunner, &desktop->commandRunner());
    EXPECT_EQ(&platform.ownWindows, &desktop->ownWindows());
    EXPECT_EQ(&platform.presentationOptions, &desktop->presentationOptions());
    EXPECT_EQ(&platform.ownApplication, &desktop->ownApplication());
    EXPECT_EQ(&platform.pointer, &desktop->pointer());
    EXPECT_EQ(&platform.permissions, &desktop->permissions());
    EXPECT_EQ(&platform.reduceMotion, &desktop->reduceMotion());
    EXPECT_EQ(&platform.screenCapture, &desktop->screenCapturer());
    EXPECT_EQ(&platform.diagnosticPayloads, &desktop->diagnosticPayloads());
    EXPECT_EQ(&platform.systemInfo, &desktop->systemInfo());
    EXPECT_EQ(&platform.applicationActivity, &desktop->applicationActivity());
    EXPECT_EQ(&platform.storeTransactions, &desktop->storeTransactions());
    // The own application is this process; "killall Dock" needs nothing here.
    EXPECT_EQ(platform.ownApplication.ownApplication().pid, ProcessID(QCoreApplication::applicationPid()));
    EXPECT_EQ(platform.commandRunner.run("/usr/bin/killall", {"Dock"}).exitStatus, 0);
}

TEST(X11DesktopWithoutWindowManagerTest, IsNoDesktopWithoutAWindowManagerOrAServer)
{
    // Without the helper tools no server can be started, so the test is skipped rather than
    // failed.
    if (const QString missing = X11TestServer::missingTools(); !missing.isEmpty())
        GTEST_SKIP() << "Missing " << missing.toStdString() << " (scripts/deps.sh installs them)";
    X11TestServer bare;
    // Starts a server with no window manager. If starting fails, the assertion message carries the
    // server's own error text.
    ASSERT_TRUE(bare.start(640, 480, X11WindowManager::none)) << bare.error().toStdString();
    // A reachable server with no window manager is refused.
    EXPECT_FALSE(X11Desktop::open(bare.display(), "Vesk"));
    // A display where no server listens is refused too.
    EXPECT_FALSE(X11Desktop::open(":65000", "Vesk"));
}

} // namespace
} // namespace vesk::platform::testing
