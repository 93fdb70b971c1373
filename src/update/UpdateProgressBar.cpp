// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateProgressBar.h"

#include "ui/Shapes.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace vesk {

UpdateProgressBar::UpdateProgressBar(const VeskTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    // The height is fixed at barHeight and the width follows the layout, so fillWidth scales with
    // whatever width the parent gives.
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UpdateProgressBar::setProgress(double progress)
{
    // An unchanged share skips the repaint; a NaN never equals itself, so it always repaints, and
    // fillWidth turns it into 0.
    if (progress_ == progress)
        return;
    progress_ = progress;
    update();
}

double UpdateProgressBar::fillWidth() const
{
    const double fill = width() * progress_;
    // Written as !(fill >= 0) so that NaN, as well as a negative share, gives 0; width 200 and
    // progress 1.3 give 260, which is clamped to 200 below.
    if (!(fill >= 0))
        return 0;
    return std::min(fill, static_cast<double>(width()));
}

void UpdateProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    painter.fillPath(continuousRoundedRect(track, 5), theme_.insetStrong);
    const double fill = fillWidth();
    // With nothing to fill, only the track is drawn, so a zero-width rounded path is never built.
    if (fill <= 0)
        return;
    const QRectF filled(0, 0, fill, track.height());
    // The gradient spans the filled part rather than the track, so `accent` always sits at the
    // fill's right edge.
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    gradient.setColorAt(0, theme_.accentDeep);
    gradient.setColorAt(1, theme_.accent);
    painter.fillPath(continuousRoundedRect(filled, 5), gradient);
}

} // namespace vesk
