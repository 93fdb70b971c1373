// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbServer.h"

#include "app/MainWindow.h"
#include "app/SessionManagerComposition.h"
#include "app/SessionSetupView.h"
#include "app/VeskApp.h"
#include "core/ManualScheduler.h"
#include "core/QtScheduler.h"
#include "panels/SessionUIController.h"
#include "platform/simulated/DesktopEventSystem.h"
#include "platform/simulated/DesktopScenarioLoader.h"
#include "platform/simulated/DesktopScreenCapturer.h"
#include "platform/simulated/DesktopWorkspace.h"
#include "platform/simulated/RealDisplayPresenter.h"
#include "platform/simulated/ScenarioOnDisplays.h"
#include "platform/simulated/SimulatedDesktop.h"
#include "session/SerialQueueSessionTimerFactory.h"
#include "session/SessionManager.h"
#include "setup/SessionSetupModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <set>

using namespace vesk;
using namespace vesk::platform;

namespace {

// Matches the Xvfb screen that SetUp starts, so the model's display, the screenshots and the
// full-screen xlogo cover in the raise test all share one 1280 by 800 pixel grid.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
const QString kEditor = QStringLiteral("org.example.TextEditor");

// A single display at the origin with the server's size, so that scenarioOnDisplays places the
// default scenario on the same pixels the server's screenshot shows.
DisplaySpec xvfbScreen()
{
    DisplaySpec screen;
    screen.displayID = 1;
    screen.bounds = QRectF(0, 0, kScreenWidth, kScreenHeight);
    return screen;
}

// Where the screen and the model's own composition of display 0 differ, at
// every 8th point where the composition shows a plain colour (a window's body
// or title bar, the wallpaper) outside `excluded`; and which windows those
// points showed.
struct ScreenComparison {
    // The number of sampled points whose expected colour was plain and lay outside the excluded
    // area; only these points are checked.
    int compared = 0;
    // One line of text per mismatching point, giving the position, the colour seen and the colour
    // expected.
    QStringList differences;
    // The numbers of the model windows under the compared points; a window that no plain sample
    // point hits never appears here.
    std::set<WindowNumber> windowsSeen;
};

// Renders display 0 of the model with DesktopScreenCapturer and checks the screenshot only at
// points where that rendering shows a known flat colour. Text, edges and shading are skipped,
// because they would differ in small ways between the two renderers.
ScreenComparison compareWithModel(const QImage& screen, const SimulatedDesktop& model, const QRect& excluded)
{
    ScreenComparison result;
    const QImage expected = DesktopScreenCapturer(model).capture(0);
    // A missing screenshot or one of the wrong size gives a single difference and zero compared
    // points, so waitForScreen keeps polling and the caller's expectation on differences fails.
    if (screen.isNull() || screen.size() != expected.size()) {
        result.differences << QStringLiteral("no screenshot of the expected size");
        return result;
    }
    // The key for each application's colour is its bundle identifier or, when it has none, its
    // name. Each colour goes in both plain and darkened by the factor 125, the shade the comment
    // above assigns to a title bar.
    std::set<QRgb> plain{DesktopScreenCapturer::wallpaperColour().rgb()};
    for (const DesktopApplication& application : model.applications()) {
        const QColor colour =
            DesktopScreenCapturer::windowColour(application.bundleIdentifier.value_or(application.name));
        plain.insert(colour.rgb());
        plain.insert(colour.darker(125).rgb());
    }
    // Samples the centre of every 8 by 8 cell, starting at 4, which keeps points away from cell
    // edges. On 1280 by 800 this gives 160 columns by 100 rows, at most 16000 points.
    for (int y = 4; y < expected.height(); y += 8) {
        for (int x = 4; x < expected.width(); x += 8) {
            const QRgb want = expected.pixel(x, y);
            // Points inside the excluded area are skipped because a real window covers that area
            // on the screen but not in the model's rendering.
            if (excluded.contains(x, y) || !plain.count(want))
                continue;
            ++result.compared;
            // windowAt returns null on bare wallpaper, so those points count as compared without
            // adding a window.
            if (const DesktopWindow* window = model.windowAt(QPointF(x, y)))
                result.windowsSeen.insert(window->number);
            // An exact match of the sampled pixel is required; one differing point is enough to
            // make the comparison fail.
            if (screen.pixel(x, y) != want)
                result.differences << QStringLiteral("(%1, %2): %3 instead of %4")
                                          .arg(x)
                                          .arg(y)
                                          .arg(QColor(screen.pixel(x, y)).name(), QColor(want).name());
        }
    }
    return result;
}

// Where a screenshot goes for a look at what the test saw: the build folder,
// wherever the test runs from.
QString galleryPath(const QString& name)
{
    // VESK_GALLERY_DIR is set at build time; the folder is created on each call so that save finds
    // it even on the first screenshot.
    QDir().mkpath(QStringLiteral(VESK_GALLERY_DIR));
    return QDir(QStringLiteral(VESK_GALLERY_DIR)).filePath(name);
}

// Waits (at most 20 s) until the screen shows what the model shows; returns
// the last comparison.
ScreenComparison waitForScreen(const XvfbServer& server, const SimulatedDesktop& model, const QRect& excluded,
                               const QString& savedAs)
{
    // The do-while makes at least one comparison even if the deadline has already passed. After
    // that it polls every 100 ms for at most 20 s.
    QDeadlineTimer deadline(20000);
    ScreenComparison comparison;
    QImage screen;
    do {
        screen = server.screenshot();
        comparison = compareWithModel(screen, model, excluded);
        // An empty differences list ends the wait early. A null screenshot always adds a
        // difference, so it never ends the wait early.
        if (comparison.differences.isEmpty())
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    // The last screenshot is saved whether or not it matched, so a failed run leaves the image
    // that failed.
    screen.save(galleryPath(savedAs));
    return comparison;
}

// The on-screen windows of the other applications (and the wallpaper).
std::set<WindowNumber> visibleWindows(const SimulatedDesktop& model)
{
    // Windows owned by model.ownPID() are left out. Callers compare this set with windowsSeen, so
    // every other on-screen window must be hit by at least one plain sample point.
    std::set<WindowNumber> numbers;
    for (const DesktopWindow* window : model.windowsFrontToBack()) {
        if (window->ownerPID != model.ownPID() && model.isOnScreen(*window))
            numbers.insert(window->number);
    }
    return numbers;
}

class RealDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well. The message lists the tools
        // XvfbServer::missingTools reports.
        if (const QString missing = XvfbServer::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << "needs an X server and its tools, missing: " << missing.toStdString()
                         << " (Debian packages xvfb, xdotool, x11-apps)";
        ASSERT_TRUE(home_.isValid());
        // Each test gets its own X server at the screen size the model uses.
        ASSERT_TRUE(server_.start(kScreenWidth, kScreenHeight)) << "Xvfb did not start";
    }

    // Removing QT_QPA_PLATFORM and WAYLAND_DISPLAY leaves DISPLAY as the only display hint the
    // child process sees. The XDG folders and the log folder live under the test's temporary
    // folder, so runs of different tests never share data.
    QProcessEnvironment environmentOnDisplay() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("DISPLAY"), server_.display());
        environment.insert(QStringLiteral("VESK_TEST_FRAMEBUFFER"), server_.framebufferFolder());
        environment.insert("XDG_DATA_HOME", home_.filePath("data"));
        environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", home_.path());
        environment.insert("VESK_LOGS_DIR", home_.filePath("logs"));
        return environment;
    }

    // Defined below, after the tests it serves.
    void runOnDisplay(const QString& filter) const;

    // Declared before server_, so it is destroyed after the server, since members are destroyed in
    // reverse order.
    QTemporaryDir home_;
    XvfbServer server_;
};

