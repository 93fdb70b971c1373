// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"
#include "platform/x11/X11Reply.h"

#include <cstdlib>
#include <cstring>

namespace vesk::platform::testing {
namespace {

class X11OwnWindowsSessionRun : public X11SessionScene {
protected:
    // Vesk's shown full-screen windows: the overlay.
    static std::vector<QWindow*> fullScreenWindows()
    {
        std::vector<QWindow*> windows;
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->frameGeometry() == screenRect)
                windows.push_back(window);
        }
        return windows;
    }

    // Where the allowed windows are, with a margin: the bars' pixels there
    // show the allowed windows, which may move or shade meanwhile.
    std::vector<QRect> allowedAreas() const
    {
        std::vector<QRect> areas;
        for (const QString& className : {QStringLiteral("VeskE2EEditor"), QStringLiteral("VeskE2ENotes")}) {
            if (const X11ManagedWindow* window = windowOfClass(className))
                areas.push_back(window->bounds().adjusted(-8, -8, 8, 8));
        }
        return areas;
    }

    // The pixels in `rect` (on the screen, outside `skipped`) that `before`
    // shows drawn (not black: what a bar draws over the overlay), and of those
    // the share that `now` shows as they were (but for a compositing manager's shading).
    static std::pair<int, double> drawn(const QImage& before, const QImage& now, const QRect& rect,
                                        const std::vector<QRect>& skipped)
    {
        if (before.isNull() || now.isNull())
            return {0, 0};
        int count = 0;
        int same = 0;
        const QRect onScreen = rect & before.rect() & now.rect();
        for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
            for (int x = onScreen.left(); x <= onScreen.right(); ++x) {
                const QRgb was = before.pixel(x, y) & 0xffffff;
                if (was == 0
                    || std::any_of(skipped.begin(), skipped.end(), [&](const QRect& r) { return r.contains(x, y); }))
                    continue;
                ++count;
                same += nearly(was, now.pixel(x, y) & 0xffffff);
            }
        }
        return {count, count == 0 ? 0 : double(same) / double(count)};
    }

    // Each bar: where it is, what it draws on the screen, whether the server
    // has it under an overlay.
    std::string barsText(const QImage& screenshot, const std::vector<QWindow*>& overlays)
    {
        keepScreenshot(screenshot, QStringLiteral("x11-own-windows-bars"));
        std::string text;
        for (QWindow* bar : veskBars()) {
            const bool under = std::any_of(overlays.begin(), overlays.end(), [&](QWindow* overlay) {
                return screen->isStackedBelow(xcb_window_t(bar->winId()), xcb_window_t(overlay->winId()));
            });
            text += bar->title().toStdString() + " " + rectText(bar->frameGeometry()) + " draws "
                    + std::to_string(drawn(screenshot, screenshot, bar->frameGeometry(), allowedAreas()).first)
                    + (under ? " under an overlay; " : "; ");
        }
        return text;
    }

    // WM_DELETE_WINDOW straight to the client, on a connection of the test's own.
    static void askToClose(xcb_window_t window)
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const auto atom = [&](const char* name) {
            const X11Reply<xcb_intern_atom_reply_t> reply(
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
            return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        // Checked: the server has sent it before the connection goes.
        std::free(xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                              reinterpret_cast<const char*>(&message))));
        xcb_disconnect(c);
    }

    bool allowedHasTheFocus()
    {
        const X11ManagedWindow* active = desktop->windowCache().window(desktop->windowCache().activeWindow());
        return active
               && (active->className == QStringLiteral("VeskE2EEditor")
                   || active->className == QStringLiteral("VeskE2ENotes"))
               && screen->isWithin(screen->inputFocus(), active->id);
    }
};

// What another client does to Vesk's windows, or claims to be, opens nothing:
// a window that names Vesk's pid is hidden like any program not allowed, the
// overlay it unmaps is back at once, and a bar it destroys is made anew.
TEST_F(X11OwnWindowsSessionRun, AnotherClientNeitherPassesForVeskNorTakesItsWindowsAway)
{
    ASSERT_NO_FATAL_FAILURE(startTheSession());
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-own-windows-session"));

    // A program's window over the editor names Vesk's pid and asks for the
    // focus: it is kept out of sight (under i3, which hides no window, under
    // the overlay) and none of the keys typed reaches it.
    QTemporaryDir logs;
    const QString keyLog = logs.filePath(QStringLiteral("claimant.log"));
    stray.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                {"--pid", QString::number(QCoreApplication::applicationPid()), "--class", "claimant,Claimant",
                 "--title", "Claimant", "--background", "ff00ff", "--geometry", overTheEditor(), "--log", keyLog});
    ASSERT_TRUE(stray.waitForReadyRead(10000));
    const xcb_window_t claimant = stray.readLine().trimmed().toUInt();
    ASSERT_TRUE(runUntil([&] {
        const X11ManagedWindow* window = desktop->windowCache().window(claimant);
        return window && (window->mapped || window->hidden);
    }));
    screen->ask("_NET_ACTIVE_WINDOW", {1, XCB_CURRENT_TIME, XCB_WINDOW_NONE}, claimant);
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-own-windows-claimant"));
    const auto claimantOutOfSight = [&] {
        const X11ManagedWindow* window = desktop->windowCache().window(claimant);
        if (!window)
            return false;
        if (!tiles)
            return window->hidden;
        const std::vector<QWindow*> overlays = fullScreenWindows();
        return std::any_of(overlays.begin(), overlays.end(), [&](QWindow* overlay) {
            return screen->isStackedBelow(claimant, xcb_window_t(overlay->winId()));
        });
    };
    EXPECT_TRUE(runUntil(claimantOutOfSight));
    EXPECT_TRUE(runUntil([&] { return allowedHasTheFocus(); }))
        << "active " << desktop->windowCache().activeWindow() << ", focus " << screen->inputFocus();
    ASSERT_TRUE(xdotool({"key", "a", "b", "c", "d", "e"}));
    // Asked to close after the keys, the claimant logs that after any key it got, and ends.
    askToClose(claimant);
    const auto logged = [&] {
        QFile log(keyLog);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    ASSERT_TRUE(runUntil([&] { return logged().contains("close"); }));
    EXPECT_FALSE(logged().contains("key")) << "the claimant got keys: " << logged().toStdString();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(claimant) == nullptr; }));

    // Another client unmaps the overlay (`xdotool windowunmap`): it is
    // mapped again, and the screen is black but for the allowed windows.
    const std::vector<QWindow*> overlays = fullScreenWindows();
    ASSERT_FALSE(overlays.empty());
    for (QWindow* overlay : overlays)
        ASSERT_TRUE(xdotool({"windowunmap", QString::number(overlay->winId())}));
    EXPECT_TRUE(runUntil([&] { return showing(overlays); }));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-own-windows-unmapped"));

    // Another client destroys a bar (of those the screen shows drawn the same
    // over a second, as the countdown's is not, the one that draws the most):
    // it is made anew, where it was, and shows as it did.
    QWindow* bar = nullptr;
    QImage before;
    for (int tries = 0; !bar && tries < 20; ++tries) {
        const QImage earlier = RootScreen::grab();
        runFor(1.1);
        before = RootScreen::grab();
        int most = 500;
        for (QWindow* window : veskBars()) {
            const auto [count, same] = drawn(earlier, before, window->frameGeometry(), allowedAreas());
            if (count > most && same > 0.99) {
                most = count;
                bar = window;
            }
        }
    }
    ASSERT_NE(bar, nullptr) << "no bar draws anything the same for a second: " << barsText(before, overlays);
    keepScreenshot(before, QStringLiteral("x11-own-windows-bar-before"));
    const QRect barRect = bar->frameGeometry();
    const auto destroyed = xcb_window_t(bar->winId());
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    // Checked: the server has destroyed it before the connection goes.
    xcb_generic_error_t* error = xcb_request_check(other, xcb_destroy_window_checked(other, destroyed));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    xcb_disconnect(other);
    EXPECT_TRUE(runUntil([&] { return xcb_window_t(bar->winId()) != destroyed && showing({bar}); }));
    EXPECT_EQ(bar->frameGeometry(), barRect);
    QImage now;
    EXPECT_TRUE(runUntil([&] {
        now = RootScreen::grab();
        return drawn(before, now, barRect, allowedAreas()).second > 0.9;
    })) << drawn(before, now, barRect, allowedAreas()).second * 100
        << " % of what the bar " << rectText(barRect) << " drew as before";
    keepScreenshot(now, QStringLiteral("x11-own-windows-bar-made-anew"));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-own-windows-bar-made-anew"));
    EXPECT_TRUE(app->sessionManager().isSessionActive());
}

// The session under each window manager a real X11 desktop runs.
class X11OwnWindowsSessionTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11OwnWindowsSessionTest, KeepsVesksWindowsVesksInASessionOfTheApplication)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11OwnWindowsSessionRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11OwnWindowsSessionTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing
