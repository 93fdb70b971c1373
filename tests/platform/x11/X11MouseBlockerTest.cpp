// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogCapture.h"
#include "X11DesktopScene.h"
#include "core/ManualScheduler.h"
#include "enforcement/MouseBlockerService.h"
#include "enforcement/SystemAXWindowControlResolver.h"
#include "enforcement/SystemMouseBlockerEventTapInstaller.h"
#include "overlay/PassthroughRects.h"
#include "overlay/WindowClassification.h"
#include "overlay/WindowSnapshotReader.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Workspace.h"
#include "platform/xdg/XdgInstalledApplications.h"
#include "platform/xdg/XdgTestFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <iostream>

namespace vesk::platform::testing {
namespace {

const QString editor = QStringLiteral("org.vesk.Editor");
const QString browser = QStringLiteral("org.vesk.Browser");

// The mouse blocker of a session on the real desktop: an allowed editor and
// a browser that is not allowed, side by side, with the editor's whole
// window as the overlay's hole. Clicks are real (xdotool); the clients log
// what reaches them.
class X11MouseBlockerTest : public X11DesktopScene {
protected:
    void SetUp() override
    {
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
        desktop = X11Desktop::open(server.display(), "Vesk", server.environment());
        ASSERT_TRUE(desktop);
        folders.entry("system", "org.vesk.Editor.desktop",
                      "Type=Application\nName=Editor\nExec=editor\nStartupWMClass=Editor\n");
        folders.entry("system", "org.vesk.Browser.desktop",
                      "Type=Application\nName=Browser\nExec=browser\nStartupWMClass=Browser\n");
        applications = std::make_unique<XdgInstalledApplications>(folders.environment());
        control = std::make_unique<X11WindowControl>(*connection, *cache);
        workspace = std::make_unique<X11Workspace>(*cache, *control, *applications, XdgLauncher(folders.environment()),
                                                   ProcessID(QCoreApplication::applicationPid()));
        snapshots = std::make_unique<WindowSnapshotReader>(desktop->windowList(), [this](qint32 pid) {
            return workspace->bundleIdentifierOfProcess(pid);
        });

        editorWindow = openApplicationWindow("editor,Editor", "300x200+50+80");
        browserWindow = openApplicationWindow("browser,Browser", "300x200+420+80");
        ASSERT_NE(editorWindow, XCB_WINDOW_NONE);
        ASSERT_NE(browserWindow, XCB_WINDOW_NONE);
        ASSERT_TRUE(waitFor([&] {
            return desktop->windowCache().window(editorWindow)
                   && (!desktop->windowCache().window(editorWindow)->frameExtents.isNull() || !framesItsWindows());
        }));

        blocker = std::make_unique<MouseBlockerService>(
            scheduler, scheduler, desktop->screens(), *snapshots, QStringLiteral("org.vesk.Vesk"),
            std::make_unique<SystemAXWindowControlResolver>(*workspace, desktop->accessibility()), [] { return true; },
            std::make_unique<SystemMouseBlockerEventTapInstaller>(desktop->eventTaps()),
            &desktop->windowControlZones());
        blocker->setClickObserver([this](Point) { ++clicksDecided; });
        blocker->setAllowedWindowControlClickHandler([this](const QString& bundleID, MouseBlockerControlAction action,
                                                            Point) { controlClicks.emplace_back(bundleID, action); });
        const QRectF editorTopLeft = desktop->screens().rootMapping().topLeftFromRoot(windowOf(editorWindow).bounds());
        blocker->setVisiblePassthroughRects({rectFromQRectF(desktop->screens().bottomLeftRect(editorTopLeft))});
        blocker->activate({editor});
        ASSERT_TRUE(blocker->hasInstalledTap());
    }

    void TearDown() override
    {
        blocker.reset();
        snapshots.reset();
        workspace.reset();
        control.reset();
        applications.reset();
        desktop.reset();
        X11DesktopScene::TearDown();
    }

