// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"

namespace vesk::platform::testing {
namespace {

// Where the keyboard goes during a session, while the windows the user may
// see come and go.
class X11SessionFocusRun : public X11SessionScene {
protected:
    // The focus is in an allowed window, or in none of the windows the
    // window manager manages (Vesk's own, the manager's own, none): never in
    // a window the session hides.
    bool focusIsWhereTheUserSees()
    {
        const xcb_window_t focus = screen->inputFocus();
        for (const xcb_window_t managed : screen->managedWindows()) {
            const X11ManagedWindow* window = desktop->windowCache().window(managed);
            const bool allowed = window
                                 && (window->className == QStringLiteral("VeskE2EEditor")
                                     || window->className == QStringLiteral("VeskE2ENotes"));
            if (!allowed && screen->isWithin(focus, managed))
                return false;
        }
        return true;
    }

    // The focus window, and the class of the managed window that holds it.
    std::string focusText()
    {
        const xcb_window_t focus = screen->inputFocus();
        QString holder = QStringLiteral("no managed window");
        for (const xcb_window_t managed : screen->managedWindows()) {
            const X11ManagedWindow* window = desktop->windowCache().window(managed);
            if (window && screen->isWithin(focus, managed))
                holder = window->className;
        }
        return QStringLiteral("%1 (%2)").arg(focus).arg(holder).toStdString();
    }

    // Holds over the next second of the session, the event loop turning all
    // the while: the window manager or another client may put the focus on a
    // hidden window, but it rests there no longer than the few turns Vesk
    // takes to hear of it and take it back.
    bool focusStaysWhereTheUserSees()
    {
        constexpr int turnsToTakeItBack = 12;
        int turnsOnAHiddenWindow = 0;
        const double until = scheduler.uptime() + 1.0;
        runUntil([&] {
            turnsOnAHiddenWindow = focusIsWhereTheUserSees() ? 0 : turnsOnAHiddenWindow + 1;
            return turnsOnAHiddenWindow >= turnsToTakeItBack || scheduler.uptime() >= until;
        });
        return turnsOnAHiddenWindow < turnsToTakeItBack && runUntil([&] { return focusIsWhereTheUserSees(); });
    }
};

TEST_F(X11SessionFocusRun, TheFocusNeverRestsOnAWindowTheSessionHides)
{
    ASSERT_NO_FATAL_FAILURE(startTheSession());
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());

    // A window Vesk cannot tie to a process (no _NET_WM_PID) comes up over
    // the editor, and another client (a pager, a switcher: `wmctrl -a`)
    // activates it: it stays out of sight, its pixels as its keys.
    const xcb_window_t untiedWindow = startUntiedOverTheEditor();
    ASSERT_NE(untiedWindow, xcb_window_t(XCB_WINDOW_NONE));
    screen->ask("_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, XCB_WINDOW_NONE}, untiedWindow);
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-focus-untied"));
    EXPECT_TRUE(focusStaysWhereTheUserSees()) << "the focus is on " << focusText();
    if (!tiles) {
        EXPECT_TRUE(screen->isPutAway(untiedWindow)) << "the hidden window is mapped";
    }
    untied.kill();
    untied.waitForFinished();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(untiedWindow) == nullptr; }));

    // The allowed windows close (i3's Alt+Shift+q): a window manager that
    // gives the focus to a window left under the overlay (i3, which hides
    // none) leaves it there for no longer than the session takes it back.
    for (const QString& className : {QStringLiteral("VeskE2EEditor"), QStringLiteral("VeskE2ENotes")}) {
        const X11ManagedWindow* window = windowOfClass(className);
        ASSERT_TRUE(window);
        const xcb_window_t id = window->id;
        screen->requestClose(id);
        ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(id) == nullptr; }));
    }
    EXPECT_TRUE(focusStaysWhereTheUserSees()) << "the focus is on " << focusText();

    // The hidden chat takes the keyboard itself, as a program may, with no
    // window manager naming it active anew (i3 names it still, from before
    // the session took the focus back): the session takes it back all the
    // same. A window the manager put away cannot take it.
    screen->setInputFocus(chatWindow);
    EXPECT_TRUE(focusStaysWhereTheUserSees()) << "taken by the chat, the focus is on " << focusText();
    EXPECT_TRUE(app->sessionManager().isSessionActive());
}

// The session under each window manager a real X11 desktop runs.
class X11SessionFocusTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11SessionFocusTest, KeepsTheFocusOffTheHiddenWindows)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11SessionFocusRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11SessionFocusTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing
