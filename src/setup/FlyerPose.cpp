// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/FlyerPose.h"

#include <algorithm>

namespace vesk {

namespace {

// One leg of the path: its local progress, position and the scale and
// opacity ramps over it.
struct Leg {
    // Each leg owns the progress range from start to start + length. Its scale and opacity fall
    // linearly by the drop amounts across that range.
    double start;
    double length;
    double scaleFrom;
    double scaleDrop;
    double opacityFrom;
    double opacityDrop;
};

constexpr Leg firstLeg{0.0, 0.45, 1.0, 0.28, 1.0, 0.05};
constexpr Leg secondLeg{0.45, 0.33, 0.72, 0.42, 0.95, 0.40};
constexpr Leg lastLeg{0.78, 0.22, 0.30, 0.24, 0.55, 0.55};

QPointF between(const QPointF& from, const QPointF& to, double t)
{
    return from + t * (to - from);
}

} // namespace

FlyerPose flyerPose(WormveskStyle style, int index, const QRectF& tile, const QPointF& logoCenter, double progress)
{
    // Odd indices bend one way and even indices the other, so neighbouring tiles fly out to
    // opposite sides.
    const double side = index % 2 == 1 ? 1.0 : -1.0;
    const bool cosmic = style == WormveskStyle::cosmic;
    const double bend = side * (cosmic ? 0.15 : 0.3);

    const QPointF start = tile.center();
    const QPointF delta = logoCenter - start;
    // The normal is delta turned a quarter turn and just as long, so the bend grows with the
    // distance to the logo.
    const QPointF normal(-delta.y(), delta.x());
    const QPointF control1 = start + 0.4 * delta + (0.5 * bend) * normal;
    const QPointF control2 = start + 0.78 * delta + (0.25 * bend) * normal;

    const double p = progress;
    // Progress picks the leg, and t runs from 0 to 1 within it. At p = 0.6 the second leg applies:
    // t = 0.15 / 0.33 ≈ 0.45, scale ≈ 0.72 - 0.42 * 0.45 ≈ 0.53, opacity ≈ 0.95 - 0.40 * 0.45 ≈
    // 0.77. Each leg starts where the previous one ends, and at p = 1 the scale is 0.06 and the
    // opacity 0.
    const Leg& leg = p <= 0.45 ? firstLeg : p <= 0.78 ? secondLeg : lastLeg;
    const double t = (p - leg.start) / leg.length;
    const QPointF center = p <= 0.45   ? between(start, control1, t)
                           : p <= 0.78 ? between(control1, control2, t)
                                       : between(control2, logoCenter, t);

    FlyerPose pose;
    pose.center = center;
    pose.scale = leg.scaleFrom - leg.scaleDrop * t;
    pose.opacity = leg.opacityFrom - leg.opacityDrop * t;
    // At p = 1 the flyer has turned 540 degrees, or 380 for the cosmic style, with the sign set by
    // the side.
    pose.rotationDegrees = side * (cosmic ? 380.0 : 540.0) * p;
    pose.shadowOpacity = std::min(0.6 * p, 0.6);
    pose.shadowRadius = 4 + 8 * p;
    return pose;
}

} // namespace vesk