    xcb_window_t openApplicationWindow(const QString& wmClass, const QString& geometry)
    {
        const QString name = wmClass.section(',', 0, 0);
        const xcb_window_t id = openWindow({"--class", wmClass, "--geometry", geometry, "--log", logPath(name)});
        const bool ready = id != XCB_WINDOW_NONE && waitFor([&] { return placedAndRunning(id); });
        return ready ? id : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Mapped and framed: the manager has placed it (a tiling manager moves the others then).
    bool placedAndRunning(xcb_window_t id) const
    {
        const X11ManagedWindow* window = cache->window(id);
        return window && window->pid && window->mapped && (!window->frameExtents.isNull() || !framesItsWindows())
               && workspace->runningApplication(*window->pid) != nullptr;
    }

    // i3 tiles its windows without a frame extent, and KWin here draws no decorations.
    bool framesItsWindows() const
    {
        return windowManager() != X11WindowManager::i3 && windowManager() != X11WindowManager::kwin;
    }

    QString logPath(const QString& name) const { return logs.filePath(name + ".log"); }
    QString logOf(const QString& name) const
    {
        QFile file(logPath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A left click at a root point, once the blocker has decided it.
    bool clickDecided(QPointF rootPoint)
    {
        const int before = clicksDecided;
        return server.runTool("xdotool", {"mousemove", QString::number(qRound(rootPoint.x())),
                                          QString::number(qRound(rootPoint.y())), "click", "1"})
               && waitFor([&] { return clicksDecided > before; });
    }

    QPointF centreOf(xcb_window_t id) const { return QRectF(windowOf(id).clientGeometry).center(); }

    // Where Vesk takes one of the editor's title-bar buttons to be, in root coordinates.
    QPointF editorButtonCentre(AXElement::Kind kind) const
    {
        const QRect frame = desktop->titleBarButtons().buttonFrame(kind, windowOf(editorWindow));
        return frame.isEmpty() ? QPointF(-1, -1) : QRectF(frame).center();
    }

    ManualScheduler scheduler;
    std::unique_ptr<X11Desktop> desktop;
    XdgTestFolders folders;
    std::unique_ptr<XdgInstalledApplications> applications;
    std::unique_ptr<X11WindowControl> control;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<WindowSnapshotReader> snapshots;
    std::unique_ptr<MouseBlockerService> blocker;
    xcb_window_t editorWindow = XCB_WINDOW_NONE;
    xcb_window_t browserWindow = XCB_WINDOW_NONE;
    int clicksDecided = 0;
    std::vector<std::pair<QString, MouseBlockerControlAction>> controlClicks;
    QTemporaryDir logs;
};

TEST_F(X11MouseBlockerTest, AClickOutsideTheHolesNeverReachesItsWindowAndOneInTheHoleReachesTheAllowedWindow)
{
    ASSERT_TRUE(clickDecided(centreOf(browserWindow)));
    ASSERT_TRUE(clickDecided(QPointF(600, 500))); // the bare desktop
    ASSERT_TRUE(clickDecided(centreOf(editorWindow)));
    EXPECT_TRUE(waitFor([&] { return logOf("editor").contains("button 1 150 100"); })) << logOf("editor").toStdString();
    EXPECT_EQ(logOf("browser"), QString());

    // Once the blocker has gone, clicks reach every window again.
    blocker->deactivate();
    EXPECT_FALSE(desktop->eventTaps().pointer().isGrabbing());
    ASSERT_TRUE(server.runTool("xdotool", {"mousemove", QString::number(qRound(centreOf(browserWindow).x())),
                                           QString::number(qRound(centreOf(browserWindow).y())), "click", "1"}));
    EXPECT_TRUE(waitFor([&] { return logOf("browser").contains("button 1 150 100"); }));
    EXPECT_EQ(clicksDecided, 3);
}

TEST_F(X11MouseBlockerTest, AClickOnTheAllowedWindowsCloseButtonBecomesTheSessionsCloseInstead)
{
    const AXElement close{AXElement::Kind::closeButton, *windowOf(editorWindow).pid, WindowNumber(editorWindow)};
    QVariant position, size;
    ASSERT_EQ(desktop->accessibility().copyAttributeValue(close, AXName::position, &position), AXError::success);
    ASSERT_EQ(desktop->accessibility().copyAttributeValue(close, AXName::size, &size), AXError::success);
    const QPointF closeCentre = QRectF(position.toPointF(), size.toSizeF()).center();

    // The title bar's left end holds no buttons here: a click there is the
    // window manager's (it raises or moves the window).
    vesk::test::LogCapture log;
    const X11ManagedWindow& framed = windowOf(editorWindow);
    ASSERT_TRUE(
        clickDecided(QPointF(framed.bounds().left() + 20, framed.bounds().top() + framed.frameExtents.top() / 2)));
    EXPECT_TRUE(log.contains("Mouse click allowed — reason=visibleAllowedPassthrough"));
    EXPECT_TRUE(controlClicks.empty());

    ASSERT_TRUE(clickDecided(closeCentre));
    ASSERT_EQ(controlClicks.size(), 1u);
    EXPECT_EQ(controlClicks.front(), std::make_pair(editor, MouseBlockerControlAction::close));

    // The window manager never saw the click: a later click in the hole reaches
    // the editor, which is still there and was never asked to close.
    ASSERT_TRUE(clickDecided(centreOf(editorWindow)));
    EXPECT_TRUE(waitFor([&] { return logOf("editor").contains("button 1"); }));
    EXPECT_FALSE(logOf("editor").contains("close")) << logOf("editor").toStdString();
    EXPECT_TRUE(cache->window(editorWindow));
}

// mutter with GNOME's default layout, a close button alone at the right end
// (set in the key file the manager and Vesk read).
class X11MouseBlockerUnderMutterTest : public X11MouseBlockerTest {
protected:
    X11WindowManager windowManager() const override { return X11WindowManager::mutter; }

    void SetUp() override
    {
        server.setEnvironmentValue(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
        ASSERT_TRUE(server.writeHomeFile(QStringLiteral("config/glib-2.0/settings/keyfile"),
                                         "[org/gnome/desktop/wm/preferences]\nbutton-layout='appmenu:close'\n"));
        X11MouseBlockerTest::SetUp();
    }
};

TEST_F(X11MouseBlockerUnderMutterTest, OnlyTheCloseButtonIsAControlAndTheRestOfTheTitleBarIsTheManagers)
{
    const X11ManagedWindow& framed = windowOf(editorWindow);
    ASSERT_GT(framed.frameExtents.top(), 0);
    const QRect bounds = framed.bounds();
    vesk::test::LogCapture log;
    ASSERT_TRUE(clickDecided(QPointF(bounds.right() - 60, bounds.top() + framed.frameExtents.top() / 2.0)));
    EXPECT_TRUE(log.contains("Mouse click allowed — reason=visibleAllowedPassthrough"));
    EXPECT_TRUE(controlClicks.empty());

    // mutter handles its requests in order: once it has brought the editor to
    // the front on a request sent after the click, it has handled the click.
    // (The click itself may have brought the editor to the front already:
    // the browser goes there first.)
    ASSERT_TRUE(control->activate(browserWindow));
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == browserWindow; }));
    ASSERT_TRUE(control->activate(editorWindow));
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == editorWindow; }));
    EXPECT_FALSE(windowOf(editorWindow).hidden);
    EXPECT_FALSE(windowOf(editorWindow).isMaximized());