// The log lines of one run of vesk on the display, with its own log folder.
QString logOfRun(QProcessEnvironment environment, const QString& logs, const QStringList& arguments)
{
    // The environment is taken by value, so each run gets its own log folder without changing the
    // caller's copy.
    environment.insert("VESK_LOGS_DIR", logs);
    QProcess vesk;
    vesk.setProcessEnvironment(environment);
    vesk.setProcessChannelMode(QProcess::MergedChannels);
    vesk.start(QStringLiteral(VESK_EXECUTABLE), arguments);
    // A run still going after 30 s is killed. Its logs are still read, so a hung run shows up as
    // missing log lines.
    if (!vesk.waitForFinished(30000))
        vesk.kill();
    QString text;
    // Concatenates every .md file in the folder. An empty folder gives an empty string, which
    // makes every contains check fail.
    for (const QFileInfo& file : QDir(logs).entryInfoList({"*.md"}, QDir::Files)) {
        QFile log(file.filePath());
        if (log.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(log.readAll());
    }
    return text;
}

TEST_F(RealDisplayTest, WithAnEwmhWindowManagerTheRealDesktopIsTheDefaultAndTheSimulatedOneIsAskedFor)
{
    // Both tools are needed: openbox to act as the EWMH window manager and xprop to see when it
    // has taken the display.
    if (QStandardPaths::findExecutable("openbox").isEmpty() || QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "needs openbox and xprop (scripts/deps.sh installs them)";
    // The first run happens before any window manager is started, so the bare server must lead to
    // the simulated desktop.
    const QProcessEnvironment environment = environmentOnDisplay();
    // Without a window manager: the simulated desktop.
    EXPECT_TRUE(logOfRun(environment, home_.filePath("logs-bare"), {"--quit-after", "0"})
                    .contains("desktop=simulated reason=no window manager that speaks EWMH"));

    QProcess openbox;
    QProcessEnvironment openboxEnvironment = environment;
    // HOME points into the temporary folder so openbox looks for its per-user files there and not
    // in the real home.
    openboxEnvironment.insert("HOME", home_.path());
    openbox.setProcessEnvironment(openboxEnvironment);
    openbox.setProcessChannelMode(QProcess::MergedChannels);
    openbox.start("openbox", QStringList());
    ASSERT_TRUE(openbox.waitForStarted());
    // An openbox that could not take the display on a loaded machine is started again (twice at most).
    QString openboxOutput;
    // Counts the first start, so with the bound of 3 in the loop openbox is started at most three
    // times.
    int openboxStarts = 1;
    // qWaitFor calls the lambda repeatedly for up to 30 s and processes events between calls. Each
    // call first restarts openbox if it has exited, keeping its output for the message. It then
    // reads the root window's _NET_SUPPORTING_WM_CHECK, a property an EWMH window manager sets
    // once it manages the display.
    const bool managing = QTest::qWaitFor(
        [&] {
            if (openbox.state() == QProcess::NotRunning && openboxStarts < 3) {
                openboxOutput += QString::fromLocal8Bit(openbox.readAll());
                openbox.start("openbox", QStringList());
                ++openboxStarts;
            }
            QProcess xprop;
            xprop.setProcessEnvironment(environment);
            xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            // xprop prints "window id" only when the property is set. If the property is missing
            // or xprop does not finish within 5 s, this check reports false and is tried again.
            return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
        },
        30000);
    // The failure message carries the start count, all of openbox's output and whether the X
    // server is still running, so a flaky start can be told apart from a dead server.
    ASSERT_TRUE(managing) << "openbox did not name itself, started " << openboxStarts
                          << " times: " << (openboxOutput + QString::fromLocal8Bit(openbox.readAll())).toStdString()
                          << "; the X server " << (server_.isRunning() ? "runs" : "has ended");

    // With the window manager in place, a run without options must choose the X11 desktop.
    EXPECT_TRUE(logOfRun(environment, home_.filePath("logs-real"), {"--quit-after", "0"})
                    .contains("Desktop chosen — desktop=X11"));
    EXPECT_TRUE(logOfRun(environment, home_.filePath("logs-simulated"), {"--simulated", "--quit-after", "0"})
                    .contains("desktop=simulated reason=--simulated was given"));
    QProcessEnvironment wayland = environment;
    // Only WAYLAND_DISPLAY is added, while DISPLAY and openbox stay as they were. The Wayland
    // reason is therefore expected even with a working X window manager present.
    wayland.insert("WAYLAND_DISPLAY", "wayland-0");
    const QString waylandLog = logOfRun(wayland, home_.filePath("logs-wayland"), {"--quit-after", "0"});
    EXPECT_TRUE(waylandLog.contains("desktop=simulated reason=Wayland session"));
    // The log has the notice the setup screen shows, in English.
    EXPECT_TRUE(waylandLog.contains("This is a Wayland session: Vesk can neither see nor control its windows"))
        << waylandLog.toStdString();
    // openbox gets up to 5 s to exit; the server is torn down with the fixture afterwards.
    openbox.terminate();
    openbox.waitForFinished(5000);
}

TEST_F(RealDisplayTest, TheApplicationShowsTheDefaultDesktopOnTheScreenAndTakesRealInput)
{
    QProcess vesk;
    // Vesk starts with no arguments, so it shows its default desktop on the server, which this
    // test rebuilds as a model to compare against.
    vesk.setProcessEnvironment(environmentOnDisplay());
    vesk.setProcessChannelMode(QProcess::MergedChannels);
    vesk.start(QStringLiteral(VESK_EXECUTABLE), QStringList());
    ASSERT_TRUE(vesk.waitForStarted());

    // The same desktop in the test: the default scenario on the server's screen.
    ManualScheduler scheduler;
    // The ManualScheduler keeps the model still in time, so it changes only through the events the
    // test posts.
    QTemporaryDir root;
    SimulatedDesktop model(scheduler, root.path());
    const ScenarioLoadResult scenario = DesktopScenarioLoader::loadDefault();
    ASSERT_TRUE(scenario.ok());
    // applyScenario returns a list of problems; an empty list means the scenario was placed on the
    // single Xvfb display.
    ASSERT_TRUE(model.applyScenario(scenarioOnDisplays(*scenario.scenario, {xvfbScreen()})).isEmpty());
    // Vesk's main window, centred on the display, is a real window of its own.
    QRectF mainFrame(0, 0, MainWindow::defaultWidth, MainWindow::defaultHeight);
    // Centres a rectangle of the main window's default size on the display's visible frame.
    // quartzRect then converts it into the coordinates the screenshot comparison uses, aligned
    // outward to whole pixels.
    mainFrame.moveCenter(model.displays()[0].visibleFrame.center());
    const QRect mainWindow = model.quartzRect(mainFrame).toAlignedRect();

    ScreenComparison shown = waitForScreen(server_, model, mainWindow, "real-display-start.png");
    EXPECT_TRUE(shown.differences.isEmpty()) << shown.differences.mid(0, 10).join('\n').toStdString();
    EXPECT_EQ(shown.windowsSeen, visibleWindows(model)) << "a window is not drawn where the model has it";
    // Requires more than 1000 of the at most 16000 grid points to be checked, so a screen that is
    // mostly excluded or shows no plain colour cannot pass by comparing almost nothing.
    EXPECT_GT(shown.compared, 1000);

    // A click on the editor's title bar, where it shows behind the browser,
    // brings the editor forward.
    const DesktopApplication* editor = model.runningApplication(kEditor);
    ASSERT_NE(editor, nullptr);
    const DesktopWindow* editorWindow = model.windowsOf(editor->pid).front();
    // A point 20 px left of the title bar's right end and 10 px below its top. The next assertion
    // confirms the editor, and not the browser over it, is what the model has there.
    const QPointF onTitleBar = editorWindow->bounds.topLeft() + QPointF(editorWindow->bounds.width() - 20, 10);
    ASSERT_EQ(model.windowAt(onTitleBar), editorWindow);
    // The editor must start behind another application, otherwise the click would have nothing to
    // change.
    ASSERT_NE(model.frontmostPID(), editor->pid);
    // The real click goes to the server, and the same click is applied to the model. The screen is
    // expected to end up as the model shows it.
    ASSERT_TRUE(
        server_.xdotool({"mousemove", QString::number(onTitleBar.x()), QString::number(onTitleBar.y()), "click", "1"}));
    model.events().click(onTitleBar);
    ASSERT_EQ(model.frontmostPID(), editor->pid);
    shown = waitForScreen(server_, model, mainWindow, "real-display-click.png");
    EXPECT_TRUE(shown.differences.isEmpty()) << shown.differences.mid(0, 10).join('\n').toStdString();

    // A drag on its title bar moves it.
    const QPointF dropped = onTitleBar + QPointF(-60, 90);
    ASSERT_TRUE(server_.xdotool({"mousemove", QString::number(onTitleBar.x()), QString::number(onTitleBar.y()),
                                 "mousedown", "1", "mousemove", QString::number(dropped.x()),
                                 QString::number(dropped.y()), "mouseup", "1"}));
    // The model receives the drag as three posted events, press, drag and release, at the same
    // points xdotool used.
    model.events().post(InputEvent::mouse(EventType::leftMouseDown, onTitleBar, 0));
    model.events().post(InputEvent::mouse(EventType::leftMouseDragged, dropped));
    model.events().post(InputEvent::mouse(EventType::leftMouseUp, dropped, 0));
    ASSERT_EQ(model.windowsOf(editor->pid).front()->bounds.topLeft(), editorWindow->bounds.topLeft());
    shown = waitForScreen(server_, model, mainWindow, "real-display-drag.png");
    EXPECT_TRUE(shown.differences.isEmpty()) << shown.differences.mid(0, 10).join('\n').toStdString();

    // Ctrl+Right goes to the next Space, where the chat window is.
    ASSERT_TRUE(server_.xdotool({"key", "ctrl+Right"}));
    // The model receives the same key press with the control flag set, so that it switches Spaces
    // along with the real application.
    model.events().keyPress(124, EventFlag::control);
    shown = waitForScreen(server_, model, mainWindow, "real-display-space.png");
    EXPECT_TRUE(shown.differences.isEmpty()) << shown.differences.mid(0, 10).join('\n').toStdString();
    // The next Space shows a different set of windows, so both the pixels and the set of windows
    // hit are checked again.
    EXPECT_EQ(shown.windowsSeen, visibleWindows(model));

    // SIGINT is sent to the process, which must end within 30 s with status 0.
    ASSERT_EQ(::kill(static_cast<pid_t>(vesk.processId()), SIGINT), 0);
    EXPECT_TRUE(vesk.waitForFinished(30000));
    EXPECT_EQ(vesk.exitCode(), 0) << vesk.readAll().toStdString();
}

// Polls (at most 20 s) an X server's state that another process changes.
template <typename Condition>
bool eventually(Condition condition)
{
    // Unlike waitFor below, this does not run this process's event loop, because the state it
    // waits for belongs to other processes. It polls every 50 ms for 20 s, and a final call to the
    // condition decides the result.
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QThread::msleep(50);
    return condition();
}

// Whether the first window named `upper` stands above the first named `lower`.
bool isAbove(const QStringList& stack, const QString& upper, const QString& lower)
{
    // The stack lists the top window first. For {"xlogo", "VESK", "Desktop"}, isAbove(stack,
    // "xlogo", "VESK") is 0 < 1, which is true. A name that is absent gives -1 and the result
    // false.
    const qsizetype upperIndex = stack.indexOf(upper);
    const qsizetype lowerIndex = stack.indexOf(lower);
    return upperIndex >= 0 && lowerIndex >= 0 && upperIndex < lowerIndex;
}

// A start from the menu or the shell while Vesk runs: the main window comes
// back after it was closed, and comes up above another application's window
// that covers it; the later start ends with a line that says so.
TEST_F(RealDisplayTest, ASecondStartBringsBackTheClosedMainWindowAndRaisesIt)
{
    // Both tools are needed: xwininfo for the stack, as the skip message names it, and xlogo for
    // the covering window.
    for (const char* tool : {"xwininfo", "xlogo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool << " (Debian packages x11-utils, x11-apps)";
    }
    QProcess vesk;
    vesk.setProcessEnvironment(environmentOnDisplay());
    vesk.setProcessChannelMode(QProcess::MergedChannels);
    vesk.start(QStringLiteral(VESK_EXECUTABLE), QStringList());
    ASSERT_TRUE(vesk.waitForStarted());
    // The main window's title; xdotool searches it with the anchored pattern ^VESK$ so that only
    // an exact title matches.
    const QString mainTitle = QStringLiteral("VESK");
    // Visible means that xdotool's search with --onlyvisible succeeds and prints at least one
    // window.
    auto mainWindowShown = [&] {
        QString found;
        return server_.xdotool({"search", "--onlyvisible", "--name", "^VESK$"}, &found) && !found.trimmed().isEmpty();
    };
    ASSERT_TRUE(eventually(mainWindowShown)) << "the main window did not show";

    // A second start uses the same environment and so the same data folder. The result joins its
    // exit code and its standard output, so one comparison checks both. A run that does not end
    // within 30 s gives the text "still running".
    auto startAgain = [&] {
        QProcess second;
        second.setProcessEnvironment(environmentOnDisplay());
        second.start(QStringLiteral(VESK_EXECUTABLE), QStringList());
        if (!second.waitForFinished(30000))
            return QStringLiteral("still running");
        return QStringLiteral("%1: %2").arg(second.exitCode()).arg(QString::fromUtf8(second.readAllStandardOutput()));
    };
    // The expected hand-over line names the data folder under XDG_DATA_HOME and ends with a
    // newline.
    const QString handedOver = "0: Vesk is already running with the data folder " + home_.filePath("data/Vesk")
                               + "; its main window was brought to the front\n";

    // Ctrl+W closes it, once a click on its background has given it the keyboard.
    QString geometry;
    ASSERT_TRUE(
        server_.xdotool({"search", "--onlyvisible", "--name", "^VESK$", "getwindowgeometry", "--shell"}, &geometry));
    // getwindowgeometry --shell prints WINDOW=, X= and Y= lines. The click lands 10 px right of
    // and 4 px below the window's top-left corner, on its background.
    const QRegularExpressionMatch id = QRegularExpression("WINDOW=(\\d+)").match(geometry);
    const QRegularExpressionMatch x = QRegularExpression("X=(\\d+)").match(geometry);
    const QRegularExpressionMatch y = QRegularExpression("Y=(\\d+)").match(geometry);
    ASSERT_TRUE(id.hasMatch() && x.hasMatch() && y.hasMatch()) << geometry.toStdString();
    const QPoint background(x.captured(1).toInt() + 10, y.captured(1).toInt() + 4);
    ASSERT_TRUE(
        server_.xdotool({"mousemove", QString::number(background.x()), QString::number(background.y()), "click", "1"}));
    // Ctrl+W is sent only once the focused window id equals the main window's id. Sent earlier,
    // the keys would go elsewhere.
    ASSERT_TRUE(eventually([&] {
        QString focus;
        return server_.xdotool({"getwindowfocus"}, &focus) && focus.trimmed() == id.captured(1);
    })) << "the click did not give the main window the keyboard";
    ASSERT_TRUE(server_.xdotool({"key", "ctrl+w"}));
    ASSERT_TRUE(eventually([&] { return !mainWindowShown(); })) << "Ctrl+W did not close the main window";

    // First case: the main window is closed, so the second start must show it again and put it
    // above the window named Desktop.
    EXPECT_EQ(startAgain(), handedOver);
    EXPECT_TRUE(eventually(mainWindowShown)) << "the closed main window did not come back";
    EXPECT_TRUE(eventually([&] { return isAbove(server_.windowStack(), mainTitle, "Desktop"); }))
        << server_.windowStack().join(", ").toStdString();

    // Another application's window covers the whole screen.
    QProcess cover;
    cover.setProcessEnvironment(environmentOnDisplay());
    // The xlogo window covers the entire screen from the origin, and so covers the main window
    // completely.
    cover.start(QStringLiteral("xlogo"),
                {"-geometry", QStringLiteral("%1x%2+0+0").arg(kScreenWidth).arg(kScreenHeight)});
    ASSERT_TRUE(cover.waitForStarted());
    // Waits until the cover is above the main window, so that the raise checked next has to come
    // from the second start.
    ASSERT_TRUE(eventually([&] { return isAbove(server_.windowStack(), "xlogo", mainTitle); }))
        << server_.windowStack().join(", ").toStdString();

    EXPECT_EQ(startAgain(), handedOver);
    EXPECT_TRUE(eventually([&] { return isAbove(server_.windowStack(), mainTitle, "xlogo"); }))
        << "the main window stayed below: " << server_.windowStack().join(", ").toStdString();
    // Screenshot of the raised window, saved to the gallery for inspection.
    server_.screenshot().save(galleryPath("real-display-raised.png"));

    // The cover is removed before Vesk is stopped, and Vesk must still exit with status 0.
    cover.kill();
    cover.waitForFinished();
    ASSERT_EQ(::kill(static_cast<pid_t>(vesk.processId()), SIGINT), 0);
    EXPECT_TRUE(vesk.waitForFinished(30000));
    EXPECT_EQ(vesk.exitCode(), 0) << vesk.readAll().toStdString();
}

// A vesk run from its build tree, with no icon theme that holds its icon,
// still gives its windows the icon (`_NET_WM_ICON`) a panel and a switcher show.
TEST_F(RealDisplayTest, AProgramNotYetInstalledGivesItsWindowsItsIcon)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "needs xprop (Debian package x11-utils)";
    QProcessEnvironment environment = environmentOnDisplay();
    // Points XDG_DATA_DIRS at a folder this test never creates, so no installed icon theme can
    // supply the icon.
    environment.insert("XDG_DATA_DIRS", home_.filePath("no-installed-data"));
    QProcess vesk;
    vesk.setProcessEnvironment(environment);
    vesk.setProcessChannelMode(QProcess::MergedChannels);
    vesk.start(QStringLiteral(VESK_EXECUTABLE), QStringList());
    ASSERT_TRUE(vesk.waitForStarted());
    QString found;
    ASSERT_TRUE(eventually([&] {
        return server_.xdotool({"search", "--onlyvisible", "--name", "^VESK$"}, &found) && !found.trimmed().isEmpty();
    })) << "the main window did not show";

    // The C locale keeps xprop's output in the wording the check below looks for.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QString icon;
    const auto iconOfTheMainWindow = [&] {
        QProcess xprop;
        xprop.setProcessEnvironment(environment);
        // The first line of the search output is taken as the window id, since xdotool may list
        // more than one window.
        xprop.start(QStringLiteral("xprop"), {"-id", found.split('\n').first().trimmed(), "_NET_WM_ICON"});
        // xprop gets 10 s per try. Its output is kept in icon for the failure message and is
        // replaced on every poll.
        xprop.waitForFinished(10000);
        icon = QString::fromUtf8(xprop.readAllStandardOutput());
        // Qt hands the icon over in its usual sizes, 16 by 16 the smallest.
        return icon.contains("Icon (16 x 16):");
    };
    EXPECT_TRUE(eventually(iconOfTheMainWindow)) << icon.left(300).toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(vesk.processId()), SIGINT), 0);
    EXPECT_TRUE(vesk.waitForFinished(30000));
    EXPECT_EQ(vesk.exitCode(), 0) << vesk.readAll().toStdString();
}

