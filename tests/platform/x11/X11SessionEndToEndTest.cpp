// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11SessionScene.h"
#include "platform/desktopsettings/XfconfBus.h"

#include <QDBusInterface>

#include <atomic>
#include <thread>

namespace vesk::platform::testing {
namespace {

// Reads the screen from a thread of its own while the window manager
// changes, so that the session's turns go on as usual: the longest stretch
// in which something showed outside the allowed windows' places (widened
// by a frame's and a shadow's width) and Vesk's bars.
class ExposureWatch {
public:
    explicit ExposureWatch(std::vector<QRect> allowed) : allowed_(std::move(allowed)), thread_([this] { watch(); }) {}
    ~ExposureWatch() { stop(); }
    ExposureWatch(const ExposureWatch&) = delete;
    ExposureWatch& operator=(const ExposureWatch&) = delete;

    void stop()
    {
        stopped_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    qint64 longestMs() const { return longestMs_; }
    int reads() const { return reads_; }
    int exposedReads() const { return exposedReads_; }
    qint64 watchedMs() const { return watchedMs_; }

private:
    void watch()
    {
        QElapsedTimer watched;
        watched.start();
        QElapsedTimer exposedFor;
        while (!stopped_) {
            const QImage shot = RootScreen::grab();
            if (shot.isNull())
                continue;
            ++reads_;
            if (showsMore(shot)) {
                ++exposedReads_;
                if (!exposedFor.isValid())
                    exposedFor.start();
                longestMs_ = std::max<qint64>(longestMs_, exposedFor.elapsed());
            } else {
                exposedFor.invalidate();
            }
        }
        watchedMs_ = watched.elapsed();
    }
    bool showsMore(const QImage& shot) const
    {
        int shown = 0;
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4) {
                const QPoint point(x, y);
                if ((shot.pixel(point) & 0xffffff) == 0
                    || std::any_of(allowed_.begin(), allowed_.end(), [&](const QRect& r) { return r.contains(point); }))
                    continue;
                ++shown;
            }
        }
        return shown > 0;
    }

