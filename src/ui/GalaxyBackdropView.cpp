// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalaxyBackdropView.h"

#include "core/Clock.h"
#include "ui/AnimatedValue.h"
#include "ui/ImageEffects.h"
#include "ui/ReducedMotion.h"
#include "ui/Shapes.h"
#include "ui/VeskTheme.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <functional>

namespace vesk {

namespace {

// Two faint accent glows with centres slightly apart and radii of 420 and 300 points, which do not
// grow with the area. Callers pass the area below the top inset, so the glows centre there.
void paintNebula(QPainter& painter, const QRectF& area)
{
    const QColor accent = VeskTheme::shared().accent;
    const auto glow = [&](double opacity) {
        return std::vector<GradientStop>{{0, withOpacity(accent, opacity)}, {1, withOpacity(accent, 0)}};
    };
    painter.fillRect(area, RadialGradient{glow(0.05), {0.5, 0.5}, 0, 420}.in(area));
    painter.fillRect(area, RadialGradient{glow(0.04), {0.5, 0.48}, 0, 300}.in(area));
}

// The cross-shaped sparkle of a jewel star: two thin bars fading out to both ends.
void paintSparkle(QPainter& painter, const QPointF& center, const QColor& color)
{
    // Each bar is 14 by 1 points centred on the star and reaches its full 55 % of the colour only
    // at its middle.
    const std::vector<GradientStop> stops{{0, Qt::transparent}, {0.5, withOpacity(color, 0.55)}, {1, Qt::transparent}};
    const QRectF horizontal(center - QPointF(7, 0.5), QSizeF(14, 1));
    const QRectF vertical(center - QPointF(0.5, 7), QSizeF(1, 14));
    painter.fillRect(horizontal, LinearGradient{stops, {0, 0.5}, {1, 0.5}}.in(horizontal));
    painter.fillRect(vertical, LinearGradient{stops, {0.5, 0}, {0.5, 1}}.in(vertical));
}

// The sparkle's share of a jewel's opacity serves both direct painting and the sparkle sprite's
// factor. sparkleLength has to match the 14-point bars of paintSparkle, or the sprite would cut
// them.
constexpr double sparkleOpacity = 0.72;
constexpr double sparkleLength = 14;

// The disc with its glow.
void paintStarBody(QPainter& painter, const GalaxyBackdropStar& star, const QPointF& center, double opacity)
{
    const QPainterPath disc = ellipse(center, star.size, star.size);
    // withOpacity replaces the alpha, so the colour's own alpha is multiplied in by hand.
    const QColor discColor = withOpacity(star.color, star.color.alphaF() * opacity);
    if (star.glowRadius > 0) {
        // With a glow radius the disc goes through a layer whose shadow effect adds the glow;
        // without one it is filled directly.
        const Shadow glow{star.glowColor, star.glowRadius, {}};
        paintLayer(painter, disc.boundingRect(), LayerEffects::shadowed(glow),
                   [&](QPainter& layer) { layer.fillPath(disc, discColor); });
    } else {
        painter.fillPath(disc, discColor);
    }
}

void paintStar(QPainter& painter, const GalaxyBackdropStar& star, const QPointF& center, double opacity)
{
    paintStarBody(painter, star, center, opacity);
    if (star.isJewel) {
        painter.save();
        // Multiplying by the painter's current opacity keeps whatever the caller set, and
        // save/restore stops it from reaching the next star.
        painter.setOpacity(painter.opacity() * sparkleOpacity * opacity);
        paintSparkle(painter, center, star.color);
        painter.restore();
    }
}

// How far a star's drawing reaches from its centre, in points.
double bodyReach(const GalaxyBackdropStar& star)
{
    // For a bright star (2.2 points, glow 5) this is 1.1 + 15 + 1 = 17.1 points.
    return star.size / 2 + 3 * star.glowRadius + 1;
}

// Draws `draw` (in the view's coordinates) into a small image that covers
// `bounds` on whole device pixels, so that it goes back unscaled.
QImage renderSprite(const QRectF& bounds, double dpr, QPointF& origin, const std::function<void(QPainter&)>& draw)
{
    // Rounding outwards puts the origin on a whole device pixel. For example, bounds starting at x
    // 10.3 with a ratio of 2 begin at pixel 20, so origin.x is 10.0 and the image covers a little
    // more than asked.
    const QRect pixels = QRectF(bounds.topLeft() * dpr, bounds.size() * dpr).toAlignedRect();
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    origin = QPointF(pixels.topLeft()) / dpr;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-origin);
    draw(painter);
    return image;
}

// Copies the pixels of `from` within `pixels` into the same place of `to`.
void copyPixels(const QImage& from, QImage& to, const QRect& pixels)
{
    // Clipping to both images keeps each row copy inside its buffer. Each pixel is moved as one
    // QRgb, as in the 32-bit formats the view uses.
    const QRect area = pixels & from.rect() & to.rect();
    const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    uchar* toBits = to.bits() + area.left() * sizeof(QRgb);
    const qsizetype toStride = to.bytesPerLine();
    const uchar* fromBits = from.constBits() + area.left() * sizeof(QRgb);
    const qsizetype fromStride = from.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(toBits + y * toStride, fromBits + y * fromStride, bytes);
}

} // namespace

