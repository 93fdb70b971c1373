// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace vesk {

// Effects on images and on groups of drawing. A radius is the standard
// deviation of the Gaussian, in points (pixels at a device pixel ratio of 1).

// Blurs in place (an alpha-only image stays one; any other is converted to
// premultiplied ARGB32); outside the image counts as transparent. Three box
// passes per axis, within a few percent of a true Gaussian.
void gaussianBlur(QImage& image, double radius);

// Adds `amount` (−1 to 1) to every colour channel, in proportion to each
// pixel's opacity, so transparent pixels stay transparent.
void offsetBrightness(QImage& image, double amount);

// The image's alpha as a mask in one colour: the colour at each pixel's
// opacity times the colour's own.
QImage tintedMask(const QImage& image, const QColor& color);

// A shadow or glow: the group's blurred shape in a colour, drawn under it.
struct Shadow {
    QColor color;
    double radius = 0;
    QPointF offset;
};

// The room a shadow takes around the shape that casts it, in whole points:
// three radii on every side, shifted by its offset (top-left system, y down).
QMargins shadowMargins(const Shadow& shadow);

// What happens to a group of drawing as one layer, in this order: brightness
// offset, blur, shadow under it, then the whole at `opacity`.
struct LayerEffects {
    double opacity = 1;
    double brightness = 0;
    double blurRadius = 0;
    std::optional<Shadow> shadow;

    static LayerEffects blurred(double radius)
    {
        LayerEffects effects;
        effects.blurRadius = radius;
        return effects;
    }
    static LayerEffects shadowed(const Shadow& shadow)
    {
        LayerEffects effects;
        effects.shadow = shadow;
        return effects;
    }
};

// Draws `image`, whose edges are clear, into `target` (scaled, turned or
// faded as the painter says) as QPainter::drawImage does, a band of rows at
// a time: Qt's raster engine hands a fill of more than about a hundred spans
// to its thread pool, whose wake-ups cost more than they save for an image
// the size of a control drawn every frame.
void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image);

// Draws `image` with its top-left corner on pixel `at` of `target` at
// `opacity` (source over, both premultiplied ARGB32, pixel for pixel), as a
// painter would to within a level, without a painter's set-up: for many
// small images a frame. What falls outside `target` is left out.
void drawPixelsAtOpacity(QImage& target, const QPoint& at, const QImage& image, double opacity);

// Draws `draw` into an offscreen layer (same coordinates as `painter`, at
// the device's resolution), applies the effects and composites the result.
// `bounds` is where the drawing lies, in the painter's coordinates; the layer
// grows by the reach of the blur and shadow.
void paintLayer(QPainter& painter, const QRectF& bounds, const LayerEffects& effects,
                const std::function<void(QPainter&)>& draw);
// The same in `layer`, made anew only when its size changes: a view that
// draws a layer every frame keeps one and spares a new image each time.
void paintLayer(QPainter& painter, const QRectF& bounds, const LayerEffects& effects,
                const std::function<void(QPainter&)>& draw, QImage& layer);

} // namespace vesk