    ASSERT_TRUE(clickDecided(editorButtonCentre(AXElement::Kind::closeButton)));
    ASSERT_EQ(controlClicks.size(), 1u);
    EXPECT_EQ(controlClicks.front(), std::make_pair(editor, MouseBlockerControlAction::close));
}

// xfwm4 with its buttons at the left end: close, maximise, minimise.
class X11MouseBlockerUnderXfwm4Test : public X11MouseBlockerTest {
protected:
    X11WindowManager windowManager() const override { return X11WindowManager::xfwm4; }

    void SetUp() override
    {
        ASSERT_TRUE(server.writeHomeFile(
            QStringLiteral("config/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<channel name=\"xfwm4\" version=\"1.0\">\n"
            "  <property name=\"general\" type=\"empty\">\n"
            "    <property name=\"button_layout\" type=\"string\" value=\"CMH|O\"/>\n"
            "  </property>\n</channel>\n"));
        X11MouseBlockerTest::SetUp();
    }
};

TEST_F(X11MouseBlockerUnderXfwm4Test, TheMinimiseButtonAtTheLeftEndIsRecognisedAsTheControl)
{
    const QPointF minimize = editorButtonCentre(AXElement::Kind::minimizeButton);
    const X11ManagedWindow& framed = windowOf(editorWindow);
    ASSERT_LT(minimize.x(), framed.bounds().center().x()) << "the minimise button is not at the left end";

    ASSERT_TRUE(clickDecided(minimize));
    ASSERT_EQ(controlClicks.size(), 1u);
    EXPECT_EQ(controlClicks.front(), std::make_pair(editor, MouseBlockerControlAction::minimize));
    EXPECT_FALSE(windowOf(editorWindow).hidden);

    // xfwm4 draws its minimise button there: without the blocker the same click minimises the window.
    blocker->deactivate();
    ASSERT_TRUE(server.runTool("xdotool", {"mousemove", QString::number(qRound(minimize.x())),
                                           QString::number(qRound(minimize.y())), "click", "1"}));
    EXPECT_TRUE(waitFor([&] { return windowOf(editorWindow).isMinimized(); }));
}

// Popups that programs map themselves (override-redirect, naming neither
// their process nor a window, as menus often do), under every manager: the
// allowed editor's is part of its allowed region, the browser's is not. The
// holes are the overlay's, from the window list as it is.
class X11MouseBlockerPopupTest : public X11MouseBlockerTest,
                                 public ::testing::WithParamInterface<X11WindowManager> {
protected:
    X11WindowManager windowManager() const override { return GetParam(); }

    // A client of the program with one window and then a popup: their ids, once
    // the manager has placed the window.
    std::pair<xcb_window_t, xcb_window_t> openWithPopup(const QString& wmClass, const QString& popup,
                                                         const QString& log)
    {
        const auto ids = server.startClient(
            {"--class", wmClass, "--geometry", "220x140+700+420", "--popup", popup, "--log", logPath(log)}, 2);
        if (ids.size() != 2)
            return {};
        const bool ready = waitFor([&] { return placedAndRunning(ids[0]); });
        return ready ? std::pair(xcb_window_t(ids[0]), xcb_window_t(ids[1])) : std::pair<xcb_window_t, xcb_window_t>{};
    }

    std::optional<AllowedWindowSnapshot> listed(xcb_window_t id) const
    {
        for (const AllowedWindowSnapshot& snapshot : snapshots->copyOnScreenWindowSnapshots()) {
            if (snapshot.windowID == id)
                return snapshot;
        }
        return std::nullopt;
    }

    void takeHolesFromTheWindowList()
    {
        const auto geometry = DisplayGeometry::current(desktop->screens());
        ASSERT_TRUE(geometry);
        const WindowClassification classification = classifyWindowSnapshots(
            snapshots->copyOnScreenWindowSnapshots(), {editor}, QStringLiteral("org.vesk.Vesk"), *geometry);
        blocker->setVisiblePassthroughRects(composePassthroughRects(classification.fragments, {}, {}, {}));
    }

    static QString clickLine(QPoint rootPoint, const QRect& window)
    {
        return QStringLiteral("button 1 %1 %2").arg(rootPoint.x() - window.x()).arg(rootPoint.y() - window.y());
    }
};

TEST_P(X11MouseBlockerPopupTest, AnAllowedProgramsPopupIsPartOfItsRegionAndAnotherProgramsIsNot)
{
    // The browser's over the middle of the first editor window, whose hole it cuts.
    const QPoint editorMiddle = windowOf(editorWindow).clientGeometry.center();
    const QRect browserMenuRect(editorMiddle - QPoint(50, 30), QSize(100, 60));
    const xcb_window_t browserMenu =
        openWithPopup("browser,Browser",
                      QStringLiteral("100x60+%1+%2").arg(browserMenuRect.x()).arg(browserMenuRect.y()), "browserMenu")
            .second;
    ASSERT_NE(browserMenu, XCB_WINDOW_NONE);
    // The editor's last, on top of every window.
    const auto [menuOwner, menu] = openWithPopup("editor,Editor", "200x150+860+500", "editorMenu");
    ASSERT_NE(menu, XCB_WINDOW_NONE);
    ASSERT_TRUE(waitFor([&] { return listed(menu) && listed(browserMenu); }));
    EXPECT_EQ(listed(menu)->bundleID, editor);
    EXPECT_EQ(listed(browserMenu)->bundleID, browser);

    // A point of the editor's popup outside its window (a tiling manager puts the window where it likes).
    const QRect menuRect(860, 500, 200, 150);
    const QRect ownerBounds = windowOf(menuOwner).bounds();
    std::optional<QPoint> outside;
    for (const QPoint point : {QPoint(1050, 640), QPoint(1050, 510), QPoint(870, 640), QPoint(870, 510)}) {
        if (!ownerBounds.contains(point) && !outside)
            outside = point;
    }
    ASSERT_TRUE(outside) << "the editor's window covers its popup";

    takeHolesFromTheWindowList();
    ASSERT_TRUE(clickDecided(*outside));
    EXPECT_TRUE(waitFor([&] { return logOf("editorMenu").contains(clickLine(*outside, menuRect)); }))
        << logOf("editorMenu").toStdString();

    // The browser's popup over the editor's window: the click reaches neither.
    ASSERT_TRUE(clickDecided(browserMenuRect.center()));
    // A later click that arrives shows that the earlier one was answered.
    const QPoint second = *outside - QPoint(0, 5);
    ASSERT_TRUE(clickDecided(second));
    ASSERT_TRUE(waitFor([&] { return logOf("editorMenu").contains(clickLine(second, menuRect)); }));
    EXPECT_FALSE(logOf("browserMenu").contains("button")) << logOf("browserMenu").toStdString();
    EXPECT_FALSE(logOf("editor").contains("button")) << logOf("editor").toStdString();
}

const auto managerName = [](const ::testing::TestParamInfo<X11WindowManager>& param) {
    return X11TestServer::name(param.param).toStdString();
};
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11MouseBlockerPopupTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);

// What a press costs: the decision reads only what the desktop holds (no
// request but the answer reaches the server). The processor time from the
// first tap to the answer is printed for the record, with the blocker and with a tap that
// swallows at once (the tap's own part).
TEST_F(X11MouseBlockerTest, APressIsDecidedFromWhatTheDesktopHoldsAndAnsweredWithOneRequest)
{
    // The main thread's processor time, which a loaded machine's other work does not add to.
    const auto threadMicros = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
    };
    std::optional<double> start;
    unsigned int sequenceAtStart = 0;
    std::vector<double> micros;
    std::vector<unsigned int> requests;
    const auto timeFromHere = [&](int, const InputEvent& event) {
        sequenceAtStart = desktop->connection().markRequestSequence();
        start = threadMicros();
        return std::optional<InputEvent>(event);
    };
    desktop->connection().addEventHandler([&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) == XCB_BUTTON_PRESS && start) {
            micros.push_back(threadMicros() - *start);
            requests.push_back(desktop->connection().markRequestSequence() - sequenceAtStart - 1);
        }
        start.reset();
    });
    EventTapping& taps = desktop->eventTaps();
    const auto addTap = [&](TapOptions options, EventTapCallback callback) {
        return *taps.createTap(TapLocation::session, TapPlacement::headInsert, options, X11PointerTap::kinds,
                               std::move(callback));
    };
    const auto measure = [&](const char* what, const std::function<bool()>& click) {
        micros.clear();
        requests.clear();
        for (int i = 0; i < 9; ++i)
            ASSERT_TRUE(click());
        ASSERT_EQ(micros.size(), 9u);
        EXPECT_EQ(requests, std::vector<unsigned int>(9, 1u)) << what;
        std::sort(micros.begin(), micros.end());
        std::cout << "A blocked press " << what << ", from the first tap to the answer (processor time): median "
                  << micros[4] << " µs, least " << micros.front() << " µs, most " << micros.back() << " µs\n";
    };

    const EventTapID timing = addTap(TapOptions::listenOnly, timeFromHere);
    measure("through the blocker", [&] { return clickDecided(centreOf(browserWindow)); });
    blocker->deactivate();
    taps.invalidateTap(timing);

    int swallowed = 0;
    addTap(TapOptions::defaultFilter, [&](int, const InputEvent&) {
        ++swallowed;
        return std::optional<InputEvent>();
    });
    addTap(TapOptions::listenOnly, timeFromHere);
    measure("by a tap alone", [&] {
        const int before = swallowed;
        const QPointF point = centreOf(browserWindow);
        return server.runTool("xdotool", {"mousemove", QString::number(qRound(point.x())),
                                          QString::number(qRound(point.y())), "click", "1"})
               && waitFor([&] { return swallowed > before; });
    });
    EXPECT_EQ(logOf("browser"), QString());
}

} // namespace
} // namespace vesk::platform::testing