GalaxyBackdropView::GalaxyBackdropView(const Clock& clock, Scheduler& scheduler, const ReducedMotion& reducedMotion,
                                       WormveskStyle style, int starCount, double topInset, QWidget* parent)
    : QWidget(parent)
    , clock_(clock)
    , reducedMotion_(reducedMotion)
    , style_(style)
    , topInset_(topInset)
    , stars_(makeGalaxyStars(style, starCount))
    , timeline_(scheduler, reducedMotion, frameInterval, *this, [this] { repaintStars(); })
{
    // Mouse events pass through to whatever lies beneath. The opaque attribute tells Qt it need
    // not clear the area, because every paint fills its whole region.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GalaxyBackdropView::setStyle(WormveskStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    // The new stars would not match the old sprites, so the layers are rebuilt at the next paint
    // or starRegion call.
    stars_ = makeGalaxyStars(style, starCount());
    layersValid_ = false;
    update();
}

QRegion GalaxyBackdropView::starRegion()
{
    buildLayersIfNeeded();
    return starRegion_;
}

void GalaxyBackdropView::repaintStars()
{
    // Marking the field stale makes the next paint draw the stars at the new time, and only the
    // star region is repainted.
    starFieldCurrent_ = false;
    update(starRegion());
}

void GalaxyBackdropView::buildLayersIfNeeded()
{
    // Rebuilds after a style change, or when the background image no longer matches the widget's
    // pixel size or ratio, as after a resize or a move to a screen with another ratio.
    if (layersValid_ && background_.size() == size() * devicePixelRatioF()
        && background_.devicePixelRatio() == devicePixelRatioF())
        return;
    buildLayers();
}

void GalaxyBackdropView::buildLayers()
{
    ++layerBuilds_;
    layersValid_ = true;
    const double dpr = devicePixelRatioF();
    const QRectF area = rect();
    // The gradient is opaque: an image without alpha goes back as a plain copy.
    background_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_RGB32);
    background_.setDevicePixelRatio(dpr);
    {
        QPainter painter(&background_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(area, VeskTheme::shared().windowGradient.in(area));
        // The nebula stays below the top inset; the min clamps an inset taller than the view to an
        // empty area.
        paintNebula(painter, area.adjusted(0, std::min(topInset_, area.height()), 0, 0));
    }

    sprites_.clear();
    starRegion_ = QRegion();
    // The sprite bounds, clipped to the view, add up to the star region. A sprite wholly outside
    // the view is dropped.
    const auto addSprite = [&](std::size_t index, double reach, double factor, const auto& draw) {
        const QPointF center = starCenter(stars_[index], area.size(), topInset_);
        StarSprite sprite{index, {}, {}, factor, {}};
        sprite.image = renderSprite(QRectF(center - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)), dpr,
                                    sprite.origin, [&](QPainter& painter) { draw(painter, center); });
        sprite.bounds = QRectF(sprite.origin, QSizeF(sprite.image.size()) / dpr).toAlignedRect() & rect();
        if (sprite.bounds.isEmpty())
            return;
        starRegion_ += sprite.bounds;
        sprites_.push_back(std::move(sprite));
    };
    for (std::size_t index = 0; index < stars_.size(); ++index) {
        const GalaxyBackdropStar& star = stars_[index];
        addSprite(index, bodyReach(star), 1.0,
                  [&](QPainter& painter, const QPointF& center) { paintStarBody(painter, star, center, 1); });
        // A jewel gets a second sprite for its sparkle with the same star index. It is drawn at
        // full strength here and scaled by sparkleOpacity at blit time.
        if (star.isJewel)
            addSprite(index, sparkleLength / 2 + 1, sparkleOpacity,
                      [&](QPainter& painter, const QPointF& center) { paintSparkle(painter, center, star.color); });
    }
    // The field starts as a copy of the still image and is marked stale, so the first paint draws
    // the stars on it.
    starField_ = background_;
    starFieldCurrent_ = false;
}

