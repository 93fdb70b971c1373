// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"

namespace vesk::platform::testing {
namespace {

// ICCCM's WM_CHANGE_STATE argument.
constexpr std::uint32_t iconicState = 3;
// `_NET_WM_DESKTOP`'s source: a pager, wmctrl.
constexpr std::uint32_t pagerSource = 2;

class X11AllowedWindowInSightRun : public X11SessionScene {
protected:
    // The editor on the session's desktop, in its hole on the screen, and
    // counted open by the stage's bars; how long that took, in ms.
    qint64 expectTheEditorBack(const QString& name, quint32 heldDesktop)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        const bool back = runUntil([&] {
            const X11ManagedWindow* editor = editorWindow();
            return editor && editor->desktop == heldDesktop && !editor->hidden
                   && app->composition().stage().state().stagedBundleIDs().contains(editorID);
        });
        const qint64 ms = elapsed.elapsed();
        const X11ManagedWindow* editor = editorWindow();
        EXPECT_TRUE(back) << name.toStdString() << ": the editor on desktop "
                          << (editor ? editor->desktop.value_or(99) : 99)
                          << (editor && editor->hidden ? ", hidden" : "") << ", queued: "
                          << app->composition().stage().state().queuedBundleIDs().join(", ").toStdString();
        expectOnlyTheAllowedWindowsShow(name);
        return ms;
    }
};

// What another client does to an allowed window (a pager, wmctrl, the
// window manager's send-to-desktop keys, its window menu's Minimize, Super+H,
// Alt+F9) never leaves the user without it: sent to another desktop it is
// back on the session's desktop at once, and iconified it is mapped back;
// either way it shows in its hole and the stage's bars count it open.
TEST_F(X11AllowedWindowInSightRun, AnAllowedWindowSentToAnotherDesktopOrIconifiedComesBackAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startTheSession());
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-in-sight"));
    SessionManager& session = app->sessionManager();
    const std::optional<std::uint32_t> heldDesktop = screen->rootCardinal("_NET_CURRENT_DESKTOP");
    const std::optional<std::uint32_t> desktopCount = screen->rootCardinal("_NET_NUMBER_OF_DESKTOPS");
    ASSERT_TRUE(heldDesktop && desktopCount && *desktopCount >= 2);
    const xcb_window_t editor = editorWindow()->id;
    vesk::test::LogCapture log;

    // Put in the stage's queue (the title bar's minimise does so) and then
    // sent to another desktop, the editor stays on the session's desktop,
    // out of sight, and the apps bar's tile brings it back. This comes
    // first: mutter's own effects plugin loses count of a window's effects
    // when it is minimised again while the animation of an earlier minimise,
    // undone at once, still runs (250 ms), and then never draws the window
    // again. GNOME Shell replaces that plugin and keeps count.
    StageVeskService& stage = app->composition().stage();
    stage.moveToQueue(editorID);
    ASSERT_TRUE(runUntil([&] { return stage.state().queuedBundleIDs().contains(editorID); }));
    if (!tiles) {
        ASSERT_TRUE(runUntil([&] { return editorWindow()->hidden; }));
    }
    screen->ask("_NET_WM_DESKTOP", {(*heldDesktop + 1) % *desktopCount, pagerSource}, editor);
    if (!tiles) {
        EXPECT_TRUE(runUntil([&] { return log.count("left for desktop") == 1; }))
            << log.messages("X11Workspace").join('\n').toStdString();
        EXPECT_TRUE(runUntil([&] { return editorWindow()->desktop == heldDesktop; }));
        EXPECT_TRUE(editorWindow()->hidden);
    }
    stage.restoreFromQueue(editorID, stage.anchorScreenID());
    expectTheEditorBack(QStringLiteral("x11-in-sight-restored-from-the-queue"), *heldDesktop);
    EXPECT_TRUE(session.isSessionActive());
    // The stage raises the restored editor twice more (within 0.35 s); xfwm4
    // brings a window it is asked to activate to the desktop it shows, which
    // would take the next send-away back before Vesk saw the editor leave.
    runFor(0.5);

    screen->ask("_NET_WM_DESKTOP", {(*heldDesktop + 1) % *desktopCount, pagerSource}, editor);
    // i3 numbers its desktops by the workspaces holding windows: it may have
    // no other desktop to send the editor to.
    if (!tiles) {
        EXPECT_TRUE(runUntil([&] { return log.count("left for desktop") == 2; }))
            << log.messages("X11Workspace").join('\n').toStdString();
    }
    const qint64 fromAnotherDesktop = expectTheEditorBack(QStringLiteral("x11-in-sight-sent-away"), *heldDesktop);
    EXPECT_TRUE(session.isSessionActive());

    // i3 has no iconic state: it iconifies no window. The stage's pass, at
    // any moment the editor is away, leaves it out of its queue: it is the
    // window manager's minimise, not the user's.
    if (!tiles) {
        int passesWhileAway = 0;
        const QMetaObject::Connection stagePasses = reconcileWhileTheEditorIsAway(passesWhileAway);
        screen->ask("WM_CHANGE_STATE", {iconicState}, editor);
        EXPECT_TRUE(runUntil([&] { return log.count("iconified by another client") == 1; }))
            << log.messages("X11Workspace").join('\n').toStdString();
        const qint64 fromIconified = expectTheEditorBack(QStringLiteral("x11-in-sight-iconified"), *heldDesktop);
        QObject::disconnect(stagePasses);
        EXPECT_GT(passesWhileAway, 0) << "no pass of the stage ran while the editor was iconified";
        EXPECT_TRUE(session.isSessionActive());
        std::printf("back in sight after %lld ms from another desktop, %lld ms from iconified\n",
                    static_cast<long long>(fromAnotherDesktop), static_cast<long long>(fromIconified));
    }
}

class X11AllowedWindowInSightTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11AllowedWindowInSightTest, KeepsTheAllowedWindowsOfASessionOfTheApplicationInSight)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11AllowedWindowInSightRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11AllowedWindowInSightTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing
