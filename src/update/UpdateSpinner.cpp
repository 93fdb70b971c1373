// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateSpinner.h"

#include "core/Clock.h"
#include "ui/AnimatedValue.h"
#include "ui/ReducedMotion.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

constexpr int spokeCount = 8;

} // namespace

// 1.0 / spokeCount is 0.125 for eight spokes, the seconds between changes of the leading spoke in
// paintEvent.
UpdateSpinner::UpdateSpinner(const Clock& clock, Scheduler& scheduler, const ReducedMotion& reducedMotion, QColor color,
                             QWidget* parent)
    : QWidget(parent)
    , clock_(clock)
    , reducedMotion_(reducedMotion)
    , color_(std::move(color))
    , timeline_(scheduler, reducedMotion, 1.0 / spokeCount, *this)
{
    // The square is side by side, so spokes drawn from its centre fit inside it.
    setFixedSize(side, side);
}

void UpdateSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    // Under reduced motion the time is pinned to 0, so spoke 0 always leads and the picture never
    // changes.
    const double seconds = reducedMotion_.isOn() ? 0 : secondsSinceReferenceDate(clock_.now());
    // The fraction of the current second picks the leading spoke: at 12.37 s, fmod gives 0.37,
    // times 8 is 2.96, so spoke 2 leads.
    const int leading = static_cast<int>(std::floor(std::fmod(seconds, 1.0) * spokeCount));
    QPen pen(color_, 1.8, Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        // The leading spoke is brightest; the ones behind it fade.
        const int behind = (leading - spoke + spokeCount) % spokeCount;
        QColor color = color_;
        // Alpha falls linearly from the colour's full alpha for the leader to 20% of it for the
        // spoke seven steps behind.
        color.setAlphaF(color_.alphaF() * (1.0 - 0.8 * behind / (spokeCount - 1)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        // save and restore around the rotation keep each spoke's angle independent: spoke k is
        // drawn at k × 45°.
        painter.rotate(360.0 * spoke / spokeCount);
        // Each spoke runs from 1.5 points inside the top edge to a quarter of side from the
        // centre, y from -6.5 to -4.
        painter.drawLine(QPointF(0, -side / 2.0 + 1.5), QPointF(0, -side / 4.0));
        painter.restore();
    }
}

} // namespace vesk
