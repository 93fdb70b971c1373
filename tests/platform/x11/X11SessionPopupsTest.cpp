// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace vesk::platform::testing {
namespace {

constexpr QRgb claimantColour = 0xff00ff;
constexpr QRgb raiserColour = 0x00ffff;
constexpr QRgb coverColour = 0xff8000;
// A window that raises itself this often, as a program fighting for the top does.
constexpr int raiseEveryMs = 30;

class X11SessionPopupsRun : public X11SessionScene {
protected:
    // Another program's window that no window manager manages, over the
    // middle of the editor, with `options`; its id, none when it did not start.
    static xcb_window_t startOver(QProcess& client, const QRect& place, QRgb colour, const QStringList& options)
    {
        client.start(
            QStringLiteral(VESK_X11_TEST_CLIENT),
            QStringList{
                "--override-redirect", "1", "--title", "Popup", "--background", colourText(colour), "--geometry",
                QStringLiteral("%1x%2+%3+%4").arg(place.width()).arg(place.height()).arg(place.x()).arg(place.y())}
                + options);
        return client.waitForReadyRead(10000) ? client.readLine().trimmed().toUInt() : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The pixels of that colour within `area` of the screen, each channel
    // off by `shading` at most (a compositing manager's shades).
    static int pixelsOf(const QImage& image, QRgb colour, const QRect& area, int shading = 24)
    {
        const QRect within = area & image.rect();
        int count = 0;
        for (int y = within.top(); y <= within.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = within.left(); x <= within.right(); ++x)
                count += std::abs(qRed(line[x]) - qRed(colour)) <= shading
                         && std::abs(qGreen(line[x]) - qGreen(colour)) <= shading
                         && std::abs(qBlue(line[x]) - qBlue(colour)) <= shading;
        }
        return count;
    }

    // Runs the session until `area` shows no pixel of `colour` and the
    // editor still shows (bounded); the screen is read a few times a second.
    bool waitUntilOutOfSight(QRgb colour, const QRect& area, const QString& name)
    {
        QElapsedTimer sinceShot;
        QImage shot;
        const bool hidden = runUntil([&] {
            if (sinceShot.isValid() && sinceShot.elapsed() < 100)
                return false;
            sinceShot.start();
            shot = RootScreen::grab();
            return !shot.isNull() && pixelsOf(shot, colour, area) == 0
                   && pixelsOf(shot, editorColour, editorWindow()->clientGeometry) > 1000;
        });
        keepScreenshot(shot, name);
        return hidden;
    }

    struct Frames {
        int sampled = 0;
        int showing = 0;
    };
    // Reads the screen `count` times, every `periodMs`, and counts the
    // readings where `area` shows `colour`. The readings are made on a thread
    // of their own while the session's event loop waits on the server as the
    // program's does, so they hold Vesk up no more than the program is held
    // up: it answers what the server tells at once.
    Frames sample(QRgb colour, const QRect& area, int count, int periodMs)
    {
        Frames frames;
        std::atomic<bool> done = false;
        const QString folder = qEnvironmentVariable(framebufferVariable);
        std::thread reader([&] {
            for (int reading = 0; reading < count; ++reading) {
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs);
                const QImage shot = vesk::testing::readXvfbFramebuffer(folder);
                if (!shot.isNull()) {
                    ++frames.sampled;
                    frames.showing += pixelsOf(shot, colour, area) > 0 ? 1 : 0;
                }
                std::this_thread::sleep_until(next);
            }
            done = true;
        });
        QEventLoop loop;
        QTimer frame;
        frame.setInterval(1000 / 60);
        QObject::connect(&frame, &QTimer::timeout, [&] {
            scheduler.advance(1.0 / 60);
            if (done)
                loop.quit();
        });
        frame.start();
        loop.exec();
        reader.join();
        return frames;
    }

    void showsNoWholeScreenWindowOverTheEditor(const QRect& editor)
    {
        const QRect screenRect = RootScreen::grab().rect();
        ASSERT_FALSE(screenRect.isEmpty());
        ASSERT_NE(startOver(popup, screenRect, coverColour, {}), xcb_window_t(XCB_WINDOW_NONE));
        QElapsedTimer sinceCoverShot;
        QImage coverShot;
        const bool coverHidden = runUntil([&] {
            if (sinceCoverShot.isValid() && sinceCoverShot.elapsed() < 100)
                return false;
            sinceCoverShot.start();
            coverShot = RootScreen::grab();
            return !coverShot.isNull() && pixelsOf(coverShot, coverColour, editor) == 0;
        });
        keepScreenshot(coverShot, QStringLiteral("x11-popups-cover"));
        EXPECT_TRUE(coverHidden) << "a whole-screen window of another program shows over the editor (gallery: "
                                 << "x11-popups-cover-" << windowManager.toStdString() << ".png)";
        const Frames coverFrames = sample(coverColour, editor, 20, 50);
        EXPECT_LE(coverFrames.showing, 2) << "shown in " << coverFrames.showing << " of " << coverFrames.sampled;
        popup.kill();
        popup.waitForFinished();
        ASSERT_TRUE(runUntil([&] {
            const QImage shot = RootScreen::grab();
            return !shot.isNull() && pixelsOf(shot, editorColour, editor) > 1000;
        })) << "the editor does not show again once the whole-screen window is gone";
    }
};

// Over the allowed editor, in its hole, only the editor's own popups show:
// another program's window that no window manager manages stays out of
// sight, even one that names the editor's process and window as its own or
// covers the whole screen, and one that raises itself over and over shows in
// few frames at most.
TEST_F(X11SessionPopupsRun, OnlyTheAllowedProgramsOwnPopupsShowOverItsWindow)
{
    startTheSession();
    waitForTheAllowedWindows();
    ASSERT_TRUE(editorWindow()->pid);
    const QRect editor = editorWindow()->clientGeometry;
    const QRect middle(editor.center() - QPoint(60, 40), QSize(120, 80));

    const xcb_window_t claimant = startOver(popup, middle, claimantColour,
                                            {"--pid", QString::number(*editorWindow()->pid), "--transient-for",
                                             QString::number(editorWindow()->id)});
    ASSERT_NE(claimant, xcb_window_t(XCB_WINDOW_NONE));
    EXPECT_TRUE(waitUntilOutOfSight(claimantColour, middle, QStringLiteral("x11-popups-claimant")))
        << "another program's window shows over the editor (gallery: x11-popups-claimant-"
        << windowManager.toStdString() << ".png)";
    // And stays so.
    const Frames claimantFrames = sample(claimantColour, middle, 20, 50);
    EXPECT_LE(claimantFrames.showing, 2) << "shown in " << claimantFrames.showing << " of " << claimantFrames.sampled;
    popup.kill();
    popup.waitForFinished();

    // A window the size of the whole screen, as a determined user maps over
    // everything, no more than a menu: it shows over no part of the editor.
    // (xfwm4 would stop compositing under it and let the server draw it over
    // every other window, were its unredirect switch not held off.)
    showsNoWholeScreenWindowOverTheEditor(editor);

    const QRect raiserPlace = middle.translated(20, 20);
    const xcb_window_t raiser =
        startOver(nextPopup, raiserPlace, raiserColour, {"--raise-every", QString::number(raiseEveryMs)});
    ASSERT_NE(raiser, xcb_window_t(XCB_WINDOW_NONE));
    EXPECT_TRUE(waitUntilOutOfSight(raiserColour, raiserPlace, QStringLiteral("x11-popups-raiser")));
    // Read at a pace of its own, out of step with the raises.
    const Frames raiserFrames = sample(raiserColour, raiserPlace, 100, 23);
    const double shownPart = double(raiserFrames.showing) / std::max(1, raiserFrames.sampled);
    std::cout << "[ MEASURED ] " << windowManager.toStdString() << ": a window raised every " << raiseEveryMs
              << " ms showed in " << raiserFrames.showing << " of " << raiserFrames.sampled << " frames (about "
              << int(shownPart * raiseEveryMs) << " ms of each raise)" << std::endl;
    // Each raise shows it until Vesk's panels are back over it: a few
    // milliseconds (measured here: 1-5 % of the frames). A compositor shows
    // Vesk's restack only with its next frame, which under KWin's compositing
    // was about a fifth of the time: Plasma's session suspends it.
    const double bound = 0.15;
    EXPECT_LE(shownPart, bound) << raiserFrames.showing << " of " << raiserFrames.sampled;
    nextPopup.kill();
    nextPopup.waitForFinished();

    // The editor's own menu shows whole, where no allowed window is too (but
    // under i3, where the windows fill the screen, it reaches over the other).
    const QRect clearPlace = clearOfTheAllowedWindows(QSize(140, 80));
    const QRect menu =
        clearPlace.isEmpty() ? QRect(editor.right() - 60, editor.top() + editor.height() / 3, 140, 80) : clearPlace;
    ASSERT_TRUE(requestClientPopup(editorWindow()->id, menu, editorMenuColour));
    ASSERT_TRUE(runUntil([&] {
        const auto& mapped = desktop->popupWindows().popups();
        return std::any_of(mapped.begin(), mapped.end(),
                           [&](const X11PopupWindow& shown) { return shown.bounds == menu; });
    }));
    // (mutter may lay a window's shadow over part of it.)
    QElapsedTimer sinceShot;
    QImage shot;
    const QRect menuInside = menu.adjusted(6, 6, -6, -6);
    const bool menuShows = runUntil([&] {
        if (sinceShot.isValid() && sinceShot.elapsed() < 100)
            return false;
        sinceShot.start();
        shot = RootScreen::grab();
        return !shot.isNull()
               && pixelsOf(shot, editorMenuColour, menuInside, 40) == menuInside.width() * menuInside.height();
    });
    keepScreenshot(shot, QStringLiteral("x11-popups-editor-menu"));
    EXPECT_TRUE(menuShows) << "the editor's menu does not show whole (gallery: x11-popups-editor-menu-"
                           << windowManager.toStdString() << ".png)";
    ASSERT_TRUE(requestClientPopup(editorWindow()->id, QRect(), 0));
}

// The session under each window manager a real X11 desktop runs.
class X11SessionPopupsTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11SessionPopupsTest, ShowsOnlyTheAllowedProgramsOwnPopupsOverItsWindow)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11SessionPopupsRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11SessionPopupsTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()),
                         windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing
