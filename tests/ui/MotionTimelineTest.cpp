#include "ui/MotionTimeline.h"

#include "UiFixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace vesk {
namespace {

class MotionTimelineTest : public test::UiFixture {
protected:
    MotionTimelineTest()
    {
        window.resize(200, 100);
        view = new QWidget(&window);
        view->resize(50, 50);
    }

    // The frames of one second.
    int framesInASecond()
    {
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

    view->hide();
    EXPECT_FALSE(timeline.isRunning()) << "a hidden view in a shown window";
    view->show();
    EXPECT_TRUE(timeline.isRunning());
}

TEST_F(MotionTimelineTest, ReducedMotionStopsItAndShowsTheStillPoseOnce)
{
    MotionTimeline timeline(scheduler, reducedMotion, 0.25, *view, [this] { ++frames; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settings.setReducedMotion(true);
    EXPECT_FALSE(timeline.isRunning());
    EXPECT_EQ(framesInASecond(), 0);
    settings.setReducedMotion(false);
    EXPECT_TRUE(timeline.isRunning());
}

} // namespace
} // namespace vesk
