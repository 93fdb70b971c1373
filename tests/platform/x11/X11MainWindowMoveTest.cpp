// SPDX-License-Identifier: GPL-3.0-or-later
#include "X11DesktopScene.h"
#include "X11SessionChild.h"
#include "app/MainWindow.h"
#include "app/SessionSetupView.h"
#include "platform/x11/X11OwnWindows.h"
#include "platform/x11/X11ScreenProvider.h"
#include "setup/MetaPopoverWindow.h"
#include "setup/SessionSetupModel.h"
#include "setup/SessionSummaryLine.h"
#include "setup/SetupColumnView.h"
#include "setup/StartControl.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdlib>
#include <functional>

namespace vesk::platform::testing {
namespace {

// Counts the releases of the left button that reach the window.
class ReleaseCounter final : public QObject {
public:
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ++releases;
        return false;
    }
};

// Counts the presses of the left button that reach the widget itself (its
// children left them to it).
class PressCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ++presses;
        return false;
    }
};

// Counts the pointer's motions that reach a window, and where the last one was.
class MotionCounter final : public QObject {
public:
    int motions = 0;
    QPoint last;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            ++motions;
            last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        }
        return false;
    }
};

// What the setup screen's run below is handed: the folder of its store and settings.
const char* const setupRootVariable = "VESK_X11_SETUP_MOVE_ROOT";

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// Where the server has the window now: a window manager moving a window
// tells its client only when the move ends.
QPoint onScreen(X11Connection& connection, const QWidget& window)
{
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection.xcb(), xcb_translate_coordinates(connection.xcb(), xcb_window_t(window.winId()), connection.root(), 0, 0),
        nullptr);
    if (!reply)
        return {};
    const QPoint position(reply->dst_x, reply->dst_y);
    free(reply);
    return position;
}

QStringList point(QPoint global)
{
    return {QString::number(global.x()), QString::number(global.y())};
}

// Turns of the event loop until the condition holds (bounded).
using Wait = std::function<bool(const std::function<bool()>&)>;

// Returns once the window manager has handled what the application asked of
// the server so far (a move it was asked to start): Qt's requests go out,
// then the test asks the manager for a window's frame extents, which it
// answers in its turn, after everything that came before.
bool windowManagerCaughtUp(X11Connection& connection, const Wait& wait)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    xcb_connection_t* c = connection.xcb();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, connection.root(), 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = connection.ewmh()->_NET_REQUEST_FRAME_EXTENTS;
    xcb_send_event(c, 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    const bool answered = wait([&] {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, probe, connection.ewmh()->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        const bool set = reply && reply->value_len == 4;
        std::free(reply);
        return set;
    });
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// Drags from `from` with the left button held, in steps of a slow hand, until
// the window has gone more than 100 pixels (40 steps at most): each step
// reaches the application (`motions`, its window's) before the window
// manager has taken the move over, or the manager, which takes the window
// along. False when a step reaches neither.
bool dragWindow(X11Connection& connection, const QWidget& window, const MotionCounter& motions, QPoint from,
                const Wait& wait)
{
    if (!xdotool(QStringList{"mousemove", "--sync"} + point(from) + QStringList{"mousedown", "1"}))
        return false;
    const QPoint start = onScreen(connection, window);
    QPoint at = start;
    for (int step = 1; step <= 40 && (at - start).manhattanLength() <= 100; ++step) {
        const int heard = motions.motions;
        if (!xdotool(QStringList{"mousemove", "--sync"} + point(from + QPoint(12 * step, 8 * step)))
            || !wait([&] { return motions.motions > heard || onScreen(connection, window) != at; }))
            return false;
        at = onScreen(connection, window);
    }
    return xdotool({"mouseup", "1"});
}

// The main window on a real window manager (openbox): a click on its content
// (a press that the content leaves to the window, released at once, as a
// touchpad tap is) leaves the window where it is, and a drag moves it through
// the window manager's move, started once the pointer has moved. Started on
// a test server by the test below; skipped anywhere else.
TEST(X11MainWindowMoveTest, AQuickClickLeavesTheWindowWhereItIsAndADragMovesIt)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "Runs under the xcb platform (RunsOnARealWindowManager starts it so)";
    const auto connection = X11Connection::forApplication();
    ASSERT_TRUE(connection);
    X11ScreenProvider screens;
    X11OwnWindows ownWindows(screens);
    MainWindow window(screens, ownWindows);
    window.setContent(new QWidget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    ReleaseCounter counter;
    window.installEventFilter(&counter);
    MotionCounter motions;
    window.windowHandle()->installEventFilter(&motions);
    const Wait wait = [](const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); };
    const QPoint start = onScreen(*connection, window);
    const QPoint centre = window.geometry().center();

    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(centre) + QStringList{"click", "1"}));
    ASSERT_TRUE(wait([&] { return counter.releases == 1; }));
    // A move the click asked for would be under way by now. The pointer goes
    // on without a button: the window hears it, where such a move would hold
    // the pointer and take the window along.
    ASSERT_TRUE(windowManagerCaughtUp(*connection, wait)) << "the window manager did not answer";
    const QPoint away = centre + QPoint(150, 100);
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(centre + QPoint(30, 20)) + QStringList{"mousemove"}
                        + point(away)));
    ASSERT_TRUE(wait([&] { return motions.last == away || onScreen(*connection, window) != start; }))
        << "neither the window nor the window manager heard the pointer";
    EXPECT_EQ(onScreen(*connection, window), start) << "the window moved with the pointer, no button held";

    // The pointer moves with the button held: the window follows.
    ASSERT_TRUE(dragWindow(*connection, window, motions, centre, wait));
    EXPECT_GT((onScreen(*connection, window) - start).manhattanLength(), 100)
        << "the window stayed at " << onScreen(*connection, window).x() << "," << onScreen(*connection, window).y();
}

