// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Gradient.h"

namespace vesk {

namespace {

QPointF pointIn(const QRectF& rect, const QPointF& unit)
{
    // Example: (0.5, 1) in a rectangle at (10, 20) of 100 × 40 becomes (60, 60).
    return {rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height()};
}

} // namespace

QLinearGradient LinearGradient::in(const QRectF& rect) const
{
    QLinearGradient gradient(pointIn(rect, startPoint), pointIn(rect, endPoint));
    for (const GradientStop& stop : stops)
        gradient.setColorAt(stop.location, stop.color);
    return gradient;
}

QRadialGradient RadialGradient::in(const QRectF& rect) const
{
    QRadialGradient gradient(pointIn(rect, center), endRadius);
    // Without a positive end radius the stops cannot be scaled, so the gradient comes back with
    // none.
    if (endRadius <= 0)
        return gradient;
    // Qt's radial gradient starts at the centre: move the stops out so that
    // location 0 lies on the start radius.
    for (const GradientStop& stop : stops) {
        // Example: with start 10 and end 40, a stop at 0 lands at 10 / 40 = 0.25 and a stop at 1
        // lands at 1.0.
        const double radius = startRadius + stop.location * (endRadius - startRadius);
        gradient.setColorAt(radius / endRadius, stop.color);
    }
    // Pinning location 0 to the first colour fills the disc inside the start radius with that
    // colour.
    if (startRadius > 0 && !stops.empty())
        gradient.setColorAt(0, stops.front().color);
    return gradient;
}

QColor rgb(int red, int green, int blue, double opacity)
{
    QColor color = QColor::fromRgb(red, green, blue);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor withOpacity(const QColor& color, double opacity)
{
    QColor result = color;
    // The alpha is replaced, not scaled, so a half-transparent colour at opacity 1 becomes opaque.
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

} // namespace vesk
