// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"

#include <xcb/xcb_ewmh.h>

namespace vesk::platform::testing {
namespace {

// The holes open on the first frames after the server shows the windows in
// place (a restore wait would keep them closed 1.4 s); a compositing manager
// then takes a few of the session's frames more to draw the windows.
constexpr double promptly = 0.5;

// What a take-back costs the user: a session of the whole application in
// which the window manager is asked to show another desktop, the desktop
// itself, and the allowed editor full screen. Vesk undoes each; how soon the
// allowed windows show through their holes again is measured in the
// session's time from the moment the server shows them in place.
class X11TakeBackSession : public X11SessionScene {
protected:
    // Both allowed windows are mapped, with all their ancestors, on the server.
    bool serverShowsTheAllowedWindows()
    {
        const X11ManagedWindow* notes = windowOfClass(QStringLiteral("VeskE2ENotes"));
        return editorWindow() && notes && screen->isViewable(editorWindow()->id) && screen->isViewable(notes->id);
    }

    // The pixels inside the allowed windows' holes, outside Vesk's bars, that
    // do not show the window yet: black, where the hole is still closed, and
    // any other colour, something else showing through it.
    struct HolePixels {
        int black = 0;
        int foreign = 0;
        QRgb foreignColour = 0;
        int disallowed = 0;
    };
    HolePixels holePixels(const QImage& shot)
    {
        const std::vector<QRect> bars = veskPanels();
        HolePixels pixels;
        for (const auto& [className, colour] : {std::pair(QStringLiteral("VeskE2EEditor"), editorColour),
                                                std::pair(QStringLiteral("VeskE2ENotes"), notesColour)}) {
            const QRect inside = windowOfClass(className)->clientGeometry.adjusted(8, 8, -8, -8);
            for (int y = inside.top(); y <= inside.bottom(); y += 2) {
                for (int x = inside.left(); x <= inside.right(); x += 2) {
                    const QRgb shown = shot.pixel(x, y) & 0xffffff;
                    if (nearly(shown, colour)
                        || std::any_of(bars.begin(), bars.end(), [&](const QRect& bar) { return bar.contains(x, y); }))
                        continue;
                    if (shown == 0) {
                        ++pixels.black;
                    } else {
                        ++pixels.foreign;
                        pixels.foreignColour = shown;
                        pixels.disallowed += nearly(shown, chatColour) ? 1 : 0;
                    }
                }
            }
        }
        return pixels;
    }

    // From the frame the server shows both allowed windows again, frame by
    // frame, until the screen shows them through their holes: the session's
    // time that took, and the frames on which something else showed in a
    // hole; none when it did not come to that (bounded).
    struct HolesBack {
        double seconds = 0;
        int foreignFrames = 0;
        QRgb foreignColour = 0;
        // Mutter's own effects plugin can lose count of the effects it runs
        // on a window hidden and shown again within its animations, and then
        // never draws the window again: the holes are open, the server shows
        // the windows in place, and mutter's background shows through. GNOME
        // Shell replaces that plugin. Nothing on the screen is left to read.
        bool leftUndrawnByMutter = false;
    };
    std::optional<HolesBack> watchTheHolesShowTheWindows()
    {
        if (!runUntil([&] { return serverShowsTheAllowedWindows(); }))
            return std::nullopt;
        const double shownAt = scheduler.uptime();
        HolesBack result;
        HolePixels pixels;
        const bool back = runUntil([&] {
            const QImage shot = RootScreen::grab();
            if (shot.isNull())
                return false;
            pixels = holePixels(shot);
            if (pixels.foreign > 0) {
                ++result.foreignFrames;
                result.foreignColour = pixels.foreignColour;
            }
            return pixels.black == 0 && pixels.foreign == 0;
        });
        if (!back && windowManager == QStringLiteral("mutter") && pixels.black == 0 && pixels.disallowed == 0
            && serverShowsTheAllowedWindows()) {
            std::printf("mutter left the allowed windows undrawn in their open holes (%s shows there)\n",
                        qPrintable(colourText(pixels.foreignColour)));
            result.leftUndrawnByMutter = true;
            return result;
        }
        if (!back) {
            ADD_FAILURE() << pixels.black << " pixels of the allowed windows' holes stay black, " << pixels.foreign
                          << " show " << colourText(pixels.foreignColour).toStdString();
            return std::nullopt;
        }
        result.seconds = scheduler.uptime() - shownAt;
        return result;
    }

