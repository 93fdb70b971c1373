// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ImageEffects.h"

#include "ui/Gradient.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vesk {

namespace {

// Widths of three box blurs whose succession approximates a Gaussian of
// standard deviation `sigma`.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int lowerCount = static_cast<int>(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[static_cast<std::size_t>(i)] = i < lowerCount ? lower : upper;
    return widths;
}

// One box pass along a line of `count` pixels of `Channels` bytes: from the
// contiguous `source` to `target`, whose pixels lie `step` bytes apart.
// Outside the line counts as transparent.
template <int Channels>
void boxPass(const quint8* source, quint8* target, int count, std::ptrdiff_t step, int radius)
{
    const std::uint32_t width = 2 * static_cast<std::uint32_t>(radius) + 1;
    // sum / width, rounded, as a multiplication: exact for sums up to 255 × width.
    const std::uint64_t reciprocal = ((std::uint64_t{1} << 32) + width - 1) / width;
    std::array<std::uint32_t, Channels> sums{};
    for (int i = 0; i < std::min(radius, count); ++i)
        for (int c = 0; c < Channels; ++c)
            sums[c] += source[i * Channels + c];
    for (int i = 0; i < count; ++i) {
        const int entering = i + radius;
        if (entering < count)
            for (int c = 0; c < Channels; ++c)
                sums[c] += source[entering * Channels + c];
        for (int c = 0; c < Channels; ++c)
            target[i * step + c] = static_cast<quint8>(((sums[c] + width / 2) * reciprocal) >> 32);
        const int leaving = i - radius;
        if (leaving >= 0)
            for (int c = 0; c < Channels; ++c)
                sums[c] -= source[leaving * Channels + c];
    }
}

// One box pass along every row (horizontal) or every column.
template <int Channels>
void blurAxis(QImage& image, int radius, bool horizontal)
{
    const int lines = horizontal ? image.height() : image.width();
    const int count = horizontal ? image.width() : image.height();
    const std::ptrdiff_t step = horizontal ? Channels : image.bytesPerLine();
    std::vector<quint8> line(static_cast<std::size_t>(count) * Channels);
    for (int index = 0; index < lines; ++index) {
        quint8* start = horizontal ? image.scanLine(index) : image.bits() + index * Channels;
        for (int i = 0; i < count; ++i)
            std::copy_n(start + i * step, Channels, line.data() + i * Channels);
        boxPass<Channels>(line.data(), start, count, step, radius);
    }
}

template <int Channels>
void blurImage(QImage& image, double radius)
{
    for (const int width : boxWidths(radius)) {
        const int boxRadius = (width - 1) / 2;
        if (boxRadius <= 0)
            continue;
        blurAxis<Channels>(image, boxRadius, true);
        blurAxis<Channels>(image, boxRadius, false);
    }
}

// Each 8-bit channel of a pixel times `alpha` (0 to 255) over 255, rounded.
QRgb multiplied(QRgb pixel, unsigned alpha)
{
    const auto channel = [&](int shift) {
        const unsigned product = ((pixel >> shift) & 0xff) * alpha + 0x80;
        return ((product + (product >> 8)) >> 8) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

} // namespace

QMargins shadowMargins(const Shadow& shadow)
{
    const double reach = 3 * shadow.radius;
    const auto side = [reach](double shift) { return static_cast<int>(std::ceil(std::max(0.0, reach + shift))); };
    return {side(-shadow.offset.x()), side(-shadow.offset.y()), side(shadow.offset.x()), side(shadow.offset.y())};
}

void gaussianBlur(QImage& image, double radius)
{
    if (radius <= 0 || image.isNull())
        return;
    if (image.format() == QImage::Format_Alpha8) {
        blurImage<1>(image, radius);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurImage<4>(image, radius);
}

void offsetBrightness(QImage& image, double amount)
{
    if (amount == 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(pixel[x]);
            const int delta = static_cast<int>(std::lround(amount * alpha));
            const auto shift = [&](int channel) { return std::clamp(channel + delta, 0, alpha); };
            pixel[x] = qRgba(shift(qRed(pixel[x])), shift(qGreen(pixel[x])), shift(qBlue(pixel[x])), alpha);
        }
    }
}

QImage tintedMask(const QImage& image, const QColor& color)
{
    QImage mask = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mask.rect(), color);
    return mask;
}

void drawImageInBands(QPainter& painter, const QRectF& target, const QImage& image)
{
    const QTransform world = painter.worldTransform();
    const double dpr = painter.device()->devicePixelRatioF();
    const QRect bounds = world.mapRect(target).toAlignedRect();
    // Rows of the device per band, in the painter's own units.
    const int band = std::max(1, static_cast<int>(64 / dpr));
    for (int top = bounds.top(); top < bounds.bottom(); top += band) {
        painter.save();
        // One span a row: the image's own edges are clear, and smoothing them
        // would only split the rows.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.resetTransform();
        painter.setClipRect(QRect(bounds.left(), top, bounds.width(), band), Qt::IntersectClip);
        painter.setWorldTransform(world);
        painter.drawImage(target, image);
        painter.restore();
    }
}

