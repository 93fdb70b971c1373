// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/GalaxyBackdropStar.h"
#include "ui/MotionTimeline.h"
#include "ui/WormveskStyle.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace vesk {

class Clock;
class ReducedMotion;
class Scheduler;

// The setup screen's animated background: the theme's window gradient, a
// faint two-part nebula and a seeded field of twinkling stars (a few glowing,
// the rarest with a cross-shaped sparkle), on a timeline of at most 6
// updates a second. Under reduced motion the timeline stops and every star
// shows at its brightest. It takes no mouse input. A new style makes a new
// star field.
//
// What does not move is drawn once for the view's size and pixel ratio: the
// gradient with the nebula as one image and each star (with its glow, and
// its sparkle apart) as a small image at its place. A frame only draws the
// stars again, at their twinkle opacity, over a copy of that image, which
// every repaint until the next frame puts back as it is.
class GalaxyBackdropView final : public QWidget {
    Q_OBJECT

public:
    // The timeline's interval: at most 6 updates a second. A twinkle lasts
    // three to nine seconds, so a star changes by a few levels of brightness
    // from one update to the next, while every update repaints whatever lies
    // over the stars: widgets all over the window.
    static constexpr double frameInterval = 1.0 / 6;

    GalaxyBackdropView(const Clock& clock, Scheduler& scheduler, const ReducedMotion& reducedMotion,
                       WormveskStyle style, int starCount, double topInset, QWidget* parent = nullptr);

    WormveskStyle style() const { return style_; }
    void setStyle(WormveskStyle style);
    int starCount() const { return static_cast<int>(stars_.size()); }
    double topInset() const { return topInset_; }
    const std::vector<GalaxyBackdropStar>& stars() const { return stars_; }
    bool isTimelineRunning() const { return timeline_.isRunning(); }
    // Twinkles on the frames of another view's timeline in the same window
    // (at most 6 a second), so that the window repaints both in one pass.
    void followFramesOf(const MotionTimeline& leader) { timeline_.followFramesOf(leader); }
    // Under a card or panel over the screen the stars hold their brightness.
    void setCovered(bool covered) { timeline_.setCovered(covered); }
    // How often the still layers have been drawn; only a new size, pixel
    // ratio or style draws them again.
    int layerBuilds() const { return layerBuilds_; }
    // Where the stars are drawn: what a frame of the timeline repaints.
    QRegion starRegion();

    // Paints the backdrop into `rect` at `t` seconds since the reference date.
    static void paint(QPainter& painter, const QRectF& rect, const std::vector<GalaxyBackdropStar>& stars,
                      double topInset, double t, bool reducedMotion);
    // Where a star's centre lies in a backdrop of `size`: stars keep clear of
    // the top inset.
    static QPointF starCenter(const GalaxyBackdropStar& star, const QSizeF& size, double topInset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A star's still drawing at its place, drawn at `opacityFactor` times
    // the star's twinkle opacity.
    struct StarSprite {
        std::size_t star = 0;
        QImage image;
        QPointF origin;
        double opacityFactor = 1;
        QRect bounds;
    };

    void buildLayersIfNeeded();
    void buildLayers();
    void repaintStars();
    // Draws the stars at their twinkle opacity now over the still image.
    void drawStarField();

    const Clock& clock_;
    const ReducedMotion& reducedMotion_;
    WormveskStyle style_;
    double topInset_;
    std::vector<GalaxyBackdropStar> stars_;
    QImage background_;
    // The still image with the stars as the last frame drew them: what the
    // window gets back, whichever part of it repaints.
    QImage starField_;
    bool starFieldCurrent_ = false;
    std::vector<StarSprite> sprites_;
    QRegion starRegion_;
    bool layersValid_ = false;
    int layerBuilds_ = 0;
    MotionTimeline timeline_;
};

} // namespace vesk