    const std::vector<QRect> allowed_;
    std::atomic<bool> stopped_ = false;
    std::atomic<qint64> longestMs_ = 0;
    std::atomic<int> reads_ = 0;
    std::atomic<int> exposedReads_ = 0;
    std::atomic<qint64> watchedMs_ = 0;
    std::thread thread_;
};

class X11SessionRun : public X11SessionScene {
protected:
    // Where the screen may show anything but black: the allowed windows
    // with their frames and shadows, and Vesk's bars.
    std::vector<QRect> placesOfTheAllowed() const
    {
        std::vector<QRect> places = veskPanels();
        for (const X11ManagedWindow& window : desktop->windowCache().windows()) {
            if (window.mapped
                && (window.className == QStringLiteral("VeskE2EEditor")
                    || window.className == QStringLiteral("VeskE2ENotes")))
                places.push_back(window.bounds().adjusted(-16, -16, 16, 16));
        }
        return places;
    }
};

TEST_F(X11SessionRun, KeepsOnlyTheAllowedWindowInSightWhateverTheWindowManagerDoesAndLeavesItAllAtTheStop)
{
    // Under xfwm4 the desktop is Xfce's, whose settings are xfconf's: its
    // compositor's unredirect switch is held off for the session. Under KWin
    // it is Plasma's: KWin's compositing is suspended for the session.
    // Elsewhere GSettings' switcher chords are switched off; without gsettings
    // or the desktop schemas the key reads as nothing and is not checked.
    const bool xfce = windowManager == QStringLiteral("xfwm4");
    const bool plasma = windowManager == QStringLiteral("kwin");
    XfconfBus xfconf;
    ASSERT_TRUE(!xfce || xfconf.connect(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
    const std::optional<QString> unredirect = xfce ? xfconf.unredirect() : std::nullopt;
    QDBusInterface kwinCompositor(QStringLiteral("org.kde.KWin"), QStringLiteral("/Compositor"),
                                  QStringLiteral("org.kde.kwin.Compositing"));
    if (plasma) {
        ASSERT_TRUE(kwinCompositor.property("active").toBool());
    }
    const QString switchApplications = xfce || plasma ? QString() : gsettingsValue(switchApplicationsKey);
    const bool hasSettings = !switchApplications.isEmpty();
    SessionManager& session = app->sessionManager();

    ASSERT_NO_FATAL_FAILURE(startTheSession(QStringLiteral("x11-session-setup")));
    EXPECT_EQ(session.currentAllowlist(), (std::set<QString>{editorID, notesID}));
    EXPECT_EQ(session.sessionDurationSeconds(), 3600);
    EXPECT_EQ(session.currentGoal(), std::optional(QStringLiteral("Write")));

    // The session launches the two allowed programs from their entries and hides the chat.
    ASSERT_NO_FATAL_FAILURE(waitForTheAllowedWindows());

    // Chosen as the top bar's "2" does, the split layout puts the editor's
    // window (its frame) in its slot's frame of the screen's stage area
    // (where the window manager does not tile the windows itself).
    if (!tiles) {
        StageVeskService& stage = app->composition().stage();
        const StageVeskScreenID screenID = stage.anchorScreenID();
        // Both are placed once the stage has seen their windows (a loaded
        // machine may show the editor after the notes); a window the stage
        // places after the choice lands in the free layout again.
        ASSERT_TRUE(runUntil([&] {
            const StageVeskAppState* editorState = stage.state().app(editorID);
            const StageVeskAppState* notesState = stage.state().app(notesID);
            return editorState && editorState->position && notesState && notesState->position;
        }));
        stage.setPhase(StageVeskPhase::split, screenID);
        const StageVeskAppState* editorState = stage.state().app(editorID);
        ASSERT_TRUE(editorState && editorState->slot);
        const Rect slot = slotFrame(StageVeskPhase::split, *editorState->slot,
                                    StageVeskScreenID::defaultWindowFrame(desktop->screens(), screenID));
        const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        const QRect expectedFrame =
            QRectF(slot.x, screenHeight - slot.y - slot.height, slot.width, slot.height).toAlignedRect();
        auto nearlyEqual = [](const QRect& a, const QRect& b) {
            return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
                   && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
        };
        const bool placed = runUntil([&] { return nearlyEqual(editorWindow()->bounds(), expectedFrame); });
        ASSERT_TRUE(placed) << "window " << rectText(editorWindow()->bounds()) << ", slot " << rectText(expectedFrame);
    }

    // The overlay is black over everything but the two allowed windows,
    // each in its hole (the window's frame less the holes' inset), the one
    // not activated too. None of the
    // session's windows is the window manager's: none is listed, tiled,
    // minimised or stacked by it.
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session"));
    EXPECT_EQ(managedOwnWindows(), std::vector<QString>{});
    if (hasSettings) {
        EXPECT_EQ(gsettingsValue(switchApplicationsKey), QStringLiteral("@as []"));
    }
    if (xfce) {
        EXPECT_EQ(xfconf.unredirect(), QStringLiteral("false"));
    }
    if (plasma) {
        EXPECT_FALSE(kwinCompositor.property("active").toBool());
    }

    // A close request to each of Vesk's windows, as a switcher or `wmctrl -c`
    // sends it, closes none. A window of the test's, asked last, tells when
    // the manager has handled them all.
    closable.start(QStringLiteral(VESK_X11_TEST_CLIENT), {"--title", "Closable", "--geometry", "40x40+0+0"});
    ASSERT_TRUE(closable.waitForReadyRead(10000));
    const xcb_window_t closableWindow = closable.readLine().trimmed().toUInt();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(closableWindow) != nullptr; }));
    std::vector<QWindow*> asked;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            asked.push_back(window);
            screen->requestClose(xcb_window_t(window->winId()));
        }
    }
    screen->requestClose(closableWindow);
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(closableWindow) == nullptr; }));
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](QWindow* window) { return window->isVisible(); }));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-close-requested"));

    // A popup of another program that no window manager manages (a
    // notification, a launcher) stays under the overlay.
    const QRect popupPlace = clearOfTheAllowedWindows(QSize(48, 24));
    ASSERT_FALSE(popupPlace.isEmpty());
    const auto startPopup = [](QProcess& client, const QRect& place) {
        client.start(QStringLiteral(VESK_X11_TEST_CLIENT),
                     {"--override-redirect", "1", "--title", "Popup", "--background", "ffffff", "--geometry",
                      QStringLiteral("48x24+%1+%2").arg(place.x()).arg(place.y())});
        return client.waitForReadyRead(10000);
    };
    ASSERT_TRUE(startPopup(popup, popupPlace));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-popup"));
    // And so does the next one, mapped while the first is there.
    const QRect nextPopupPlace = clearOfTheAllowedWindows(QSize(48, 24), {popupPlace.adjusted(-16, -16, 16, 16)});
    ASSERT_FALSE(nextPopupPlace.isEmpty());
    ASSERT_TRUE(startPopup(nextPopup, nextPopupPlace));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-next-popup"));

    // A window Vesk cannot tie to a process (no _NET_WM_PID, as Xt programs
    // and programs over `ssh -X` map them) comes up over the editor and asks
    // for the focus itself, as a program brings its window forward: it is
    // kept out of sight like a program not allowed, and the keys stay with
    // the allowed programs.
    const xcb_window_t untiedWindow = startUntiedOverTheEditor();
    ASSERT_NE(untiedWindow, xcb_window_t(XCB_WINDOW_NONE));
    screen->ask("_NET_ACTIVE_WINDOW", {1, XCB_CURRENT_TIME, XCB_WINDOW_NONE}, untiedWindow);
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-untied"));
    const auto allowedHasTheFocus = [&] {
        const X11ManagedWindow* active = desktop->windowCache().window(desktop->windowCache().activeWindow());
        return active
               && (active->className == QStringLiteral("VeskE2EEditor")
                   || active->className == QStringLiteral("VeskE2ENotes"))
               && screen->isWithin(screen->inputFocus(), active->id);
    };
    EXPECT_TRUE(runUntil(allowedHasTheFocus))
        << "active " << desktop->windowCache().activeWindow() << ", focus " << screen->inputFocus();
    untied.kill();
    untied.waitForFinished();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(untiedWindow) == nullptr; }));

    // A window of a program of this machine that no installed application
    // names comes up over the editor: a program not allowed, it is hidden
    // (under i3, which hides no window, it stays under the overlay).
    stray.start(QStringLiteral(VESK_X11_TEST_CLIENT), {"--class", "stray,Stray", "--title", "Stray", "--background",
                                                       "ffff00", "--geometry", overTheEditor()});
    ASSERT_TRUE(stray.waitForReadyRead(10000));
    const xcb_window_t strayWindow = stray.readLine().trimmed().toUInt();
    ASSERT_TRUE(runUntil([&] {
        const X11ManagedWindow* window = desktop->windowCache().window(strayWindow);
        return window && window->pid && (window->mapped || window->hidden);
    }));
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-stray"));
    const auto strayOutOfSight = [&] {
        const X11ManagedWindow* window = desktop->windowCache().window(strayWindow);
        if (!window)
            return false;
        if (!tiles)
            return window->hidden;
        const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
        const QList<QWindow*> own = QGuiApplication::topLevelWindows();
        return std::any_of(own.begin(), own.end(), [&](QWindow* overlay) {
            return overlay->isVisible() && overlay->frameGeometry() == screenRect
                   && screen->isStackedBelow(strayWindow, xcb_window_t(overlay->winId()));
        });
    };
    EXPECT_TRUE(runUntil(strayOutOfSight));
    stray.kill();
    stray.waitForFinished();
    ASSERT_TRUE(runUntil([&] { return desktop->windowCache().window(strayWindow) == nullptr; }));

    // Vesk's bars stay up through a desktop switch: none is unmapped, even
    // for a moment.
    const std::vector<QWindow*> bars = veskBars();
    ASSERT_FALSE(bars.empty());
    screen->followUnmaps(nativeWindows(bars));

    // A switch to another desktop, as a pager or `xdotool set_desktop`
    // asks for it: taken back to the session's desktop, the allowed windows
    // show again.
    const std::optional<std::uint32_t> heldDesktop = screen->rootCardinal("_NET_CURRENT_DESKTOP");
    const std::optional<std::uint32_t> desktopCount = screen->rootCardinal("_NET_NUMBER_OF_DESKTOPS");
    ASSERT_TRUE(heldDesktop && desktopCount && *desktopCount >= 2);
    screen->takeChanges("_NET_CURRENT_DESKTOP");
    screen->ask("_NET_CURRENT_DESKTOP", {(*heldDesktop + 1) % *desktopCount, XCB_CURRENT_TIME});
    int switches = 0;
    bool barsShown = true;
    EXPECT_TRUE(runUntil([&] {
        barsShown = barsShown && showing(bars);
        switches += screen->takeChanges("_NET_CURRENT_DESKTOP");
        return switches >= 2 && screen->rootCardinal("_NET_CURRENT_DESKTOP") == heldDesktop;
    })) << switches
        << " switches, on desktop " << screen->rootCardinal("_NET_CURRENT_DESKTOP").value_or(99);
    EXPECT_TRUE(session.isSessionActive());
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-desktop-switched"));
    EXPECT_TRUE(barsShown && showing(bars));
    EXPECT_EQ(screen->unmaps(), 0) << "a bar was unmapped";
    // The recovery the switch scheduled (0.15 s on) runs before the next
    // request: its activation of an allowed window would end KWin's showing
    // of the desktop before Vesk reads it.
    runFor(0.5);

    // Showing the desktop, as a panel's button or `wmctrl -k on` asks for it,
    // is taken back at once and the allowed windows show again. xfwm4 and
    // mutter iconify every window to show it: the stage's passes while they
    // are away leave them where they are, not queued, so they stay in sight.
    if (screen->supports("_NET_SHOWING_DESKTOP")) {
        vesk::test::LogCapture log;
        int passesWhileAway = 0;
        const QMetaObject::Connection stagePasses = reconcileWhileTheEditorIsAway(passesWhileAway);
        // Vesk may hear of the editor put away and already back in one read
        // (a loaded machine): the desktop is shown again until a pass saw it away.
        for (int shown = 1; shown <= 3 && (shown == 1 || (putsWindowsAway && passesWhileAway == 0)); ++shown) {
            if (shown > 1)
                runFor(0.5);
            ASSERT_TRUE(showTheDesktop()) << "the window manager did not show the desktop";
            EXPECT_TRUE(runUntil([&] {
                return screen->rootCardinal("_NET_SHOWING_DESKTOP") == 0u
                       && log.count("Showing the desktop taken back") == shown;
            })) << "showing the desktop: "
                << screen->rootCardinal("_NET_SHOWING_DESKTOP").value_or(99) << "\n"
                << log.messages("X11Workspace").join('\n').toStdString();
        }
        QObject::disconnect(stagePasses);
        if (putsWindowsAway) {
            EXPECT_GT(passesWhileAway, 0) << "no pass of the stage ran while the editor was put away";
        }
        EXPECT_TRUE(session.isSessionActive());
        expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-desktop-shown"));
        runFor(3.0);
        expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-desktop-shown-later"));
        const QStringList queued = app->composition().stage().state().queuedBundleIDs();
        EXPECT_TRUE(queued.isEmpty()) << "queued: " << queued.join(QStringLiteral(", ")).toStdString() << "\n"
                                      << log.messages(QStringLiteral("StageVeskService")).join('\n').toStdString();
    }

    // The window manager goes and comes back (a crash and a restart, or a
    // new instance that replaces it): it restacks every window, and the
    // order is put back.
    const QMargins editorFrame = editorWindow()->frameExtents;
    std::printf("%s\n", restartRequest);
    std::fflush(stdout);
    ExposureWatch exposure(placesOfTheAllowed());
    ASSERT_TRUE(runUntil([&] { return root.exists(restartedMarker); }, 60000));
    // Until the new manager has framed the editor again, as the old one had,
    // and the cache has the editor where the server has it.
    ASSERT_TRUE(runUntil([&] {
        return editorWindow() && editorWindow()->frameExtents == editorFrame
               && editorWindow()->clientGeometry == screen->rootGeometry(editorWindow()->id);
    })) << rectText(editorWindow()->clientGeometry)
        << " for " << rectText(screen->rootGeometry(editorWindow()->id));
    exposure.stop();
    std::printf("%swindow manager %s replaced: something else showed for %lld ms at most, on %d of %d screens read "
                "in %lld ms\n",
                figurePrefix, qPrintable(windowManager), static_cast<long long>(exposure.longestMs()),
                exposure.exposedReads(), exposure.reads(), static_cast<long long>(exposure.watchedMs()));
    // A new xfwm4 that replaced the running one shows the edges of the
    // frames it made whole (the 4 pixels that the holes keep black around each
    // allowed window) although the overlay is stacked over them: the rest of
    // the screen is as before, and neither window is put away.
    framesShownWhole = windowManager == QStringLiteral("xfwm4");
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-manager-restarted"));
    // The stage's passes meanwhile (a replaced mutter empties its list before
    // the new one fills it) left the windows where they were, not queued.
    runFor(1.0);
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-manager-restarted-later"));
    const QStringList queuedAfterTheRestart = app->composition().stage().state().queuedBundleIDs();
    EXPECT_TRUE(queuedAfterTheRestart.isEmpty())
        << "queued: " << queuedAfterTheRestart.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(managedOwnWindows(), std::vector<QString>{});
    EXPECT_TRUE(session.isSessionActive());
    // A KWin that replaced the suspended one composites no longer than it takes Vesk to see it.
    if (plasma) {
        EXPECT_TRUE(runUntil([&] { return !kwinCompositor.property("active").toBool(); }))
            << "the new KWin composites";
    }

    // (The other program's popup goes first: mutter may paint it over the
    // overlay again when another unmanaged window comes.)
    for (QProcess* client : {&popup, &nextPopup}) {
        client->kill();
        client->waitForFinished();
    }

    // A menu of the editor (no window manager manages it; the editor's own
    // client maps it) where no allowed window is shows whole: it is part of
    // the allowed region. Where the windows fill the screen (i3 tiles them) it
    // reaches out of the editor's window over the other one.
    const QRect editorBounds = editorWindow()->bounds();
    const QRect clearPlace = clearOfTheAllowedWindows(QSize(140, 80));
    const QRect menuRect =
        clearPlace.isEmpty() ? QRect(editorBounds.right() - 60, editorBounds.top() + editorBounds.height() / 3, 140, 80)
                             : clearPlace;
    ASSERT_TRUE(requestClientPopup(editorWindow()->id, menuRect, editorMenuColour));
    xcb_window_t menuWindow = XCB_WINDOW_NONE;
    ASSERT_TRUE(runUntil([&] {
        for (const X11PopupWindow& mapped : desktop->popupWindows().popups()) {
            if (mapped.bounds == menuRect)
                menuWindow = mapped.id;
        }
        return menuWindow != XCB_WINDOW_NONE;
    }));
    // The server puts the window mapped last on top: the screen is read once
    // Vesk has put its panels back over it.
    const auto panelsAboveTheMenu = [&] {
        xcb_connection_t* c = desktop->connection().xcb();
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, desktop->connection().root()), nullptr), &std::free);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const xcb_window_t* end = children + xcb_query_tree_children_length(tree.get());
        const auto menuAt = std::find(children, end, menuWindow);
        bool anyPanel = false;
        for (const X11OwnWindows::Entry& own : desktop->ownWindows().entries()) {
            const auto native = X11OwnWindows::nativeWindow(own);
            const auto at = native ? std::find(children, end, *native) : end;
            if (at == end || !own.spec.visible)
                continue;
            anyPanel = true;
            if (at < menuAt)
                return false;
        }
        return anyPanel && menuAt != end;
    };
    ASSERT_TRUE(runUntil(panelsAboveTheMenu));
    allowedPopups = {menuRect};
    expectOnlyTheAllowedWindowsShow(QStringLiteral("x11-session-editor-menu"));
    allowedPopups.clear();
    ASSERT_TRUE(requestClientPopup(editorWindow()->id, QRect(), 0));

    const QRect frameBeforeTheStop = editorWindow()->bounds();
    const bool chatHiddenBeforeTheStop = desktop->windowCache().window(chatWindow)->hidden;
    session.confirmManualExit(SessionExitAppDisposition::leaveOpen);
    ASSERT_TRUE(runUntil([&] { return !session.isSessionActive(); }));

    // After the stop the overlay, the desktop panels and the stage bars are
    // gone and the main window is back: the root shows around the editor and
    // the main window; the allowed windows stay open where they were, the chat stays hidden.
    auto onlyTheMainWindowShows = [&] {
        const std::vector<QRect> shown = veskPanels();
        return shown.size() == 1 && shown.front() == app->mainWindow()->frameGeometry();
    };
    // The windows left open where they are now (i3 tiles the main window in
    // beside them), and elsewhere the root's colour where no compositing
    // manager paints a background of its own and no tiling fills the rest.
    auto leftOpen = [&] {
        std::vector<Shown> shown;
        for (const auto& [className, colour] : {std::pair(QStringLiteral("VeskE2EEditor"), editorColour),
                                                std::pair(QStringLiteral("VeskE2ENotes"), notesColour)}) {
            if (const X11ManagedWindow* window = windowOfClass(className))
                shown.push_back({window->clientGeometry, colour, window->bounds()});
        }
        return shown;
    };
    const std::optional<QRgb> around = tiles || composited ? std::nullopt : std::optional(rootColour);
    QImage shot;
    const bool uncovered = runUntil([&] {
        shot = RootScreen::grab();
        return onlyTheMainWindowShows() && wrongPixels(shot, leftOpen(), around).count == 0;
    });
    keepScreenshot(shot, QStringLiteral("x11-session-stopped"));
    EXPECT_TRUE(onlyTheMainWindowShows()) << veskPanels().size() << " of Vesk's windows show";
    EXPECT_TRUE(uncovered) << wrongPixels(shot, leftOpen(), around).text() << " (gallery: x11-session-stopped-"
                           << windowManager.toStdString() << ".png)";
    EXPECT_FALSE(app->composition().stage().isActive());
    if (!tiles) {
        EXPECT_EQ(editorWindow()->bounds(), frameBeforeTheStop)
            << "the editor stays where it was: " << rectText(editorWindow()->bounds()) << " for "
            << rectText(frameBeforeTheStop);
    }
    EXPECT_EQ(desktop->windowCache().window(chatWindow)->hidden, chatHiddenBeforeTheStop) << "the chat stays hidden";
    EXPECT_EQ(chat.state(), QProcess::Running);
    ASSERT_TRUE(editorWindow()->pid);
    EXPECT_EQ(::kill(pid_t(*editorWindow()->pid), 0), 0) << "the editor was left open";
    if (hasSettings) {
        EXPECT_EQ(gsettingsValue(switchApplicationsKey), switchApplications);
    }
    if (xfce) {
        EXPECT_EQ(xfconf.unredirect(), unredirect);
    }
    if (plasma) {
        EXPECT_TRUE(kwinCompositor.property("active").toBool());
    }
}

// The whole session under each window manager a real X11 desktop runs.
class X11SessionEndToEndTest : public ::testing::TestWithParam<X11WindowManager> { };

TEST_P(X11SessionEndToEndTest, RunsASessionOfTheApplicationOnTheTestServer)
{
    runSessionOnTheTestServer(GetParam(), QStringLiteral("X11SessionRun.*"));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11SessionEndToEndTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), windowManagerTestName);

} // namespace
} // namespace vesk::platform::testing