void drawPixelsAtOpacity(QImage& target, const QPoint& at, const QImage& image, double opacity)
{
    Q_ASSERT(target.format() == QImage::Format_ARGB32_Premultiplied || target.format() == QImage::Format_RGB32);
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const QRect area = QRect(at, image.size()) & target.rect();
    const auto alpha = static_cast<unsigned>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    if (area.isEmpty() || alpha == 0)
        return;
    // The rows found from the bits: scanLine() checks for sharing on every call.
    uchar* targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    const uchar* imageBits = image.constBits();
    const qsizetype imageStride = image.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(targetBits + y * targetStride);
        const auto* source = reinterpret_cast<const QRgb*>(imageBits + (y - at.y()) * imageStride);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb drawn = multiplied(source[x - at.x()], alpha);
            row[x] = drawn + multiplied(row[x], 255 - qAlpha(drawn));
        }
    }
}

namespace {

// Where the painter can still change the device, in device pixels: the
// part a paint event repaints, within the painter's own clip; none when
// it can change all of it.
std::optional<QRect> repaintedPixels(QPainter& painter)
{
    std::optional<QRect> repainted;
    if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty())
        repainted = system.boundingRect();
    if (painter.hasClipping()) {
        const QRect clip = painter.deviceTransform().mapRect(painter.clipBoundingRect()).toAlignedRect();
        repainted = repainted ? *repainted & clip : clip;
    }
    return repainted;
}

} // namespace

void paintLayer(QPainter& painter, const QRectF& bounds, const LayerEffects& effects,
                const std::function<void(QPainter&)>& draw)
{
    QImage layer;
    paintLayer(painter, bounds, effects, draw, layer);
}

void paintLayer(QPainter& painter, const QRectF& bounds, const LayerEffects& effects,
                const std::function<void(QPainter&)>& draw, QImage& layer)
{
    if (effects.opacity <= 0)
        return;
    const QTransform toDevice = painter.deviceTransform();
    // A child widget's painter draws into its window's backing store: the
    // device transform then carries the widget's offset there, which the
    // device's own size and the drawn layer must not get a second time.
    const QPointF redirection = (painter.worldTransform().inverted() * toDevice).map(QPointF(0, 0));
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const double shadowReach =
        effects.shadow ? 3 * effects.shadow->radius
                             + std::max(std::abs(effects.shadow->offset.x()), std::abs(effects.shadow->offset.y()))
                       : 0;
    const double reach = (3 * effects.blurRadius + shadowReach) * scale;

    // The layer covers the drawing and its reach, cut to the device (with
    // room for the blur to pull in what lies just outside).
    QRect pixels = toDevice.mapRect(bounds).adjusted(-reach, -reach, reach, reach).toAlignedRect();
    const QPaintDevice* device = painter.device();
    const double dpr = device->devicePixelRatioF();
    const QRect deviceRect = QRect(0, 0, static_cast<int>(std::ceil(device->width() * dpr)),
                                   static_cast<int>(std::ceil(device->height() * dpr)))
                                 .translated(redirection.toPoint());
    const int margin = static_cast<int>(std::ceil(reach));
    pixels &= deviceRect.adjusted(-margin, -margin, margin, margin);
    // A repaint of part of the device needs the layer only there and within
    // the blur's and the shadow's reach around it.
    if (const std::optional<QRect> repainted = repaintedPixels(painter))
        pixels &= repainted->adjusted(-margin, -margin, margin, margin);
    if (pixels.isEmpty())
        return;

    if (layer.size() != pixels.size() || layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(1);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        draw(layerPainter);
    }
    offsetBrightness(layer, effects.brightness);
    gaussianBlur(layer, effects.blurRadius * scale);

    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * effects.opacity);
    layer.setDevicePixelRatio(dpr);
    const QPointF origin = (QPointF(pixels.topLeft()) - redirection) / dpr;
    if (effects.shadow && effects.shadow->color.alpha() > 0) {
        QImage shape = layer.convertToFormat(QImage::Format_Alpha8);
        gaussianBlur(shape, effects.shadow->radius * scale);
        // Tinted opaque and faded while drawn, to keep the faint edges' precision.
        QImage shadow = tintedMask(shape, withOpacity(effects.shadow->color, 1));
        shadow.setDevicePixelRatio(dpr);
        painter.save();
        painter.setOpacity(painter.opacity() * effects.shadow->color.alphaF());
        drawImageInBands(painter, QRectF(origin + effects.shadow->offset * scale / dpr, QSizeF(shadow.size()) / dpr),
                         shadow);
        painter.restore();
    }
    drawImageInBands(painter, QRectF(origin, QSizeF(layer.size()) / dpr), layer);
    painter.restore();
}

} // namespace vesk
