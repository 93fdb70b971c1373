// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WormveskSymbol.h"

#include "core/Clock.h"
#include "ui/AnimatedValue.h"
#include "ui/ImageEffects.h"
#include "ui/LongitudeSpokes.h"
#include "ui/ReducedMotion.h"
#include "ui/Shapes.h"
#include "ui/VeskTheme.h"
#include "ui/WormveskStar.h"
#include "ui/WormveskSymbolTheme.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

namespace {

// Everything is laid out on this canvas and scaled to the symbol's size.
constexpr double canvas = 480;
const QPointF center(canvas / 2, canvas / 2);

// Semi-axes of the latitude rings, outermost first.
constexpr std::array<std::pair<double, double>, 7> latitudeRings{
    {{215, 119}, {190, 105}, {165, 91}, {140, 77}, {115, 63}, {92, 51}, {73, 40}}};

volatile unsigned char readSink = 0;
int coreBuildCount = 0;

// Reads one byte of every cache line of the image, from first to last.
void readInOrder(const QImage& image)
{
    constexpr qsizetype cacheLine = 64;
    const uchar* bytes = image.constBits();
    unsigned char seen = 0;
    for (qsizetype at = 0; at < image.sizeInBytes(); at += cacheLine)
        seen |= bytes[at];
    // Kept, so that the reads are not optimised away.
    readSink = seen;
}

QRectF frame(double width, double height, const QPointF& offset = {})
{
    return QRectF(center + offset - QPointF(width / 2, height / 2), QSizeF(width, height));
}

// Scales the painter by `factor` about the canvas centre.
void scaleAboutCenter(QPainter& painter, double factorX, double factorY)
{
    painter.translate(center);
    painter.scale(factorX, factorY);
    painter.translate(-center);
}

const std::vector<WormveskStar>& symbolStars()
{
    static const std::vector<WormveskStar> stars = makeWormveskStars(WormveskSymbolTheme::shared().starSeed, 75);
    return stars;
}

void paintHalo(QPainter& painter, const WormveskSymbolTheme& theme)
{
    const RadialGradient halo{WormveskSymbolTheme::gradientStops(theme.halo), {0.5, 0.5}, 0, 240};
    painter.fillPath(ellipse(center, canvas, canvas), halo.in(frame(canvas, canvas)));
}

void paintBowl(QPainter& painter, const WormveskSymbolTheme& theme)
{
    const RadialGradient bowl{WormveskSymbolTheme::gradientStops(theme.bowl), {0.5, 0.5}, 0, 222};
    painter.fillPath(ellipse(center, 444, 246), bowl.in(frame(444, 246)));

    const LinearGradient brightening{WormveskSymbolTheme::gradientStops(theme.brightening), {0, 0.5}, {1, 0.5}};
    painter.save();
    painter.setOpacity(painter.opacity() * 0.75);
    painter.fillPath(ellipse(center, 424, 234), brightening.in(frame(424, 234)));
    painter.restore();
}

void paintGrid(QPainter& painter, const WormveskSymbolTheme& theme)
{
    for (const auto& [horizontal, vertical] : latitudeRings)
        painter.strokePath(ellipse(center, 2 * horizontal, 2 * vertical), strokePen(theme.latitudeStroke, 0.7));
    painter.strokePath(LongitudeSpokes::path(frame(canvas, canvas)), strokePen(theme.longitudeStroke, 0.6));
}

void paintAccentRings(QPainter& painter, const WormveskSymbolTheme& theme, const WormveskSymbolMotion& motion)
{
    painter.save();
    scaleAboutCenter(painter, motion.pulseScale(), motion.pulseScale());
    painter.setOpacity(painter.opacity() * motion.accentRingOpacity());
    painter.strokePath(ellipse(center, 160, 88), strokePen(theme.accentRingPrimary, 2.2));
    painter.strokePath(ellipse(center, 144, 80), strokePen(theme.accentRingSecondary, 1.1));
    painter.strokePath(ellipse(center, 124, 70), strokePen(withOpacity(theme.accentRingHighlight, 0.8), 0.7));
    painter.restore();
}

const QPointF throatOffset(6, 4);

void paintThroat(QPainter& painter)
{
    painter.fillPath(ellipse(center + throatOffset, 116, 64), Qt::black);
}

void paintRim(QPainter& painter, const WormveskSymbolTheme& theme)
{
    const LinearGradient rim{WormveskSymbolTheme::gradientStops(theme.rim), {0, 0}, {1, 1}};
    painter.strokePath(ellipse(center, 444, 246), strokePen(rim.in(frame(444, 246)), 1.4));
}

void paintThroatAndRim(QPainter& painter, const WormveskSymbolTheme& theme)
{
    paintThroat(painter);
    paintRim(painter, theme);
}

void paintHotSpot(QPainter& painter, const WormveskSymbolTheme& theme, const WormveskSymbolMotion& motion)
{
    const QPointF spot = center + QPointF(-65, 34);
    painter.save();
    scaleAboutCenter(painter, motion.pulseScale(), motion.pulseScale());
    paintLayer(painter, frame(28, 28, {-65, 34}), LayerEffects::blurred(5),
               [&](QPainter& layer) { layer.fillPath(ellipse(spot, 28, 28), withOpacity(theme.hotSpotOuter, 0.55)); });
    painter.fillPath(ellipse(spot, 8, 8), theme.hotSpotInner);
    painter.restore();
}

void paintStars(QPainter& painter, const std::function<bool(const QRectF&)>& include = {})
{
    for (const WormveskStar& star : symbolStars()) {
        const QPainterPath disc = ellipse(center + QPointF(star.x, star.y), 2 * star.radius, 2 * star.radius);
        if (!include || include(disc.boundingRect()))
            painter.fillPath(disc, withOpacity(Qt::white, star.opacity));
    }
}

// Turns the painter into the core's frame: squashed by the breathing, then
// tilted, both about the centre.
void enterCore(QPainter& painter, const WormveskSymbolMotion& motion)
{
    painter.translate(center);
    painter.rotate(motion.tilt);
    painter.scale(1, motion.breathe);
    painter.translate(-center);
}

// The 480-point canvas at one pose, every layer drawn as it is.
void paintCanvas(QPainter& painter, const WormveskSymbolMotion& motion)
{
    const WormveskSymbolTheme& theme = WormveskSymbolTheme::shared();
    paintHalo(painter, theme);

    painter.save();
    enterCore(painter, motion);
    paintBowl(painter, theme);
    paintGrid(painter, theme);
    paintAccentRings(painter, theme, motion);
    paintThroatAndRim(painter, theme);
    paintHotSpot(painter, theme, motion);
    paintStars(painter);
    painter.restore();
}

// One part drawn into an image over `area` of the canvas.
class Sprite {
public:
    Sprite() = default;
    Sprite(const QRectF& area, double pixelsPerPoint, const std::function<void(QPainter&)>& draw)
        : area_(area)
        , image_((area.size() * pixelsPerPoint).toSize(), QImage::Format_ARGB32_Premultiplied)
    {
        redraw(draw);
    }
    // Draws the image anew.
    void redraw(const std::function<void(QPainter&)>& draw)
    {
        image_.fill(Qt::transparent);
        if (!draw)
            return;
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(image_.width() / area_.width(), image_.height() / area_.height());
        painter.translate(-area_.topLeft());
        draw(painter);
    }
    // Draws the image anew within `part` (of the canvas) only: the rest keeps
    // what it has.
    void redrawWithin(const QRectF& part, const std::function<void(QPainter&)>& draw)
    {
        const double scaleX = image_.width() / area_.width();
        const double scaleY = image_.height() / area_.height();
        const QRect pixels =
            QRectF((part.left() - area_.left()) * scaleX, (part.top() - area_.top()) * scaleY,
                   part.width() * scaleX, part.height() * scaleY)
                .toAlignedRect()
            & image_.rect();
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(pixels, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(pixels);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scaleX, scaleY);
        painter.translate(-area_.topLeft());
        draw(painter);
    }
    void draw(QPainter& painter) const { drawImageInBands(painter, area_, image_); }
    // The same for a painter that turns it. A turned image is read across
    // its rows, which the processor cannot foresee: read in order first, it
    // is in the cache when the turned rows need it.
    void drawTurned(QPainter& painter) const
    {
        readInOrder(image_);
        draw(painter);
    }
    // At its own size, its corner moved to the nearest whole pixel (or as
    // draw() does, for a painter at another scale).
    void drawOnWholePixels(QPainter& painter) const
    {
        const QTransform toDevice = painter.deviceTransform();
        if (toDevice.type() > QTransform::TxScale || std::abs(toDevice.m11() * area_.width() - image_.width()) > 0.5
            || std::abs(toDevice.m22() * area_.height() - image_.height()) > 0.5) {
            draw(painter);
            return;
        }
        const double dpr = painter.device()->devicePixelRatioF();
        const QPointF corner = painter.worldTransform().map(area_.topLeft()) * dpr;
        QImage image = image_;
        image.setDevicePixelRatio(dpr);
        painter.save();
        painter.resetTransform();
        painter.drawImage(QPointF(std::round(corner.x()), std::round(corner.y())) / dpr, image);
        painter.restore();
    }

private:
    QRectF area_;
    QImage image_;
};

// The symbol drawn from images made once for one size on the device: the
// halo, and the core, which a pose only turns and squashes. The core image
// is put together from parts that do not move in their own frame (the bowl
// with its grid, the rim and most stars, the accent rings, the throat, the
// hot spot's glow and the stars over the rings and the hot spot), anew only
// when the pulse has gone on by a step, and then only where the rings and
// the hot spot reach: they grow by at most 3.5 %, so a step of 1/32 moves
// them by a few hundredths of a pixel.
class CanvasSprites {
public:
    static constexpr int pulseSteps = 32;

    // `pixelsPerPoint`: device pixels per canvas point.
    explicit CanvasSprites(double pixelsPerPoint)
    {
        const WormveskSymbolTheme& theme = WormveskSymbolTheme::shared();
        // The halo is a smooth gradient: at the device's own resolution, put
        // on whole pixels, it looks as drawn.
        halo_ = Sprite(frame(canvas, canvas), pixelsPerPoint, [&](QPainter& p) { paintHalo(p, theme); });
        // The core is turned: twice the resolution keeps its thin lines. What
        // lies apart from the pulsing rings and hot spot is one image, drawn
        // first; the stars over those parts and the throat under the hot spot
        // keep their own images, so that every part stays in its order.
        const double fine = 2 * pixelsPerPoint;
        const auto apart = [](const QRectF& bounds) {
            return !bounds.intersects(pulsingRings) && !bounds.intersects(pulsingHotSpot);
        };
        base_ = Sprite(coreArea, fine, [&](QPainter& p) {
            paintBowl(p, theme);
            paintGrid(p, theme);
            paintRim(p, theme);
            paintStars(p, apart);
        });
        rings_ = Sprite(frame(164, 92), fine, [&](QPainter& p) {
            p.strokePath(ellipse(center, 160, 88), strokePen(theme.accentRingPrimary, 2.2));
            p.strokePath(ellipse(center, 144, 80), strokePen(theme.accentRingSecondary, 1.1));
            p.strokePath(ellipse(center, 124, 70), strokePen(withOpacity(theme.accentRingHighlight, 0.8), 0.7));
        });
        throat_ = Sprite(frame(120, 68, throatOffset), fine, [&](QPainter& p) { paintThroat(p); });
        const QPointF spot = center + hotSpotOffset;
        hotSpotGlow_ =
            Sprite(frame(28 + 2 * hotSpotBlurReach, 28 + 2 * hotSpotBlurReach, hotSpotOffset), fine, [&](QPainter& p) {
                paintLayer(p, frame(28, 28, hotSpotOffset), LayerEffects::blurred(5), [&](QPainter& l) {
                    l.fillPath(ellipse(spot, 28, 28), withOpacity(theme.hotSpotOuter, 0.55));
                });
            });
        overStars_ = Sprite(pulsingRings.united(pulsingHotSpot), fine,
                            [&](QPainter& p) { paintStars(p, [&](const QRectF& bounds) { return !apart(bounds); }); });
        core_ = Sprite(coreArea, fine, {});
    }