// The setup screen of the whole application in its main window, on a real
// window manager (openbox): a tap on the summary line (pressed and released
// at once) opens the line's popover and starts no move of the window, which
// stays where it is as the pointer goes on without a button; a slow drag on
// the window's background still moves it. Started on a test server by the
// test below; skipped anywhere else.
TEST(X11SetupScreenMoveTest, ATapOnTheSummaryLineOpensItsPopoverAndMovesNothingADragOnTheBackgroundMovesTheWindow)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || qEnvironmentVariableIsEmpty(setupRootVariable))
        GTEST_SKIP() << "Runs under the xcb platform on a test server (RunsTheSetupScreenOnARealWindowManager starts "
                        "it so)";
    const auto connection = X11Connection::open();
    ASSERT_TRUE(connection);
    ManualScheduler scheduler;
    const std::unique_ptr<X11Desktop> desktop = X11Desktop::create(QStringLiteral("Vesk"));
    ASSERT_TRUE(desktop);
    const std::unique_ptr<VeskApp> app =
        composeVeskApp(desktop->interfaces(), scheduler, QDir(qEnvironmentVariable(setupRootVariable)));
    ASSERT_TRUE(app->isReady());
    app->launch();
    MainWindow& window = *app->mainWindow();
    SessionSetupView& setup = *app->setupView();
    SessionSummaryLine& line = *setup.column()->summaryLine();
    const Wait runUntil = [&](const std::function<bool()>& condition) {
        return runFramesUntil(scheduler, condition, 30000);
    };
    // As after the first start: the analytics notice, which lies over the
    // bottom of the window, acknowledged.
    setup.model().acknowledgeAnalyticsNotice();
    // Shown where the window manager put it, as Qt has heard, with the line
    // uncovered.
    const auto onLine = [&] { return line.mapTo(&window, line.rect().center()); };
    ASSERT_TRUE(runUntil([&] {
        return window.windowHandle() && window.windowHandle()->isExposed() && window.childAt(onLine()) == &line
               && onScreen(*connection, window) == window.geometry().topLeft();
    })) << "the summary line is not in sight";

    // The tap, in the middle of the line: the line takes the press (none
    // reaches the window's own handling) and opens its popover.
    PressCounter windowPresses;
    window.installEventFilter(&windowPresses);
    const QPoint start = onScreen(*connection, window);
    const QPoint tap = start + onLine();
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(tap) + QStringList{"click", "1"}));
    ASSERT_TRUE(runUntil([&] { return line.popover() && line.popover()->isVisible(); }))
        << "no popover after the tap";
    EXPECT_EQ(windowPresses.presses, 0) << "the tap's press went on to the window";

    // A move the tap asked for would be under way by now. The pointer goes
    // on without a button: the popover holds the pointer and hears it, where
    // such a move would hold it instead and take the window along.
    ASSERT_TRUE(windowManagerCaughtUp(*connection, runUntil)) << "the window manager did not answer";
    MotionCounter popoverMotions;
    line.popover()->windowHandle()->installEventFilter(&popoverMotions);
    const QPoint away = tap + QPoint(150, 100);
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(tap + QPoint(30, 20)) + QStringList{"mousemove"}
                        + point(away)));
    ASSERT_TRUE(runUntil([&] { return popoverMotions.last == away || onScreen(*connection, window) != start; }))
        << "neither the popover nor the window manager heard the pointer";
    EXPECT_EQ(onScreen(*connection, window), start) << "the window moved with the pointer, no button held";
    EXPECT_TRUE(line.popover() && line.popover()->isVisible()) << "the popover closed";

    // The popover closes. A tap on the background above the start control
    // is the window's own and starts no move either.
    setup.model().setMetaPopoverShown(false);
    ASSERT_TRUE(runUntil([&] { return !line.popover(); }));
    const QPoint background =
        start + QPoint(8, setup.column()->startControl()->mapTo(&window, QPoint(0, 0)).y() - 8);
    MotionCounter windowMotions;
    window.windowHandle()->installEventFilter(&windowMotions);
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(background) + QStringList{"click", "1"}));
    ASSERT_TRUE(runUntil([&] { return windowPresses.presses == 1; })) << "the background's press went elsewhere";
    ASSERT_TRUE(windowManagerCaughtUp(*connection, runUntil)) << "the window manager did not answer";
    const QPoint inWindow = background + QPoint(150, 100);
    ASSERT_TRUE(xdotool(QStringList{"mousemove", "--sync"} + point(background + QPoint(30, 20))
                        + QStringList{"mousemove"} + point(inWindow)));
    ASSERT_TRUE(runUntil([&] { return windowMotions.last == inWindow || onScreen(*connection, window) != start; }))
        << "neither the window nor the window manager heard the pointer";
    EXPECT_EQ(onScreen(*connection, window), start) << "the window moved with the pointer, no button held";

    // A drag from there moves the window.
    ASSERT_TRUE(dragWindow(*connection, window, windowMotions, background, runUntil));
    EXPECT_EQ(windowPresses.presses, 2) << "the drag's press went elsewhere";
    EXPECT_GT((onScreen(*connection, window) - start).manhattanLength(), 100)
        << "the window stayed at " << onScreen(*connection, window).x() << "," << onScreen(*connection, window).y();
}

class X11MainWindowMoveRunTest : public X11DesktopScene { };

TEST_F(X11MainWindowMoveRunTest, RunsOnARealWindowManager)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    runUnderQtsConnection("X11MainWindowMoveTest.*", 1);
}

// The whole application runs in a child with a home, data and settings of its own.
TEST_F(X11MainWindowMoveRunTest, RunsTheSetupScreenOnARealWindowManager)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Missing xdotool (scripts/deps.sh installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = sessionChildEnvironment(server, QDir(folder.path()));
    environment.insert(QString::fromLatin1(setupRootVariable), folder.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11SetupScreenMoveTest.*"});
    const bool finished = child.waitForFinished(300000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromUtf8(child.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
} // namespace vesk::platform::testing