// The application runs in a process of its own on the server: this test
// program again, running only the one test `filter` names.
void RealDisplayTest::runOnDisplay(const QString& filter) const
{
    // Runs this same test program on the server with the xcb platform. The RealDisplaySession
    // fixture asserts that platform, since its application must draw on and read from this X
    // server.
    QProcess child;
    QProcessEnvironment environment = environmentOnDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The targets carry DISABLED_, so the flag is needed for the filter to run them. Because they
    // are disabled, a normal run never starts them outside this setup.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=" + filter});
    // The child gets at most 120 s.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit status 0 alone would also result from a filter that matched nothing. The "1 test" line
    // shows that exactly the named test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(RealDisplayTest, DuringASessionOnlyTheAllowedWindowTakesRealClicks)
{
    runOnDisplay("RealDisplaySession.DISABLED_ClicksOutsideTheHoleChangeNothingAndTheHoleTakesThem");
}

TEST_F(RealDisplayTest, AClickIntoAFieldOfTheBugReportFormTakesTheTypingThere)
{
    runOnDisplay("RealDisplaySession.DISABLED_AClickIntoABugReportFieldTakesTheTypingThere");
}

// Waits (at most 20 s) for a condition, running the event loop meanwhile.
template <typename Condition>
bool waitFor(Condition condition)
{
    // Processes this process's events for up to 20 ms, then sleeps 5 ms. This lets the in-process
    // application react to X input while the condition is polled for up to 20 s.
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return condition();
}

// Finds the first delivered left-button press at exactly the given point and stores its target
// process in *target. Callers pass the same QPointF they clicked, because the positions are
// compared for equality.
bool deliveredPressAt(const SimulatedDesktop& desktop, const QPointF& point, std::optional<ProcessID>* target)
{
    for (const auto& [event, outcome] : desktop.events().deliveredEvents()) {
        if (event.type == EventType::leftMouseDown && event.location == point) {
            *target = outcome.targetPID;
            return true;
        }
    }
    return false;
}

// The application on the default scenario, shown on the X server the tests
// of RealDisplayTest run this program on; they do not run on their own.
class RealDisplaySession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails at once when run without xcb, as happens when the test is started directly rather
        // than through runOnDisplay.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // The desktop, presenter and application are optional so that SetUp can build them in
        // order after the assertions above. They are destroyed in reverse declaration order:
        // application, presenter, desktop.
        desktop_.emplace(scheduler_, folder_.filePath("root"));
        const ScenarioLoadResult scenario = DesktopScenarioLoader::loadDefault();
        ASSERT_TRUE(scenario.ok());
        ASSERT_TRUE(
            desktop_->applyScenario(scenarioOnDisplays(*scenario.scenario, SimulatedDesktop::qtScreenDisplays()))
                .isEmpty());
        presenter_.emplace(*desktop_);
        // Any exit the application requests fails the test and reports its status.
        app_.emplace(VeskAppEnvironment{desktop_->interfaces(), scheduler_, clock_,
                                        std::make_shared<SerialQueueSessionTimerFactory>(),
                                        folder_.filePath("data/VeskData.store"), folder_.filePath("defaults"),
                                        [](int status) { FAIL() << "the application ended with status " << status; }});
        app_->launch();
        // Attaches to the server that started this process, named by DISPLAY and
        // VESK_TEST_FRAMEBUFFER, instead of starting a new one.
        server_.useRunningServer(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("VESK_TEST_FRAMEBUFFER"));
    }

    void startSessionWithTheEditor()
    {
        // The workspace must know a URL for the editor; the optional is dereferenced without a
        // check.
        std::map<QString, QUrl> urls{{kEditor, *desktop_->workspace().urlForApplication(kEditor)}};
        app_->sessionManager().startSession(0, {kEditor}, urls, std::nullopt, false, 0);
        // The session must be active at once after the call; the tests below rely on it.
        ASSERT_TRUE(app_->sessionManager().isSessionActive());
    }

    QTemporaryDir folder_;
    QtScheduler scheduler_;
    SystemClock clock_;
    std::optional<SimulatedDesktop> desktop_;
    std::optional<RealDisplayPresenter> presenter_;
    std::optional<VeskApp> app_;
    XvfbServer server_;
};