    void paint(QPainter& painter, const WormveskSymbolMotion& motion) const
    {
        painter.save();
        halo_.drawOnWholePixels(painter);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        enterCore(painter, motion);
        coreAt(motion.pulse).drawTurned(painter);
        painter.restore();
    }

private:
    static constexpr double hotSpotBlurReach = 16;
    static inline const QPointF hotSpotOffset{-65, 34};
    // Where the core's parts lie, in its own frame.
    static inline const QRectF coreArea = frame(446, 248);
    // Where the rings and the hot spot reach at their largest pulse.
    static inline const QRectF pulsingRings = frame(172, 100);
    static inline const QRectF pulsingHotSpot = frame(74, 74, hotSpotOffset * 1.04);

    // The core image at the pulse's nearest step.
    const Sprite& coreAt(double pulse) const
    {
        const int step = static_cast<int>(std::lround(std::clamp(pulse, 0.0, 1.0) * pulseSteps));
        if (step != coreStep_) {
            ++coreBuildCount;
            WormveskSymbolMotion stepped;
            stepped.pulse = static_cast<double>(step) / pulseSteps;
            const auto draw = [&](QPainter& p) { paintCoreParts(p, stepped); };
            // Only the rings and the hot spot pulse: the rest stays as built.
            if (coreStep_ < 0) {
                core_.redraw(draw);
            } else {
                core_.redrawWithin(pulsingRings, draw);
                core_.redrawWithin(pulsingHotSpot, draw);
            }
            coreStep_ = step;
        }
        return core_;
    }