void GalaxyBackdropView::drawStarField()
{
    starFieldCurrent_ = true;
    // Pixel by pixel rather than with a painter: a painter's set-up for each
    // of a few hundred small images would cost more than their pixels.
    const double dpr = background_.devicePixelRatio();
    // Putting the background back under every star first wipes the last frame's stars, so the new
    // opacities are not stacked on the old ones.
    for (const QRect& piece : starRegion_)
        copyPixels(background_, starField_,
                   QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr).toAlignedRect());
    const bool still = reducedMotion_.isOn();
    const double t = timeline_.motionSeconds(secondsSinceReferenceDate(clock_.now()));
    for (const StarSprite& sprite : sprites_) {
        const GalaxyBackdropStar& star = stars_[sprite.star];
        // The origins lie on whole device pixels, so scaling them by the ratio gives exact pixel
        // positions. Under reduced motion every star holds its maxOpacity.
        drawPixelsAtOpacity(starField_, (sprite.origin * dpr).toPoint(), sprite.image,
                            sprite.opacityFactor * (still ? star.maxOpacity : star.opacityAt(t)));
    }
}

QPointF GalaxyBackdropView::starCenter(const GalaxyBackdropStar& star, const QSizeF& size, double topInset)
{
    // Example: in a 400 × 300 view with an inset of 60, a star at (0.5, 0.25) lies at (200, 60 +
    // 0.25 × 240) = (200, 120). The max keeps the height from going negative when the inset is
    // taller than the view.
    return {star.x * size.width(), topInset + star.y * std::max(size.height() - topInset, 0.0)};
}

void GalaxyBackdropView::paint(QPainter& painter, const QRectF& rect, const std::vector<GalaxyBackdropStar>& stars,
                               double topInset, double t, bool reducedMotion)
{
    // This path uses no cached images and draws every star again on each call; save/restore hands
    // the painter back without the hint or the clip.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, VeskTheme::shared().windowGradient.in(rect));
    paintNebula(painter, rect.adjusted(0, std::min(topInset, rect.height()), 0, 0));
    painter.setClipRect(rect, Qt::IntersectClip);
    for (const GalaxyBackdropStar& star : stars) {
        const double opacity = reducedMotion ? star.maxOpacity : star.opacityAt(t);
        // starCenter works from a zero origin, so the rectangle's top-left is added.
        paintStar(painter, star, rect.topLeft() + starCenter(star, rect.size(), topInset), opacity);
    }
    painter.restore();
}

void GalaxyBackdropView::paintEvent(QPaintEvent* event)
{
    buildLayersIfNeeded();
    // While the timeline runs, the stars keep the look of its last frame
    // until the next one, whatever else repaints the window in between.
    if (!starFieldCurrent_ || !timeline_.isRunning())
        drawStarField();
    QPainter painter(this);
    // Source copies the pixels as they are, which is enough because the star field has no
    // transparency.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Piece by piece: one blit over a region of many small pieces would go
    // to Qt's thread pool.
    const double dpr = starField_.devicePixelRatio();
    for (const QRect& piece : event->region())
        painter.drawImage(piece, starField_, QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr));
}

} // namespace vesk
