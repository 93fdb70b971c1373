// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/MotionTimeline.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

namespace vesk {

class Clock;
class ReducedMotion;
class Scheduler;
class SessionSetupModel;
class StartControl;

// The start symbol and its words "ENTER VESK", painted over the whole setup
// root at the start control's place, so that the symbol can grow to eight
// times its size while it warps without being cut at the control's edges.
// The symbol follows the start animator (scale about its centre, brightness
// offset, opacity, a blur while warping); symbol and words are drawn at 0.4
// while the start is not ready. While a reflection is pending it is dimmed
// and blurred like the rest of the setup content. It takes no input: clicks
// reach the control underneath.
class StartSymbolLayer final : public QWidget {
    Q_OBJECT

public:
    static constexpr double warpBlurRadius = 1.4;
    // The interval of the symbol's own motion while the setup screen waits.
    // The symbol drifts slowly: at its fastest a point of its rim moves about
    // four pixels a second, so a frame every 1/10 s moves it by under half a
    // pixel, as smooth to the eye as sixty frames, each of which would cost
    // the window a repaint pass. The stars behind twinkle on these frames
    // too. The start animation runs on frames of its own.
    static constexpr double idleFrameInterval = 1.0 / 10;

    StartSymbolLayer(SessionSetupModel& model, const Clock& clock, Scheduler& scheduler,
                     const ReducedMotion& reducedMotion, QWidget* parent);

    void setControl(StartControl* control);
    // Dims and blurs the layer as the setup content behind a reflection card.
    void setContentDimmed(bool dimmed);
    // Under a card or panel over the screen the symbol holds its pose.
    void setCovered(bool covered) { timeline_.setCovered(covered); }
    // The symbol's centre in this layer's coordinates.
    QPointF symbolCenter() const;
    // Where the symbol, its glow and its blur reach now: what a frame of its
    // timeline repaints.
    QRect symbolBounds() const;
    bool isTimelineRunning() const { return timeline_.isRunning(); }
    // The symbol's frames, for the views below it to move with.
    const MotionTimeline& timeline() const { return timeline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSymbol(QPainter& painter, const QRectF& square, double opacity);
    void paintTitle(QPainter& painter, const QRectF& square, double opacity);

    SessionSetupModel& model_;
    const Clock& clock_;
    const ReducedMotion& reducedMotion_;
    QPointer<StartControl> control_;
    bool contentDimmed_ = false;
    // "ENTER VESK", laid out once.
    struct Title {
        QFont font;
        QStaticText text;
        double width = 0;
        double height = 0;
    } title_;
    // What the symbol is drawn in when it is faded, kept from frame to frame.
    QImage layerImage_;
    MotionTimeline timeline_;
};

} // namespace vesk