TEST_F(RealDisplaySession, DISABLED_ClicksOutsideTheHoleChangeNothingAndTheHoleTakesThem)
{
    SimulatedDesktop& desktop = *desktop_;
    VeskApp& app = *app_;
    // The editor's process id is read before the session starts, so the later checks compare
    // against the editor itself.
    const ProcessID editor = desktop.runningApplication(kEditor)->pid;
    startSessionWithTheEditor();

    // The overlay blacks out the screen but for the editor's window.
    const QRectF editorBounds = desktop.windowsOf(editor).front()->bounds;
    const QPointF inside = editorBounds.center();
    // 40 px to the right of the editor window, level with its centre, and so outside the hole the
    // overlay leaves.
    const QPointF outside(editorBounds.right() + 40, editorBounds.center().y());
    // The browser, hidden during the session, or the overlay's backing panel.
    ASSERT_NE(desktop.windowAt(outside)->ownerPID, editor);
    const XvfbServer& server = server_;
    QImage screen;
    const QRgb editorColour = DesktopScreenCapturer::windowColour(kEditor).rgb();
    // Waits until the screen shows the editor's colour at its centre and pure black at the outside
    // point, which shows the overlay is drawn with its hole.
    EXPECT_TRUE(waitFor([&] {
        screen = server.screenshot();
        return !screen.isNull() && screen.pixel(inside.toPoint()) == editorColour
               && screen.pixel(outside.toPoint()) == qRgb(0, 0, 0);
    })) << "the editor does not show through the overlay's hole";
    screen.save(galleryPath("real-display-session.png"));

    // Outside the hole a click reaches the model's taps, and nothing changes.
    const std::optional<ProcessID> frontmost = desktop.frontmostPID();
    std::vector<WindowNumber> stacking;
    for (const DesktopWindow* window : desktop.windowsFrontToBack())
        stacking.push_back(window->number);
    ASSERT_TRUE(
        server.xdotool({"mousemove", QString::number(outside.x()), QString::number(outside.y()), "click", "1"}));
    std::optional<ProcessID> target;
    // The mouse is at the outside point in the model's coordinates and the button is released
    // again, so the whole click has reached the model.
    EXPECT_TRUE(waitFor([&] {
        return desktop.mouseLocation() == desktop.cocoaPoint(outside) && !desktop.isMouseButtonDown(0);
    })) << "the click did not reach the model";
    // Even so, no press may be delivered at that point, and the frontmost process, the stacking
    // and the session must stay as they were.
    EXPECT_FALSE(deliveredPressAt(desktop, outside, &target)) << "delivered to " << target.value_or(0);
    EXPECT_EQ(desktop.frontmostPID(), frontmost);
    std::vector<WindowNumber> stackingAfter;
    for (const DesktopWindow* window : desktop.windowsFrontToBack())
        stackingAfter.push_back(window->number);
    EXPECT_EQ(stackingAfter, stacking);
    EXPECT_TRUE(app.sessionManager().isSessionActive());

    // Inside the hole it reaches the editor.
    ASSERT_TRUE(server.xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"}));
    // Inside the hole the press is delivered to the editor, and the editor becomes frontmost.
    EXPECT_TRUE(waitFor([&] { return deliveredPressAt(desktop, inside, &target); }));
    EXPECT_EQ(target, editor);
    EXPECT_EQ(desktop.frontmostPID(), editor);

    // The emergency hotkey (Super stands for Command) ends the session.
    ASSERT_TRUE(server.xdotool({"key", "super+shift+Escape"}));
    // The hotkey has to end the session within waitFor's 20 s.
    EXPECT_TRUE(waitFor([&] { return !app.sessionManager().isSessionActive(); }))
        << "the hotkey did not end the session";
}

// A click into the description and then into the contact field of a
// bug-report form that opened with the keyboard in its title: what is typed
// after each click lands in the clicked field.
void expectClicksMoveTheTyping(QWidget& form, const XvfbServer& server)
{
    // Returns the first line edit whose placeholder begins with the prompt, or null when none
    // does; the assertion below catches the null.
    auto fieldWithPrompt = [&](const QString& prompt) {
        for (auto* field : form.findChildren<QLineEdit*>()) {
            if (field->placeholderText().startsWith(prompt))
                return field;
        }
        return static_cast<QLineEdit*>(nullptr);
    };
    QLineEdit* title = fieldWithPrompt("Titel");
    QLineEdit* contact = fieldWithPrompt("E-Mail");
    auto* details = form.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(title && contact && details);
    // The form must open with the keyboard in its title field. Only then does the empty title at
    // the end show that no typing leaked there.
    ASSERT_TRUE(waitFor([&] { return title->hasFocus(); })) << "the form did not open with the keyboard in its title";

    // Clicks the centre of `clicked` in global coordinates, which are the X screen's. It then
    // waits for `field` to take the focus before typing with 20 ms between keys.
    auto clickAndType = [&](QWidget* field, QWidget* clicked, const QString& text) {
        const QPoint centre = clicked->mapToGlobal(clicked->rect().center());
        EXPECT_TRUE(
            server.xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
        EXPECT_TRUE(waitFor([&] { return field->hasFocus(); })) << "the click left the keyboard where it was";
        EXPECT_TRUE(server.xdotool({"type", "--delay", "20", text}));
    };
    // For the plain-text field the viewport receives the click, while the focus check still
    // applies to the field itself.
    clickAndType(details, details->viewport(), "was");
    EXPECT_TRUE(waitFor([&] { return details->toPlainText() == "was"; })) << details->toPlainText().toStdString();
    clickAndType(contact, contact, "mail");
    EXPECT_TRUE(waitFor([&] { return contact->text() == "mail"; })) << contact->text().toStdString();
    EXPECT_EQ(title->text(), "");
}

// The setup screen's sheet first, then the panel of a running session.
TEST_F(RealDisplaySession, DISABLED_AClickIntoABugReportFieldTakesTheTypingThere)
{
    VeskApp& app = *app_;
    const XvfbServer& server = server_;
    ASSERT_TRUE(waitFor([&] { return app.setupView() && app.setupView()->isVisible(); }));
    // The sheet is opened through the setup model rather than by a click, and closed the same way
    // afterwards.
    app.setupView()->model().bugReportButtonTapped();
    ASSERT_TRUE(
        waitFor([&] { return app.setupView()->bugReportSheet() && app.setupView()->bugReportSheet()->isVisible(); }));
    {
        SCOPED_TRACE("setup screen's sheet");
        expectClicksMoveTheTyping(*app.setupView()->bugReportSheet(), server);
    }
    app.setupView()->model().setBugReportPresented(false);
    // Closed means the sheet is either gone or hidden; the session's panel is tested only after
    // that.
    ASSERT_TRUE(
        waitFor([&] { return !app.setupView()->bugReportSheet() || !app.setupView()->bugReportSheet()->isVisible(); }));

    startSessionWithTheEditor();
    app.sessionManager().toggleBugReportPanel();
    // The panel comes from the UI controller of the application's composition, after the session
    // manager has toggled it on.
    BugReportPanel* panel = app.composition().uiController().bugReportPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->isVisible(); }));
    {
        SCOPED_TRACE("session's panel");
        expectClicksMoveTheTyping(*panel, server);
    }
}

} // namespace
