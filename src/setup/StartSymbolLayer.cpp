// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/StartSymbolLayer.h"

#include "core/Clock.h"
#include "setup/SessionSetupModel.h"
#include "setup/StartControl.h"
#include "ui/AnimatedValue.h"
#include "ui/ImageEffects.h"
#include "ui/ReducedMotion.h"
#include "ui/VeskFont.h"
#include "ui/VeskTheme.h"
#include "ui/WormveskSymbol.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

// How far the ready glow reaches beyond the symbol's square, in points.
constexpr double glowReach = 44;
// Readiness and dimming multiply: a start that is not ready and dimmed content give 0.4 × 0.32 =
// 0.128.
constexpr double notReadyOpacity = 0.4;
constexpr double dimmedOpacity = 0.32;
constexpr double dimmedBlurRadius = 1.5;

} // namespace

StartSymbolLayer::StartSymbolLayer(SessionSetupModel& model, const Clock& clock, Scheduler& scheduler,
                                   const ReducedMotion& reducedMotion, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clock_(clock)
    , reducedMotion_(reducedMotion)
    , timeline_(scheduler, reducedMotion, idleFrameInterval, *this, [this] { update(symbolBounds()); })
{
    // The layer covers the window but lets all mouse events pass, so presses reach the
    // StartControl beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    title_.font = VeskFont::interface(13, QFont::DemiBold);
    title_.font.setLetterSpacing(QFont::AbsoluteSpacing, 2.6);
    title_.text = QStaticText(StartControl::title);
    title_.text.setTextFormat(Qt::PlainText);
    // The text is laid out once for this font, and its width and height are measured once; every
    // paint reuses them to centre the title.
    title_.text.prepare(QTransform(), title_.font);
    const QFontMetricsF metrics(title_.font);
    title_.width = metrics.horizontalAdvance(StartControl::title);
    title_.height = metrics.height();
    // Any model change, such as readiness or the animator's values, repaints the whole layer.
    connect(&model_, &SessionSetupModel::changed, this, qOverload<>(&QWidget::update));
}

void StartSymbolLayer::setControl(StartControl* control)
{
    control_ = control;
    update();
}

void StartSymbolLayer::setContentDimmed(bool dimmed)
{
    contentDimmed_ = dimmed;
    update();
}

QPointF StartSymbolLayer::symbolCenter() const
{
    // Without a control or a parent the centre falls back to the origin.
    if (!control_ || !parentWidget())
        return {};
    // The layer and the control share the root as an ancestor.
    return mapFromParent(control_->mapTo(parentWidget(), control_->symbolSquare().center()));
}

QRect StartSymbolLayer::symbolBounds() const
{
    if (!control_)
        return {};
    const WormveskAnimator& animator = model_.animator();
    // A scale below 1 counts as 1, so the repaint bounds never shrink below the resting square and
    // its glow.
    const double scale = std::max(1.0, animator.symbolScale().valueAt(clock_.now()));
    const bool warping = animator.phase() == WormveskAnimator::Phase::warping;
    // Blur is given about three radii of room beyond the drawing; dimming alone widens the bounds
    // by 3 × 1.5 = 4.5.
    const double blurReach = 3 * ((warping ? warpBlurRadius : 0.0) + (contentDimmed_ ? dimmedBlurRadius : 0.0));
    const double glow = model_.isStartReady() ? glowReach : 0.0;
    // For a 220 square that is ready, at scale 1, not warping and not dimmed: reach = (110 + 44) ×
    // 1 = 154, a 308-point square around the centre, clipped to the layer.
    const double reach = (control_->symbolSquare().width() / 2 + glow) * scale + blurReach;
    const QPointF center = symbolCenter();
    return QRectF(center - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect() & rect();
}

void StartSymbolLayer::paintEvent(QPaintEvent* event)
{
    // Stars twinkling elsewhere in the window repaint their own places in
    // this layer too: they leave the symbol as it is.
    if (!control_ || !control_->isVisible() || !event->region().intersects(symbolBounds()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF square = control_->symbolSquare();
    square.moveCenter(symbolCenter());
    // The title gets this opacity too, so it dims along with the symbol.
    const double readiness = model_.isStartReady() ? 1.0 : notReadyOpacity;
    const double opacity = readiness * (contentDimmed_ ? dimmedOpacity : 1.0);
    paintSymbol(painter, square, opacity);
    paintTitle(painter, square, opacity);
}

void StartSymbolLayer::paintSymbol(QPainter& painter, const QRectF& square, double opacity)
{
    const WormveskAnimator& animator = model_.animator();
    const QDateTime now = clock_.now();
    // Here the scale is not clamped, unlike in symbolBounds.
    const double scale = animator.symbolScale().valueAt(now);
    const bool warping = animator.phase() == WormveskAnimator::Phase::warping;
    // With reduced motion on, the symbol holds still; otherwise its motion follows the timeline's
    // seconds at this moment.
    const WormveskSymbolMotion motion =
        reducedMotion_.isOn() ? WormveskSymbolMotion::still()
                              : WormveskSymbolMotion::at(timeline_.motionSeconds(secondsSinceReferenceDate(now)));
    LayerEffects effects;
    effects.opacity = opacity * animator.symbolOpacity().valueAt(now);
    effects.brightness = animator.symbolBrightness().valueAt(now) - 1.0;
    effects.blurRadius = (warping ? warpBlurRadius : 0.0) + (contentDimmed_ ? dimmedBlurRadius : 0.0);
    // A fully transparent symbol is skipped, while paintEvent still draws the title.
    if (effects.opacity <= 0)
        return;
    const QPointF center = square.center();
    const bool isReady = model_.isStartReady();
    // With no scale and no effect, the symbol is painted directly, without an offscreen layer.
    if (scale == 1 && effects.brightness == 0 && effects.blurRadius == 0 && effects.opacity == 1) {
        WormveskSymbol::paint(painter, square, motion, isReady);
        return;
    }
    // Without the glow the drawing stays within the square.
    const double reach = (square.width() / 2 + (isReady ? glowReach : 0)) * scale;
    // The layer is limited to the symbol's reach within the widget, so the offscreen image is no
    // larger than the drawing needs.
    const QRectF bounds = QRectF(center - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).intersected(rect());
    paintLayer(painter, bounds, effects, [&](QPainter& layer) {
        // While the start animation scales the symbol, its size changes
        // from frame to frame: drawn anew rather than from a size's parts.
        if (scale == 1) {
            // At scale 1 only brightness, blur or opacity differ, so the usual paint into the
            // layer is enough.
            WormveskSymbol::paint(layer, square, motion, isReady);
            return;
        }
        // Translating to the centre, scaling and translating back makes the symbol grow around its
        // own centre, not around the layer's origin.
        layer.translate(center);
        layer.scale(scale, scale);
        layer.translate(-center);
        WormveskSymbol::paintExact(layer, square, motion, isReady);
    }, layerImage_);
}

void StartSymbolLayer::paintTitle(QPainter& painter, const QRectF& square, double opacity)
{
    painter.save();
    // The title follows readiness and dimming only, not the animator's symbol opacity, scale or
    // blur.
    painter.setOpacity(opacity);
    painter.setFont(title_.font);
    painter.setPen(VeskTheme::shared().textPrimary);
    // The tracking follows the last letter too; the words stay centred on the symbol.
    const QPointF center = square.center() + QPointF(1.3, 0);
    // The top-left corner is the shifted centre minus half the measured size, which centres the
    // prepared text.
    painter.drawStaticText(center - QPointF(title_.width, title_.height) / 2, title_.text);
    painter.restore();
}

} // namespace vesk