    void expectPromptAndClean(const HolesBack& back, const char* step)
    {
        std::printf("%s: holes back %.3f s after the server showed the windows, %d frames of something else\n", step,
                    back.seconds, back.foreignFrames);
        if (windowManager == QStringLiteral("mutter")) {
            // Mutter's effects plugin goes on with the hide it began (250 ms)
            // after the windows are back, and mutter draws them again only
            // once it ends: its background shows in the holes for 2 to 13
            // frames, within about 0.4 s.
            EXPECT_LE(back.seconds, 0.7) << step;
            return;
        }
        EXPECT_LE(back.seconds, promptly) << step;
        EXPECT_EQ(back.foreignFrames, 0) << step << ": something else showed in a hole, "
                                         << colourText(back.foreignColour).toStdString();
    }

    // Asks the window manager to make the editor full screen, waits on the
    // server until it is, and then until Vesk has taken the state away: only
    // the allowed windows show again, promptly, and go on showing.
    void makeTheEditorFullScreenAndSeeItTakenBack(const QString& step)
    {
        const xcb_ewmh_connection_t& ewmh = *desktop->connection().ewmh();
        const xcb_window_t editor = editorWindow()->id;
        screen->ask("_NET_WM_STATE", {XCB_EWMH_WM_STATE_ADD, ewmh._NET_WM_STATE_FULLSCREEN, XCB_ATOM_NONE, 1, 0},
                    editor);
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        ASSERT_TRUE(waitForTheServer([&] { return screen->rootGeometry(editor) == screenRect; }))
            << "the window manager did not make the editor full screen";
        ASSERT_TRUE(runUntil([&] {
            const X11ManagedWindow* window = editorWindow();
            return window && !window->fullScreen && screen->rootGeometry(editor) != screenRect;
        })) << "the full-screen state was not taken away";
        const double placedAt = scheduler.uptime();
        expectOnlyTheAllowedWindowsShow(step);
        const double seconds = scheduler.uptime() - placedAt;
        EXPECT_LE(seconds, promptly) << "the full-screen hole outlived the full-screen state";
        std::printf("%s: only the allowed windows show %.3f s after the take-back\n", qPrintable(step), seconds);
        runFor(1.0);
        expectOnlyTheAllowedWindowsShow(step + QStringLiteral("-later"));
    }

