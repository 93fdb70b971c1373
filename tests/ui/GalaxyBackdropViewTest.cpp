// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalaxyBackdropView.h"

#include "ImageDifference.h"
#include "PaintedRegion.h"
#include "UiFixture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>

namespace vesk {
namespace {

// Derives from test::UiFixture, whose scheduler, reducedMotion flag and referenceDatePlus the
// tests use to set the clock the view reads, so each frame's instant is known exactly.
class GalaxyBackdropViewTest : public test::UiFixture {
protected:
    // The backdrop drawn in one pass, every layer anew.
    static QImage drawnInOnePass(WormveskStyle style, QSize size, double t)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // Both helpers start from the same black ground, so the widget's picture and the one-pass
        // picture can be compared pixel for pixel.
        image.fill(Qt::black);
        QPainter painter(&image);
        // 140 stars and an inset of 28 match the views built in the tests; reduced motion is off,
        // so every star twinkles at its opacity for `t`.
        GalaxyBackdropView::paint(painter, QRectF(QPointF(), size), makeGalaxyStars(style, 140), 28, t, false);
        return image;
    }

    static QImage rendered(GalaxyBackdropView& view)
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // Rendering through the widget path goes through its kept still layers, which the tests
        // hold against the one-pass drawing.
        view.render(&image);
        return image;
    }
};

TEST_F(GalaxyBackdropViewTest, EveryFrameLooksAsTheOnePassDrawingAtItsInstant)
{
    for (const WormveskStyle style : {WormveskStyle::cosmic, WormveskStyle::solar}) {
        // Same style, count and inset as drawnInOnePass, so the two pictures must agree at every
        // instant.
        GalaxyBackdropView view(scheduler, scheduler, reducedMotion, style, 140, 28);
        view.resize(360, 440);
        // The times run up to about 819 million seconds, so the twinkle phase is checked at large
        // clock values as well as small ones.
        for (const double t : {5.5, 61.25, 3600.75, 819'000'000.125}) {
            scheduler.setDate(referenceDatePlus(t));
            const auto difference =
                test::ImageDifference::between(rendered(view), drawnInOnePass(style, {360, 440}, t), 8);
            EXPECT_EQ(difference.beyondTolerance, 0)
                << toRaw(style).toStdString() << " at " << t << ": largest " << difference.largest;
        }
    }
}

TEST_F(GalaxyBackdropViewTest, FramesOfTheTimelineDrawOnlyTheStarsAgain)
{
    GalaxyBackdropView view(scheduler, scheduler, reducedMotion, WormveskStyle::solar, 140, 28);
    view.resize(360, 440);
    view.show();
    // The view must be exposed on screen before its frame timeline can run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.isTimelineRunning());
    const QImage first = view.grab().toImage();
    QRegion painted;
    {
        // PaintedRegion gathers the regions repainted while it lives; the inner block ends it
        // before the later grabs, so those grabs do not add to the region.
        test::PaintedRegion frames(view);
        for (int frame = 0; frame < 48; ++frame) {
            // Each of the 48 frames moves the scheduler on by exactly one frame interval, then
            // lets the queued repaint run.
            scheduler.advance(GalaxyBackdropView::frameInterval);
            QCoreApplication::processEvents();
        }
        painted = frames.region;
    }
    EXPECT_NE(view.grab().toImage(), first) << "the stars twinkle";
    // One layer build across 48 frames: the still layers are drawn once and only the stars are
    // redrawn.
    EXPECT_EQ(view.layerBuilds(), 1);

    // Only the stars' places are repainted by a frame.
    const QRegion stars = view.starRegion();
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_TRUE(painted.subtracted(stars).isEmpty());
    int area = 0;
    for (const QRect& rect : stars)
        area += rect.width() * rect.height();
    // The star region must cover less than a quarter of the 360 × 440 backdrop, so a frame
    // repaints only a small part of it.
    EXPECT_LT(area, 360 * 440 / 4);
    for (const GalaxyBackdropStar& star : view.stars())
        EXPECT_TRUE(stars.contains(GalaxyBackdropView::starCenter(star, QSizeF(360, 440), 28).toPoint()));

    // Resizing, then grabbing to force a paint, must build the still layers a second time.
    view.resize(400, 500);
    view.grab();
    EXPECT_EQ(view.layerBuilds(), 2) << "a new size draws the still layers again";
}

TEST_F(GalaxyBackdropViewTest, BetweenFramesARepaintShowsTheStarsOfTheLastFrame)
{
    GalaxyBackdropView view(scheduler, scheduler, reducedMotion, WormveskStyle::solar, 140, 28);
    view.resize(360, 440);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    scheduler.advance(GalaxyBackdropView::frameInterval);
    QCoreApplication::processEvents();
    const QImage atFrame = view.grab().toImage();

    // Most of a frame later the window repaints for another view: the stars
    // stand as they were until the next frame.
    scheduler.advance(GalaxyBackdropView::frameInterval * 0.85);
    EXPECT_EQ(view.grab().toImage(), atFrame);
    // 0.85 + 0.3 = 1.15 intervals past the frame, which crosses the next frame.
    scheduler.advance(GalaxyBackdropView::frameInterval * 0.3);
    QCoreApplication::processEvents();
    EXPECT_NE(view.grab().toImage(), atFrame) << "the next frame twinkles";
}

} // namespace
} // namespace vesk