    // The core's parts at the motion's pulse, in the core's own frame.
    void paintCoreParts(QPainter& painter, const WormveskSymbolMotion& motion) const
    {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        base_.draw(painter);
        painter.save();
        scaleAboutCenter(painter, motion.pulseScale(), motion.pulseScale());
        painter.setOpacity(painter.opacity() * motion.accentRingOpacity());
        rings_.draw(painter);
        painter.restore();
        throat_.draw(painter);
        painter.save();
        scaleAboutCenter(painter, motion.pulseScale(), motion.pulseScale());
        hotSpotGlow_.draw(painter);
        painter.fillPath(ellipse(center + hotSpotOffset, 8, 8), WormveskSymbolTheme::shared().hotSpotInner);
        painter.restore();
        overStars_.draw(painter);
    }

    Sprite halo_;
    Sprite base_;
    Sprite rings_;
    Sprite throat_;
    Sprite hotSpotGlow_;
    Sprite overStars_;
    // The core at `coreStep_` of the pulse; none yet at -1.
    mutable Sprite core_;
    mutable int coreStep_ = -1;
};

int spriteBuildCount = 0;

// Below this many pixels a point (a symbol of 120 pixels) the hot spot and
// the stars are a pixel or two wide: placed parts would lose their peaks,
// and drawing such a small symbol anew costs little.
constexpr double smallestPlacedScale = 0.25;

// The sprites of the last few sizes drawn (the setup screen's symbol, the
// About window's, the update panel's), newest last.
const CanvasSprites& spritesFor(double pixelsPerPoint)
{
    constexpr std::size_t kept = 4;
    static std::vector<std::pair<double, std::unique_ptr<CanvasSprites>>> cache;
    for (const auto& [scale, sprites] : cache) {
        if (std::abs(scale - pixelsPerPoint) < 1e-6)
            return *sprites;
    }
    if (cache.size() == kept)
        cache.erase(cache.begin());
    ++spriteBuildCount;
    cache.emplace_back(pixelsPerPoint, std::make_unique<CanvasSprites>(pixelsPerPoint));
    return *cache.back().second;
}

// How far the ready glow reaches beyond what casts it.
double glowReach(double radius)
{
    return 3 * radius;
}

// The ready glow from the symbol's shape at a quarter of the resolution: a
// blur that wide carries no finer detail.
void paintGlow(QPainter& painter, const QRectF& square, const WormveskSymbolMotion& motion, const CanvasSprites& shapes)
{
    constexpr double reduction = 4;
    const double radius = motion.glowRadius();
    const double reach = glowReach(radius);
    const QRectF area = square.adjusted(-reach, -reach, reach, reach);
    const double deviceScale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const double pixelsPerPoint = deviceScale / reduction;
    QImage shape((area.size() * pixelsPerPoint).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter small(&shape);
        small.scale(pixelsPerPoint, pixelsPerPoint);
        small.translate(square.topLeft() - area.topLeft());
        small.scale(square.width() / canvas, square.height() / canvas);
        shapes.paint(small, motion);
    }
    QImage alpha = shape.convertToFormat(QImage::Format_Alpha8);
    gaussianBlur(alpha, radius * pixelsPerPoint);
    const QImage glow = tintedMask(alpha, withOpacity(VeskTheme::shared().accent, 1));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * motion.glowOpacity());
    drawImageInBands(painter, QRectF(area.topLeft(), QSizeF(glow.size()) / pixelsPerPoint), glow);
    painter.restore();
}

} // namespace