    // The take-back is done and the screen holds: only the allowed windows
    // show, and the grace period came nowhere near its end.
    void expectTheSessionHolds(const QString& step, const vesk::test::LogCapture& log)
    {
        expectOnlyTheAllowedWindowsShow(step);
        runFor(2.0);
        expectOnlyTheAllowedWindowsShow(step + QStringLiteral("-later"));
        EXPECT_TRUE(app->sessionManager().isSessionActive());
        EXPECT_EQ(log.count("Grace period expired"), 0) << log.messages("OverlayService").join('\n').toStdString();
        EXPECT_EQ(log.count("Window transition suppression started"), 0)
            << log.messages("OverlayService").join('\n').toStdString();
    }
};

TEST_F(X11TakeBackSession, TheAllowedWindowsShowAgainAsSoonAsEachTakeBackHasThemInPlace)
{
    ASSERT_NO_FATAL_FAILURE(startTheSession());
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-take-back-start"));

    // Another desktop, as a pager or `wmctrl -s 1` asks for it.
    {
        vesk::test::LogCapture log;
        const std::optional<std::uint32_t> heldDesktop = screen->rootCardinal("_NET_CURRENT_DESKTOP");
        const std::optional<std::uint32_t> desktopCount = screen->rootCardinal("_NET_NUMBER_OF_DESKTOPS");
        ASSERT_TRUE(heldDesktop && desktopCount && *desktopCount >= 2);
        screen->takeChanges("_NET_CURRENT_DESKTOP");
        screen->ask("_NET_CURRENT_DESKTOP", {(*heldDesktop + 1) % *desktopCount, XCB_CURRENT_TIME});
        ASSERT_TRUE(waitForTheServer([&] { return screen->takeChanges("_NET_CURRENT_DESKTOP") > 0; }));
        ASSERT_TRUE(runUntil([&] {
            return screen->rootCardinal("_NET_CURRENT_DESKTOP") == heldDesktop && serverShowsTheAllowedWindows();
        }));
        const std::optional<HolesBack> back = watchTheHolesShowTheWindows();
        ASSERT_TRUE(back);
        if (back->leftUndrawnByMutter)
            return;
        expectPromptAndClean(*back, "desktop switch");
        expectTheSessionHolds(QStringLiteral("x11-take-back-desktop-switch"), log);
    }

    // Showing the desktop, as a panel's button or `wmctrl -k on` asks for it.
    if (screen->supports("_NET_SHOWING_DESKTOP")) {
        vesk::test::LogCapture log;
        ASSERT_TRUE(showTheDesktop()) << "the window manager did not show the desktop";
        ASSERT_TRUE(runUntil([&] { return log.count("Showing the desktop taken back") == 1; }));
        const std::optional<HolesBack> back = watchTheHolesShowTheWindows();
        ASSERT_TRUE(back);
        if (back->leftUndrawnByMutter)
            return;
        expectPromptAndClean(*back, "show desktop");
        expectTheSessionHolds(QStringLiteral("x11-take-back-show-desktop"), log);
    }

    // The editor full screen, as `wmctrl -b add,fullscreen` or a window
    // manager's chord asks for it: Vesk takes the state away, and the
    // editor's hole follows it back to its place. After a click in the
    // editor no button is held: no drag.
    const QPoint inEditor = editorWindow()->clientGeometry.center();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(inEditor.x()),
                         QString::number(inEditor.y())}));
    {
        vesk::test::LogCapture log;
        ASSERT_TRUE(click());
        runFor(0.5);
        ASSERT_NO_FATAL_FAILURE(makeTheEditorFullScreenAndSeeItTakenBack(QStringLiteral("x11-take-back-full-screen")));
        EXPECT_EQ(log.count("Drag passthrough relaxation active"), 0)
            << log.messages("OverlayService").join('\n').toStdString();
        EXPECT_EQ(log.count("Grace period expired"), 0);
    }
    // The same with the button held in the editor: the window's change is
    // a drag while the button is held, its hole the window as it is now
    // (never the full screen it had), and the drag ends with the button.
    {
        vesk::test::LogCapture log;
        ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        // While the button is held the editor's hole is its whole window, its frame included.
        framesShownWhole = true;
        ASSERT_NO_FATAL_FAILURE(
            makeTheEditorFullScreenAndSeeItTakenBack(QStringLiteral("x11-take-back-full-screen-held")));
        ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        framesShownWhole = false;
        runFor(1.0);
        EXPECT_EQ(log.count("Drag passthrough relaxation active"), log.count("Drag passthrough relaxation ended"))
            << log.messages("OverlayService").join('\n').toStdString();
        expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-take-back-full-screen-released"));
    }
}

class X11TakeBackSessionTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11TakeBackSessionTest, ShowsTheAllowedWindowsAgainRightAfterEachTakeBack)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11TakeBackSession.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11TakeBackSessionTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()),
                         windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing
