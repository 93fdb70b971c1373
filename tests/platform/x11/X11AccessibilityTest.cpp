// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/X11Accessibility.h"
#include "X11DesktopScene.h"
#include "platform/WindowAccessibility.h"
#include "platform/x11/X11TitleBarButtons.h"
#include "platform/x11/X11WindowControl.h"

#include <QCoreApplication>
#include <QFile>
#include <QSizeF>
#include <QTemporaryDir>

#include <unistd.h>

namespace vesk::platform::testing {
namespace {

using Kind = AXElement::Kind;

// Fixture that stacks the accessibility layers on the scene's X connection and window cache.
// X11WindowControl sends requests to the window manager, X11Accessibility turns cached windows
// into elements, and WindowAccessibility answers attribute and action calls. Each layer is built
// on a reference to the one below it, so they are created bottom-up and destroyed top-down.
class X11AccessibilityTest : public X11DesktopScene {
protected:
    void SetUp() override
    {
        // The scene may skip itself, for example when no X server can be started, or may fail
        // while starting. Returning at that point keeps the code below from dereferencing a
        // connection or cache it did not set up.
        X11DesktopScene::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The default control is built without its third argument, so it uses the control's own
        // wait. The managers fixture replaces it with a longer one.
        useControl(std::make_unique<X11WindowControl>(*connection, *cache));
    }

    void TearDown() override
    {
        // Torn down in the reverse of the order they were built: ax refers to axWindows, axWindows
        // refers to control, and all three were built from the scene's connection and cache. So
        // they must go before the base TearDown.
        ax.reset();
        axWindows.reset();
        control.reset();
        X11DesktopScene::TearDown();
    }

    // Swaps in a new window control and rebuilds both accessibility layers on top of it. Any test
    // can then run the same calls through a control with a different wait.
    void useControl(std::unique_ptr<X11WindowControl> windowControl)
    {
        // Both layers hold on to the old control, so they are dropped before `control` is
        // reassigned. Reassigning first would destroy the old control while axWindows still
        // referred to it.
        ax.reset();
        axWindows.reset();
        control = std::move(windowControl);
        axWindows = std::make_unique<X11Accessibility>(*cache, *control, buttons);
        ax = std::make_unique<WindowAccessibility>(*axWindows);
    }

    // The pid that elements are keyed by. Windows count as this application's only when they carry
    // this pid.
    static ProcessID ownPID() { return ProcessID(QCoreApplication::applicationPid()); }

    // Windows of this test's process (its pid is one that runs), framed.
    std::vector<xcb_window_t> openFramedWindows(QStringList arguments, int count = 1, ProcessID pid = ownPID())
    {
        // The client is told which pid to put on its windows and how many to open. A window can
        // therefore be made to look like another process's, as the tests do with getppid().
        arguments << "--pid" << QString::number(pid) << "--count" << QString::number(count);
        const auto ids = server.startClient(arguments, count);
        // Ready only when the server handed back exactly `count` ids, and each one is in the
        // cache, mapped, and has non-null frame extents, that is, the window manager has put a
        // frame around it.
        const bool ready = int(ids.size()) == count && waitFor([&] {
                               for (quint32 id : ids) {
                                   const X11ManagedWindow* window = cache->window(id);
                                   if (!window || !window->mapped || window->frameExtents.isNull())
                                       return false;
                               }
                               return true;
                           });
        // On any shortfall the result is empty, so callers' size assertions fail. Callers never
        // get a partial list.
        return ready ? std::vector<xcb_window_t>(ids.begin(), ids.end()) : std::vector<xcb_window_t>{};
    }

    xcb_window_t openFramedWindow(QStringList arguments)
    {
        const auto ids = openFramedWindows(std::move(arguments));
        // XCB_WINDOW_NONE stands for failure, which every caller checks with ASSERT_NE before
        // going on.
        return ids.empty() ? xcb_window_t(XCB_WINDOW_NONE) : ids.front();
    }

    // A window element is the triple (window kind, this pid, X window id used as the window
    // number). Button elements reuse the same pid and number with a different kind.
    static AXElement windowElement(xcb_window_t id) { return AXElement{Kind::window, ownPID(), WindowNumber(id)}; }

    // Any error is turned into a null QVariant, so an expectation compares against a value that
    // cannot match and nothing crashes. Calls whose error code matters go to ax directly.
    QVariant read(const AXElement& element, const QString& attribute) const
    {
        QVariant value;
        const AXError error = ax->copyAttributeValue(element, attribute, &value);
        return error == AXError::success ? value : QVariant();
    }

    // The frame is read as two separate attributes. If either read fails, the default point or
    // size it turns into matches none of the targets the tests compare against.
    QRectF frameOf(const AXElement& element) const
    {
        return QRectF(read(element, AXName::position).toPointF(), read(element, AXName::size).toSizeF());
    }

    // Log files live in the fixture's temporary directory, so each test starts with no log and
    // nothing is left behind.
    QString logPath(const QString& name) const { return logs.filePath(name); }

    // A log the client has not written yet reads as an empty string rather than an error. The
    // waitFor loops that poll it then simply keep waiting.
    static QString logOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Created per fixture and removed with it, together with the logs inside.
    QTemporaryDir logs;
    // openbox's default layout, which the scene's openbox runs with.
    X11TitleBarButtons buttons{TitleBarButtonLayout::fromOpenbox(QStringLiteral("NLIMC"))};
    // Declared before axWindows and ax, so even without TearDown the members would be destroyed in
    // dependency order: ax, then axWindows, then control.
    std::unique_ptr<X11WindowControl> control;
    std::unique_ptr<X11Accessibility> axWindows;
    std::unique_ptr<WindowAccessibility> ax;
};

// Two windows of this process and one that claims the parent's pid. Only the first two may show up
// under this application.
TEST_F(X11AccessibilityTest, AnApplicationListsItsOwnWindowsFrontToBackWithTheirFramedBounds)
{
    const auto ids = openFramedWindows({"--title", "mine", "--geometry", "300x200+100+120"}, 2);
    ASSERT_EQ(ids.size(), 2u);
    const auto others = openFramedWindows({"--title", "other"}, 1, ProcessID(getppid()));
    ASSERT_EQ(others.size(), 1u);
    // All three windows must be in the cache before the expected list is built. Otherwise the
    // other process's window could arrive later and leave the filtering untested.
    ASSERT_TRUE(waitFor([&] { return cache->windows().size() == 3; }));

    // The expected list keeps the cache's window order, filtered to this pid. The windows
    // attribute must report that same order, which is the front-to-back order the test name refers
    // to.
    QVariantList expected;
    for (const X11ManagedWindow& window : cache->windows()) {
        if (window.pid == ownPID())
            expected.append(QVariant::fromValue(windowElement(window.id)));
    }
    const AXElement app = ax->createApplication(ownPID());
    EXPECT_EQ(read(app, AXName::windows).toList(), expected);
    EXPECT_EQ(read(app, AXName::role).toString(), "AXApplication");

    for (xcb_window_t id : ids) {
        const AXElement element = windowElement(id);
        // The reported frame is the managed window's bounds, decorations included. With a
        // 200-pixel-high client, a height above 200 shows that the title bar is counted.
        EXPECT_EQ(frameOf(element), QRectF(windowOf(id).bounds()));
        EXPECT_GT(windowOf(id).bounds().height(), 200) << "the frame counts";
        EXPECT_EQ(read(element, AXName::role).toString(), "AXWindow");
        EXPECT_EQ(read(element, AXName::subrole).toString(), "AXStandardWindow");
        EXPECT_EQ(read(element, AXName::title).toString(), windowOf(id).title);
        EXPECT_TRUE(read(element, AXName::title).toString().startsWith("mine"));
        // Each window's parent is the very application element created above, not just one of the
        // same kind.
        EXPECT_EQ(read(element, AXName::parent).value<AXElement>(), app);
        EXPECT_EQ(read(element, AXName::minimized), QVariant(false));
    }
    // Another process's window is no window of this application.
    EXPECT_EQ(ax->copyAttributeValue(windowElement(others.front()), AXName::title, nullptr), AXError::invalidUIElement);
}

// Writes each target frame in three steps and checks that the window ends at the whole target
// rather than at a mix of the old and new values.
TEST_F(X11AccessibilityTest, PositionAndSizeWrittenOneAfterTheOtherLandTogether)
{
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+50+60"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const AXElement element = windowElement(id);
    // The first target grows the window and moves it away from where it opened. The second shrinks
    // it and moves it close to the origin, so a stale size or position from the step before would
    // show.
    const QRectF targets[] = {QRectF(400, 300, 500, 350), QRectF(10, 20, 260, 180)};
    for (const QRectF& target : targets) {
        // As the window manager service writes a frame: position, size, position, without waiting.
        ASSERT_EQ(ax->setAttributeValue(element, AXName::position, target.topLeft()), AXError::success);
        ASSERT_EQ(ax->setAttributeValue(element, AXName::size, target.size()), AXError::success);
        ASSERT_EQ(ax->setAttributeValue(element, AXName::position, target.topLeft()), AXError::success);
        EXPECT_TRUE(waitFor([&] { return frameOf(element) == target; }))
            << "got " << frameOf(element).x() << "," << frameOf(element).y() << " " << frameOf(element).width() << "x"
            << frameOf(element).height();
    }
    // A size written on its own keeps the last position. After the second target, (10, 20) with
    // 320x240 is expected.
    ASSERT_EQ(ax->setAttributeValue(element, AXName::size, QSizeF(320, 240)), AXError::success);
    EXPECT_TRUE(waitFor([&] { return frameOf(element) == QRectF(10, 20, 320, 240); }));
}

// A window manager that answers only after Vesk stopped waiting (a loaded
// machine) still gets the whole frame: the position written after the size
// does not take the window back to its old size.
TEST_F(X11AccessibilityTest, AFrameAnsweredLateStillLandsWhole)
{
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+50+60"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // A control whose third argument is 0. It is built outside the fixture's stack, so only these
    // three writes go through it, while the fixture's ax still reads the result.
    X11WindowControl impatient(*connection, *cache, 0);
    X11Accessibility impatientWindows(*cache, impatient, buttons);
    WindowAccessibility impatientAX(impatientWindows);
    const AXElement element = windowElement(id);
    const QRectF target(400, 300, 500, 350);
    // Return codes are ignored here: only the frame the window finally takes is under test.
    impatientAX.setAttributeValue(element, AXName::position, target.topLeft());
    impatientAX.setAttributeValue(element, AXName::size, target.size());
    impatientAX.setAttributeValue(element, AXName::position, target.topLeft());
    EXPECT_TRUE(waitFor([&] { return frameOf(element) == target; }))
        << "got " << frameOf(element).x() << "," << frameOf(element).y() << " " << frameOf(element).width() << "x"
        << frameOf(element).height();
}

// A window that draws its own decorations (GTK's) is where it shows, its
// invisible shadow left out, and is placed so.
TEST_F(X11AccessibilityTest, AWindowThatDrawsItsOwnDecorationsIsWhatItShows)
{
    // Started directly instead of through openFramedWindows, because a window that decorates
    // itself has no frame extents to wait for. Its shadow extents show instead that the hint was
    // read.
    const auto ids = server.startClient(
        {"--geometry", "400x300+100+120", "--gtk-frame-extents", "20,30,15,25", "--pid", QString::number(ownPID())});
    ASSERT_EQ(ids.size(), 1u);
    const xcb_window_t id = ids.front();
    ASSERT_TRUE(waitFor([&] { return windowOf(id).mapped && !windowOf(id).shadowExtents.isNull(); }));
    const AXElement element = windowElement(id);
    const QRect client = windowOf(id).clientGeometry;
    // The GTK extents are given as left, right, top and bottom: 20, 30, 15 and 25. The visible
    // part of the 400x300 client starts 20 in and 15 down and is 400−20−30 = 350 wide and
    // 300−15−25 = 260 high.
    EXPECT_EQ(frameOf(element), QRectF(client.x() + 20, client.y() + 15, 350, 260));

    const QRectF target(500, 300, 420, 280);
    ASSERT_EQ(ax->setAttributeValue(element, AXName::position, target.topLeft()), AXError::success);
    ASSERT_EQ(ax->setAttributeValue(element, AXName::size, target.size()), AXError::success);
    EXPECT_TRUE(waitFor([&] { return frameOf(element) == target; }));
    // Placing the visible part at 500,300 with size 420x280 puts the client at 500−20 = 480 and
    // 300−15 = 285, with size 420+20+30 = 470 by 280+15+25 = 320.
    EXPECT_EQ(windowOf(id).clientGeometry, QRect(480, 285, 470, 320));
}

// Minimising through the attribute and restoring the window, then checking how the window and its
// application report the change.
TEST_F(X11AccessibilityTest, MinimisesAndRestoresAWindowThatStaysListed)
{
    const xcb_window_t id = openFramedWindow({});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const AXElement element = windowElement(id);
    const AXElement app = ax->createApplication(ownPID());

    ASSERT_EQ(ax->setAttributeValue(element, AXName::minimized, true), AXError::success);
    EXPECT_TRUE(waitFor([&] { return read(element, AXName::minimized) == QVariant(true); }));
    // A minimised window is still listed among its application's windows.
    EXPECT_EQ(read(app, AXName::windows).toList(), QVariantList{QVariant::fromValue(element)});
    // With its only window minimised, the application reads as hidden.
    EXPECT_EQ(read(app, AXName::hidden), QVariant(true));
    // A minimised window cannot be raised, and the call reports cannotComplete rather than
    // success.
    EXPECT_EQ(ax->performAction(element, AXName::raiseAction), AXError::cannotComplete);

    ASSERT_EQ(ax->setAttributeValue(element, AXName::minimized, false), AXError::success);
    // Restoring is only done once the window is mapped again, not merely once the attribute flips
    // back.
    EXPECT_TRUE(waitFor([&] { return read(element, AXName::minimized) == QVariant(false) && windowOf(id).mapped; }));
    EXPECT_EQ(read(app, AXName::hidden), QVariant(false));
}

TEST_F(X11AccessibilityTest, PressingTheCloseButtonAsksTheApplicationToClose)
{
    const QString log = logPath("close.log");
    const xcb_window_t id = openFramedWindow({"--log", log});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    // The window's close button is exposed as an element of its own, with the window's pid and
    // number and the closeButton kind.
    const QVariant button = read(windowElement(id), AXName::closeButton);
    ASSERT_TRUE(button.canConvert<AXElement>());
    EXPECT_EQ(button.value<AXElement>(), (AXElement{Kind::closeButton, ownPID(), WindowNumber(id)}));
    EXPECT_EQ(read(button.value<AXElement>(), AXName::subrole).toString(), AXName::closeButton);

    ASSERT_EQ(ax->performAction(button.value<AXElement>(), AXName::pressAction), AXError::success);
    // The client logs "close <id>" when asked to close. The log proves the request reached the
    // application, and the window then leaving the cache proves the application acted on it.
    EXPECT_TRUE(waitFor([&] { return logOf(log) == QStringLiteral("close %1\n").arg(id); }))
        << logOf(log).toStdString();
    EXPECT_TRUE(waitFor([&] { return cache->window(id) == nullptr; }));
}

// Presses the zoom button twice and then the minimise button, checking the window's state and
// frame after each press.
TEST_F(X11AccessibilityTest, TheMinimizeButtonIconifiesAndTheZoomButtonTogglesMaximised)
{
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const AXElement zoom{Kind::zoomButton, ownPID(), WindowNumber(id)};
    EXPECT_EQ(read(windowElement(id), AXName::zoomButton).value<AXElement>(), zoom);
    const QRectF before = frameOf(windowElement(id));

    ASSERT_EQ(ax->performAction(zoom, AXName::pressAction), AXError::success);
    EXPECT_TRUE(waitFor([&] {
        // In this scene a maximised window's frame covers the whole screen from the origin.
        return windowOf(id).isMaximized() && frameOf(windowElement(id)) == QRectF(0, 0, screenWidth, screenHeight);
    }));
    ASSERT_EQ(ax->performAction(zoom, AXName::pressAction), AXError::success);
    // A second press restores the exact frame the window had before it was maximised.
    EXPECT_TRUE(waitFor([&] { return !windowOf(id).isMaximized() && frameOf(windowElement(id)) == before; }));

    const AXElement minimize{Kind::minimizeButton, ownPID(), WindowNumber(id)};
    ASSERT_EQ(ax->performAction(minimize, AXName::pressAction), AXError::success);
    EXPECT_TRUE(waitFor([&] { return read(windowElement(id), AXName::minimized) == QVariant(true); }));
}

// Turns full screen on and off through the attribute and reads both the attribute and the frame
// after each change.
TEST_F(X11AccessibilityTest, FullScreenIsWrittenAndReadBack)
{
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+200+150"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const AXElement element = windowElement(id);
    const QRectF before = frameOf(element);
    EXPECT_EQ(read(element, AXName::fullScreen), QVariant(false));

    ASSERT_EQ(ax->setAttributeValue(element, AXName::fullScreen, true), AXError::success);
    EXPECT_TRUE(waitFor([&] {
        return read(element, AXName::fullScreen) == QVariant(true)
               && frameOf(element) == QRectF(0, 0, screenWidth, screenHeight);
    }));
    ASSERT_EQ(ax->setAttributeValue(element, AXName::fullScreen, false), AXError::success);
    EXPECT_TRUE(
        waitFor([&] { return read(element, AXName::fullScreen) == QVariant(false) && frameOf(element) == before; }));
}

// Checks where the three buttons lie, what hit-testing returns at various points, and that a real
// click at the reported close button reaches openbox's button.
TEST_F(X11AccessibilityTest, TheButtonsLieInTheTitleBarAndAreFoundUnderThePoint)
{
    const QString log = logPath("click.log");
    const xcb_window_t id = openFramedWindow({"--geometry", "400x250+300+200", "--log", log});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const X11ManagedWindow& window = windowOf(id);
    const QRectF bounds(window.bounds());
    // The title bar is taken as the top strip of the window's bounds, as tall as the frame's top
    // extent.
    const QRectF titleBar(bounds.x(), bounds.y(), bounds.width(), window.frameExtents.top());
    const AXElement app = ax->createApplication(ownPID());

    double previousLeft = bounds.x();
    // The buttons must lie left to right as minimise, zoom, close, none overlapping the one
    // before: each left edge is at or past the previous right edge.
    for (Kind kind : {Kind::minimizeButton, Kind::zoomButton, Kind::closeButton}) {
        const AXElement button{kind, ownPID(), WindowNumber(id)};
        const QRectF frame = frameOf(button);
        EXPECT_FALSE(frame.isEmpty());
        EXPECT_TRUE(titleBar.contains(frame)) << "button " << int(kind);
        EXPECT_GE(frame.left(), previousLeft);
        previousLeft = frame.right();
        AXElement hit;
        // Hit-testing at a button's centre, asked of the application, returns that button rather
        // than its window.
        ASSERT_EQ(ax->copyElementAtPosition(app, frame.center(), &hit), AXError::success);
        EXPECT_EQ(hit, button);
    }
    AXElement hit;
    // Away from the buttons, the window's centre hits the window itself.
    ASSERT_EQ(ax->copyElementAtPosition(app, bounds.center(), &hit), AXError::success);
    EXPECT_EQ(hit, windowElement(id));
    // The window opens at 300,200, so (5, 5) lies outside it, and a point outside the
    // application's windows answers noValue.
    EXPECT_EQ(ax->copyElementAtPosition(app, QPointF(5, 5), &hit), AXError::noValue);

    // Where openbox draws its close button: a real click there closes the window.
    const QPointF close = frameOf(AXElement{Kind::closeButton, ownPID(), WindowNumber(id)}).center();
    // Moves the real pointer and clicks through xdotool, so openbox, not Vesk, handles the press.
    // Only a correct frame lands on openbox's close button.
    ASSERT_TRUE(server.runTool("xdotool", {"mousemove", QString::number(int(close.x())),
                                           QString::number(int(close.y())), "click", "1"}));
    EXPECT_TRUE(waitFor([&] { return logOf(log).contains(QStringLiteral("close %1").arg(id)); }))
        << logOf(log).toStdString();
}

// openbox's default theme draws the buttons where the frames say: real
// clicks just inside each end of a frame hit the button it names.
TEST_F(X11AccessibilityTest, RealClicksOnTheMinimizeAndZoomButtonsDoWhatTheyAreNamedFor)
{
    // Clicks 3 pixels inside the chosen end of a button's frame, at its vertical centre. Hitting
    // the right button near both ends shows that the frame's edges match openbox's drawing, not
    // just its centre.
    const auto clickInside = [&](xcb_window_t id, Kind kind, bool leftEnd) {
        const QRectF frame = frameOf(AXElement{kind, ownPID(), WindowNumber(id)});
        const double x = leftEnd ? frame.left() + 3 : frame.right() - 3;
        return server.runTool("xdotool", {"mousemove", QString::number(qRound(x)),
                                          QString::number(qRound(frame.center().y())), "click", "1"});
    };
    const xcb_window_t id = openFramedWindow({"--geometry", "400x250+300+200"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const QRect before = windowOf(id).bounds();
    // The left end of zoom maximises the window, and its right end then restores it to the bounds
    // it had before.
    ASSERT_TRUE(clickInside(id, Kind::zoomButton, true));
    ASSERT_TRUE(waitFor(
        [&] { return windowOf(id).isMaximized() && windowOf(id).bounds() == QRect(0, 0, screenWidth, screenHeight); }));
    ASSERT_TRUE(clickInside(id, Kind::zoomButton, false));
    ASSERT_TRUE(waitFor([&] { return !windowOf(id).isMaximized() && windowOf(id).bounds() == before; }));
    // The left end of minimise hides the window.
    ASSERT_TRUE(clickInside(id, Kind::minimizeButton, true));
    EXPECT_TRUE(waitFor([&] { return windowOf(id).hidden; }));

    // A fresh window for the other end: openbox ignores the first click on the
    // buttons of a window it has just mapped back.
    const xcb_window_t second = openFramedWindow({"--geometry", "400x250+500+300"});
    ASSERT_NE(second, XCB_WINDOW_NONE);
    // The right end of minimise is tried on the second window, which has not been minimised and
    // mapped back.
    ASSERT_TRUE(clickInside(second, Kind::minimizeButton, false));
    EXPECT_TRUE(waitFor([&] { return windowOf(second).hidden; }));
}

// Checks that the main window follows the active window, and that writing the main window
// activates it.
TEST_F(X11AccessibilityTest, TheMainWindowIsTheActiveOneAndWritingItActivates)
{
    const auto ids = openFramedWindows({}, 2);
    ASSERT_EQ(ids.size(), 2u);
    const AXElement app = ax->createApplication(ownPID());
    // Waits until the window manager has made the front window active before reading front and
    // back.
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == cache->windows().front().id; }));
    const xcb_window_t back = cache->windows().back().id;
    const xcb_window_t front = cache->windows().front().id;

    // Writing mainWindow asks for the back window to be activated, not merely raised.
    ASSERT_EQ(ax->setAttributeValue(app, AXName::mainWindow, QVariant::fromValue(windowElement(back))),
              AXError::success);
    // The window manager raises the window before it names it active; the
    // main window follows the front-most one until then.
    EXPECT_TRUE(waitFor([&] { return cache->activeWindow() == back; }));
    // Once the back window is active, it is the main window, the focused window and flagged main,
    // and the application is frontmost.
    EXPECT_EQ(read(app, AXName::mainWindow).value<AXElement>(), windowElement(back));
    EXPECT_EQ(read(app, AXName::focusedWindow).value<AXElement>(), windowElement(back));
    EXPECT_EQ(read(windowElement(back), AXName::main), QVariant(true));
    EXPECT_EQ(read(app, AXName::frontmost), QVariant(true));
    EXPECT_TRUE(waitFor([&] { return cache->windows().front().id == back; }));

    // Raised without the keyboard, the other window is in front but not main.
    ASSERT_TRUE(control->raise(front));
    ASSERT_TRUE(waitFor([&] { return cache->windows().front().id == front; }));
    EXPECT_EQ(read(app, AXName::mainWindow).value<AXElement>(), windowElement(back));
    EXPECT_EQ(read(windowElement(front), AXName::main), QVariant(false));
}

// Checks that a window on another desktop only joins the list once that desktop is shown.
TEST_F(X11AccessibilityTest, WindowsOnAnotherDesktopAreListedOnlyWhenItIsShown)
{
    const xcb_window_t here = openFramedWindow({"--title", "here"});
    ASSERT_NE(here, XCB_WINDOW_NONE);
    // Started without waiting for a frame. What matters is only that the cache sees the window on
    // desktop 2.
    const auto ids = server.startClient({"--title", "elsewhere", "--desktop", "2", "--pid", QString::number(ownPID())});
    ASSERT_EQ(ids.size(), 1u);
    const xcb_window_t elsewhere = ids.front();
    ASSERT_TRUE(waitFor([&] { return windowOf(elsewhere).desktop == 2u; }));
    const AXElement app = ax->createApplication(ownPID());
    // While desktop 2 is not shown, only the window on the current desktop is listed.
    EXPECT_EQ(read(app, AXName::windows).toList(), QVariantList{QVariant::fromValue(windowElement(here))});

    ASSERT_TRUE(control->switchToDesktop(2));
    // After the switch, the list holds only the window on desktop 2, and the first window drops
    // out.
    EXPECT_TRUE(waitFor([&] {
        return read(app, AXName::windows).toList() == QVariantList{QVariant::fromValue(windowElement(elsewhere))};
    }));
}

// Sets the application's frontmost and hidden attributes and performs actions on one of its
// windows.
TEST_F(X11AccessibilityTest, AnApplicationIsHiddenShownRaisedAndBroughtToTheFront)
{
    const auto ids = openFramedWindows({}, 2);
    ASSERT_EQ(ids.size(), 2u);
    const auto others = openFramedWindows({"--title", "other"}, 1, ProcessID(getppid()));
    ASSERT_EQ(others.size(), 1u);
    const AXElement app = ax->createApplication(ownPID());
    // The other process's window was opened last, and this waits for it to be active. Frontmost
    // then starts false, so setting it true has something to change.
    ASSERT_TRUE(waitFor([&] { return cache->activeWindow() == others.front(); }));
    EXPECT_EQ(read(app, AXName::frontmost), QVariant(false));

    ASSERT_EQ(ax->setAttributeValue(app, AXName::frontmost, true), AXError::success);
    EXPECT_TRUE(waitFor([&] { return read(app, AXName::frontmost) == QVariant(true); }));

    // Hiding the application hides both of its windows but leaves the other process's window
    // alone.
    ASSERT_EQ(ax->setAttributeValue(app, AXName::hidden, true), AXError::success);
    EXPECT_TRUE(waitFor([&] { return windowOf(ids[0]).hidden && windowOf(ids[1]).hidden; }));
    EXPECT_EQ(read(app, AXName::hidden), QVariant(true));
    EXPECT_FALSE(windowOf(others.front()).hidden);
    ASSERT_EQ(ax->setAttributeValue(app, AXName::hidden, false), AXError::success);
    EXPECT_TRUE(waitFor([&] { return !windowOf(ids[0]).hidden && !windowOf(ids[1]).hidden; }));

    // Picks whichever of the two windows is not at the front of the cache's order, so that raising
    // it is a visible change.
    const xcb_window_t back = ids[0] == cache->windows().front().id ? ids[1] : ids[0];
    ASSERT_EQ(ax->performAction(windowElement(back), AXName::raiseAction), AXError::success);
    EXPECT_TRUE(waitFor([&] { return cache->windows().front().id == back; }));
    // An action name the window element does not know gives actionUnsupported.
    EXPECT_EQ(ax->performAction(windowElement(back), "AXShowMenu"), AXError::actionUnsupported);
}

// Checks that positions and sizes read and written through a scaled root mapping are in logical
// points.
TEST_F(X11AccessibilityTest, ValuesAreInLogicalPointsOfTheRootMapping)
{
    // A display at twice the density: root pixels are half points.
    const X11RootMapping scaled{{{QRect(0, 0, screenWidth, screenHeight), QPointF(0, 0), 2.0}}, QPointF(0, 0)};
    // The mapping is given as a callable that returns a reference. `scaled` must therefore outlive
    // scaledWindows, which it does as an earlier local.
    X11Accessibility scaledWindows(*cache, *control, buttons, [&]() -> const X11RootMapping& { return scaled; });
    WindowAccessibility scaledAx(scaledWindows);
    const xcb_window_t id = openFramedWindow({"--geometry", "300x200+100+100"});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const AXElement element = windowElement(id);
    QVariant position;
    ASSERT_EQ(scaledAx.copyAttributeValue(element, AXName::position, &position), AXError::success);
    // A window at root (100, 100) reads back at half that position, in points.
    EXPECT_EQ(position.toPointF(), QPointF(windowOf(id).bounds().topLeft()) / 2);

    ASSERT_EQ(scaledAx.setAttributeValue(element, AXName::position, QPointF(150, 100)), AXError::success);
    ASSERT_EQ(scaledAx.setAttributeValue(element, AXName::size, QSizeF(200, 150)), AXError::success);
    // Writing 150,100 and 200x150 in points gives root bounds of 300,200 and 400x300, twice each
    // value.
    EXPECT_TRUE(waitFor([&] { return windowOf(id).bounds() == QRect(300, 200, 400, 300); }));
}

// Checks the error codes returned for bad elements, attributes, values and actions.
TEST_F(X11AccessibilityTest, AnswersErrorsAsTheAccessibilityApiDoes)
{
    const xcb_window_t id = openFramedWindow({});
    ASSERT_NE(id, XCB_WINDOW_NONE);
    const AXElement element = windowElement(id);
    // Trust is reported as granted, with or without the prompt option.
    EXPECT_TRUE(ax->isProcessTrusted());
    EXPECT_TRUE(ax->isProcessTrustedWithOptions(true));

    struct Case {
        const char* name;
        AXError got;
        AXError expected;
    };
    // A window number given as a plain constant, expected to match no window in the cache.
    const AXElement unknownWindow{Kind::window, ownPID(), 0x1234567};
    // A real window paired with the wrong pid is rejected like a window that does not exist.
    const AXElement wrongOwner{Kind::window, ProcessID(getppid()), WindowNumber(id)};
    // An application element for a pid number expected to belong to no running process.
    const AXElement goneApplication{Kind::application, 99999999, 0};
    // Every call runs while the array is built, before any comparison. Each row keeps its name so
    // that a failure says which case broke.
    const Case cases[] = {
        {"unknown window", ax->copyAttributeValue(unknownWindow, AXName::title, nullptr), AXError::invalidUIElement},
        {"window of another pid", ax->copyAttributeValue(wrongOwner, AXName::title, nullptr),
         AXError::invalidUIElement},
        {"no such process", ax->copyAttributeValue(goneApplication, AXName::windows, nullptr),
         AXError::invalidUIElement},
        {"unknown attribute", ax->copyAttributeValue(element, "AXNoSuchThing", nullptr), AXError::attributeUnsupported},
        {"position as size", ax->setAttributeValue(element, AXName::position, QSizeF(1, 1)), AXError::illegalArgument},
        {"empty size", ax->setAttributeValue(element, AXName::size, QSizeF(0, 10)), AXError::illegalArgument},
        {"title is read-only", ax->setAttributeValue(element, AXName::title, "x"), AXError::attributeUnsupported},
        {"minimised as text", ax->setAttributeValue(element, AXName::minimized, "yes"), AXError::illegalArgument},
        {"press a window", ax->performAction(element, AXName::pressAction), AXError::actionUnsupported},
        {"hit test on a window", ax->copyElementAtPosition(element, QPointF(1, 1), nullptr), AXError::illegalArgument},
    };
    // Checking every case in turn, with each name in the message, reports all mismatches in one
    // run instead of stopping at the first.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// The stage writes a frame as position, size and position again, whatever
// state the window is in: mutter, KWin and xfwm4 keep a maximised or
// full-screen window where the state puts it unless it leaves the state.
class X11AccessibilityManagersTest : public X11AccessibilityTest,
                                     public ::testing::WithParamInterface<X11WindowManager> {
protected:
    // Makes the scene start the window manager named by the test parameter.
    X11WindowManager windowManager() const override { return GetParam(); }

    // Runs the base SetUp and then replaces its default control with one that waits longer.
    void SetUp() override
    {
        X11AccessibilityTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Long enough for a manager on a loaded machine: a placement that lands ends the wait at once.
        useControl(std::make_unique<X11WindowControl>(*connection, *cache, 15000));
    }

    // Of this test's process; not every manager frames it (KWin here draws no decorations).
    xcb_window_t openManagedWindow(const QStringList& arguments)
    {
        // Waits through the scene's openWindow rather than openFramedWindows, because a manager
        // may leave the window without frame extents. Only the pid is added.
        return openWindow(arguments + QStringList{"--pid", QString::number(ownPID())});
    }
};

TEST_P(X11AccessibilityManagersTest, AMaximisedOrFullScreenWindowTakesTheFrameTheStageWrites)
{
    // i3 is left out because it tiles its windows, so no free frame could land.
    if (GetParam() == X11WindowManager::i3)
        GTEST_SKIP() << "i3 tiles its windows";
    // Each state has its own way of being entered, and a predicate that tells whether the window
    // is in it.
    const struct {
        const char* name;
        bool fullScreen;
        std::function<bool(const X11ManagedWindow&)> isIn;
    } states[] = {
        {"maximised", false, [](const X11ManagedWindow& window) { return window.isMaximized(); }},
        {"full screen", true, [](const X11ManagedWindow& window) { return window.fullScreen; }},
    };
    const QRectF target(150, 120, 500, 350);
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        // A new window for each state, so the second state does not start from the first's result.
        const xcb_window_t id = openManagedWindow({"--geometry", "300x200+200+150"});
        ASSERT_NE(id, XCB_WINDOW_NONE);
        const AXElement element = windowElement(id);
        if (state.fullScreen) {
            ASSERT_EQ(ax->setAttributeValue(element, AXName::fullScreen, true), AXError::success);
        } else {
            ASSERT_TRUE(control->setMaximized(id, true));
        }
        // The window must report the state and be wider than 1000 pixels, so the manager has
        // really applied the state's geometry before the frame is written.
        ASSERT_TRUE(waitFor([&] { return state.isIn(windowOf(id)) && windowOf(id).bounds().width() > 1000; }));

        EXPECT_EQ(ax->setAttributeValue(element, AXName::position, target.topLeft()), AXError::success);
        EXPECT_EQ(ax->setAttributeValue(element, AXName::size, target.size()), AXError::success);
        EXPECT_EQ(ax->setAttributeValue(element, AXName::position, target.topLeft()), AXError::success);
        // The frame must land, and the window must also have left its maximised or full-screen
        // state. Otherwise the manager could put it back later.
        EXPECT_TRUE(waitFor([&] { return frameOf(element) == target && !windowOf(id).isInPlacedState(); }))
            << frameOf(element).x() << "," << frameOf(element).y() << " " << frameOf(element).width() << "x"
            << frameOf(element).height();
    }
}

// Names each instance after its window manager, so results read per manager.
const auto managerName = [](const ::testing::TestParamInfo<X11WindowManager>& param) {
    return X11TestServer::name(param.param).toStdString();
};
// One instance of the parameterised test runs for each window manager the server lists.
INSTANTIATE_TEST_SUITE_P(EveryWindowManager, X11AccessibilityManagersTest,
                         ::testing::ValuesIn(X11TestServer::everyWindowManager()), managerName);

} // namespace
} // namespace vesk::platform::testing