WormveskSymbol::WormveskSymbol(const Clock& clock, Scheduler& scheduler, const ReducedMotion& reducedMotion,
                               WormveskStyle style, double symbolSize, bool isReady, QWidget* parent)
    : QWidget(parent)
    , clock_(clock)
    , reducedMotion_(reducedMotion)
    , style_(style)
    , symbolSize_(symbolSize)
    , isReady_(isReady)
    , timeline_(scheduler, reducedMotion, frameInterval, *this)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void WormveskSymbol::setSymbolSize(double size)
{
    if (size == symbolSize_)
        return;
    symbolSize_ = size;
    updateGeometry();
    update();
}

void WormveskSymbol::setReady(bool ready)
{
    if (ready == isReady_)
        return;
    isReady_ = ready;
    update();
}

WormveskSymbolMotion WormveskSymbol::currentMotion() const
{
    if (reducedMotion_.isOn())
        return WormveskSymbolMotion::still();
    return WormveskSymbolMotion::at(secondsSinceReferenceDate(clock_.now()));
}

QSize WormveskSymbol::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(symbolSize_));
    return {side, side};
}

int WormveskSymbol::spriteBuilds()
{
    return spriteBuildCount;
}

int WormveskSymbol::coreBuilds()
{
    return coreBuildCount;
}

void WormveskSymbol::paint(QPainter& painter, const QRectF& square, const WormveskSymbolMotion& motion, bool isReady)
{
    const QTransform toDevice = painter.deviceTransform();
    const double pixelsPerPoint = square.width() / canvas * std::abs(toDevice.m11());
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22()
        || pixelsPerPoint < smallestPlacedScale) {
        paintExact(painter, square, motion, isReady);
        return;
    }
    const CanvasSprites& sprites = spritesFor(pixelsPerPoint);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isReady)
        paintGlow(painter, square, motion, sprites);
    painter.translate(square.topLeft());
    painter.scale(square.width() / canvas, square.height() / canvas);
    sprites.paint(painter, motion);
    painter.restore();
}

void WormveskSymbol::paintExact(QPainter& painter, const QRectF& square, const WormveskSymbolMotion& motion,
                                bool isReady)
{
    const auto drawSymbol = [&](QPainter& target) {
        target.save();
        target.setRenderHint(QPainter::Antialiasing);
        target.translate(square.topLeft());
        target.scale(square.width() / canvas, square.height() / canvas);
        paintCanvas(target, motion);
        target.restore();
    };
    if (!isReady) {
        drawSymbol(painter);
        return;
    }
    const Shadow glow{withOpacity(VeskTheme::shared().accent, motion.glowOpacity()), motion.glowRadius(), {}};
    paintLayer(painter, square, LayerEffects::shadowed(glow), drawSymbol);
}

void WormveskSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF square(QPointF(width() - symbolSize_, height() - symbolSize_) / 2, QSizeF(symbolSize_, symbolSize_));
    paint(painter, square, currentMotion(), isReady_);
}

} // namespace vesk
