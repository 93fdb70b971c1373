// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScaleFadeEffect.h"

#include "core/Clock.h"

#include <QPainter>

namespace vesk {

ScaleFadeEffect::ScaleFadeEffect(const Clock& clock, double hiddenScale, QObject* parent)
    : QGraphicsEffect(parent)
    , clock_(clock)
    , hiddenScale_(hiddenScale)
{
    // Starts off because presence begins at 1 (shown), where the effect would change nothing.
    setEnabled(false);
}

double ScaleFadeEffect::presence() const
{
    return presence_.valueAt(clock_.now());
}

double ScaleFadeEffect::scale() const
{
    // Linear in presence: with hiddenScale 0.9 and presence 0.5 the scale is 0.9 + 0.1 × 0.5 =
    // 0.95.
    return hiddenScale_ + (1 - hiddenScale_) * presence();
}

bool ScaleFadeEffect::isMoving() const
{
    return presence_.isAnimating(clock_.now());
}

void ScaleFadeEffect::moveTo(bool shown, double seconds)
{
    const double target = shown ? 1 : 0;
    // A positive duration eases toward the target along the curve; zero or a negative duration
    // sets it at once.
    if (seconds > 0)
        presence_.animate(target, clock_.now(), seconds, CubicBezierCurve::easeOut());
    else
        presence_.set(target);
    // Settling here turns the effect on as a move starts, or off after a jump to shown.
    settle();
    update();
}

void ScaleFadeEffect::settle()
{
    // Qt's pass-through drawing misplaces widgets rendered to images, so the
    // effect is off whenever it would change nothing.
    setEnabled(isMoving() || presence() < 1);
}

void ScaleFadeEffect::draw(QPainter* painter)
{
    const double shown = presence();
    // A view that is fully gone draws nothing, not even the unscaled source.
    if (shown <= 0)
        return;
    QPoint origin;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &origin, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const QPointF centre = QRectF(origin, source.deviceIndependentSize()).center();
    const double factor = scale();
    painter->save();
    // Resets to device coordinates, the ones origin and the pixmap are given in, before the scale
    // is applied.
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * shown);
    // Translating, scaling and translating back scales about the centre rather than the top-left
    // corner.
    painter->translate(centre);
    painter->scale(factor, factor);
    painter->translate(-centre);
    painter->drawPixmap(origin, source);
    painter->restore();
}

} // namespace vesk
