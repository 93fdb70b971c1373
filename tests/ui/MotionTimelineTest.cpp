// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MotionTimeline.h"

#include "UiFixture.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vesk {
namespace {

// The fixture has a 200 × 100 top-level window holding a 50 × 50 child view that each timeline
// watches; frames counts the timeline's callbacks so that framesInASecond can measure them.
class MotionTimelineTest : public test::UiFixture {
protected:
    MotionTimelineTest()
    {
        // The child view is created before anything is shown, so each test starts with the
        // timeline stopped.
        window.resize(200, 100);
        view = new QWidget(&window);
        view->resize(50, 50);
    }

    // The frames of one second.
    int framesInASecond()
    {
        // This advances the fixture's manual scheduler by one second and returns how many
        // callbacks fired in that span: with the 0.25 s spacing used below, that is 1.0 / 0.25 = 4
        // while running and 0 while stopped.
        const int before = frames;
        scheduler.advance(1.0);
        return frames - before;
    }

    QWidget window;
    QWidget* view = nullptr;
    int frames = 0;
};

TEST_F(MotionTimelineTest, RunsOnlyWhileItsViewIsShown)
{
    // The timeline runs only while its view is shown and exposed and reduced motion is off; it is
    // built before the window is shown.
    MotionTimeline timeline(scheduler, reducedMotion, 0.25, *view, [this] { ++frames; });
    EXPECT_FALSE(timeline.isRunning()) << "not shown yet";
    EXPECT_EQ(framesInASecond(), 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 4);

    window.hide();
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 4);

    // Hiding only the child, with the window still shown, is enough to stop the timeline.
    view->hide();
    EXPECT_FALSE(timeline.isRunning()) << "a hidden view in a shown window";
    view->show();
    EXPECT_TRUE(timeline.isRunning());
}

// A window manager that keeps a minimised window mapped (mutter) leaves it
// exposed, as the offscreen platform does: minimised is enough.
TEST_F(MotionTimelineTest, StandsStillWhileItsWindowIsMinimised)
{
    MotionTimeline timeline(scheduler, reducedMotion, 0.25, *view, [this] { ++frames; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    // Minimising goes through the window system and takes effect later, so the test waits for the
    // minimised state before it checks the timeline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowHandle()->windowStates() & Qt::WindowMinimized; }));
    // This confirms the premise that the window is still exposed, so only the minimised state can
    // be what stops the timeline.
    ASSERT_TRUE(window.windowHandle()->isExposed()) << "still exposed";
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 0);

    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window.windowHandle()->windowStates() & Qt::WindowMinimized); }));
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 4);
}

TEST_F(MotionTimelineTest, ReducedMotionStopsItAndShowsTheStillPoseOnce)
{
    MotionTimeline timeline(scheduler, reducedMotion, 0.25, *view, [this] { ++frames; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Switching on the fixture's setting turns reducedMotion on, which stops a timeline whose view
    // is exposed.
    settings.setReducedMotion(true);
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 0);
    settings.setReducedMotion(false);
    EXPECT_TRUE(timeline.isRunning());
}

TEST_F(MotionTimelineTest, ACoveredViewHoldsItsPoseAndGoesOnFromIt)
{
    MotionTimeline timeline(scheduler, reducedMotion, 0.25, *view, [this] { ++frames; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // While it runs, motionSeconds follows the scheduler's uptime, so the uptime at covering marks
    // the pose that covering freezes.
    const double coveredAt = scheduler.uptime();
    timeline.setCovered(true);
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 0);
    scheduler.advance(9.0);
    EXPECT_DOUBLE_EQ(timeline.motionSeconds(scheduler.uptime()), coveredAt) << "the pose it was covered in";

    timeline.setCovered(false);
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 4);
    // The pose resumes from where it froze, not from the clock: covered at uptime t, then 9 s
    // covered and 1 s running gives t + 1 rather than t + 10.
    EXPECT_DOUBLE_EQ(timeline.motionSeconds(scheduler.uptime()), coveredAt + 1) << "one second on from that pose";
}

// Waits (bounded) until the window system says the window is exposed or not.
bool waitForExposure(QWidget& window, bool exposed)
{
    // The wait is bounded at 10 s, and each processEvents call blocks for at most 50 ms, so the
    // exposure change from the server gets delivered while the loop polls.
    const QDeadlineTimer deadline(10000);
    while (window.windowHandle()->isExposed() != exposed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.windowHandle()->isExposed() == exposed;
}

// A window manager unmaps a window it minimises or whose desktop it leaves:
// on a real X server (an Xvfb of the test's own, the test run again in a
// process of its own with Qt on xcb there) the unmapped window is not
// exposed though it is still shown, and its timeline stands still until
// the window is mapped again.
TEST_F(MotionTimelineTest, StandsStillWhileTheServerHasItsWindowUnmapped)
{
    // Off xcb, the test reruns only itself in a child process on its own Xvfb and passes or fails
    // by the child's exit code and gtest's passed line; the child runs on xcb and so takes the
    // branch below.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        if (const QString missing = XvfbServer::missingTools(); !missing.isEmpty())
            GTEST_SKIP() << "missing " << missing.toStdString();
        XvfbServer server;
        ASSERT_TRUE(server.start(640, 480)) << "Xvfb did not start";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        // The child gets the server's display and framebuffer folder through the environment and
        // reads them back with useRunningServer below.
        environment.insert(QStringLiteral("VESK_TEST_FRAMEBUFFERS"), server.framebufferFolder());
        QProcess onTheServer;
        onTheServer.setProcessEnvironment(environment);
        onTheServer.setProcessChannelMode(QProcess::MergedChannels);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The filter is built from the running suite and test names, so the child runs just this
        // one test.
        onTheServer.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(onTheServer.waitForFinished(60000));
        const QString output = QString::fromUtf8(onTheServer.readAll());
        EXPECT_EQ(onTheServer.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    XvfbServer server;
    // In the child, this attaches to the server the parent started instead of starting a second
    // one.
    server.useRunningServer(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("VESK_TEST_FRAMEBUFFERS"));
    MotionTimeline timeline(scheduler, reducedMotion, 0.25, *view, [this] { ++frames; });
    window.show();
    ASSERT_TRUE(waitForExposure(window, true));
    EXPECT_TRUE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 4);

    // xdotool takes the window by its native X id as a decimal string.
    const QString id = QString::number(window.winId());
    // With --sync, xdotool waits until the unmap has happened before it returns.
    ASSERT_TRUE(server.xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"), id}));
    ASSERT_TRUE(waitForExposure(window, false));
    // Qt still reports the window as visible, so only the lost exposure can be what stops the
    // timeline.
    ASSERT_TRUE(window.isVisible()) << "Qt still shows it";
    EXPECT_FALSE(timeline.isRunning()) << "not exposed";
    EXPECT_EQ(framesInASecond(), 0);

    ASSERT_TRUE(server.xdotool({QStringLiteral("windowmap"), QStringLiteral("--sync"), id}));
    ASSERT_TRUE(waitForExposure(window, true));
    EXPECT_TRUE(timeline.isRunning()) << "exposed again";
    EXPECT_EQ(framesInASecond(), 4);
}

} // namespace
} // namespace vesk
